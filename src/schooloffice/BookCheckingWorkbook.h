#pragma once

#include "members/CardWorkbook.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <functional>

namespace wb {
class Sheet;
}

// The book-checking workbook: 21 columns, headers in row 1, one copy per row
// from row 2; the same order both ways, so an exported workbook reads back.
namespace schooloffice {

// Writes the copies with these keys, in this order, to a new workbook at
// `path`; a key whose copy is gone takes no row. Throws AppError when the
// workbook cannot be written (an older file stays whole). Says which cells it
// cut to what a cell holds.
members::ExportOutcome exportCheckedBooks(db::Database& db, const QString& path, const QList<qint64>& bookIds);

// Adds one new copy per sheet row (members::importSheetRows): next key,
// columns cleaned, cost by the number reader, "Available". Each row is kept as
// it is stored; an error stops at its row (AppError naming it) with the rows
// before kept.
members::ImportOutcome importCheckingBooks(db::Database& db, const wb::Sheet& sheet, double count,
                        const std::function<void(int done)>& progress = {});

}
