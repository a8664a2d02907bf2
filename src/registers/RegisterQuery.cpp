#include "registers/RegisterQuery.h"

#include "core/Dates.h"
#include "core/Procedures.h"
#include "platform/system/AppError.h"

#include <QSqlQuery>

namespace registers {

const QStringList& filterColumns() {
    static const QStringList columns = {QStringLiteral("AccessionNo"), QStringLiteral("Name"),
                                        QStringLiteral("RollNo"),      QStringLiteral("Title"),
                                        QStringLiteral("Author"),      QStringLiteral("Publisher"),
                                        QStringLiteral("Edition")};
    return columns;
}

QString filterColumn(const QString& entry) {
    for (const QString& c : filterColumns())
        if (c == entry)
            return c;
    throw AppError(3061, QStringLiteral("Too few parameters. Expected 1."));
}

QStringList registerColumns(VoucherKind kind) {
    QStringList columns = {QStringLiteral("VoucherID"), QStringLiteral("Date"),        QStringLiteral("SrNo"),
                           QStringLiteral("CardNo"),    QStringLiteral("AccessionNo"), QStringLiteral("Name"),
                           QStringLiteral("RollNo"),    QStringLiteral("Title"),       QStringLiteral("Author"),
                           QStringLiteral("Subject"),   QStringLiteral("Publisher"),   QStringLiteral("Edition")};
    if (kind == VoucherKind::Issue)
        columns << QStringLiteral("Year") << QStringLiteral("ON1");
    else
        columns << QStringLiteral("DaysDelayed") << QStringLiteral("TotalFine") << QStringLiteral("FineReceiptNo");
    return columns;
}

Rows queryRegister(db::Database& db, const RegisterRequest& r) {
    QStringList quoted;
    for (const QString& c : registerColumns(r.kind))
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    QString sql = QStringLiteral("SELECT ") + quoted.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM Voucher WHERE SessionID = ? AND TransactionType = ?");
    QVariantList params{r.sessionId, r.kind == VoucherKind::Issue ? QStringLiteral("Issue") : QStringLiteral("Receipt")};
    if (r.kind == VoucherKind::Issue && r.byDueDate) {
        // No due date without loan days: such a voucher falls in no range.
        sql += QStringLiteral(" AND date(\"Date\", '+' || ON1 || ' days') BETWEEN ? AND ?");
        params << core::isoDate(r.from) << core::isoDate(r.to);
    } else {
        // A half-open range keeps both whole days, also for a stored time of day.
        sql += QStringLiteral(" AND \"Date\" >= ? AND \"Date\" < ?");
        params << core::isoDate(r.from) << core::isoDate(r.to.addDays(1));
    }
    for (const PrefixFilter* f : {&r.first, &r.second}) {
        if (f->text.isEmpty())
            continue;
        sql += QStringLiteral(" AND \"") + filterColumn(f->column) + QStringLiteral("\" LIKE ?");
        params << f->text + QLatin1Char('*');
    }
    if (r.kind == VoucherKind::Issue && r.pendingOnly)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM Book WHERE Book.BookID = Voucher.BookID "
                              "AND Book.IssueID = Voucher.VoucherID AND Book.Status <> 'Available')");
    sql += QStringLiteral(" ORDER BY \"Date\", SrNo, VoucherID");

    QSqlQuery q = db.query(sql, params);
    Rows rows;
    const int n = int(quoted.size());
    while (q.next()) {
        Row row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

QString shownDate(const QVariant& stored) { return core::displayDate(core::dateFromIso(stored)); }

QString dueDate(const QVariant& stored, const QVariant& days) {
    const QDate d = core::dateFromIso(stored);
    if (!d.isValid() || days.isNull())
        return {};
    return core::displayDate(d.addDays(days.toLongLong()));
}

QString shownValue(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return core::plainNumber(value.toDouble());
    return value.toString();
}

}
