#pragma once

#include <QString>
#include <QVariant>

namespace core {

// One column of one row by key, read from the main database; empty text when there
// is no row or the value is Null. The column must be a column of that table
// (AppError 3061 otherwise).
QVariant BookField(qint64 bookId, const QString& column);
QVariant CardField(qint64 cardId, const QString& column);
// A column of the member group of the card.
QVariant CardGroupField(qint64 cardId, const QString& column);
QVariant VoucherField(qint64 voucherId, const QString& column);

}
