#pragma once

#include <QString>
#include <memory>

namespace db {
class Recordset;
}

// The few values screens share. Record numbers are 64-bit.
namespace core {

inline qint64 CurrentSessionID = 0;
inline QString CurrentSessionName;
inline qint64 CurrentUserID = 0;
inline QString CurrentUserPosition;
inline qint64 CurrentLoginNo = 0;

// How the next entry screen opens: 0 empty for a new record, 1 on ModifyRecordID
// or the current row of ModifyVoucherRecordset.
inline int ModifyMode = 0;
inline qint64 ModifyRecordID = 0;
inline std::shared_ptr<db::Recordset> ModifyVoucherRecordset;
// Makes the main database's voucher `voucherId` the ModifyVoucherRecordset.
void HandOverVoucher(qint64 voucherId);
// The report the report viewer shows next.
inline int ReportNo = 0;

// The folder of the school being worked on (set by the school picker and the
// school screens), and which screen asked the picker for a school (22 backup,
// 24 new school, 25 deletion, 26 restore).
inline QString CompanyPath;
inline int CompanyTask = 0;

// Text-box colours of the entry screens, as old colour numbers.
inline QString TextBackColor;
inline qint64 FocusBackColor = 0;

// Resets every shared value (tests).
void resetGlobalsForTesting();

}
