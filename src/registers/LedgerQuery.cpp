/*
 * Finds member cards by typed number or by ID, and builds the statements for a card's ledger and
 * for the member search. Both lookups share firstCard, which returns the card with the lowest
 * CardID that matches, and cardOf, which turns each value into shown text. ledgerStatement fetches
 * each issue together with its copy's cost and first receipt. ledgerMemberStatement narrows the
 * cards by whichever search boxes hold text.
 */
#include "registers/LedgerQuery.h"

#include "core/Dates.h"
#include "platform/db/PrefixCondition.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace registers {

namespace {
// This reads by position, so the order CardID, CardNo, Name, GroupName, RollNo must match the
// SELECT in firstCard.
LedgerCard cardOf(const QSqlQuery& q) {
    return {shownValue(q.value(0)), shownValue(q.value(1)), shownValue(q.value(2)), shownValue(q.value(3)),
            shownValue(q.value(4))};
}

std::optional<LedgerCard> firstCard(db::Database& db, const QString& where, const QVariant& key) {
    // `where` is spliced in as a column name, so only fixed names may be passed. ORDER BY CardID
    // LIMIT 1 picks the lowest CardID when several cards share the key.
    QSqlQuery q = db.query(QStringLiteral("SELECT CardID, CardNo, Name, GroupName, RollNo FROM Card WHERE ") + where +
                               QStringLiteral(" = ? ORDER BY CardID LIMIT 1"),
                           {key});
    if (!q.next())
        return std::nullopt;
    return cardOf(q);
}
}

std::optional<LedgerCard> cardByNumber(db::Database& db, const QString& typed) {
    // At most 18 digits always fit in qint64, so toLongLong cannot overflow. Surrounding blanks
    // are allowed, so " 42 " gives 42. Empty text, signs or decimals return nothing without
    // querying.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\d{1,18}\\s*$"));
    if (!whole.match(typed).hasMatch())
        return std::nullopt;
    return firstCard(db, QStringLiteral("CardNo"), typed.trimmed().toLongLong());
}

std::optional<LedgerCard> cardById(db::Database& db, qint64 cardId) {
    return firstCard(db, QStringLiteral("CardID"), cardId);
}

ui::ListStatement ledgerStatement(qint64 cardId, const QDate& from, const QDate& to) {
    // One statement for the whole ledger: the copy's cost and the first
    // receipt come with each issue rather than from a query per row.
    auto receipt = [](const char* column) {
        // The alias r is the joined receipt. When no receipt joined, each receipt column reads
        // '---' instead of NULL.
        return QStringLiteral("CASE WHEN r.VoucherID IS NULL THEN '---' ELSE r.\"%1\" END").arg(QLatin1String(column));
    };
    // SrNo is numbered inside the inner select, after the card and date filter, so it counts 1, 2,
    // 3 and so on by date, with VoucherID breaking ties. The receipt joined is the lowest
    // VoucherID whose IssueID is this issue. Cost is NULL when the copy is gone.
    const QString select =
        QStringLiteral("SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY v.\"Date\", v.VoucherID) AS SrNo, "
                       "v.VoucherID AS VoucherID, v.Author AS Author, v.Title AS Title, v.AccessionNo AS AccessionNo, "
                       "CASE WHEN b.BookID IS NULL THEN NULL ELSE b.Cost END AS Cost, v.\"Date\" AS IssueDate, ") +
        receipt("Date") + QStringLiteral(" AS RetDate, ") + receipt("DaysDelayed") + QStringLiteral(" AS DaysDelayed, ") +
        receipt("TotalFine") + QStringLiteral(" AS TotalFine, ") + receipt("FineReceiptNo") +
        QStringLiteral(" AS FineReceiptNo, ") + receipt("Remarks") +
        QStringLiteral(" AS Remarks FROM Voucher v "
                       "LEFT JOIN Book b ON b.BookID = v.BookID "
                       "LEFT JOIN Voucher r ON r.VoucherID = "
                       "(SELECT MIN(x.VoucherID) FROM Voucher x WHERE x.IssueID = v.VoucherID) "
                       "WHERE v.TransactionType = 'Issue' AND v.CardID = ? AND v.\"Date\" >= ? AND v.\"Date\" < ?)");
    // The upper bound is the day after `to` and is exclusive, so issues on the last day are kept
    // at any stored time of day. For example, `to` on the 10th becomes < the 11th.
    return {select, {cardId, core::isoDate(from), core::isoDate(to.addDays(1))}};
}

ui::ListStatement ledgerMemberStatement(const QStringList& boxes) {
    // These are matched by index to the boxes: box 0 is Name, 1 GroupName, 2 OT11, 3 RollNo and 4
    // OT13.
    static const char* const columns[] = {"Name", "GroupName", "OT11", "RollNo", "OT13"};
    // WHERE 1 = 1 lets every condition start with " AND ". With all boxes empty, every card is
    // listed.
    ui::ListStatement st{QStringLiteral("SELECT CardID, Name, GroupName, RollNo, CardNo, OT11, OT12, OT13 FROM Card WHERE 1 = 1"),
                         {}};
    for (int i = 0; i < 5; ++i) {
        // value() gives empty text past the end, so a list with fewer than five boxes leaves the
        // missing ones unasked.
        const QString text = boxes.value(i);
        if (text.isEmpty())
            continue;
        const QString column = QLatin1String(columns[i]);
        const db::PrefixCondition c =
            db::prefixCondition(QStringLiteral("\"%1\"").arg(column), text, db::columnKind(QStringLiteral("Card"), column));
        st.select += QStringLiteral(" AND ") + c.sql;
        st.params << c.params;
    }
    return st;
}

}
