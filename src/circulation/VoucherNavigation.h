#pragma once

#include "platform/db/Database.h"

#include <QString>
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

}
