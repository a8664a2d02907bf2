/*
 * Reads and writes rows of the Voucher table, and the circulation columns of Book, for both
 * voucher kinds. VoucherColumns names the columns once, and values() returns the parameters in the
 * same order. insertVoucher and rewriteVoucher both build their statements from that list, so the
 * list and values() must change together. Issue and receipt rows share the table: values() fills
 * the loan days only for an issue, and the fine and issue columns only for a receipt.
 * markCopyIssued, freeCopy and freeCopyOfIssue keep a copy's Status and holder columns in step
 * with the vouchers that move it.
 */
#include "circulation/VoucherRecord.h"

#include "circulation/CirculationLookups.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlFunctions.h"
#include "platform/system/AppError.h"

#include <QVariantList>

namespace circulation {
namespace {

// There are thirty columns, in the order values() returns them. insertVoucher counts the commas to
// make its placeholders, and rewriteVoucher splits on ", ", so each name must stay separated by
// exactly a comma and a space.
const QString VoucherColumns = QStringLiteral(
    "VoucherID, \"Date\", SrNo, TransactionType, CardID, CardNo, AccessionNo, Name, GroupID, "
    "GroupName, RollNo, Contact1, Contact2, Remarks, BookID, Title, Author, Subject, Publisher, "
    "Edition, \"Year\", Pages, Vol, SessionID, SessionName, ON1, DaysDelayed, TotalFine, "
    "FineReceiptNo, IssueID");

// SrNo keeps what the box holds; an empty box stores no serial rather than text
// that would sort after every number.
QVariant srNoValue(const QString& text) {
    // Only the stored value is trimmed: a box holding " 42 " stores "42", while the row's srNo
    // keeps the spaces.
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Loan days of the member's group for an issue row: MaxDays, 0 when it is empty
// or there is no such group.
qint64 loanDays(db::Database& db, qint64 groupId) {
    const auto rules = groupRules(db, groupId);
    return rules ? rules->maxDays.value_or(0) : 0;
}

QVariantList values(db::Database& db, const VoucherRow& row) {
    // The session columns come from the current session, not from the row, so rewriting a voucher
    // moves it into the session that rewrote it. ON1 holds the loan days for an issue and Null for
    // a receipt; the last four columns are the other way round.
    const bool issue = row.kind == IssueKind;
    return {row.voucherId, core::isoDate(row.date), srNoValue(row.srNo), row.kind,
            row.cardId, row.cardNo, row.accessionNo, row.name, row.groupId,
            row.groupName, row.rollNo, row.contact1, row.contact2, row.remarks, row.bookId,
            row.title, row.author, row.subject, row.publisher, row.edition, row.year, row.pages, row.vol,
            core::CurrentSessionID, core::CurrentSessionName,
            issue ? QVariant(loanDays(db, row.groupId)) : QVariant(),
            issue ? QVariant() : QVariant(row.daysDelayed),
            issue ? QVariant() : QVariant(row.totalFine),
            issue ? QVariant() : QVariant(row.fineReceiptNo),
            issue ? QVariant() : QVariant(row.issueId)};
}

// The statement ends in WHERE so that each caller appends its own condition. It clears every
// holder column that markCopyIssued sets.
const QString FreeCopy = QStringLiteral(
    "UPDATE Book SET Status = 'Available', IssueID = 0, Name = '', RollNo = '', CardID = 0, "
    "CardNo = 0, IssueDate = '' WHERE ");

}

// The cast to qint64 drops any fraction db::Val reads, so "12.7" gives 12, "12abc" gives 12 and an
// empty box gives 0.
qint64 numericValue(const QString& text) { return qint64(db::Val(text)); }

// The text boxes go in untrimmed and the key boxes pass through numericValue, so an empty CardID
// box gives card 0.
VoucherRow voucherRowFrom(const VoucherBoxes& b, const QString& kind, qint64 voucherId) {
    VoucherRow r;
    r.voucherId = voucherId;
    r.date = b.date;
    r.srNo = b.srNo;
    r.kind = kind;
    r.cardId = numericValue(b.cardId);
    r.cardNo = numericValue(b.cardNo);
    r.accessionNo = b.accessionNo;
    r.name = b.name;
    r.groupId = numericValue(b.groupId);
    r.groupName = b.groupName;
    r.rollNo = b.rollNo;
    r.contact1 = b.contact1;
    r.contact2 = b.contact2;
    r.remarks = b.remarks;
    r.bookId = numericValue(b.bookId);
    r.title = b.title;
    r.author = b.author;
    r.subject = b.subject;
    r.publisher = b.publisher;
    r.edition = b.edition;
    r.year = b.year;
    r.pages = b.pages;
    r.vol = b.vol;
    return r;
}

// The question is built from the stored row, not from the screen's boxes, so it names the Title
// and Name that would actually be deleted.
QString deleteQuestion(db::Database& db, qint64 voucherId) {
    const db::Recordset row(db, QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {voucherId});
    return QStringLiteral("Title: ") + row.text(QStringLiteral("Title")) + QStringLiteral("\nName: ") +
           row.text(QStringLiteral("Name")) + QStringLiteral("\n\nAre you sure you want to Delete this Contact?");
}

qint64 nextVoucherId(db::Database& db) {
    return db.nextKey(QStringLiteral("Voucher"), QStringLiteral("VoucherID"));
}

QString nextSrNo(db::Database& db, const QString& kind) {
    // The maximum is taken over one kind only, so issues and receipts are numbered separately. For
    // example, a largest receipt serial of 41 gives "42" whatever the issues have reached.
    const QVariant top = db.scalar(QStringLiteral("SELECT Max(SrNo) FROM Voucher WHERE TransactionType = ?"), {kind});
    if (top.isNull())
        return QStringLiteral("1");
    return core::plainNumber(db::Val(top) + 1);
}

// For example, with proposed "42" and typed "42", if another desk has already stored receipt 42,
// the next serial, such as "43", is returned. A typed "40" is returned as it is, with no check.
QString serialToStore(db::Database& db, const QString& kind, const QString& typed, const QString& proposed) {
    // A serial the user typed is stored as typed, taken or not.
    if (proposed.isEmpty() || typed.trimmed() != proposed)
        return typed;
    // srNoValue makes the probe compare the serial in the form it would be stored.
    const bool taken = !db.scalar(QStringLiteral("SELECT 1 FROM Voucher WHERE TransactionType = ? AND SrNo = ? LIMIT 1"),
                                  {kind, srNoValue(proposed)})
                           .isNull();
    return taken ? nextSrNo(db, kind) : typed;
}

void insertVoucher(db::Database& db, const VoucherRow& row) {
    QStringList marks;
    // The 29 commas give 30 placeholders, one for each value.
    for (int i = 0; i < VoucherColumns.count(QLatin1Char(',')) + 1; ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("INSERT INTO Voucher (%1) VALUES (%2)").arg(VoucherColumns, marks.join(QLatin1Char(','))),
              values(db, row));
}

bool voucherExists(db::Database& db, qint64 voucherId) {
    return !db.scalar(QStringLiteral("SELECT 1 FROM Voucher WHERE VoucherID = ?"), {voucherId}).isNull();
}

// This fills only the columns its callers compare. Group name, contacts, the copy's details and
// FineReceiptNo stay empty, so the result is not a full copy of the stored row.
std::optional<VoucherRow> voucherById(db::Database& db, qint64 voucherId) {
    const db::Recordset v(db, QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"), {voucherId});
    if (v.isEmpty())
        return std::nullopt;
    const auto number = [&v](const char* column) { return v.integer(QLatin1String(column)); };
    VoucherRow r;
    r.voucherId = voucherId;
    // dateFromIso reverses the isoDate that values() stores.
    r.date = core::dateFromIso(v.field(QStringLiteral("Date")));
    r.srNo = v.text(QStringLiteral("SrNo"));
    r.kind = v.text(QStringLiteral("TransactionType"));
    r.cardId = number("CardID");
    r.cardNo = number("CardNo");
    r.accessionNo = v.text(QStringLiteral("AccessionNo"));
    r.name = v.text(QStringLiteral("Name"));
    r.groupId = number("GroupID");
    r.rollNo = v.text(QStringLiteral("RollNo"));
    r.remarks = v.text(QStringLiteral("Remarks"));
    r.bookId = number("BookID");
    r.daysDelayed = number("DaysDelayed");
    // TotalFine is read with number(), to match the double field, so a fractional fine is kept.
    r.totalFine = v.number(QStringLiteral("TotalFine"));
    r.issueId = number("IssueID");
    return r;
}

void rewriteVoucher(db::Database& db, const VoucherRow& row) {
    // The existence check comes first because an UPDATE of a missing row changes nothing and
    // raises no error.
    if (!voucherExists(db, row.voucherId))
        throw err::noCurrentRecord();
    QStringList sets;
    // VoucherID is one of the columns, so it is set to its own value; the parameter appended after
    // the values binds the WHERE.
    for (const QString& column : VoucherColumns.split(QStringLiteral(", ")))
        sets << column + QStringLiteral(" = ?");
    QVariantList params = values(db, row);
    params << row.voucherId;
    db.execute(QStringLiteral("UPDATE Voucher SET %1 WHERE VoucherID = ?").arg(sets.join(QStringLiteral(", "))), params);
}

void deleteVoucher(db::Database& db, qint64 voucherId) {
    db.execute(QStringLiteral("DELETE FROM Voucher WHERE VoucherID = ?"), {voucherId});
}

void markCopyIssued(db::Database& db, qint64 bookId, qint64 voucherId, const QString& name,
                    const QString& rollNo, qint64 cardId, qint64 cardNo, const QDate& issueDate) {
    // IssueDate is written in core::displayDate's format, while the Voucher table's Date is stored
    // as ISO text.
    db.execute(QStringLiteral("UPDATE Book SET Status = 'Issue', IssueID = ?, Name = ?, RollNo = ?, CardID = ?, "
                             "CardNo = ?, IssueDate = ? WHERE BookID = ?"),
              {voucherId, name, rollNo, cardId, cardNo, core::displayDate(issueDate), bookId});
}

void freeCopyOfIssue(db::Database& db, qint64 issueVoucherId) {
    // Every available copy carries IssueID 0.
    if (issueVoucherId == 0)
        return;
    db.execute(FreeCopy + QStringLiteral("IssueID = ?"), {issueVoucherId});
}

// This frees the copy by BookID, whatever issue it is out under; freeCopyOfIssue frees by the
// issue instead.
void freeCopy(db::Database& db, qint64 bookId) { db.execute(FreeCopy + QStringLiteral("BookID = ?"), {bookId}); }

bool offersIssueSlip(db::Database& db) {
    // Only the first Options row is consulted.
    const db::Recordset options(db, QStringLiteral("SELECT * FROM Options LIMIT 1"));
    return options.text(QStringLiteral("OT5")) == QLatin1String("Y");
}

}
