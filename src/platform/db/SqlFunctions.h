#pragma once

#include <QString>
#include <QVariant>

class QSqlDatabase;

namespace db {

// The old engine's numeric reading of text: leading number, blanks, tabs and
// line feeds ignored, sign, one decimal point, exponent E or D, &H and &O.
double Val(const QString& text);
double Val(const QVariant& value);

// The old engine's Like: * any run, ? one character, # one digit, [abc], [!abc];
// without regard to case. A Null value never matches.
bool likeMatch(const QString& pattern, const QString& value);

// Registers like() (and so the LIKE operator) and VAL() on the connection.
void registerSqlFunctions(const QSqlDatabase& connection);

}
