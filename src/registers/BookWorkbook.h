#pragma once

#include "members/CardWorkbook.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace wb {
class Sheet;
}

// The book workbook: one sheet, 26 headers in row 1, one copy per row from
// row 2, the copy's BookID last. Staff export the copies, edit them in a
// spreadsheet and import them again, or add new copies in the same layout.
namespace registers {

// Column 19 is headed by the library's ISBN caption (empty when it has none).
QStringList bookWorkbookHeaders(const QString& isbnCaption);

// Writes every copy of every session, in the text order of the accession
// number, to a new workbook at `path`: numbers as numbers, Null as an empty
// cell. Throws AppError when it cannot be written (an older file stays whole).
// Says which cells it cut to what a cell holds.
members::ExportOutcome exportBooks(db::Database& db, const QString& path, const QString& isbnCaption);

struct BookImportOptions {
    double count = 0;        // rows to read from row 2 on, at most to the sheet's last row
    qint64 sessionId = 0;    // stamped on new copies, as the book entry screen does
    QString sessionName;
    QString isbnCaption = {};   // names column 19 where a row is refused or cut there
};

// Reads the rows into Book (members::importSheetRows): a row whose BookID names a copy that was there
// before the import updates it, once (a Book ID that is no whole number names
// none); any other row adds a copy under the next key, unless a copy already
// has its accession number: that row is not stored and the outcome names it.
// A copy out on loan keeps its loan. All rows are stored or none: on an error
// nothing is kept and AppError names the sheet row.
members::ImportOutcome importBooks(db::Database& db, const wb::Sheet& sheet, const BookImportOptions& options,
                                   const std::function<void(int read)>& progress = {});

}
