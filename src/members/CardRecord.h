#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace members {

// One library card (table Card). The spare columns mean: OT11 father's name,
// OT12 address, OT13 city or village, OT14 district, OT15 the photo's path,
// OD1 the date up to which the card is valid.
struct Card {
    qint64 cardId = 0;
    qint64 cardNo = 0;       // member-facing number; not unique
    qint64 groupId = 0;
    QString groupName;       // copy of the group's name taken at save
    QString rollNo;
    QString name;
    QString fatherName;      // OT11
    QString address;         // OT12
    QString city;            // OT13
    QString distt;           // OT14
    QString contact1;
    QString contact2;
    QString remarks;
    qint64 sessionId = 0;
    QString sessionName;
    QString photoPath;       // OT15, empty when no photo
    QDate validUpto;         // OD1, invalid when none
    // OD1 as stored when it names no day the program reads (written by
    // another tool); written back as it was while validUpto is invalid.
    QString unreadValidUpto;
};

// OD1 as read back: the ISO date, or a date another tool wrote in its own
// shape ("31-03-2028", "2028-2-9") by the one reading of dates; Null,
// unreadable text and the old engine's zero date (30 Dec 1899) are all "no
// date" (an invalid QDate); a stored time is ignored.
QDate storedValidity(const QVariant& od1);

// Longest photo path the card keeps.
inline constexpr int MaxPhotoPathLength = 255;

// The card number a typed text stands for: its leading number, a fraction
// rounded half to even as the whole-number column stores it ("12,5" gives 12).
qint64 cardNumberOf(const QString& text);

// The card number proposed for a new card: the largest CardNo plus one, 1 when empty.
qint64 proposedCardNo(db::Database& db);
// The key a new card gets: the largest CardID plus one, 1 when empty.
qint64 nextCardId(db::Database& db);

// Adds the card. A cardId of 0 takes the next key; the key used is returned.
qint64 addCard(db::Database& db, Card card);
// Rewrites every column of the card with that key; AppError 3021 when it is gone.
void updateCard(db::Database& db, const Card& card);
// Deletes the card; AppError 3021 when it is gone. Check cardHasVouchers first.
// False, deleting nothing, when a voucher refers to the card by then.
bool deleteCard(db::Database& db, qint64 cardId);
// True while any voucher, issue or receipt, names the card: such a card stays.
bool cardHasVouchers(db::Database& db, qint64 cardId);

// The card with that key, any session.
std::optional<Card> findCard(db::Database& db, qint64 cardId);
// The card with that key within one session (what the card list opens).
std::optional<Card> findCardInSession(db::Database& db, qint64 sessionId, qint64 cardId);
// The member at the counters: the first card (lowest key) carrying this card
// number, any session. Card numbers are not unique.
std::optional<Card> findCardByNo(db::Database& db, double cardNo);

// One row of the card list. Null columns read as empty text (CardID as 0).
struct CardListRow {
    qint64 cardId = 0;
    QString cardNo, rollNo, name, contact1, contact2, fatherName, city;
};

struct CardListQuery {
    qint64 sessionId = 0;
    QString field1 = QStringLiteral("CardNo");   // captions of the two field lists
    QString text1;
    QString field2 = QStringLiteral("RollNo");
    QString text2;
    QDate validFrom, validTo;   // both valid: only cards valid up to a date in the range
};
// The cards of the session whose two fields start with the texts (old wildcards
// keep their meaning; a Null column never matches), ordered by the first field.
// AppError 3061 for a field caption that is not in the list.
QVector<CardListRow> listCards(db::Database& db, const CardListQuery& query);
// The same search as one SELECT without ORDER BY (for the list model), its bound
// values and the column of its order (CardID follows it).
struct CardListSql {
    QString select;
    QVariantList params;
    QString order;
};
CardListSql cardListSql(const CardListQuery& query);

}
