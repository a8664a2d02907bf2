#pragma once

#include "platform/db/Database.h"
#include "platform/report/RowSource.h"

#include <QString>

namespace printing {

// Every desk on the database empties and refills the same scratch tables
// (Printing, Cake), and a viewer opens a moment after the print was written.
// So the rows a print writes are read back inside the transaction that writes
// them, while no other desk can write the table, and kept for this program's
// viewer once that transaction is committed; the viewer takes them over.
class WrittenRows {
public:
    // Reads back `table` of `database`: call it after the last insert, before the commit.
    WrittenRows(db::Database& database, const QString& table);
    // The rows as the writer gave them, in the table's columns: for rows of text
    // alone, which the table gives back as it was given.
    WrittenRows(db::Database& database, const QString& table, report::RowSource rows);
    // After the commit: these rows are what the viewers of this table show.
    void keep();

private:
    QString path_, table_;
    report::RowSource rows_;
};

// The rows of `table` in the order written: those this program wrote last into
// that table of that file, handed over once (to the viewer that shows them),
// else the table as it stands.
report::RowSource rowsToShow(db::Database& database, const QString& table);

// Forgets the rows kept for a viewer of `table` in the file at `path` that did not take them.
void dropKeptRows(const QString& path, const QString& table);

// Whether rows of a print into `table` wait for their viewer.
bool keepsRowsForTesting(db::Database& database, const QString& table);

}
