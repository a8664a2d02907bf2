#include "core/PasswordHash.h"

#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace core {
namespace {
constexpr int Iterations = 60000;
const QString Scheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}
}

QString hashPassword(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(salt.toHex()),
                       QString::fromLatin1(derive(password, salt, Iterations).toHex())}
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
    const QByteArray given = derive(password, QByteArray::fromHex(parts[2].toLatin1()), iterations);
    if (expected.size() != given.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return diff == 0;
}

bool verifyUserPassword(db::Database& db, qint64 userId, const QString& password) {
    const QVariant stored = db.scalar(QStringLiteral("SELECT Password FROM Users WHERE UserID = ?"), {userId});
    return !stored.isNull() && verifyPassword(password, stored.toString());
}

}
