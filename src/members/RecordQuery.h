#pragma once

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace members::detail {

// Runs a read with bound values; a failure becomes our error exception.
QSqlQuery select(db::Database& db, const QString& sql, const QVariantList& params = {});

// Null reads as empty text or zero.
QString textOf(const QSqlQuery& q, const char* column);
double numberOf(const QSqlQuery& q, const char* column);
qint64 integerOf(const QSqlQuery& q, const char* column);

}
