#pragma once

#include "platform/values/Numbers.h"

#include <QString>
#include <QVariant>

class QSqlDatabase;

namespace db {

// VAL() in SQL and Val in code read numbers alike.
using values::Val;

// The old engine's Like: * any run, ? one character, # one digit, [abc], [!abc];
// without regard to case. A Null value never matches.
bool likeMatch(const QString& pattern, const QString& value);

// Registers like() (and so the LIKE operator) and VAL() on the connection.
void registerSqlFunctions(const QSqlDatabase& connection);

}
