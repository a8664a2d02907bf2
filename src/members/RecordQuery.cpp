/*
 * Shared row helpers for the member tables. Readers turn a column of the current query row into
 * text, a double or an integer. Writers build INSERT, UPDATE and DELETE statements from a table
 * name, a key column and a comma-separated column list. Each update or delete first checks, inside
 * its own transaction, that the keyed row exists.
 */
#include "members/RecordQuery.h"

#include "platform/system/AppError.h"

namespace members::detail {

QString textOf(const QSqlQuery& q, const char* column) {
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

// A Null value converts to 0.
double numberOf(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toDouble(); }

qint64 integerOf(const QSqlQuery& q, const char* column) {
    const QVariant value = q.value(QLatin1String(column));
    // A stored whole number is taken as it is: through a double a key beyond 2^53 becomes another key.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    // Any other stored type goes through a double and is cut toward zero, so 3.9 reads as 3.
    return qint64(value.toDouble());
}

namespace {
void requireRow(db::Database& db, const QString& table, const QString& keyColumn, qint64 key) {
    if (!db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, keyColumn), {key}).next())
        throw err::noCurrentRecord();
}
}

void insertRow(db::Database& db, const QString& table, const QString& columns, const QVariantList& values) {
    // One mark per value: eight values give eight "?" joined by ", ".
    const QStringList marks(values.size(), QStringLiteral("?"));
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(QStringLiteral(", "))), values);
}

void updateRow(db::Database& db, const QString& table, const QString& keyColumn, qint64 key, const QString& columns,
               QVariantList values) {
    db::Transaction tx(db);
    requireRow(db, table, keyColumn, key);
    // For columns "A, B" this yields "A = ?, B = ?".
    const QString sets = columns.split(QStringLiteral(", ")).join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?");
    // The key binds to the WHERE mark, which comes after every SET mark; `values` is a copy, so
    // the caller's list is untouched.
    values << key;
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets, keyColumn), values);
    tx.commit();
}

void deleteRow(db::Database& db, const QString& table, const QString& keyColumn, qint64 key) {
    db::Transaction tx(db);
    requireRow(db, table, keyColumn, key);
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
    tx.commit();
}

bool deleteUnreferencedRow(db::Database& db, const QString& table, const QString& keyColumn, qint64 key,
                           const QString& referenceQuery) {
    db::Transaction tx(db);
    requireRow(db, table, keyColumn, key);
    // Returning here skips the commit, so nothing is deleted.
    if (db.query(referenceQuery, {key}).next())
        return false;
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
    tx.commit();
    return true;
}

}
