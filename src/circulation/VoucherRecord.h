#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "platform/db/Database.h"

namespace circulation {

inline const QString IssueKind = QStringLiteral("Issue");
inline const QString ReceiptKind = QStringLiteral("Receipt");

// One movement of a copy, with the member's and the copy's details as they were
// at the time: the registers and the ledger list vouchers without joins.
struct VoucherRow {
    qint64 voucherId = 0;
    QDate date;
    QString srNo;            // as typed; stored as a number when it reads as one
    QString kind;            // IssueKind or ReceiptKind
    qint64 cardId = 0;
    qint64 cardNo = 0;
    QString accessionNo;
    QString name;
    qint64 groupId = 0;
    QString groupName, rollNo, contact1, contact2;
    QString remarks;         // issue: the member's remarks; receipt: the remark on the return
    qint64 bookId = 0;
    QString title, author, subject, publisher, edition, year, pages, vol;
    // Receipt only.
    qint64 daysDelayed = 0;
    double totalFine = 0;
    QString fineReceiptNo;
    qint64 issueId = 0;
};

// The boxes both voucher screens carry, as they stand. Numbers are read from
// their leading numeric part; `remarks` is what the row stores as Remarks.
struct VoucherBoxes {
    QString voucherId, cardId, cardNo, accessionNo, bookId, groupId, srNo;
    QDate date;
    QString name, groupName, rollNo, contact1, contact2, remarks;
    QString title, author, subject, publisher, edition, year, pages, vol;
    // Not a box: the serial the screen proposed when the voucher was begun.
    QString proposedSrNo;
};
// The number a box's text begins with (0 when it begins with none): how the
// screens read every number they store or look up.
qint64 numericValue(const QString& text);

// The row of `kind` the boxes describe (the receipt-only columns left at their defaults).
VoucherRow voucherRowFrom(const VoucherBoxes& boxes, const QString& kind, qint64 voucherId);

// The question asked before a voucher is deleted; 3021 when it is gone.
QString deleteQuestion(db::Database& db, qint64 voucherId);

// Largest VoucherID over both kinds plus one; 1 for an empty table.
qint64 nextVoucherId(db::Database& db);
// Largest SrNo among the rows of `kind` plus one, as plain decimal text; "1" when none.
QString nextSrNo(db::Database& db, const QString& kind);
// The serial a new voucher of `kind` stores, taken inside its save's transaction:
// the box's text, unless that is still the proposal and another desk has saved
// a voucher of the kind under it since; then the next serial.
QString serialToStore(db::Database& db, const QString& kind, const QString& typed, const QString& proposed);

// Adds the row (voucherId must be set). Issue rows take the group's loan days.
void insertVoucher(db::Database& db, const VoucherRow& row);
// Rewrites every column of the row with row.voucherId; 3021 when it no longer exists.
void rewriteVoucher(db::Database& db, const VoucherRow& row);
void deleteVoucher(db::Database& db, qint64 voucherId);
bool voucherExists(db::Database& db, qint64 voucherId);
// The stored row (Null reads as empty text or 0); none when it is gone.
std::optional<VoucherRow> voucherById(db::Database& db, qint64 voucherId);

// The copy's circulation columns in Book, kept in step with the vouchers.
void markCopyIssued(db::Database& db, qint64 bookId, qint64 voucherId, const QString& name,
                    const QString& rollNo, qint64 cardId, qint64 cardNo, const QDate& issueDate);
// Frees the copy that is out under this issue voucher (none when it came back).
void freeCopyOfIssue(db::Database& db, qint64 issueVoucherId);
void freeCopy(db::Database& db, qint64 bookId);

// Whether the settings ask to offer the issue slip after an issue is saved
// (exactly "Y"); error 3021 when the settings row is missing.
bool offersIssueSlip(db::Database& db);

}
