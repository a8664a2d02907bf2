#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>

// Rows the circulation tests lend and take back, written straight into the
// main database of the fixture.
namespace testdata {

// A group; an invalid QVariant leaves a column without a value.
qint64 addGroup(const QString& name, const QVariant& maxBooks, const QVariant& maxDays, const QVariant& finePerDay);
qint64 addCard(qint64 cardNo, const QString& name, qint64 groupId);
qint64 addBook(const QString& accessionNo, const QString& title, const QString& barcode = {});
// A stored voucher row of either kind (only the columns the tests need).
void addVoucher(qint64 voucherId, const QString& kind, const QDate& date, qint64 srNo, qint64 cardId = 0,
                qint64 bookId = 0);

QVariant bookField(qint64 bookId, const QString& column);
QVariant voucherField(qint64 voucherId, const QString& column);
qint64 count(const QString& sql);

}
