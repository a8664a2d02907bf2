#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The finders of the voucher screens: a member or a copy by the beginnings of
// a few of its values. Each criterion is a prefix (the old wildcards keep their
// meaning, letter case does not count); a column with no value never matches.
namespace circulation {

struct MemberHit {
    qint64 cardId = 0;
    QString name, groupName, rollNo, cardNo, father, address, city;
};
// `boxes`: name, group, father's name, roll number, city (missing ones match anything
// that has a value). Ordered by name.
QVector<MemberHit> searchMembers(const db::DatabasePtr& db, const QStringList& boxes);

struct BookHit {
    qint64 bookId = 0;
    QString accessionNo, title, author, subject, publisher, location, topic;
};
// Copies of the session whose two chosen columns start with the texts, ordered
// by the numeric value of the accession number, then title.
QVector<BookHit> searchBooks(const db::DatabasePtr& db, qint64 sessionId, const QString& column1, const QString& text1,
                             const QString& column2, const QString& text2);

// The items of the book finder's field lists, before the ISBN caption.
QStringList bookSearchItems();
// The Book column an item searches; the ISBN caption (possibly empty) searches
// the ISBN. Error 3061 for an item that is not in the list.
QString bookSearchColumn(const QString& item, const QString& isbnCaption);

}
