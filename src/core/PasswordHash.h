#pragma once

#include <QString>

namespace core {

// User passwords are kept as salted PBKDF2-SHA256 hashes: "pbkdf2-sha256$iterations$salt$hash".
QString hashPassword(const QString& password);
// Constant-time comparison of a typed password with a stored hash.
bool verifyPassword(const QString& password, const QString& stored);

}
