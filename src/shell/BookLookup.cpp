#include "shell/BookLookup.h"

#include "core/Dates.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

namespace shell {
namespace {

QString lookupSql(LookupBy by) {
    const QString head = QStringLiteral("SELECT BookID, AccessionNo, Title, Author, Subject, Status FROM Book WHERE ");
    switch (by) {
    case LookupBy::AccessionNo: return head + QStringLiteral("AccessionNo LIKE ? ORDER BY AccessionNo, Title");
    case LookupBy::Title: return head + QStringLiteral("Title LIKE ? ORDER BY Title, AccessionNo");
    case LookupBy::Author: return head + QStringLiteral("Author LIKE ? ORDER BY Author, Title");
    case LookupBy::Barcode: return head + QStringLiteral("OT14 LIKE ? ORDER BY Author, Title");
    }
    return {};
}

}

QList<BookHit> lookUpBooks(const db::DatabasePtr& db, LookupBy by, const QString& text) {
    db::Recordset rs(db, lookupSql(by), {text + QLatin1Char('*')});
    QList<BookHit> hits;
    hits.reserve(rs.RecordCount());
    for (; !rs.EOF_(); rs.MoveNext())
        hits.append(BookHit{rs.text(QStringLiteral("BookID")), rs.text(QStringLiteral("AccessionNo")),
                            rs.text(QStringLiteral("Title")), rs.text(QStringLiteral("Author")),
                            rs.text(QStringLiteral("Subject")), rs.text(QStringLiteral("Status"))});
    return hits;
}

void bookStatus(const db::DatabasePtr& db, qint64 bookId, QList<StatusLine>& lines) {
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
    if (voucher.isEmpty())
        return;
    // No current record when the card's group is gone.
    const qint64 loanDays = group.integer(QStringLiteral("MaxDays"));
    const QDate issued = core::dateFromIso(voucher.field(QStringLiteral("Date")));
    lines.append({QStringLiteral("Due Date"), core::displayDate(issued.isValid() ? issued.addDays(loanDays) : QDate())});
}

qint64 leadingNumber(const QString& text) { return qint64(db::Val(text)); }

}
