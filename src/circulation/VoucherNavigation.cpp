#include "circulation/VoucherNavigation.h"

#include "platform/db/Recordset.h"

namespace circulation {
namespace {
// A missing date or serial sorts first instead of dropping out of the comparison.
const QString KeyColumns = QStringLiteral("IFNULL(\"Date\", ''), IFNULL(SrNo, -9e18), VoucherID");
const QString Ascending = QStringLiteral(" ORDER BY IFNULL(\"Date\", ''), IFNULL(SrNo, -9e18), VoucherID LIMIT 1");
const QString Descending =
    QStringLiteral(" ORDER BY IFNULL(\"Date\", '') DESC, IFNULL(SrNo, -9e18) DESC, VoucherID DESC LIMIT 1");
}

std::shared_ptr<db::Recordset> moveVoucher(const db::DatabasePtr& db, const QString& kind, VoucherMove move, qint64 shownId) {
    const QString all = QStringLiteral("SELECT * FROM Voucher WHERE TransactionType = ?");
    const bool neighbour = shownId != 0 && (move == VoucherMove::Previous || move == VoucherMove::Next);
    const bool forward = move == VoucherMove::First || move == VoucherMove::Next;
    if (!neighbour)
        return std::make_shared<db::Recordset>(db, all + (forward ? Ascending : Descending), QVariantList{kind});
    const QString side = QStringLiteral(" AND (%1) %2 (SELECT %1 FROM Voucher WHERE VoucherID = ?)")
                             .arg(KeyColumns, forward ? QStringLiteral(">") : QStringLiteral("<"));
    return std::make_shared<db::Recordset>(db, all + side + (forward ? Ascending : Descending), QVariantList{kind, shownId});
}

}
