#pragma once

#include "platform/report/RowSource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace printing {

// The two copies of the print table: A in the main database feeds the
// built-in layouts, B in the company list feeds the report files.
enum class PrintCopy { A, B };

// Every column of the print table, in its own order.
const QStringList& printingColumns();

// One row of the print table: the writer's own columns by name. The library
// header (c1-c7, C8, C9) is added when the rows are written.
class PrintRow {
public:
    // Sets T1-T41, N1-N4, FromDate or ToDate; error 3265 for any other name.
    PrintRow& set(const QString& column, const QVariant& value);
    // This row's header columns hold empty text instead of the library's
    // header (the closing blank row of a sheet).
    PrintRow& emptyHeader();

    const QHash<QString, QVariant>& values() const { return values_; }
    bool isBlank() const { return blank_; }

private:
    QHash<QString, QVariant> values_;
    bool blank_ = false;
};

// The rows of a print as they are read, in order: each call hands the next
// rows, up to `rows` of them, to `take`, and says whether more remain. A long
// list is written as it is read, never held whole.
using PrintRows = std::function<bool(int rows, const std::function<void(const PrintRow&)>& take)>;

// Empties one copy of the print table and adds its rows, with the header
// from the first Company row of the main database (as stored: Null stays
// Null). The emptying and refilling is one transaction: when anything fails
// (no Company row, the company list not open) the copy keeps its earlier rows
// and AppError is thrown for the writer's error box. A long print shows its
// progress while it writes.
class PrintTableWriter {
public:
    explicit PrintTableWriter(PrintCopy copy, QList<PrintRow> rows = {}) : copy_(copy), rows_(std::move(rows)) {}
    // The rows `rows` hands over, about `expected` of them.
    PrintTableWriter(PrintCopy copy, PrintRows rows, qint64 expected)
        : copy_(copy), read_(std::move(rows)), expected_(expected) {}

    PrintRow& addRow();
    int rowCount() const { return int(rows_.size()); }
    void write();
    // Writes the print, then `show` opens the viewer that takes its rows. A
    // print of no more than `atOnce` rows is written as write() writes it. A
    // longer one shows without waiting for the rest: its viewer reads the rest
    // as it lays its pages out, and they wait in a table of this program's own
    // until the last is read; the copy then takes them all in one transaction
    // (unless a print begun later has filled it meanwhile). Until then it
    // keeps its earlier rows, as it does when that viewer closes first. Rows
    // the viewer did not take are dropped once `show` returns or throws.
    void writeAsRead(int atOnce, const std::function<void()>& show);

private:
    void write(const QVariantList& header);

    PrintCopy copy_;
    QList<PrintRow> rows_;
    PrintRows read_;
    qint64 expected_ = 0;
};

// The rows of one copy in the order they were written: the rows this program
// wrote last into that copy's file and no viewer has taken yet (another
// desk's print may have replaced them in the table since), else the table
// as it stands.
report::RowSource readPrintTable(PrintCopy copy);

// Shows a report file from the program's folder over copy B in a window of
// its own ("Pending Books.rpt", "Books List.rpt", "Library Cards List.rpt");
// ReportNo is not touched. Errors (error 53 for a missing file, a malformed
// layout naming its line) reach the caller's error trap.
void RunReportFile(const QString& fileName);

}
