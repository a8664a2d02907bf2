#pragma once

#include "platform/db/Database.h"
#include "platform/db/WordSearch.h"
#include "platform/ui/QueryListModel.h"

#include <QString>
#include <QStringList>

// The finders of the voucher screens: a member or a copy by the beginnings of
// a few of its values. Each criterion is a prefix (the old wildcards keep their
// meaning, letter case does not count); a column with no value never matches.
// A finder's list reads its rows as the view asks, so a keystroke costs one page.
namespace circulation {

// What a finder's list runs: the statement, the key of its rows and their order.
struct FinderQuery {
    ui::ListStatement statement;
    QString key;
    QList<ui::ListOrder> order;
};
// Runs `query` on `list`.
void runFinder(ui::QueryListModel& list, db::Database& db, const FinderQuery& query);

// The member finder's columns: the card key (hidden), name, group, roll number,
// card number, father's name, address and city.
QList<ui::ListColumn> memberFinderColumns();
// `boxes`: name, group, father's name, roll number, city (missing ones match anything
// that has a value). Ordered by name. With `db`, a word anywhere in a box is
// looked up in the cards' word index, and few found are read by key and sorted.
FinderQuery memberFinder(const QStringList& boxes, db::Database* db = nullptr);

// The book finder's columns: the copy key (hidden), accession number, title,
// author, subject, publisher, location and topic.
QList<ui::ListColumn> bookFinderColumns();
// Copies of the session whose two chosen columns start with the texts, ordered
// by the numeric value of the accession number, then title. `db` is asked how
// many copies a typed start finds, to choose how the list is read, and a word
// anywhere in a column is looked up in the copies' word index.
FinderQuery bookFinder(db::Database& db, qint64 sessionId, const QString& column1, const QString& text1,
                       const QString& column2, const QString& text2);

// The items of the book finder's field lists, before the ISBN caption.
QStringList bookSearchItems();
// The Book column an item searches; the ISBN caption (possibly empty) searches
// the ISBN. Error 3061 for an item that is not in the list.
QString bookSearchColumn(const QString& item, const QString& isbnCaption);

}
