#include "members/RecordQuery.h"

#include <QSqlError>
#include <QSqlRecord>

namespace members::detail {

QSqlQuery select(db::Database& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        db::throwSqlError(q.lastError(), sql);
    for (const QVariant& p : params)
        q.addBindValue(db::toSqlValue(p));
    if (!q.exec())
        db::throwSqlError(q.lastError(), sql);
    return q;
}

QString textOf(const QSqlQuery& q, const char* column) {
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

double numberOf(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toDouble(); }

qint64 integerOf(const QSqlQuery& q, const char* column) {
    return qint64(q.value(QLatin1String(column)).toDouble());
}

}
