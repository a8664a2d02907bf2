/*
 * Checks and writes issue vouchers. issueChecks runs the refusals in a fixed order: boxes filled,
 * number and accession known, hidden keys matching the boxes, copy available, card under its
 * limit. saveIssue, updateIssue and deleteIssue each open one db::Transaction and commit only as
 * their last step. A refusal or a throw therefore returns before anything is committed. Refusals
 * come back as Notice values. A missing record needed to go on is thrown as err::noCurrentRecord.
 */
#include "circulation/IssueRules.h"

#include "circulation/VoucherRecord.h"
#include "platform/system/AppError.h"

namespace circulation {
namespace {

QString alreadyIssuedMessage(const CopyInfo& copy) {
    // The holder's name, card number and issue date all come from the copy row, not from the card
    // in the form.
    return QStringLiteral("Book has been already issued to: \n") + copy.holderName + QStringLiteral("\nCard No:") +
           QString::number(copy.holderCardNo) + QStringLiteral("\nAs on: ") + copy.issueDate;
}

QString bookLimitMessage(qint64 maxBooks, qint64 held) {
    return QStringLiteral("Max No. of Books Allowed against this Library Card is  ") + QString::number(maxBooks) +
           QLatin1Char('\n') + QString::number(held) + QStringLiteral(" Books have already issued against this card");
}

}

// The two "Invalid" notices carry the information icon and the two "not valid" ones a plain OK
// box. Each sends the focus back to the box at fault.
Notice invalidCard() { return {QStringLiteral("Invalid Card No."), true, FocusBox::CardNo}; }
Notice invalidAccession() { return {QStringLiteral("Invalid Accession No."), true, FocusBox::AccessionNo}; }
Notice cardNotValid() { return {QStringLiteral("Card No. is not valid"), false, FocusBox::CardNo}; }
Notice accessionNotValid() { return {QStringLiteral("Accession No. is not valid"), false, FocusBox::AccessionNo}; }

std::optional<Notice> availabilityAndLimit(db::Database& db, const CopyInfo& copy, qint64 groupId, qint64 cardId) {
    // Any status other than exactly "Available" refuses, before the group's rules are read.
    if (copy.status != QLatin1String("Available"))
        return Notice{alreadyIssuedMessage(copy), true, FocusBox::AccessionNo};
    const auto rules = groupRules(db, groupId);
    if (!rules)
        throw err::noCurrentRecord();
    const qint64 held = copiesHeld(db, cardId);
    // An empty maxBooks means no limit. The test is held >= limit: with a limit of 3 and 3 copies
    // out, a fourth issue is refused.
    if (rules->maxBooks && held >= *rules->maxBooks)
        return Notice{bookLimitMessage(*rules->maxBooks, held), true, FocusBox::AccessionNo};
    return std::nullopt;
}

KeyedVoucher keyedCardAndCopy(db::Database& db, const VoucherBoxes& boxes) {
    // When the Card No. box gives 0, the number comparison is skipped and the key alone must name
    // a card.
    const qint64 cardNo = numericValue(boxes.cardNo);
    const auto card = cardById(db, numericValue(boxes.cardId));
    if (!card || (cardNo != 0 && card->cardNo != cardNo))
        return {invalidCard(), {}, {}};
    const auto copy = copyById(db, numericValue(boxes.bookId));
    // The accession must equal the box text apart from letter case.
    if (!copy || copy->accessionNo.compare(boxes.accessionNo, Qt::CaseInsensitive) != 0)
        return {invalidAccession(), {}, {}};
    return {std::nullopt, *card, *copy};
}

std::optional<Notice> cardAndCopyFilled(const VoucherBoxes& boxes) {
    // The card boxes are tested first, so when both pairs are empty the card refusal is the one
    // shown.
    if (boxes.cardId.isEmpty() || boxes.cardNo.isEmpty())
        return invalidCard();
    if (boxes.accessionNo.isEmpty() || boxes.bookId.isEmpty())
        return invalidAccession();
    return std::nullopt;
}

std::optional<Notice> issueChecks(db::Database& db, const IssueForm& form) {
    if (auto refusal = cardAndCopyFilled(form))
        return refusal;
    const qint64 cardNo = numericValue(form.cardNo);
    // As in keyedCardAndCopy, a Card No. of 0 skips the look-up by number.
    if (cardNo != 0 && !cardByNumber(db, cardNo))
        return cardNotValid();
    if (!copyByAccession(db, form.accessionNo))
        return accessionNotValid();

    // The number and accession exist, but the hidden keys may still point at an earlier pick. This
    // step ties them to the boxes.
    const KeyedVoucher keyed = keyedCardAndCopy(db, form);
    if (keyed.refusal)
        return keyed.refusal;
    return availabilityAndLimit(db, keyed.copy, numericValue(form.groupId), keyed.card.cardId);
}

IssueResult saveIssue(db::Database& db, const IssueForm& form) {
    db::Transaction tx(db);
    if (auto refusal = issueChecks(db, form))
        return {refusal, 0, {}};
    // The new key is taken inside the transaction, before the insert that uses it. The serial is
    // then replaced by the one serialToStore chooses from the typed and proposed serials.
    VoucherRow row = voucherRowFrom(form, IssueKind, nextVoucherId(db));
    row.srNo = serialToStore(db, IssueKind, form.srNo, form.proposedSrNo);
    insertVoucher(db, row);
    // The copy is marked out with the voucher key and the borrower's details, under the same
    // commit as the voucher row.
    markCopyIssued(db, row.bookId, row.voucherId, row.name, row.rollNo, row.cardId, row.cardNo, row.date);
    tx.commit();
    return {std::nullopt, row.voucherId, row.srNo};
}

IssueResult updateIssue(db::Database& db, const IssueForm& form) {
    db::Transaction tx(db);
    if (auto refusal = issueChecks(db, form))
        return {refusal, 0, {}};
    // Reuses the key held in the form. markCopyIssued is not called, so the copy keeps its stored
    // state.
    const VoucherRow row = voucherRowFrom(form, IssueKind, numericValue(form.voucherId));
    rewriteVoucher(db, row);
    tx.commit();
    return {std::nullopt, row.voucherId, row.srNo};
}

void deleteIssue(db::Database& db, qint64 voucherId) {
    db::Transaction tx(db);
    // A missing voucher throws before anything is changed.
    if (!voucherExists(db, voucherId))
        throw err::noCurrentRecord();
    // The copy is freed while the voucher row still exists. Both steps share the single commit.
    freeCopyOfIssue(db, voucherId);
    deleteVoucher(db, voucherId);
    tx.commit();
}

}
