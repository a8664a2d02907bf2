/*
 * Reads and writes the program's settings row and the library's details row. Each function opens
 * its table with a query that has no filter and reads fields from the row it lands on; writing
 * puts that row into edit, sets the fields and calls Update.
 */
#include "shell/LibraryRecords.h"

#include "platform/db/Recordset.h"

namespace shell {
namespace {

const QString OptionsRow = QStringLiteral("SELECT * FROM Options");
const QString CompanyRow = QStringLiteral("SELECT * FROM Company");

}

StoredOptions readOptions(db::Database& db) {
    const db::Recordset row(db, OptionsRow);
    return {row.field(QStringLiteral("OT1")), row.field(QStringLiteral("OT2")), row.field(QStringLiteral("OT3")),
            row.field(QStringLiteral("OT4")), row.field(QStringLiteral("OT5"))};
}

void writeOptions(db::Database& db, const StoredOptions& options) {
    db::Recordset row(db, OptionsRow);
    row.Edit();
    row.setField(QStringLiteral("OT1"), options.barcodePrefix);
    row.setField(QStringLiteral("OT4"), options.isbnLabel);
    row.setField(QStringLiteral("OT2"), options.language);
    row.setField(QStringLiteral("OT3"), options.font);
    row.setField(QStringLiteral("OT5"), options.printSlip);
    row.Update();
}

LibraryInfo readLibraryInfo(db::Database& db, const QStringList& columns) {
    const db::Recordset row(db, CompanyRow);
    LibraryInfo info;
    // Only the asked columns are read; e.g. two column names give a two-entry hash.
    for (const QString& column : columns)
        info.insert(column, row.text(column));
    return info;
}

void writeLibraryInfo(db::Database& db, const LibraryInfo& info) {
    db::Recordset row(db, CompanyRow);
    row.Edit();
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        row.setField(it.key(), it.value());
    row.Update();
}

}
