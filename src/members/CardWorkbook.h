#pragma once

#include "platform/db/Database.h"
#include "platform/values/Numbers.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class RawRows;
}
namespace wb {
class Sheet;
class WorkbookWriter;
}

// The card workbook: one sheet, headers in row 1, one card per row from row 2.
// Staff export the cards, edit them in a spreadsheet and import them again,
// so both directions share this one layout.
namespace members {

// The thirteen headers of row 1, exactly as staff know them.
const QStringList& cardWorkbookHeaders();

// What an export had to cut: a text longer than a cell holds keeps its first
// 32,767 characters, and comes back so on import. One line for each record
// with such cells, in sheet order: the record, its sheet row and the headers
// of the columns cut ("Accession No. A-1 (sheet row 2): Title, Remarks").
struct ExportOutcome {
    int cutCells = 0;
    QStringList cutRecords;
};

// After a record's row is written: notes the cells of it that `writer` cut
// after the first `cutBefore` (headers count from column 1). The record is
// named by a caption and its value ("Card No." and "12"); without a value,
// by its sheet row alone.
void noteCutCells(ExportOutcome& outcome, const wb::WorkbookWriter& writer, qsizetype cutBefore, const QString& caption,
                  const QString& value, const QStringList& headers);

// What a workbook export shows while it works: "Writing the workbook: N of M
// rows" once it has run half a second (ui::WorkProgress), with a Cancel. A
// stopped export throws ui::WorkStopped from row() or save(), and leaves no
// file under the chosen name (an older one stays as it was).
class ExportProgress {
public:
    explicit ExportProgress(qint64 rows);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;
    // Rows of data written so far.
    void row(qint64 written);
    // Fits the columns and puts the file in place, the window counting on.
    void save(wb::WorkbookWriter& writer);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

// Writes every card of every session, by card number, to a new workbook at
// `path`. A card without a validity date shows `today` plus 365 days.
// Throws AppError when the workbook cannot be written (an older file stays whole).
ExportOutcome exportCards(db::Database& db, const QString& path, const QDate& today);

// The value in column `index` of a row read raw, as the Qt driver would give it.
QVariant storedValue(const db::RawRows& rows, int index);
// Writes that value to a cell as every export does: numbers stay numbers, Null
// leaves the cell empty, text goes as its stored bytes. Bytes that are not
// UTF-8 are read by the one rule of WorkbookWriter::setUtf8Text, so the same
// stored text comes out of every export alike.
void writeStoredValue(wb::WorkbookWriter& writer, int row, int column, const db::RawRows& rows, int index);

// Cell text as it is stored: never Null, and as db::storedText() keeps it.
QString CleanCellText(const QString& text);

using values::exactWholeNumber;

// The record a row's ID cell names: its text when that is plainly a whole
// number other than 0 that a key can be (values::writtenNumber), read exactly
// when it is written in plain digits. None for any other text ("1.9", "2.5",
// "1e20", "new"), which names no record, as "Where ID = 1.9" finds none.
std::optional<qint64> namedKey(const QString& keyText);
// The record a row's ID cell names. A cell that holds a number names the
// record of that number only, whatever its format shows (45000 shown as
// 15-03-2023 names record 45000); a text names one as namedKey reads it.
std::optional<qint64> namedKey(const wb::Sheet& sheet, int row, int column);

// A number column's cell (Card No., Cost) as the sheet shows it: a number
// cell's number, or a text that is plainly a number as people write one
// (values::writtenNumber: "1,200", "1,20,000", "₹450", "Rs. 450", "४५०"); an
// empty cell is 0. Any other cell refuses its row rather than be stored as
// another number: a text that is no number ("A-12", "12A", "1.200,50"), a
// number shown as a date, and with `whole` a number that is not whole ("12.6"
// for a Card No. is not rounded).
struct CellNumber {
    double value = 0;
    std::optional<QString> refusal;   // the column, what the cell shows and the sheet row
};
CellNumber numberCell(const wb::Sheet& sheet, int row, int column, const QString& header, bool whole = false);

// Why a row's ID cell (CardID, Book ID) plainly names no record: a text that
// holds digits but is no number ("12A", "A-12"), which must not be read as
// record 12. Nothing for a number, an empty cell or a text without digits
// (namedKey: a new record).
std::optional<QString> keyRefusal(const wb::Sheet& sheet, int row, int column, const QString& header);

// A cell as a refusal quotes it: what the sheet shows (Sheet::shownText), a
// long text by its start.
QString quotedCell(const wb::Sheet& sheet, int row, int column);

// What an import did: the rows it stored, one line for each row it read but
// did not store, saying which and why, and one for each stored row with texts
// longer than a cell holds, which were stored with their first 32,767
// characters ("Sheet row 5: Title, Remarks").
struct ImportOutcome {
    int stored = 0;
    QStringList notStored;
    int cutCells = 0;
    QStringList cutRows;
};

// Reads the rows an import of `count` rows from row 2 on reads (a row beyond
// the sheet's last one holds nothing to store), as every import reads them: a
// row whose cells under `headers` are all empty is no record; a row holding an
// error value there (#DIV/0!, #N/A ...) is not stored, and named by its sheet
// row, column and value, as is one holding a formula its file holds no
// result for; `store` stores any other row, or returns why not. An
// AppError that `store` throws comes out naming the sheet row, then `stopped`
// (what became of the rows read before). `progress` hears the count of rows
// read after each row.
ImportOutcome importSheetRows(const wb::Sheet& sheet, double count, const QStringList& headers,
                              const std::function<std::optional<QString>(int row)>& store, const QString& stopped,
                              const std::function<void(int done)>& progress);

// Runs `read` (an importSheetRows) as an import that stores all rows or none,
// in one transaction that also writes `table`'s word index once: an AppError
// comes out saying that nothing has been imported.
ImportOutcome importAllOrNothing(db::Database& db, const QString& table, const std::function<ImportOutcome()>& read);

struct CardImportOptions {
    double count = 0;        // rows to read from row 2 on (2.5 reads two rows)
    qint64 sessionId = 0;    // stamped on every card stored, and on new groups
    QString sessionName;
    QDate today;             // a new card without a date is valid until today + 365
};

// Reads the rows into Card (importSheetRows): a row whose CardID names a card
// that was there before the import updates it, once; any other row adds a
// card under the next key; group names that are new become groups with limits
// 0. Valid Upto is read as the date boxes read a date (values::readDate: day
// first, year first as in "2027-01-31", English month names, a time after it),
// or as a date cell or a spreadsheet's day number of five digits (10000 to
// 99999, 1927 to 2173), and must be a day the date boxes take
// (values::isStorableDay); an empty cell keeps an updated card's date and
// gives a new card `today` + 365. A row whose Valid Upto cannot be read is not
// stored, and its line in `notStored` names the sheet row and the value. All
// rows are stored or none: on an error nothing is kept and AppError names the
// sheet row.
ImportOutcome importCards(db::Database& db, const wb::Sheet& sheet, const CardImportOptions& options,
                          const std::function<void(int done)>& progress = {});

// The estimated minutes for `count` rows at 100 rows a second, rounded to two
// places (ties to even) and written without trailing zeros: 1000 gives "0.17".
QString importMinutesText(double count);

}
