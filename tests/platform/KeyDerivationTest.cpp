#include "platform/system/KeyDerivation.h"

#include <QPasswordDigestor>

#include <gtest/gtest.h>

// The derivation's own hashing gives what Qt's general PBKDF2 gives, for keys
// shorter and longer than a block, salts of none to two blocks and one or many
// rounds, with the processor's SHA instructions (where it has them) and
// without: stored password hashes and verifiers stay valid.
TEST(KeyDerivation, GivesWhatTheGeneralPbkdf2Gives) {
    const QString passwords[] = {QString(), QStringLiteral("bench"), QString(70, QLatin1Char('k')),
                                 QStringLiteral("पुस्तकालय-2026")};
    const QByteArray salts[] = {QByteArray(), QByteArray("0123456789abcdef"), QByteArray(70, '\x5a'),
                                QByteArray(55, '\x01')};
    for (bool instructions : {true, false}) {
        sys::allowShaInstructions(instructions);
        for (const QString& password : passwords)
            for (const QByteArray& salt : salts)
                for (int rounds : {1, 2, 1000}) {
                    SCOPED_TRACE(qPrintable(QStringLiteral("%1 / %2 bytes / %3 / instructions %4")
                                                .arg(password)
                                                .arg(salt.size())
                                                .arg(rounds)
                                                .arg(instructions)));
                    EXPECT_EQ(
                        sys::pbkdf2Sha256(password, salt, rounds).toHex(),
                        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, rounds, 32).toHex());
                }
    }
    sys::allowShaInstructions(true);
}
