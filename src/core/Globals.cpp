/*
 * Sets the values the screens share: HandOverVoucher points ModifyVoucherRecordset at one voucher
 * query, and the reset returns every value to its starting state.
 */
#include "core/Globals.h"

#include "core/Databases.h"
#include "platform/db/Recordset.h"

namespace core {

void HandOverVoucher(qint64 voucherId) {
    // Replacing the pointer drops this holder's share in the earlier recordset; the voucher number
    // is bound as a parameter.
    ModifyVoucherRecordset = std::make_shared<db::Recordset>(
        mainDb(), QStringLiteral("SELECT * From Voucher WHERE VoucherID= ?"), QVariantList{voucherId});
}

void resetGlobalsForTesting() {
    CurrentSessionID = 0;
    CurrentSessionName.clear();
    CurrentUserID = 0;
    CurrentUserPosition.clear();
    CurrentLoginNo = 0;
    ModifyMode = 0;
    ModifyRecordID = 0;
    ModifyVoucherRecordset.reset();
    ReportNo = 0;
    CompanyPath.clear();
    CompanyTask = 0;
    TextBackColor.clear();
    FocusBackColor = 0;
}

}
