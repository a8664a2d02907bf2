#pragma once

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// The rows a query gives as "a|b|c" lines, a Null as "<null>".
inline QStringList queryRows(db::Database& db, const QString& sql) {
    QSqlQuery q = db.query(sql);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
