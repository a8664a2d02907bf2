#pragma once

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace members::detail {

// Null reads as empty text or zero.
QString textOf(const QSqlQuery& q, const char* column);
double numberOf(const QSqlQuery& q, const char* column);
qint64 integerOf(const QSqlQuery& q, const char* column);

// Texts are written as they stand: an empty one is empty text, never Null.
inline QString nonNullText(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Adds a row: `columns` ("A, B, ...") take `values` in order.
void insertRow(db::Database& db, const QString& table, const QString& columns, const QVariantList& values);
// Rewrites every column of the row with that key: `columns` ("A, B, ...") take
// `values` in order. Error 3021 when the row is gone.
void updateRow(db::Database& db, const QString& table, const QString& keyColumn, qint64 key, const QString& columns,
               QVariantList values);
// Deletes the row with that key; error 3021 when it is gone.
void deleteRow(db::Database& db, const QString& table, const QString& keyColumn, qint64 key);
// The same, unless `referenceQuery` (bound to the key) finds a row that refers
// to it, read inside the delete's transaction; false when nothing was deleted.
bool deleteUnreferencedRow(db::Database& db, const QString& table, const QString& keyColumn, qint64 key,
                           const QString& referenceQuery);

}
