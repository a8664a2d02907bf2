#pragma once

#include "platform/db/Database.h"
#include "platform/db/WordSearch.h"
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
// list in the order of `sortPosition` (see bookSortOrder) is read, and a word
// anywhere is looked up in the copies' word index.
QStringList bookListFields();
ui::ListStatement booksStatement(qint64 sessionId, const PrefixFilter& first, const PrefixFilter& second,
                             const QString& isbnCaption, db::Database* db = nullptr, int sortPosition = -1);

struct BookTotals {
    qint64 count = 0;
    double cost = 0;   // each copy's cost read by the number reader
};
// Counts and totals the session's copies that the two filters find: by a
// typed start's range, by the copies the word index names for a word few of
// them hold, or by every copy as stored.
BookTotals bookTotals(db::Database& db, qint64 sessionId, const PrefixFilter& first, const PrefixFilter& second,
                      const QString& isbnCaption);

// "Available", or to whom the copy is issued, since when and until when.
// Nothing for a copy that is gone or has another status; a loan whose card or
// card's group is gone throws (no current record).
std::optional<QString> bookStatusLine(db::Database& db, qint64 bookId);

}
