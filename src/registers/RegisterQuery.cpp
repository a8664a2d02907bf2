#include "registers/RegisterQuery.h"

#include "core/Dates.h"
#include "core/Procedures.h"
#include "platform/db/PrefixCondition.h"
#include "platform/system/AppError.h"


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

QStringList registerFields(VoucherKind kind) {
    QStringList fields = {QStringLiteral("VoucherID"), QStringLiteral("Date"),        QStringLiteral("SrNo"),
                          QStringLiteral("CardNo"),    QStringLiteral("AccessionNo"), QStringLiteral("Name"),
                          QStringLiteral("RollNo"),    QStringLiteral("Title"),       QStringLiteral("Author"),
                          QStringLiteral("Subject"),   QStringLiteral("Publisher"),   QStringLiteral("Edition")};
    if (kind == VoucherKind::Issue)
        fields << QStringLiteral("Year") << QStringLiteral("DueDate");
    else
        fields << QStringLiteral("DaysDelayed") << QStringLiteral("TotalFine") << QStringLiteral("FineReceiptNo");
    return fields;
}

ui::ListStatement registerStatement(const RegisterRequest& r) {
    // No due date without loan days: such a voucher falls in no due-date range.
    const QString due = QStringLiteral("date(\"Date\", '+' || ON1 || ' days')");
    QStringList shown;
    for (const QString& f : registerFields(r.kind))
        shown << (f == QLatin1String("DueDate") ? due + QStringLiteral(" AS DueDate") : QLatin1Char('"') + f + QLatin1Char('"'));
    ui::ListStatement st;
    st.select = QStringLiteral("SELECT ") + shown.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM Voucher WHERE SessionID = ? AND TransactionType = ?");
    st.params = {r.sessionId, r.kind == VoucherKind::Issue ? QStringLiteral("Issue") : QStringLiteral("Receipt")};
    if (r.kind == VoucherKind::Issue && r.byDueDate) {
        st.select += QStringLiteral(" AND ") + due + QStringLiteral(" BETWEEN ? AND ?");
        st.params << core::isoDate(r.from) << core::isoDate(r.to);
    } else {
        // A half-open range keeps both whole days, also for a stored time of day.
        st.select += QStringLiteral(" AND \"Date\" >= ? AND \"Date\" < ?");
        st.params << core::isoDate(r.from) << core::isoDate(r.to.addDays(1));
    }
    for (const PrefixFilter* f : {&r.first, &r.second}) {
        if (f->text.isEmpty())
            continue;
        // The typed start as a range beside the Like, for an index on the column to serve.
        const QString column = filterColumn(f->column);
        const db::PrefixCondition c = db::prefixCondition(QLatin1Char('"') + column + QLatin1Char('"'), f->text,
                                                          db::columnKind(QStringLiteral("Voucher"), column));
        st.select += QStringLiteral(" AND ") + c.sql;
        st.params << c.params;
    }
    if (r.kind == VoucherKind::Issue && r.pendingOnly)
        st.select += QStringLiteral(" AND EXISTS (SELECT 1 FROM Book WHERE Book.BookID = Voucher.BookID "
                                    "AND Book.IssueID = Voucher.VoucherID AND Book.Status <> 'Available')");
    return st;
}

QString shownDate(const QVariant& stored) { return core::displayDate(core::dateFromIso(stored)); }

QString shownValue(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return core::plainNumber(value.toDouble());
    return value.toString();
}

}
