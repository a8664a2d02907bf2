#pragma once

#include <QString>

namespace db {
class Database;
}

namespace core {

// User passwords are kept as salted PBKDF2-SHA256 hashes: "pbkdf2-sha256$iterations$salt$hash".
QString hashPassword(const QString& password);
// Constant-time comparison of a typed password with a stored hash. A record
// whose iteration count, salt or hash is not of the kind we write never matches.
bool verifyPassword(const QString& password, const QString& stored);
// Costs what verifying a real account costs, so a login with an unknown user
// name takes as long as one with a known name.
void spendVerifyTime(const QString& password);

// The only reader of Users.Password: true when the typed password is the
// account's. An account without a stored password never matches.
bool verifyUserPassword(db::Database& db, qint64 userId, const QString& password);

}
