#include "circulation/VoucherNavigation.h"

#include "catalogue/CatalogueRecords.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "platform/db/Recordset.h"
#include "platform/system/AppError.h"

#include <QSqlQuery>

namespace circulation {
namespace {

// The order is Date, SrNo, VoucherID with a missing date or serial first, which
// is SQLite's own order for Null: so the index (TransactionType, Date, SrNo,
// VoucherID) serves every step, and a step is one row read from it. Next from
// a voucher with a date and a serial is one range of that index; otherwise a
// neighbour is looked for level by level (same date and serial, then same
// date, then another date), each level a range of that index. Where the
// serial is compared alone within one date it is written "+SrNo", so no index
// on the serial alone is taken, which would walk the serials of every date.
struct Step {
    QString where;
    QVariantList params;
    QString order;
};

const QString Select = QStringLiteral("SELECT * FROM Voucher WHERE TransactionType = ?");

// The first voucher the steps find, in one statement: its parts run in turn
// and it stops at the first row.
std::shared_ptr<db::Recordset> firstOf(db::Database& db, const QString& kind, const QList<Step>& steps) {
    if (steps.isEmpty())
        return std::make_shared<db::Recordset>(db, Select + QStringLiteral(" AND 0"), QVariantList{kind});
    if (steps.size() == 1)
        return std::make_shared<db::Recordset>(db, Select + steps[0].where + QStringLiteral(" ORDER BY ") + steps[0].order +
                                                       QStringLiteral(" LIMIT 1"),
                                               QVariantList{kind} + steps[0].params);
    QStringList parts;
    QVariantList params;
    for (const Step& s : steps) {
        parts << QStringLiteral("SELECT * FROM (") + Select + s.where + QStringLiteral(" ORDER BY ") + s.order +
                     QStringLiteral(" LIMIT 1)");
        params << kind << s.params;
    }
    return std::make_shared<db::Recordset>(db, parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1"),
                                           params);
}

const QString Up = QStringLiteral("\"Date\", SrNo, VoucherID");
const QString Down = QStringLiteral("\"Date\" DESC, SrNo DESC, VoucherID DESC");

}

std::shared_ptr<db::Recordset> moveVoucher(db::Database& db, const QString& kind, VoucherMove move, qint64 shownId) {
    const bool neighbour = shownId != 0 && (move == VoucherMove::Previous || move == VoucherMove::Next);
    const bool forward = move == VoucherMove::First || move == VoucherMove::Next;
    if (!neighbour)
        return firstOf(db, kind, {{QString(), {}, forward ? Up : Down}});

    std::shared_ptr<db::Recordset> next;
    if (forward) {
        // The usual case in one statement: the shown voucher has a date and a
        // serial (otherwise the row value is Null and nothing is found).
        next = firstOf(db, kind,
                       {{QStringLiteral(" AND (\"Date\", SrNo, VoucherID) > (SELECT \"Date\", SrNo, VoucherID FROM Voucher "
                                        "WHERE VoucherID = ? AND \"Date\" IS NOT NULL AND SrNo IS NOT NULL)"),
                         {shownId}, Up}});
        if (!next->isEmpty())
            return next;
    }
    QSqlQuery& shown = db.runKept(QStringLiteral("SELECT \"Date\", SrNo FROM Voucher WHERE VoucherID = ?"), {shownId});
    const bool found = shown.next();
    const QVariant date = found ? shown.value(0) : QVariant();
    const QVariant srNo = found ? shown.value(1) : QVariant();
    shown.finish();
    if (!found)
        return firstOf(db, kind, {});
    if (!date.isNull() && !srNo.isNull()) {
        // A row value compared is decided (or Null) at its first unequal part,
        // so the range of Next leaves out just what sorts before the shown
        // voucher: Null dates, and Null serials of its own date. Previous must
        // still look at those, after the range of its own date.
        if (forward)
            return next;   // the last voucher
        return firstOf(db, kind,
                       {{QStringLiteral(" AND \"Date\" = ? AND (SrNo, VoucherID) < (?, ?)"), {date, srNo, shownId},
                         QStringLiteral("SrNo DESC, VoucherID DESC")},
                        {QStringLiteral(" AND \"Date\" = ? AND SrNo IS NULL"), {date}, QStringLiteral("VoucherID DESC")},
                        {QStringLiteral(" AND \"Date\" < ?"), {date}, Down},
                        {QStringLiteral(" AND \"Date\" IS NULL"), {}, QStringLiteral("SrNo DESC, VoucherID DESC")}});
    }
    // A Null date or serial: level by level.
    const QString sameDate = QStringLiteral(" AND \"Date\" IS ?");
    const QString sameBoth = sameDate + QStringLiteral(" AND SrNo IS ?");
    QList<Step> steps;
    if (forward) {
        steps << Step{sameBoth + QStringLiteral(" AND VoucherID > ?"), {date, srNo, shownId}, QStringLiteral("VoucherID")};
        steps << Step{sameDate + (srNo.isNull() ? QStringLiteral(" AND +SrNo IS NOT NULL") : QStringLiteral(" AND +SrNo > ?")),
                      srNo.isNull() ? QVariantList{date} : QVariantList{date, srNo}, QStringLiteral("SrNo, VoucherID")};
        steps << Step{date.isNull() ? QStringLiteral(" AND \"Date\" IS NOT NULL") : QStringLiteral(" AND \"Date\" > ?"),
                      date.isNull() ? QVariantList{} : QVariantList{date}, Up};
    } else {
        steps << Step{sameBoth + QStringLiteral(" AND VoucherID < ?"), {date, srNo, shownId},
                      QStringLiteral("VoucherID DESC")};
        if (!srNo.isNull()) {
            steps << Step{sameDate + QStringLiteral(" AND +SrNo < ?"), {date, srNo}, QStringLiteral("SrNo DESC, VoucherID DESC")};
            steps << Step{sameDate + QStringLiteral(" AND SrNo IS NULL"), {date}, QStringLiteral("VoucherID DESC")};
        }
        if (!date.isNull()) {
            steps << Step{QStringLiteral(" AND \"Date\" < ?"), {date}, Down};
            steps << Step{QStringLiteral(" AND \"Date\" IS NULL"), {}, QStringLiteral("SrNo DESC, VoucherID DESC")};
        }
    }
    return firstOf(db, kind, steps);
}

bool handOffVoucher(db::Database& db, const QString& kind, VoucherMove move, qint64 shownId) {
    core::ModifyVoucherRecordset = moveVoucher(db, kind, move, shownId);
    return !core::ModifyVoucherRecordset->isEmpty();
}

HandedOffVoucher handedOffVoucher(const QStringList& columns) {
    if (!core::ModifyVoucherRecordset)
        throw err::noCurrentRecord();
    const db::Recordset& row = *core::ModifyVoucherRecordset;
    HandedOffVoucher shown;
    for (const QString& column : columns)
        shown.texts << catalogue::displayText(row.field(column));
    shown.date = core::dateFromIso(row.field(QStringLiteral("Date")));
    return shown;
}

}
