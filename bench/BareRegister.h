#pragma once

// What a bare issue or receipt register reads: the session's first and last
// voucher dates, and a page of the vouchers of one kind between two dates.
// Prepared once, as a competent program prepares them at its start.

#include <QDate>
#include <QSqlQuery>
#include <QString>

namespace bench {

inline void prepareBareRegister(QSqlQuery& first, QSqlQuery& last, QSqlQuery& issues, QSqlQuery& receipts) {
    for (QSqlQuery* q : {&first, &last, &issues, &receipts})
        q->setForwardOnly(true);
    first.prepare(QStringLiteral("SELECT min(\"Date\") FROM Voucher WHERE SessionID = ?"));
    last.prepare(QStringLiteral("SELECT max(\"Date\") FROM Voucher WHERE SessionID = ?"));
    const QString page = QStringLiteral(
        "SELECT VoucherID, \"Date\", SrNo, CardNo, AccessionNo, Name, RollNo, Title, Author, Subject, Publisher, "
        "Edition, %1 FROM Voucher WHERE SessionID = ? AND TransactionType = ? AND \"Date\" >= ? AND \"Date\" < ? "
        "ORDER BY \"Date\", SrNo, VoucherID LIMIT 64");
    issues.prepare(page.arg(QStringLiteral("Year, date(\"Date\", '+' || ON1 || ' days')")));
    receipts.prepare(page.arg(QStringLiteral("DaysDelayed, TotalFine, FineReceiptNo")));
}

// An ISO date as the registers show it.
inline QString shownDate(const QString& iso) {
    return QDate::fromString(iso.left(10), Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
}

}
