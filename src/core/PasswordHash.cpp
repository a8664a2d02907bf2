/*
 * New passwords are hashed with a fresh random salt and the fixed iteration count. A typed
 * password is checked by deriving again with the salt and count the record holds, and any record
 * not of the written shape is refused first. An unknown account still pays one full derivation
 * against a decoy hash, so both paths cost about the same.
 */
#include "core/PasswordHash.h"

#include "platform/db/Database.h"
#include "platform/system/KeyDerivation.h"

#include <QStringList>

namespace core {
namespace {
constexpr int Iterations = 60000;
// A stored count outside this range is not one we wrote: refused without
// hashing, so a record with 0 never matches and a huge one never stalls the login.
constexpr int MinIterations = 10000;
// 4 × 60000 = 240000; with MinIterations this sets the range a stored count must fall in before
// any hashing.
constexpr int MaxIterations = 4 * Iterations;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
const QString Scheme = QStringLiteral("pbkdf2-sha256");
}

QString hashPassword(const QString& password) {
    const QByteArray salt = sys::randomSalt();
    return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(sys::pbkdf2Sha256(password, salt, Iterations).toHex())}
        .join(QLatin1Char('$'));
}

bool verifyPassword(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < MinIterations || iterations > MaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // A salt shorter than 16 bytes, or a hash not exactly 32 bytes, refuses the record; fromHex
    // skips invalid characters, so malformed hex ends up refused here.
    if (salt.size() < SaltBytes || expected.size() != HashBytes)
        return false;
    return sys::sameBytes(sys::pbkdf2Sha256(password, salt, iterations), expected);
}

void spendVerifyTime(const QString& password) {
    // Built once, on first use; its count is Iterations, so the wasted derivation costs what a
    // real account's does.
    static const QString decoy = hashPassword(QStringLiteral("no account has this"));
    verifyPassword(password, decoy);
}

bool verifyUserPassword(db::Database& db, qint64 userId, const QString& password) {
    const QVariant stored = db.scalar(QStringLiteral("SELECT Password FROM Users WHERE UserID = ?"), {userId});
    if (stored.isNull()) {
        spendVerifyTime(password);
        return false;
    }
    return verifyPassword(password, stored.toString());
}

}
