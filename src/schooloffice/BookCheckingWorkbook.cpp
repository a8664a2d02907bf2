/*
 * Moves book copies between the Book table and a 21-column workbook; kHeaders and kColumns pair
 * each header with its Book column by position, and quotedColumns builds the column list both
 * directions use. Export runs one prepared SELECT per key and writes from row 2, reporting cut
 * cells row by row. Import inserts each sheet row under a fresh key with status Available, inside
 * one transaction that is committed even when a row throws.
 */
#include "schooloffice/BookCheckingWorkbook.h"

#include "members/CardWorkbook.h"
#include "platform/db/Schema.h"
#include "platform/db/SqlFunctions.h"
#include "platform/workbook/Sheet.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QSqlError>
#include <QSqlQuery>

#include <iterator>

namespace schooloffice {

namespace {
// Row 1's texts and the Book column of each workbook column.
const char* const kHeaders[] = {"Accession No.", "Title",   "Author",   "Subject", "Publisher", "Edition", "Year",
                                "Pages",         "Vol",     "Source",   "Bill No.", "Cost",     "Class",   "Book No.",
                                "Withdrawl No",  "Remarks", "Location", "Topic",   "ISBN",      "Barcode", "Date"};
const char* const kColumns[] = {"AccessionNo", "Title",   "Author", "Subject", "Publisher", "Edition", "Year",
                                "Pages",       "Vol",     "Source", "BillNo",  "Cost",      "Class",   "BookNo",
                                "WithdrawlNo", "Remarks", "OT11",   "OT12",    "OT13",      "OT14",    "Date"};
// The static_assert keeps the two tables the same length, so every header has its column.
constexpr int kColumnCount = int(std::size(kColumns));
static_assert(std::size(kHeaders) == std::size(kColumns));
// The 1-based workbook column of Cost (kColumns index 11); only this cell goes through the number
// reader.
constexpr int kCostColumn = 12;

QString quotedColumns() {
    QStringList parts;
    for (const char* c : kColumns)
        parts << QStringLiteral("\"%1\"").arg(QLatin1String(c));
    return parts.join(QStringLiteral(", "));
}
}

members::ExportOutcome exportCheckedBooks(db::Database& db, const QString& path, const QList<qint64>& bookIds) {
    members::ExportProgress progress(bookIds.size());
    wb::WorkbookWriter writer(path);
    QStringList headers;
    for (int c = 0; c < kColumnCount; ++c) {
        headers << QLatin1String(kHeaders[c]);
        writer.setText(1, c + 1, headers.last());
    }
    QSqlQuery q(db.connection());
    if (!q.prepare(QStringLiteral("SELECT ") + quotedColumns() + QStringLiteral(" FROM Book WHERE BookID = ?")))
        db::throwSqlError(q.lastError());
    members::ExportOutcome outcome;
    int row = 2;
    for (qint64 id : bookIds) {
        q.bindValue(0, id);
        if (!q.exec())
            db::throwSqlError(q.lastError());
        for (; q.next(); ++row) {
            // The cut-cell count is taken before the row, so noteCutCells reports only this row's
            // cuts, naming them by the accession number in value 0.
            const qsizetype cutBefore = writer.cutCells().size();
            for (int c = 0; c < kColumnCount; ++c)
                writer.setValue(row, c + 1, q.value(c));
            members::noteCutCells(outcome, writer, cutBefore, QStringLiteral("Accession No."), q.value(0).toString(), headers);
        }
        // The progress count is the number of rows written; e.g. with three keys where the second
        // is gone, it gets 1, 1, then 2.
        progress.row(row - 2);
    }
    progress.save(writer);
    return outcome;
}

members::ImportOutcome importCheckingBooks(db::Database& db, const wb::Sheet& sheet, double count,
                                           const std::function<void(int done)>& progress) {
    // Placeholders: the key, AccessionValue, then one per column, 23 in all; Status is always the
    // literal 'Available'.
    const QString insert = QStringLiteral("INSERT INTO Book (BookID, Status, AccessionValue, ") + quotedColumns() +
                           QStringLiteral(") VALUES (?, 'Available', ?") +
                           QString(QStringLiteral(", ?")).repeated(kColumnCount) + QLatin1Char(')');
    QStringList headers;
    for (const char* h : kHeaders)
        headers << QLatin1String(h);
    // One write transaction holds the keys for the whole sheet; a row that
    // fails stops the import with the rows before it kept.
    db::Transaction tx(db);
    qint64 nextKey = tx.newKey(QStringLiteral("Book"), QStringLiteral("BookID"));
    members::ImportOutcome outcome;
    try {
        outcome = members::importSheetRows(
            sheet, count, headers,
            [&](int row) -> std::optional<QString> {
                // 0.0 holds the AccessionValue place until the row's columns are read.
                QVariantList values{nextKey, 0.0};
                for (int c = 1; c <= kColumnCount; ++c) {
                    if (c == kCostColumn) {
                        const members::CellNumber cost = members::numberCell(sheet, row, c, headers[c - 1]);
                        if (cost.refusal)
                            return cost.refusal;
                        values << cost.value;
                    } else {
                        values << members::CleanCellText(sheet.valueText(row, c));
                    }
                }
                // values[2] is the first workbook column, so AccessionValue is derived from the
                // accession number just read.
                values[1] = schema::accessionValue(values[2]);   // column 1 is the accession number
                db.execute(insert, values);
                // The key only advances after a successful insert, so a refused row uses no key.
                ++nextKey;
                return std::nullopt;
            },
            QStringLiteral("\n\nThe rows before it have been imported."), progress);
    } catch (...) {
        // Committing before rethrowing keeps the rows inserted before the failing one.
        tx.commit();
        throw;
    }
    tx.commit();
    return outcome;
}

}
