#include "circulation/ReceiptRules.h"

#include "circulation/VoucherRecord.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

namespace circulation {
namespace {

const Notice NotIssued{QStringLiteral("Book has not been issued, hence can not be returned"), true, FocusBox::AccessionNo};
const Notice NotThisPerson{QStringLiteral("Book has not been issued to this person"), true, FocusBox::CardNo};
const Notice NotIssuedToAnybody{QStringLiteral("Book has not been issued to anybody, hence can not be returned."), true,
                                FocusBox::AccessionNo};

VoucherRow rowFrom(const ReceiptForm& f, qint64 voucherId) {
    VoucherRow r = voucherRowFrom(f, ReceiptKind, voucherId);
    r.daysDelayed = numericValue(f.daysDelayed);
    r.totalFine = db::Val(f.totalFine);
    r.fineReceiptNo = f.fineReceiptNo;
    r.issueId = numericValue(f.issueId);
    return r;
}

// The copy must still be out to that card under the issue the look-up found.
std::optional<Notice> stillOut(db::Database& db, const ReceiptForm& form) {
    const KeyedVoucher keyed = keyedCardAndCopy(db, form);
    if (keyed.refusal)
        return keyed.refusal;
    if (auto refusal = returnable(keyed.copy, keyed.card.cardId))
        return refusal;
    if (keyed.copy.issueId != numericValue(form.issueId))
        return NotIssued;
    return std::nullopt;
}

}

std::optional<Notice> returnable(const CopyInfo& copy, qint64 cardId) {
    if (copy.status != QLatin1String("Issue"))
        return NotIssued;
    if (copy.holderCardId != cardId)
        return NotThisPerson;
    return std::nullopt;
}

std::optional<Notice> receiptChecks(const ReceiptForm& form) {
    if (auto refusal = cardAndCopyFilled(form))
        return refusal;
    if (form.issueId.isEmpty())
        return NotIssuedToAnybody;
    return std::nullopt;
}

ReceiptResult saveReceipt(db::Database& db, const ReceiptForm& form) {
    if (auto refusal = receiptChecks(form))
        return {refusal, 0, {}};
    db::Transaction tx(db);
    if (auto refusal = stillOut(db, form))
        return {refusal, 0, {}};
    VoucherRow row = rowFrom(form, nextVoucherId(db));
    row.srNo = serialToStore(db, ReceiptKind, form.srNo, form.proposedSrNo);
    insertVoucher(db, row);
    freeCopy(db, row.bookId);
    tx.commit();
    return {std::nullopt, row.voucherId, row.srNo};
}

ReceiptResult updateReceipt(db::Database& db, const ReceiptForm& form) {
    if (auto refusal = receiptChecks(form))
        return {refusal, 0, {}};
    const VoucherRow row = rowFrom(form, numericValue(form.voucherId));
    rewriteVoucher(db, row);
    return {std::nullopt, row.voucherId, row.srNo};
}

void deleteReceipt(db::Database& db, qint64 voucherId) {
    if (!voucherExists(db, voucherId))
        throw err::noCurrentRecord();
    deleteVoucher(db, voucherId);
}

}
