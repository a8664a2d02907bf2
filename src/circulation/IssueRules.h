#pragma once

#include "circulation/CirculationLookups.h"
#include "circulation/VoucherRecord.h"
#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace circulation {

// Where a refusal sends the user back to.
enum class FocusBox { None, CardNo, AccessionNo };

// A refusal as the screen shows it: its text, whether it carries the
// information icon (otherwise a plain OK box), and the box that takes the focus.
struct Notice {
    QString text;
    bool informationIcon = true;
    FocusBox focus = FocusBox::None;
    bool operator==(const Notice&) const = default;
};

// The issue screen's boxes; remarks are the member's.
using IssueForm = VoucherBoxes;

Notice invalidCard();        // no card looked up for the Card No. box
Notice invalidAccession();   // no copy looked up for the Accession No. box
Notice cardNotValid();
Notice accessionNotValid();

// The card and copy behind the hidden keys, when they are the ones the Card
// No. and Accession No. boxes name now (keys come from the last look-up or
// pick, and a box may have been typed over since); otherwise the refusal.
struct KeyedVoucher {
    std::optional<Notice> refusal;
    members::Card card;
    CopyInfo copy;
};
KeyedVoucher keyedCardAndCopy(db::Database& db, const VoucherBoxes& boxes);

// The copy must be available and the card below its group's limit. A missing
// group row is error 3021, as reading it would be.
std::optional<Notice> availabilityAndLimit(db::Database& db, const CopyInfo& copy, qint64 groupId, qint64 cardId);

// Both vouchers need the Card No. and Accession No. boxes and their keys filled.
std::optional<Notice> cardAndCopyFilled(const VoucherBoxes& boxes);

// Every check an issue passes before anything is written, in the order the
// user meets them, with the keys checked against the boxes.
std::optional<Notice> issueChecks(db::Database& db, const IssueForm& form);

// The refusal, or the key and the serial of the voucher written.
struct VoucherResult {
    std::optional<Notice> refusal;
    qint64 voucherId = 0;
    QString srNo;
};
using IssueResult = VoucherResult;
// A new issue voucher and the copy marked as out, together or not at all.
IssueResult saveIssue(db::Database& db, const IssueForm& form);
// Rewrites the voucher in form.voucherId; the copy is left as it is.
IssueResult updateIssue(db::Database& db, const IssueForm& form);
// Frees the copy still out under the voucher, then deletes it (3021 when gone).
void deleteIssue(db::Database& db, qint64 voucherId);

}
