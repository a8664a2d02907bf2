#include "circulation/ReceiptRules.h"

#include "circulation/VoucherRecord.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

namespace circulation {
namespace {

const Notice InvalidCard{QStringLiteral("Invalid Card No."), true, FocusBox::CardNo};
const Notice InvalidAccession{QStringLiteral("Invalid Accession No."), true, FocusBox::AccessionNo};
const Notice NotIssued{QStringLiteral("Book has not been issued, hence can not be returned"), true, FocusBox::AccessionNo};
const Notice NotThisPerson{QStringLiteral("Book has not been issued to this person"), true, FocusBox::CardNo};
const Notice NotIssuedToAnybody{QStringLiteral("Book has not been issued to anybody, hence can not be returned."), true,
                                FocusBox::AccessionNo};

qint64 num(const QString& text) { return qint64(db::Val(text)); }

VoucherRow rowFrom(const ReceiptForm& f, qint64 voucherId) {
    VoucherRow r;
    r.voucherId = voucherId;
    r.date = f.date;
    r.srNo = f.srNo;
    r.kind = ReceiptKind;
    r.cardId = num(f.cardId);
    r.cardNo = num(f.cardNo);
    r.accessionNo = f.accessionNo;
    r.name = f.name;
    r.groupId = num(f.groupId);
    r.groupName = f.groupName;
    r.rollNo = f.rollNo;
    r.contact1 = f.contact1;
    r.contact2 = f.contact2;
    r.remarks = f.remarks;
    r.bookId = num(f.bookId);
    r.title = f.title;
    r.author = f.author;
    r.subject = f.subject;
    r.publisher = f.publisher;
    r.edition = f.edition;
    r.year = f.year;
    r.pages = f.pages;
    r.vol = f.vol;
    r.daysDelayed = num(f.daysDelayed);
    r.totalFine = db::Val(f.totalFine);
    r.fineReceiptNo = f.fineReceiptNo;
    r.issueId = num(f.issueId);
    return r;
}

// The copy behind the keys must be the one the boxes name and still be out
// to that card under the issue the look-up found.
std::optional<Notice> stillOut(const db::DatabasePtr& db, const ReceiptForm& form) {
    const qint64 cardNo = num(form.cardNo);
    const auto card = cardById(db, num(form.cardId));
    if (!card || (cardNo != 0 && card->cardNo != cardNo))
        return InvalidCard;
    const auto copy = copyById(db, num(form.bookId));
    if (!copy || copy->accessionNo.compare(form.accessionNo, Qt::CaseInsensitive) != 0)
        return InvalidAccession;
    if (auto refusal = returnable(*copy, card->cardId))
        return refusal;
    if (copy->issueId != num(form.issueId))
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
    if (form.cardId.isEmpty() || form.cardNo.isEmpty())
        return InvalidCard;
    if (form.accessionNo.isEmpty() || form.bookId.isEmpty())
        return InvalidAccession;
    if (form.issueId.isEmpty())
        return NotIssuedToAnybody;
    return std::nullopt;
}

ReceiptResult saveReceipt(const db::DatabasePtr& db, const ReceiptForm& form) {
    if (auto refusal = receiptChecks(form))
        return {refusal, 0};
    db::Transaction tx(db);
    if (auto refusal = stillOut(db, form))
        return {refusal, 0};
    const VoucherRow row = rowFrom(form, nextVoucherId(db));
    insertVoucher(db, row);
    freeCopy(db, row.bookId);
    tx.commit();
    return {std::nullopt, row.voucherId};
}

ReceiptResult updateReceipt(const db::DatabasePtr& db, const ReceiptForm& form) {
    if (auto refusal = receiptChecks(form))
        return {refusal, 0};
    const VoucherRow row = rowFrom(form, num(form.voucherId));
    rewriteVoucher(db, row);
    return {std::nullopt, row.voucherId};
}

void deleteReceipt(const db::DatabasePtr& db, qint64 voucherId) {
    if (!voucherExists(db, voucherId))
        throw AppError(err::NoCurrentRecord, QStringLiteral("No current record."));
    deleteVoucher(db, voucherId);
}

}
