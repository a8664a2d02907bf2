#pragma once

#include "circulation/CirculationLookups.h"
#include "circulation/IssueRules.h"
#include "circulation/OverdueFine.h"
#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace circulation {

// The receipt screen's boxes; remarks are the remark on the return.
struct ReceiptForm : VoucherBoxes {
    QString issueId, daysDelayed, totalFine, fineReceiptNo;
};

// Whether a looked-up copy can come back from the card on the screen.
std::optional<Notice> returnable(const CopyInfo& copy, qint64 cardId);

// The boxes a receipt needs, checked before anything is read or written.
std::optional<Notice> receiptChecks(const ReceiptForm& form);

// The refusal that saving the boxes as a new receipt, or as the stored receipt
// form.voucherId (3021 when gone), would meet now; nothing is written.
std::optional<Notice> saveRefusal(db::Database& db, const ReceiptForm& form);
std::optional<Notice> updateRefusal(db::Database& db, const ReceiptForm& form);

// The days delayed and the fine the return date and the group's rule give for
// the card and copy of the boxes; a stored receipt (form.voucherId) counts
// from the loan it closed.
OverdueFine dueFine(db::Database& db, const ReceiptForm& form);

using ReceiptResult = VoucherResult;
// A receipt closing the copy's open issue and the copy available again, together
// or not at all. The copy must still be out to that card under that issue, so
// stale keys or a second Save never free a copy twice or another copy.
ReceiptResult saveReceipt(db::Database& db, const ReceiptForm& form);
// Rewrites the receipt in form.voucherId as the boxes stand, all or nothing
// (3021 when gone). While it names the same copy the copies are left as they
// are and it keeps closing its issue, whose card it must name. Naming another
// copy (out to the card on the screen) moves the return to that copy's issue:
// that copy becomes available and the one named before goes out again.
ReceiptResult updateReceipt(db::Database& db, const ReceiptForm& form);
// Deletes the receipt only (3021 when gone); the copy stays available.
void deleteReceipt(db::Database& db, qint64 voucherId);

}
