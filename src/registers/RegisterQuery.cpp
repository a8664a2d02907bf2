#include "registers/RegisterQuery.h"

#include "core/Dates.h"
#include "core/Procedures.h"
#include "platform/db/PrefixCondition.h"
#include "platform/system/AppError.h"

#include <optional>
#include <vector>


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

namespace {
// The filter columns that an index of the session's vouchers of a kind holds,
// with the date behind them.
bool hasOwnIndex(const QString& column) {
    return column == QLatin1String("Name") || column == QLatin1String("AccessionNo");
}
}

ui::ListStatement registerStatement(const RegisterRequest& r, db::Database* db) {
    // No due date without loan days: such a voucher falls in no due-date range.
    const QString due = QStringLiteral("date(\"Date\", '+' || ON1 || ' days')");
    QStringList shown;
    for (const QString& f : registerFields(r.kind))
        shown << (f == QLatin1String("DueDate") ? due + QStringLiteral(" AS DueDate") : QLatin1Char('"') + f + QLatin1Char('"'));
    const QString scope = QStringLiteral("SessionID = ? AND TransactionType = ?");
    const QVariantList scopeParams = {r.sessionId,
                                      r.kind == VoucherKind::Issue ? QStringLiteral("Issue") : QStringLiteral("Receipt")};
    const bool byDueDate = r.kind == VoucherKind::Issue && r.byDueDate;
    // A half-open range keeps both whole days, also for a stored time of day.
    const auto dates = [&](const QString& date) {
        return byDueDate ? due + QStringLiteral(" BETWEEN ? AND ?") : QStringLiteral("%1 >= ? AND %1 < ?").arg(date);
    };
    const QVariantList dateParams = {core::isoDate(r.from), core::isoDate(byDueDate ? r.to : r.to.addDays(1))};
    struct Filter {
        QString column;
        db::PrefixCondition condition;
    };
    std::vector<Filter> filters;
    std::vector<db::WordSearch::Filter> typed;
    for (const PrefixFilter* f : {&r.first, &r.second}) {
        if (f->text.isEmpty())
            continue;
        const QString column = filterColumn(f->column);
        filters.push_back({column, db::prefixCondition(QLatin1Char('"') + column + QLatin1Char('"'), f->text,
                                                       db::columnKind(QStringLiteral("Voucher"), column))});
        typed.push_back({column, f->text});
    }
    // A word anywhere that few of the session's vouchers of the kind hold:
    // those are read by key and sorted, where the walk of the dates would
    // read every voucher to find them.
    std::optional<db::PrefixCondition> few;
    if (db && db::WordSearch::serves(QStringLiteral("Voucher"), typed))
        few = db::WordSearch::fewFound(*db,
                             {QStringLiteral("Voucher"), QStringLiteral("VoucherID"),
                              QStringLiteral("+SessionID = ? AND +TransactionType = ?"), scopeParams},
                             typed, ui::QueryListModel::firstReadRows(), db::Walk::ReadsStoredOrder);
    // The list walks the dates' index until its page is full, telling each
    // voucher by the filters; a typed start of an indexed column that finds
    // few vouchers is read as its own range and sorted instead, so a start
    // that matches nothing costs nothing.
    const db::Within within{scope + QStringLiteral(" AND ") + dates(QStringLiteral("+\"Date\"")),
                            scopeParams + dateParams};
    const Filter* driving = nullptr;
    for (const Filter& f : filters)
        if (!driving && !few && db && f.condition.ranged && hasOwnIndex(f.column) &&
            db::fewEnoughToSort(*db, QStringLiteral("Voucher"), f.condition, ui::QueryListModel::firstReadRows(),
                                db::Walk::ReadsStoredOrder, within))
            driving = &f;
    ui::ListStatement st;
    const bool sorted = driving || few;
    st.select = QStringLiteral("SELECT ") + shown.join(QStringLiteral(", ")) + QStringLiteral(" FROM Voucher WHERE ") +
                (few ? QStringLiteral("+SessionID = ? AND +TransactionType = ?") : scope) + QStringLiteral(" AND ") +
                dates(sorted ? QStringLiteral("+\"Date\"") : QStringLiteral("\"Date\""));
    st.params = scopeParams + dateParams;
    if (few) {
        st.select += QStringLiteral(" AND ") + few->sql;
        st.params << few->params;
    }
    for (const Filter& f : filters) {
        st.select += QStringLiteral(" AND ") + (&f == driving ? f.condition.sql : f.condition.filterSql);
        st.params << f.condition.params;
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
