/*
 * Backs the home screen's quick look-up of copies. lookupColumn picks the searched column and the
 * hit order for each LookupBy, and lookUpBooks turns the typed start into a prefix condition on
 * that column and hands the query to the list model. bookStatus reads a copy's Book row and, for
 * one on loan, its card's group and issue voucher to work out the due date.
 */
#include "shell/BookLookup.h"

#include "core/Dates.h"
#include "platform/db/PrefixCondition.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

namespace shell {
namespace {

// The column typed into and the order of the hits.
std::pair<QString, QList<ui::ListOrder>> lookupColumn(LookupBy by) {
    // Barcode searches the OT14 column but orders its hits by author and title, like the author
    // look-up.
    switch (by) {
    case LookupBy::AccessionNo: return {QStringLiteral("AccessionNo"), {{QStringLiteral("AccessionNo")}, {QStringLiteral("Title")}}};
    case LookupBy::Title: return {QStringLiteral("Title"), {{QStringLiteral("Title")}, {QStringLiteral("AccessionNo")}}};
    case LookupBy::Author: return {QStringLiteral("Author"), {{QStringLiteral("Author")}, {QStringLiteral("Title")}}};
    case LookupBy::Barcode: return {QStringLiteral("OT14"), {{QStringLiteral("Author")}, {QStringLiteral("Title")}}};
    }
    // A value outside the enum gets an empty column name and no order.
    return {};
}

}

QList<ui::ListColumn> lookupColumns() {
    return {{QStringLiteral("BookID"), QStringLiteral("BookID"), 0},
            {QStringLiteral("Acc No."), QStringLiteral("AccessionNo"), 1764},
            {QStringLiteral("Title"), QStringLiteral("Title"), 6527},
            {QStringLiteral("Author"), QStringLiteral("Author"), 2646},
            {QStringLiteral("Subject"), QStringLiteral("Subject"), 0},
            {QStringLiteral("Status"), QStringLiteral("Status"), 2563}};
}

void lookUpBooks(ui::QueryListModel& list, db::Database& db, LookupBy by, const QString& text) {
    const auto [column, order] = lookupColumn(by);
    // The typed start bounds an index range on the column.
    const db::PrefixCondition match = db::prefixCondition(column, text, db::columnKind(QStringLiteral("Book"), column));
    // The condition's SQL and its parameters travel together: match.params fills the placeholders
    // in match.sql, and BookID is passed as the key column.
    list.setQuery(db, QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Status FROM Book WHERE ") + match.sql,
                  match.params, QStringLiteral("BookID"), order);
}

void bookStatus(db::Database& db, qint64 bookId, QList<StatusLine>& lines) {
    // Emptied first, so every early return leaves no lines.
    lines.clear();
    db::Recordset book(db, QStringLiteral("SELECT * FROM Book WHERE BookID = ?"), {bookId});
    if (book.isEmpty())
        return;
    const QString status = book.text(QStringLiteral("Status"));
    if (status == QLatin1String("Available")) {
        lines.append({QStringLiteral("Status"), QStringLiteral("Available")});
        return;
    }
    if (status != QLatin1String("Issue"))
        return;
    lines.append({QStringLiteral("Status"), QStringLiteral("Issued to Card No. : ") + book.text(QStringLiteral("CardNo"))});
    lines.append({QStringLiteral("Name"), book.text(QStringLiteral("Name"))});
    lines.append({QStringLiteral("Issued On"), book.text(QStringLiteral("IssueDate"))});

    db::Recordset group(db, QStringLiteral("SELECT * FROM Group1 WHERE GroupID IN (SELECT GroupID FROM Card WHERE CardID = ?)"),
                        {book.integer(QStringLiteral("CardID"))});
    db::Recordset voucher(db, QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"),
                          {book.integer(QStringLiteral("IssueID"))});
    // Without the issue voucher, the three loan lines stay and no due date is added.
    if (voucher.isEmpty())
        return;
    // No current record when the card's group is gone; loan days not set count 0.
    const qint64 loanDays = qint64(db::Val(group.field(QStringLiteral("MaxDays")).toString()));
    const QDate issued = core::dateFromIso(voucher.field(QStringLiteral("Date")));
    // The due date is the voucher's date plus the group's MaxDays: issued on day D with MaxDays 14
    // shows D plus 14 days, and an unreadable date passes an invalid QDate to displayDate.
    lines.append({QStringLiteral("Due Date"), core::displayDate(issued.isValid() ? issued.addDays(loanDays) : QDate())});
}

qint64 leadingNumber(const QString& text) { return qint64(db::Val(text)); }

}
