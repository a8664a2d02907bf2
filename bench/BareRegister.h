#pragma once

// What a bare issue or receipt register and a bare member ledger read: the
// session's first and last voucher dates, and a page of the vouchers of one
// kind between two dates, by statements prepared once, as a competent program
// prepares them at its start.

#include "BareScreen.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace bench {

// An ISO date as the registers show it.
inline QString shownDate(const QString& iso) {
    return QDate::fromString(iso.left(10), Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
}

class BareRegister {
public:
    explicit BareRegister(const QSqlDatabase& db) : first_(db), last_(db), issues_(db), receipts_(db) {
        for (QSqlQuery* q : {&first_, &last_, &issues_, &receipts_})
            q->setForwardOnly(true);
        first_.prepare(QStringLiteral("SELECT min(\"Date\") FROM Voucher WHERE SessionID = ?"));
        last_.prepare(QStringLiteral("SELECT max(\"Date\") FROM Voucher WHERE SessionID = ?"));
        const QString page = QStringLiteral(
            "SELECT VoucherID, \"Date\", SrNo, CardNo, AccessionNo, Name, RollNo, Title, Author, Subject, Publisher, "
            "Edition, %1 FROM Voucher WHERE SessionID = ? AND TransactionType = ? AND \"Date\" >= ? AND \"Date\" < ? "
            "ORDER BY \"Date\", SrNo, VoucherID LIMIT 64");
        issues_.prepare(page.arg(QStringLiteral("Year, date(\"Date\", '+' || ON1 || ' days')")));
        receipts_.prepare(page.arg(QStringLiteral("DaysDelayed, TotalFine, FineReceiptNo")));
    }

    // The session's range, as the From and To pickers show it.
    void range(qint64 session, std::vector<QDate>& dates) {
        dates.push_back(edge(first_, session));
        dates.push_back(edge(last_, session));
    }

    // A register's opening: the range, and the first page of its vouchers ("Issue" or "Receipt") in it.
    void open(const QString& kind, qint64 session, PlainModel& rows, std::vector<QDate>& dates) {
        range(session, dates);
        const QDate from = dates[dates.size() - 2], to = dates.back();
        QSqlQuery& q = kind == QLatin1String("Issue") ? issues_ : receipts_;
        q.bindValue(0, session);
        q.bindValue(1, kind);
        q.bindValue(2, from.toString(Qt::ISODate));
        q.bindValue(3, to.addDays(1).toString(Qt::ISODate));
        q.exec();
        const int columns = kind == QLatin1String("Issue") ? 14 : 15;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << q.value(c).toString();
            row[1] = shownDate(row[1]);
            if (columns == 14)
                row[13] = shownDate(row[13]);
            rows.rows.push_back(row);
        }
        q.finish();
    }

private:
    static QDate edge(QSqlQuery& q, qint64 session) {
        q.bindValue(0, session);
        q.exec();
        const QDate d = q.next() ? QDate::fromString(q.value(0).toString().left(10), Qt::ISODate) : QDate();
        q.finish();
        return d.isValid() ? d : QDate::currentDate();
    }

    QSqlQuery first_, last_, issues_, receipts_;
};

}
