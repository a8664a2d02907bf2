#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace administration {

// One master table of a school database and the columns a copy carries over.
struct MasterTable {
    const char* table;
    QStringList columns;
    QStringList zeroed;   // written as "0.00": opening amounts never travel
};

// The fifteen tables in the order they are copied.
const std::vector<MasterTable>& masterTables();

// Replaces the master tables of `target` by those of `source` in one
// transaction on `target`; `source` is only read. Throws AppError, and then
// `target` is as it was.
void copyMasterTables(db::Database& source, db::Database& target);

enum class CopyOutcome { NotSelected, Copied, Failed };

// The new-school screen's copy: the school in `sourceFolder` into the new one in
// `newFolder`. Sets CompanyPath, CompanyFolder and the company handle as the screen
// expects and reports to the user itself ("Source Company Not Selected", or the
// standard error box ending in a blank).
CopyOutcome CopyMasters(const QString& sourceFolder, const QString& newFolder);

}
