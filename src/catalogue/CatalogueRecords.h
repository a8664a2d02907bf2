#pragma once

#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// Rows of the two catalogue tables, without any screen: keys, proposed numbers,
// saving, deleting, the clipboard and the list search.
namespace catalogue {

enum class Kind { Book, Magazine };

QString tableOf(Kind kind);

// Column name to value; Null stays Null.
using Record = QHash<QString, QVariant>;

// Text of a stored value as a box shows it: Null is empty, whole numbers have no
// decimals ("12", not "12.0").
QString displayText(const QVariant& value);

// The largest key of the whole table plus 1, or 1 for an empty table.
qint64 nextKey(db::Database& db, Kind kind);

// The accession number a new copy is offered: the greatest numeric value plus 1,
// rounded half to even ("1" for an empty table).
QString proposedAccessionNo(db::Database& db);
// Paste reads the last accession number as a whole number (thousands separators
// allowed) and adds 1; when it does not read as a number, the Add rule applies.
QString proposedPastedAccessionNo(db::Database& db);
// The periodicals' serial number: the largest stored number plus 1, or 1.
QString proposedSerialNo(db::Database& db);

// Column names from a list of literals.
QStringList columnList(std::initializer_list<const char*> names);

// The row of `key`; with a session, only when it belongs to that session.
std::optional<Record> readRow(db::Database& db, Kind kind, qint64 key, std::optional<qint64> session = {});

// Adds a row under a newly allocated key; the key and the session stamp are set
// here. Everything happens in one transaction. Returns the key.
qint64 saveNew(db::Database& db, Kind kind, Record values, qint64 sessionId, const QString& sessionName);
// Writes the given columns (and the session stamp) into the row of `key`.
// Throws 3021 when the row is gone; nothing is stored then.
void updateRow(db::Database& db, Kind kind, qint64 key, Record values, qint64 sessionId, const QString& sessionName);
// False, deleting nothing, when a voucher refers to the copy by then.
bool deleteRow(db::Database& db, Kind kind, qint64 key);

// Whether any issue or receipt voucher names the copy.
bool bookHasVouchers(db::Database& db, qint64 bookId);

// The loan columns that only circulation changes once a copy exists.
const QStringList& bookLoanColumns();
// A copy nobody holds.
Record availableLoanValues();

// The one-row clipboard shared by the book and periodicals screens.
void copyToClipboard(db::Database& db, Kind kind, qint64 key);
// The key on the clipboard when the last Copy came from this kind of screen.
std::optional<qint64> clipboardKey(db::Database& db, Kind kind);

// The list search: two fields, each matched by its text as a prefix (the old
// Like patterns keep their meaning, so "*word" finds the word anywhere).
struct ListSearch {
    qint64 sessionId = 0;
    QString field1, text1, field2, text2;
    QString orderBy;  // a column, or empty for the numeric value of AccessionNo
};
// The list search as one SELECT without ORDER BY for the list model: its bound
// values and the fields of its order (BookID, the last of the order, is always selected).
struct ListQuery {
    QString select;
    QVariantList params;
    QStringList order;
    bool sorted = false;   // a typed start's range is read and sorted
};
ListQuery listQuery(db::Database& db, Kind kind, const ListSearch& search, const QStringList& columns);
// Rows of `columns` (display texts), in the search's order.
QVector<QStringList> listRows(db::Database& db, Kind kind, const ListSearch& search, const QStringList& columns);

// Distinct values of `column` that begin with `text`, sorted; the book screen
// leaves out empty values, the periodicals screen lists them as a blank line.
QStringList suggestions(db::Database& db, Kind kind, const QString& column, const QString& text);

// Whether another entry already carries the accession number: books compare the
// text (as the column compares, without case), periodicals the numeric value.
// The book screen refuses a new entry under such a number, and so does the
// books list's workbook import; an update leaves its own entry out (`besides`,
// its key).
bool accessionNoExists(db::Database& db, Kind kind, const QString& accessionNo, qint64 besides = 0);

// Bill number and date of the entry added last (the largest key); Null reads as empty.
struct Bill {
    QString billNo;
    QString date;
};
std::optional<Bill> lastBill(db::Database& db, Kind kind);

// The settings the book screen uses: barcode prefix and ISBN caption.
struct CatalogueOptions {
    QString barcodePrefix;
    QString isbnCaption;
};
CatalogueOptions readOptions(db::Database& db);

// The barcode text proposed for a new copy.
QString proposedBarcode(const QString& prefix, const QString& accessionNo);

// SQL condition that `column` begins with `text` in the old Like sense, with its
// bound values. Throws 3061 for a column the table does not have.
struct Condition {
    QString sql;
    QVariantList params;
};
Condition prefixCondition(db::Database& db, Kind kind, const QString& column, const QString& text);

}
