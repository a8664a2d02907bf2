#pragma once

#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The two single rows the shell's screens edit: the program's settings and the
// library's own details. Each read fails with 3021 when its table has no row.
namespace shell {

// The settings row's columns the options screen keeps, as stored (Null stays Null).
struct StoredOptions {
    QVariant barcodePrefix;   // OT1
    QVariant language;        // OT2
    QVariant font;            // OT3
    QVariant isbnLabel;       // OT4
    QVariant printSlip;       // OT5
};
StoredOptions readOptions(db::Database& db);
// Writes every column of `options` into the settings row at once.
void writeOptions(db::Database& db, const StoredOptions& options);

// The library's details by column name (Null reads as empty).
using LibraryInfo = QHash<QString, QString>;
LibraryInfo readLibraryInfo(db::Database& db, const QStringList& columns);
// Writes the given columns into the details row at once.
void writeLibraryInfo(db::Database& db, const LibraryInfo& info);

}
