/*
 * Maps rows of the Card table to Card values and back, and builds the SQL of the card list.
 * readCard turns a result row into a Card, and values lists a Card's fields in the order of
 * Columns, which insertRow and updateRow are given together. firstCard runs one kept statement per
 * where-clause for the lookups by id, session and number, and returns the lowest CardID that
 * matches. cardListSql maps the two field captions through a fixed table before any column name
 * enters the SQL, and listCards runs that SQL and copies each row into a CardListRow. Validity
 * dates pass through storedValidity, which treats 1899-12-30 as no date.
 */
#include "members/CardRecord.h"

#include "core/Dates.h"
#include "members/RecordQuery.h"
#include "platform/db/PrefixCondition.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

#include <cmath>
#include <utility>

namespace members {
namespace {

using detail::integerOf;
using detail::textOf;

// The order here must match the order of values(). Per readCard, OT11 to OT14 hold father name,
// address, city and distt, and OT15 holds the photo path.
const QString Columns = QStringLiteral(
    "CardID, CardNo, GroupID, GroupName, RollNo, Name, OT11, OT12, OT13, OT14, Contact1, Contact2, Remarks, "
    "SessionID, SessionName, OT15, OD1");

Card readCard(const QSqlQuery& q) {
    Card c;
    c.cardId = integerOf(q, "CardID");
    c.cardNo = integerOf(q, "CardNo");
    c.groupId = integerOf(q, "GroupID");
    c.groupName = textOf(q, "GroupName");
    c.rollNo = textOf(q, "RollNo");
    c.name = textOf(q, "Name");
    c.fatherName = textOf(q, "OT11");
    c.address = textOf(q, "OT12");
    c.city = textOf(q, "OT13");
    c.distt = textOf(q, "OT14");
    c.contact1 = textOf(q, "Contact1");
    c.contact2 = textOf(q, "Contact2");
    c.remarks = textOf(q, "Remarks");
    c.sessionId = integerOf(q, "SessionID");
    c.sessionName = textOf(q, "SessionName");
    c.photoPath = textOf(q, "OT15");
    // An OD1 that is neither a readable date, null, nor the 1899-12-30 date keeps its trimmed raw
    // text in unreadValidUpto. values() then writes that text back, so saving a card does not wipe
    // it.
    const QVariant od1 = q.value(QStringLiteral("OD1"));
    c.validUpto = storedValidity(od1);
    if (!c.validUpto.isValid() && !od1.isNull() && core::dateFromIso(od1) != QDate(1899, 12, 30))
        c.unreadValidUpto = od1.toString().trimmed();
    return c;
}

std::optional<Card> firstCard(db::Database& db, const QString& where, const QVariantList& params) {
    // Looked up on every scan of a card: the statement is kept.
    QSqlQuery& q = db.runKept(QStringLiteral("SELECT %1 FROM Card WHERE %2 ORDER BY CardID LIMIT 1").arg(Columns, where), params);
    std::optional<Card> card;
    if (q.next())
        card = readCard(q);
    // Releases the kept statement's result so that the next lookup can run it again.
    q.finish();
    return card;
}

// OD1 is written as an ISO date when valid, otherwise as the unread text, and as null when both
// are empty.
QVariantList values(const Card& c) {
    const auto text = detail::nonNullText;
    return {c.cardId, c.cardNo, c.groupId, text(c.groupName), text(c.rollNo), text(c.name),
            text(c.fatherName), text(c.address), text(c.city), text(c.distt), text(c.contact1),
            text(c.contact2), text(c.remarks), c.sessionId, text(c.sessionName), text(c.photoPath),
            c.validUpto.isValid()           ? QVariant(core::isoDate(c.validUpto))
            : c.unreadValidUpto.isEmpty() ? QVariant()
                                          : QVariant(c.unreadValidUpto)};
}

struct SearchField {
    const char* caption;
    const char* column;
};
// Captions the field lists offer and the columns they stand for.
constexpr SearchField SearchFields[] = {
    {"CardNo", "CardNo"},      {"RollNo", "RollNo"},     {"Name", "Name"},       {"GroupName", "GroupName"},
    {"Contact1", "Contact1"},  {"Contact2", "Contact2"}, {"Remarks", "Remarks"}, {"Father Name", "OT11"},
    {"Address", "OT12"},       {"City", "OT13"},         {"Distt", "OT14"},
};

// The column behind a field list's caption; any other caption is refused.
QString checkedColumn(const QString& caption) {
    // The match is exact and case-sensitive: "Father Name" maps to OT11, while "father name" is
    // refused.
    for (const SearchField& f : SearchFields)
        if (caption == QLatin1String(f.caption))
            return QLatin1String(f.column);
    throw AppError(err::NoSuchColumn, QStringLiteral("Too few parameters. Expected 1."));
}

}

// 1899-12-30, the zero date, is read as no date, so callers see an invalid QDate for it.
QDate storedValidity(const QVariant& od1) {
    const QDate date = values::dateFromStored(od1);
    return date == QDate(1899, 12, 30) ? QDate() : date;
}

// Rounds the number the text reads as to the nearest integer, with halves going to even under the
// default rounding mode: "12.5" gives 12.
qint64 cardNumberOf(const QString& text) { return qint64(std::nearbyint(db::Val(text))); }

qint64 proposedCardNo(db::Database& db) { return db.nextKey(QStringLiteral("Card"), QStringLiteral("CardNo")); }

qint64 nextCardId(db::Database& db) { return db.nextKey(QStringLiteral("Card"), QStringLiteral("CardID")); }

// A cardId of zero gets a new key from the same transaction that inserts the row. The key is used
// only if commit succeeds.
qint64 addCard(db::Database& db, Card card) {
    db::Transaction tx(db);
    if (card.cardId == 0)
        card.cardId = tx.newKey(QStringLiteral("Card"), QStringLiteral("CardID"));
    detail::insertRow(db, QStringLiteral("Card"), Columns, values(card));
    tx.commit();
    return card.cardId;
}

void updateCard(db::Database& db, const Card& card) {
    detail::updateRow(db, QStringLiteral("Card"), QStringLiteral("CardID"), card.cardId, Columns, values(card));
}

// The delete is refused when any Voucher row refers to the card; the result says whether the row
// went.
bool deleteCard(db::Database& db, qint64 cardId) {
    return detail::deleteUnreferencedRow(db, QStringLiteral("Card"), QStringLiteral("CardID"), cardId,
                                         QStringLiteral("SELECT 1 FROM Voucher WHERE CardID = ? LIMIT 1"));
}

bool cardHasVouchers(db::Database& db, qint64 cardId) {
    return db.query(QStringLiteral("SELECT 1 FROM Voucher WHERE CardID = ? LIMIT 1"), {cardId}).next();
}

std::optional<Card> findCard(db::Database& db, qint64 cardId) {
    return firstCard(db, QStringLiteral("CardID = ?"), {cardId});
}

std::optional<Card> findCardInSession(db::Database& db, qint64 sessionId, qint64 cardId) {
    return firstCard(db, QStringLiteral("SessionID = ? AND CardID = ?"), {sessionId, cardId});
}

std::optional<Card> findCardByNo(db::Database& db, double cardNo) {
    return firstCard(db, QStringLiteral("CardNo = ?"), {cardNo});
}

CardListSql cardListSql(const CardListQuery& query) {
    // Both captions are checked before any SQL is built, so an unknown caption throws and no query
    // runs.
    const QString first = checkedColumn(query.field1);
    const QString second = checkedColumn(query.field2);
    CardListSql list;
    QString& sql = list.select;
    sql = QStringLiteral("SELECT CardID, CardNo, RollNo, Name, Contact1, Contact2, OT11, OT13 FROM Card WHERE SessionID = ?");
    list.params << query.sessionId;
    bool ranged = false;
    // Each field adds its own prefix condition and parameters, the first field before the second,
    // so the parameters follow the placeholders in order.
    for (const auto& [column, text] : {std::pair{first, query.text1}, std::pair{second, query.text2}}) {
        const db::PrefixCondition c = db::prefixCondition(column, text, db::columnKind(QStringLiteral("Card"), column));
        sql += QStringLiteral(" AND ") + c.sql;
        list.params << c.params;
        ranged = ranged || c.ranged;
    }
    // A typed start narrows far better than the session: "+" keeps the session's index out of the planner's way.
    if (ranged)
        sql.replace(QStringLiteral("WHERE SessionID"), QStringLiteral("WHERE +SessionID"));
    // The valid-date filter applies only when both ends are given; one missing end means no date
    // filter at all.
    if (query.validFrom.isValid() && query.validTo.isValid()) {
        // Only the day of OD1 counts, so a stored time never drops the last day.
        sql += QStringLiteral(" AND substr(OD1, 1, 10) BETWEEN ? AND ?");
        list.params << core::isoDate(query.validFrom) << core::isoDate(query.validTo);
    }
    // listCards orders by this column and then by CardID, so rows with equal values keep a fixed
    // order.
    list.order = first;
    return list;
}

QVector<CardListRow> listCards(db::Database& db, const CardListQuery& query) {
    const CardListSql list = cardListSql(query);
    const QString sql = list.select + QStringLiteral(" ORDER BY %1, CardID").arg(list.order);
    const QVariantList& params = list.params;

    QVector<CardListRow> rows;
    QSqlQuery q = db.query(sql, params);
    while (q.next()) {
        CardListRow r;
        r.cardId = integerOf(q, "CardID");
        // CardNo is read as text for the list, unlike readCard, which reads it as an integer.
        r.cardNo = textOf(q, "CardNo");
        r.rollNo = textOf(q, "RollNo");
        r.name = textOf(q, "Name");
        r.contact1 = textOf(q, "Contact1");
        r.contact2 = textOf(q, "Contact2");
        r.fatherName = textOf(q, "OT11");
        r.city = textOf(q, "OT13");
        rows << r;
    }
    return rows;
}

}
