#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace sms {

// What the issue and receipt screens show of the voucher being saved.
struct VoucherBoxes {
    QDate date;
    QString srNo;
    // receipt only
    QString daysDelayed, totalFine, fineReceiptNo, receiveRemarks;
};

// One left-to-right pass over the template: each "{name}" that `value` knows
// is replaced by its value once, an unknown one shows its bare name, and braces
// without a partner are dropped. Values are never scanned again, so a value may
// hold braces or the text of another placeholder.
QString expandPlaceholders(const QString& text, const std::function<bool(const QString& name, QString& value)>& value);

// The variants of the five sending places. Each recognises exactly its own names;
// a card (or copy) that is not there gives "".
QString fillMemberTemplate(const QString& text, qint64 cardId);
QString fillIssueTemplate(const QString& text, qint64 cardId, qint64 bookId, const VoucherBoxes& boxes);
QString fillReceiptTemplate(const QString& text, qint64 cardId, qint64 bookId, const VoucherBoxes& boxes);
QString fillRegisterTemplate(const QString& text, qint64 voucherId);
QString fillPendingTemplate(const QString& text, qint64 bookId);

// "hh:mm:ss AM/PM" of the twelve-hour clock: 14:07:09 is "02:07:09 PM".
QString twelveHourTime(const QTime& time);

// The names the template screen offers for a message type, in its order.
QStringList offeredNames(const QString& messageType);

}
