#pragma once

#include <QByteArray>
#include <QString>

namespace sys {

// Salted PBKDF2-SHA256, the one key derivation of the program (user passwords
// and database password verifiers).
QByteArray pbkdf2Sha256(const QString& password, const QByteArray& salt, int iterations);
QByteArray randomSalt(int bytes = 16);
// Compares in time that does not depend on where the bytes differ.
bool sameBytes(const QByteArray& a, const QByteArray& b);
// Whether the derivation may use the processor's SHA instructions where it has
// them (the default); tests turn it off to check the portable hashing too.
void allowShaInstructions(bool allowed);

}
