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

// Where the book is, so that it is not shelved while another card holds it.
Notice heldBy(const QString& name, qint64 cardNo) {
    Notice refusal = NotThisPerson;
    refusal.text += QStringLiteral(".\nIt is issued to %1 (Card No. %2).").arg(name).arg(cardNo);
    return refusal;
}

// The copy must still be out to that card under the issue the look-up found.
std::optional<Notice> stillOut(const KeyedVoucher& keyed, const ReceiptForm& form) {
    if (keyed.refusal)
        return keyed.refusal;
    // Where the book is comes first: the look-up may have refused the card.
    if (keyed.copy.status == QLatin1String("Issue") && keyed.copy.holderCardId != keyed.card.cardId)
        return heldBy(keyed.copy.holderName, keyed.copy.holderCardNo);
    if (form.issueId.isEmpty())
        return NotIssuedToAnybody;
    if (auto refusal = returnable(keyed.copy, keyed.card.cardId))
        return refusal;
    if (keyed.copy.issueId != numericValue(form.issueId))
        return NotIssued;
    return std::nullopt;
}

// A stored receipt keeps closing its issue while it names the same copy, and
// then only for the card that issue lent to. Naming another copy corrects the
// receipt: that copy must be out to the card on the screen, as for a new one.
std::optional<Notice> editable(db::Database& db, const ReceiptForm& form, const VoucherRow& stored) {
    const KeyedVoucher keyed = keyedCardAndCopy(db, form);
    if (keyed.refusal || keyed.copy.bookId != stored.bookId)
        return stillOut(keyed, form);
    const auto issue = voucherById(db, stored.issueId);
    if (keyed.card.cardId != (issue ? issue->cardId : stored.cardId))
        return NotThisPerson;
    return std::nullopt;
}

// The copy a corrected receipt no longer takes back goes out again under the
// issue it closed, unless it has moved since (lent again): its newer state
// stands, and that issue is left without a receipt, as a deleted receipt leaves it.
void reopenIssue(db::Database& db, const VoucherRow& receipt) {
    const auto issue = voucherById(db, receipt.issueId);
    const auto copy = copyById(db, receipt.bookId);
    if (!issue || issue->kind != IssueKind || issue->bookId != receipt.bookId || !copy ||
        copy->status != QLatin1String("Available"))
        return;
    const bool lentSince = !db.scalar(QStringLiteral("SELECT 1 FROM Voucher WHERE TransactionType = ? AND BookID = ? "
                                                     "AND VoucherID > ? LIMIT 1"),
                                      {IssueKind, receipt.bookId, receipt.issueId})
                               .isNull();
    if (!lentSince)
        markCopyIssued(db, issue->bookId, issue->voucherId, issue->name, issue->rollNo, issue->cardId, issue->cardNo,
                       issue->date);
}

}

std::optional<Notice> returnable(const CopyInfo& copy, qint64 cardId) {
    if (copy.status != QLatin1String("Issue"))
        return NotIssued;
    if (copy.holderCardId != cardId)
        return heldBy(copy.holderName, copy.holderCardNo);
    return std::nullopt;
}

std::optional<Notice> receiptChecks(const ReceiptForm& form) { return cardAndCopyFilled(form); }

std::optional<Notice> saveRefusal(db::Database& db, const ReceiptForm& form) {
    if (auto refusal = receiptChecks(form))
        return refusal;
    return stillOut(keyedCardAndCopy(db, form), form);
}

std::optional<Notice> updateRefusal(db::Database& db, const ReceiptForm& form) {
    if (auto refusal = receiptChecks(form))
        return refusal;
    if (form.issueId.isEmpty())
        return NotIssuedToAnybody;
    const auto stored = voucherById(db, numericValue(form.voucherId));
    if (!stored)
        throw err::noCurrentRecord();
    return editable(db, form, *stored);
}

OverdueFine dueFine(db::Database& db, const ReceiptForm& form) {
    qint64 closedIssue = 0;
    if (const qint64 id = numericValue(form.voucherId); id != 0)
        if (const auto stored = voucherById(db, id))
            closedIssue = stored->issueId;
    return computeOverdueFine(db, numericValue(form.cardId), numericValue(form.bookId), numericValue(form.groupId),
                              form.date, closedIssue);
}

ReceiptResult saveReceipt(db::Database& db, const ReceiptForm& form) {
    if (auto refusal = receiptChecks(form))
        return {refusal, 0, {}};
    db::Transaction tx(db);
    if (auto refusal = saveRefusal(db, form))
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
    db::Transaction tx(db);
    if (auto refusal = updateRefusal(db, form))
        return {refusal, 0, {}};
    const auto stored = voucherById(db, numericValue(form.voucherId));
    VoucherRow row = rowFrom(form, stored->voucherId);
    if (row.bookId == stored->bookId) {
        // A look-up since may have found the copy out again on a newer loan.
        row.issueId = stored->issueId;
    } else {
        reopenIssue(db, *stored);
        freeCopy(db, row.bookId);
    }
    rewriteVoucher(db, row);
    tx.commit();
    return {std::nullopt, row.voucherId, row.srNo};
}

void deleteReceipt(db::Database& db, qint64 voucherId) {
    if (!voucherExists(db, voucherId))
        throw err::noCurrentRecord();
    deleteVoucher(db, voucherId);
}

}
