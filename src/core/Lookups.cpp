/*
 * Reads one column of one row of the main database by key. Each lookup checks the column name
 * against its table, builds the SELECT around it, binds the key as a parameter and turns a Null
 * result into empty text.
 */
#include "core/Lookups.h"

#include "core/Databases.h"
#include "platform/system/AppError.h"

namespace core {
namespace {

// The column must be one of the table's own: a name from the caller never
// becomes SQL text unchecked.
QString checkedColumn(const QString& table, const QString& column) {
    // The checked name is wrapped in double quotes, SQLite's quoting for an identifier.
    return QLatin1Char('"') + mainDb().column(table, column) + QLatin1Char('"');
}

QVariant lookup(const QString& sql, qint64 key) {
    const QVariant value = mainDb().scalar(sql, {key});
    // A Null result becomes an empty QString, so callers get text rather than a Null variant.
    return value.isNull() ? QVariant(QString()) : value;
}

}

QVariant BookField(qint64 bookId, const QString& column) {
    return lookup(QStringLiteral("SELECT %1 FROM Book WHERE BookID = ?").arg(checkedColumn(QStringLiteral("Book"), column)), bookId);
}

QVariant CardField(qint64 cardId, const QString& column) {
    return lookup(QStringLiteral("SELECT %1 FROM Card WHERE CardID = ?").arg(checkedColumn(QStringLiteral("Card"), column)), cardId);
}

QVariant CardGroupField(qint64 cardId, const QString& column) {
    // The group is reached through the card's GroupID; a missing card leaves the subquery empty.
    return lookup(QStringLiteral("SELECT %1 FROM Group1 WHERE GroupID IN (SELECT GroupID FROM Card WHERE CardID = ?)")
                      .arg(checkedColumn(QStringLiteral("Group1"), column)),
                  cardId);
}

QVariant VoucherField(qint64 voucherId, const QString& column) {
    return lookup(QStringLiteral("SELECT %1 FROM Voucher WHERE VoucherID = ?").arg(checkedColumn(QStringLiteral("Voucher"), column)),
                  voucherId);
}

}
