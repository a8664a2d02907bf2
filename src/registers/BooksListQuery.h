#pragma once

#include "platform/db/Database.h"
#include "platform/db/KeptRows.h"
#include "platform/ui/QueryListModel.h"
#include "registers/RegisterQuery.h"

#include <QStringList>
#include <memory>
#include <optional>

// The books list without widgets: the session's copies, two prefix filters,
// fourteen orders, count and total cost, and the status line of one copy.
namespace registers {

// The ISBN caption the library set, empty when none (or no settings row).
QString isbnCaption(db::Database& db);

// The filter lists' entries: ten fixed ones, then the ISBN caption.
QStringList bookFilterEntries(const QString& isbnCaption);
// The Book column an entry filters; error 3061 for an entry not in the lists.
QString bookFilterColumn(const QString& entry, const QString& isbnCaption);

QStringList bookSortEntries();
// The list's order for a sort entry's position (the BookID follows last).
QList<ui::ListOrder> bookSortOrder(int position);

// The Book fields each row carries, in the list's column order, and its
// statement: the session's copies whose two columns start with the texts.
// With `db`, the copies a typed start finds are counted to choose how the
// list in the order of `sortPosition` (see bookSortOrder) is read; with
// `kept` too, a word anywhere is looked for among the copies kept there.
QStringList bookListFields();
ui::ListStatement booksStatement(qint64 sessionId, const PrefixFilter& first, const PrefixFilter& second,
                             const QString& isbnCaption, db::Database* db = nullptr, int sortPosition = -1,
                             db::KeptRows* kept = nullptr);

struct BookTotals {
    qint64 count = 0;
    double cost = 0;   // each copy's cost read by the number reader
};
// Counts and totals the copies of `statement`; a statement made without `db`
// reads them by the typed start's range, which serves the totals best.
BookTotals bookTotals(db::Database& db, const ui::ListStatement& statement);

// Counts and totals the session's copies that the two filters find, as
// bookTotals does. Empty filters, and one that no index range serves
// ("*word"), read every copy of the session; such a read keeps the filters'
// columns and the costs in memory (db::KeptRows) while the file stays as it
// was, so that the keys typed next are counted there. Any change to the
// file, by this desk or another, is read again.
class BookTotalsCounter {
public:
    BookTotals count(db::Database& db, qint64 sessionId, const PrefixFilter& first, const PrefixFilter& second,
                     const QString& isbnCaption);
    // The copies kept, for the list's own statement.
    db::KeptRows& kept() { return kept_; }

private:
    db::KeptRows kept_;
};

// "Available", or to whom the copy is issued, since when and until when.
// Nothing for a copy that is gone or has another status; a loan whose card or
// card's group is gone throws (no current record).
std::optional<QString> bookStatusLine(db::Database& db, qint64 bookId);

}
