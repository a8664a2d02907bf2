#include "circulation/VoucherNavigation.h"

#include "platform/db/Recordset.h"

#include <QSqlQuery>

namespace circulation {
namespace {

// The order is Date, SrNo, VoucherID with a missing date or serial first, which
// is SQLite's own order for Null: so the index (TransactionType, Date, SrNo,
// VoucherID) serves every step, and a step is one row read from it. A
// neighbour is looked for level by level (same date and serial, then same
// date, then another date), each level a range of that index.
struct Step {
    QString where;
    QVariantList params;
    QString order;
};

const QString Select = QStringLiteral("SELECT * FROM Voucher WHERE TransactionType = ?");

std::shared_ptr<db::Recordset> firstOf(const db::DatabasePtr& db, const QString& kind, const QList<Step>& steps) {
    for (const Step& s : steps) {
        auto rs = std::make_shared<db::Recordset>(db, Select + s.where + QStringLiteral(" ORDER BY ") + s.order +
                                                          QStringLiteral(" LIMIT 1"),
                                                  QVariantList{kind} + s.params);
        if (!rs->isEmpty())
            return rs;
    }
    // No voucher there: an empty result.
    return std::make_shared<db::Recordset>(db, Select + QStringLiteral(" AND 0"), QVariantList{kind});
}

const QString Up = QStringLiteral("\"Date\", SrNo, VoucherID");
const QString Down = QStringLiteral("\"Date\" DESC, SrNo DESC, VoucherID DESC");

}

std::shared_ptr<db::Recordset> moveVoucher(const db::DatabasePtr& db, const QString& kind, VoucherMove move, qint64 shownId) {
    const bool neighbour = shownId != 0 && (move == VoucherMove::Previous || move == VoucherMove::Next);
    const bool forward = move == VoucherMove::First || move == VoucherMove::Next;
    if (!neighbour)
        return firstOf(db, kind, {{QString(), {}, forward ? Up : Down}});

    QSqlQuery shown = db->query(QStringLiteral("SELECT \"Date\", SrNo FROM Voucher WHERE VoucherID = ?"), {shownId});
    if (!shown.next())
        return firstOf(db, kind, {});
    const QVariant date = shown.value(0);
    const QVariant srNo = shown.value(1);
    const QString sameDate = QStringLiteral(" AND \"Date\" IS ?");
    const QString sameBoth = sameDate + QStringLiteral(" AND SrNo IS ?");
    QList<Step> steps;
    if (forward) {
        steps << Step{sameBoth + QStringLiteral(" AND VoucherID > ?"), {date, srNo, shownId}, QStringLiteral("VoucherID")};
        steps << Step{sameDate + (srNo.isNull() ? QStringLiteral(" AND SrNo IS NOT NULL") : QStringLiteral(" AND SrNo > ?")),
                      srNo.isNull() ? QVariantList{date} : QVariantList{date, srNo}, QStringLiteral("SrNo, VoucherID")};
        steps << Step{date.isNull() ? QStringLiteral(" AND \"Date\" IS NOT NULL") : QStringLiteral(" AND \"Date\" > ?"),
                      date.isNull() ? QVariantList{} : QVariantList{date}, Up};
    } else {
        steps << Step{sameBoth + QStringLiteral(" AND VoucherID < ?"), {date, srNo, shownId},
                      QStringLiteral("VoucherID DESC")};
        if (!srNo.isNull()) {
            steps << Step{sameDate + QStringLiteral(" AND SrNo < ?"), {date, srNo}, QStringLiteral("SrNo DESC, VoucherID DESC")};
            steps << Step{sameDate + QStringLiteral(" AND SrNo IS NULL"), {date}, QStringLiteral("VoucherID DESC")};
        }
        if (!date.isNull()) {
            steps << Step{QStringLiteral(" AND \"Date\" < ?"), {date}, Down};
            steps << Step{QStringLiteral(" AND \"Date\" IS NULL"), {}, QStringLiteral("SrNo DESC, VoucherID DESC")};
        }
    }
    return firstOf(db, kind, steps);
}

}
