/*
 * Makes a new empty file under a random name in the system's temporary folder, trying again
 * whenever the name is taken.
 */
#include "platform/system/TempFile.h"

#include "platform/system/AppError.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

QString MakeTempFileName(const QString& prefix) {
    // Read once, on the first call, and kept for the whole process.
    static const QString folder = QDir::tempPath();
    const QString head = prefix.left(3);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Gives 0 to 65535, written as uppercase hex without padding: head "abc" and 48879 give
        // "abcBEEF.TMP", and 10 gives "abcA.TMP".
        const quint32 number = QRandomGenerator::global()->bounded(0x10000u);
        const QString name = head + QString::number(number, 16).toUpper() + QStringLiteral(".TMP");
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        // NewOnly makes the choice of name and the creation one step.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    throw AppError(err::FileNotFound, QStringLiteral("Cannot create a temporary file in %1").arg(folder));
}
