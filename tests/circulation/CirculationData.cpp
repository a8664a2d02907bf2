/*
 * Writes group, card, book and voucher rows for the circulation tests straight into the main
 * database, and reads single values back. Each add runs one INSERT and returns the id that
 * database reports for it, except addVoucher, which takes its id from the caller. addCard copies
 * the group's name from its Group1 row, so the group must exist first. Every row gets SessionID 0.
 */
#include "CirculationData.h"

#include "core/Databases.h"
#include "core/Dates.h"

namespace testdata {

qint64 addGroup(const QString& name, const QVariant& maxBooks, const QVariant& maxDays, const QVariant& finePerDay) {
    core::mainDb().execute(QStringLiteral("INSERT INTO Group1 (GroupName, MaxBooks, MaxDays, FinePerDay, SessionID) VALUES (?, ?, ?, ?, 0)"),
                           {name, maxBooks, maxDays, finePerDay});
    return core::mainDb().lastInsertId();
}

qint64 addCard(qint64 cardNo, const QString& name, qint64 groupId) {
    // GroupName is read from the group row so the card's copy matches it.
    const QVariant group = core::mainDb().scalar(QStringLiteral("SELECT GroupName FROM Group1 WHERE GroupID = ?"), {groupId});
    // RollNo and OT11 come from the arguments: card 11 named Asha gives "R-11" and, through SQL
    // concatenation, "Father of Asha".
    core::mainDb().execute(
        QStringLiteral("INSERT INTO Card (CardNo, Name, GroupID, GroupName, RollNo, Contact1, Contact2, Remarks, OT11, OT12, OT13, SessionID) "
                       "VALUES (?, ?, ?, ?, ?, '98765', '', 'good reader', 'Father of ' || ?, 'Street 1', 'Lakeside', 0)"),
        {cardNo, name, groupId, group.toString(), QStringLiteral("R-%1").arg(cardNo), name});
    return core::mainDb().lastInsertId();
}

qint64 addBook(const QString& accessionNo, const QString& title, const QString& barcode) {
    // Every book starts Available, and the barcode goes into OT14.
    core::mainDb().execute(
        QStringLiteral("INSERT INTO Book (AccessionNo, Title, Author, Subject, Publisher, Edition, \"Year\", Pages, Vol, OT11, OT12, OT14, "
                       "Status, SessionID) VALUES (?, ?, 'An Author', 'A Subject', 'A Publisher', '2nd', '2020', '300', '1', "
                       "'Shelf A', 'Topic', ?, 'Available', 0)"),
        {accessionNo, title, barcode});
    return core::mainDb().lastInsertId();
}

void addVoucher(qint64 voucherId, const QString& kind, const QDate& date, qint64 srNo, qint64 cardId, qint64 bookId) {
    // Title and Name follow the id, so voucher 3 gets "Title 3" and "Name 3".
    core::mainDb().execute(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType, \"Date\", SrNo, CardID, BookID, Title, Name, "
                                          "SessionID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                           {voucherId, kind, core::isoDate(date), srNo, cardId, bookId, QStringLiteral("Title %1").arg(voucherId),
                            QStringLiteral("Name %1").arg(voucherId)});
}

QVariant bookField(qint64 bookId, const QString& column) {
    // The column name is pasted into the quoted identifier rather than bound, so it must be a real
    // column; the quotes let names such as Date and Year work.
    return core::mainDb().scalar(QStringLiteral("SELECT \"%1\" FROM Book WHERE BookID = ?").arg(column), {bookId});
}

QVariant voucherField(qint64 voucherId, const QString& column) {
    return core::mainDb().scalar(QStringLiteral("SELECT \"%1\" FROM Voucher WHERE VoucherID = ?").arg(column), {voucherId});
}

// Runs any query and takes its single value as an integer.
qint64 count(const QString& sql) { return core::mainDb().scalar(sql).toLongLong(); }

}
