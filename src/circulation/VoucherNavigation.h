#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Recordset;
}

namespace circulation {

enum class VoucherMove { First, Previous, Next, Last };

// Vouchers of one kind in the order the registers list them: Date, SrNo,
// VoucherID. First and Last are the ends of that order; Previous and Next are
// the neighbours of the voucher shown (`shownId`; 0 when none is shown, which
// makes Next the first and Previous the last). The result holds the one
// voucher to show, or no row when there is none.
std::shared_ptr<db::Recordset> moveVoucher(db::Database& db, const QString& kind, VoucherMove move, qint64 shownId);

// Hands the voucher `moveVoucher` finds to the screen as ModifyVoucherRecordset;
// false when there is none.
bool handOffVoucher(db::Database& db, const QString& kind, VoucherMove move, qint64 shownId);

// The handed-over voucher: the texts of `columns` as the boxes show them, and
// its date (invalid when it has none). Error 3021 when no voucher was handed
// over or it is gone, 3265 for a column it lacks.
struct HandedOffVoucher {
    QStringList texts;
    QDate date;
};
HandedOffVoucher handedOffVoucher(const QStringList& columns);

}
