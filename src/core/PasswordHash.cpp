#include "core/PasswordHash.h"

#include "platform/db/Database.h"
#include "platform/system/KeyDerivation.h"

#include <QStringList>

namespace core {
namespace {
constexpr int Iterations = 60000;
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
    if (!ok || iterations <= 0)
        return false;
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    return sys::sameBytes(sys::pbkdf2Sha256(password, QByteArray::fromHex(parts[2].toLatin1()), iterations), expected);
}

bool verifyUserPassword(db::Database& db, qint64 userId, const QString& password) {
    const QVariant stored = db.scalar(QStringLiteral("SELECT Password FROM Users WHERE UserID = ?"), {userId});
    return !stored.isNull() && verifyPassword(password, stored.toString());
}

}
