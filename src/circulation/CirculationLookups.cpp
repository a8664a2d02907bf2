/*
 * Looks up what the voucher screens need: copies come from Book, one row at most, mapped into
 * CopyInfo; group loan rules come from Group1; and cards go through the members' lookups.
 */
#include "circulation/CirculationLookups.h"

#include "platform/db/Recordset.h"

namespace circulation {
namespace {

CopyInfo copyFrom(const db::Recordset& book) {
    CopyInfo c;
    c.bookId = book.integer(QStringLiteral("BookID"));
    c.accessionNo = book.text(QStringLiteral("AccessionNo"));
    c.title = book.text(QStringLiteral("Title"));
    c.author = book.text(QStringLiteral("Author"));
    c.subject = book.text(QStringLiteral("Subject"));
    c.publisher = book.text(QStringLiteral("Publisher"));
    c.edition = book.text(QStringLiteral("Edition"));
    c.year = book.text(QStringLiteral("Year"));
    c.pages = book.text(QStringLiteral("Pages"));
    c.vol = book.text(QStringLiteral("Vol"));
    c.status = book.text(QStringLiteral("Status"));
    c.issueId = book.integer(QStringLiteral("IssueID"));
    c.holderName = book.text(QStringLiteral("Name"));
    c.holderCardId = book.integer(QStringLiteral("CardID"));
    c.holderCardNo = book.integer(QStringLiteral("CardNo"));
    c.issueDate = book.text(QStringLiteral("IssueDate"));
    return c;
}

// The condition is inserted as text with its values bound as parameters; LIMIT 1 returns the first
// match when several rows qualify.
std::optional<CopyInfo> firstCopy(db::Database& db, const QString& where, const QVariantList& params) {
    const db::Recordset rs(db, QStringLiteral("SELECT * FROM Book WHERE %1 LIMIT 1").arg(where), params);
    if (rs.isEmpty())
        return std::nullopt;
    return copyFrom(rs);
}

// Null and blank text both give no value, so only a written number, 0 included, sets a limit.
std::optional<qint64> optionalNumber(const db::Recordset& rs, const QString& column) {
    if (rs.isNull(column) || rs.text(column).trimmed().isEmpty())
        return std::nullopt;
    return rs.integer(column);
}

}

// findCardByNo takes the number as a double.
std::optional<members::Card> cardByNumber(db::Database& db, qint64 cardNo) {
    return members::findCardByNo(db, double(cardNo));
}

std::optional<members::Card> cardById(db::Database& db, qint64 cardId) { return members::findCard(db, cardId); }

std::optional<GroupRules> groupRules(db::Database& db, qint64 groupId) {
    const db::Recordset rs(db, QStringLiteral("SELECT * FROM Group1 WHERE GroupID = ? LIMIT 1"), {groupId});
    if (rs.isEmpty())
        return std::nullopt;
    GroupRules g;
    g.maxBooks = optionalNumber(rs, QStringLiteral("MaxBooks"));
    g.maxDays = optionalNumber(rs, QStringLiteral("MaxDays"));
    g.finePerDay = rs.number(QStringLiteral("FinePerDay"));
    return g;
}

// Counts every Book row whose CardID matches, whatever its Status.
qint64 copiesHeld(db::Database& db, qint64 cardId) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Book WHERE CardID = ?"), {cardId}).toLongLong();
}

// The text is bound to both columns; for example, "A12" finds the first row whose AccessionNo or
// barcode is A12.
std::optional<CopyInfo> copyByAccessionOrBarcode(db::Database& db, const QString& text) {
    return firstCopy(db, QStringLiteral("AccessionNo = ? OR OT14 = ?"), {text, text});
}

std::optional<CopyInfo> copyByAccession(db::Database& db, const QString& accessionNo) {
    return firstCopy(db, QStringLiteral("AccessionNo = ?"), {accessionNo});
}

std::optional<CopyInfo> copyById(db::Database& db, qint64 bookId) {
    return firstCopy(db, QStringLiteral("BookID = ?"), {bookId});
}

}
