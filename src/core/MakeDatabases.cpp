#include "core/MakeDatabases.h"

#include "core/Databases.h"
#include "core/Accounts.h"
#include "platform/huffman/HuffmanCoder.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/system/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>

#include <vector>

namespace core {
namespace {

QString randomText(int length, const QString& alphabet) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet[int(QRandomGenerator::system()->bounded(quint32(alphabet.size())))];
    return text;
}

// The passwords live in the settings store of the folder being made.
QString storedPassword(const QString& folder, const char* key) {
    const QSettings store(folder + QStringLiteral("/Tomevale.ini"), QSettings::IniFormat);
    return store.value(QLatin1String(key)).toString();
}

QString passwordSetting(const QString& folder, const char* key, int length, const QString& alphabet) {
    QString value = storedPassword(folder, key);
    if (value.isEmpty()) {
        value = randomText(length, alphabet);
        QSettings store(folder + QStringLiteral("/Tomevale.ini"), QSettings::IniFormat);
        store.setValue(QLatin1String(key), value);
        store.sync();
    }
    return value;
}

// An empty school database with the main database's password, packed; never an account.
void makeSchoolTemplate(const QString& folder, const QString& password) {
    const QString target = folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString scratch = target + QStringLiteral(".db");
    QFile::remove(scratch);
    QByteArray bytes;
    try {
        {
            db::DatabasePtr database = db::Database::create(scratch);
            schema::createSchema(*database, schema::DbFile::Main);
            database->setPassword(password);
        }
        QFile file(scratch);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(75, QStringLiteral("Path/File access error: %1").arg(scratch));
        bytes = file.readAll();
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    QFile::remove(scratch);
    std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
    huffman::encode(buffer, std::int32_t(buffer.size()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(buffer.data()), qint64(buffer.size())) != qint64(buffer.size()) ||
        !out.commit())
        throw AppError(75, QStringLiteral("Path/File access error: %1").arg(target));
}

}

QString upgradeDatabaseFile(const QString& folder, schema::DbFile file) {
    const QString path = folder + QLatin1Char('/') + schema::fileName(file);
    const schema::PasswordKind kind = schema::passwordKind(file);
    const QString password = kind == schema::PasswordKind::None
                                 ? QString()
                                 : storedPassword(folder, kind == schema::PasswordKind::Main ? MainPasswordKey : BarcodePasswordKey);
    const db::DatabasePtr database = db::Database::open(path, password);
    const int from = schema::upgradeSchema(*database, file);
    if (from == schema::currentVersion())
        return {};
    return QStringLiteral("%1 (layout %2 to %3; the old file kept as %4)")
        .arg(path)
        .arg(from)
        .arg(schema::currentVersion())
        .arg(schema::upgradeCopyName(path, from));
}

MadeDatabases makeDatabases(const QString& folder, const QString& adminPassword, const QString& adminUser) {
    MadeDatabases made;
    if (!QDir().mkpath(folder))
        throw AppError(76, QStringLiteral("Path not found: %1").arg(folder));

    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const QString alnum = letters + QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

    const schema::DbFile files[] = {schema::DbFile::Main, schema::DbFile::CompanyList, schema::DbFile::Barcode,
                                    schema::DbFile::Package, schema::DbFile::Sms};
    for (const schema::DbFile file : files) {
        const QString path = folder + QLatin1Char('/') + schema::fileName(file);
        if (QFileInfo::exists(path)) {
            const QString upgraded = upgradeDatabaseFile(folder, file);
            if (!upgraded.isEmpty())
                made.upgraded << upgraded;
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        try {
            db::DatabasePtr database = db::Database::create(path);
            schema::createSchema(*database, file);
            switch (schema::passwordKind(file)) {
            case schema::PasswordKind::Main:
                database->setPassword(passwordSetting(folder, MainPasswordKey, 10, letters));
                break;
            case schema::PasswordKind::Barcode:
                database->setPassword(passwordSetting(folder, BarcodePasswordKey, 7, alnum));
                break;
            case schema::PasswordKind::None:
                break;
            }
            if (file == schema::DbFile::Main) {
                made.adminPassword = adminPassword;
                if (made.adminPassword.isEmpty()) {
                    made.adminPassword = randomText(12, alnum);
                    made.passwordGenerated = true;
                }
                addUser(*database, UserAccount{nextUserId(*database), adminUser, QStringLiteral("Administrator"), SuperUserPosition},
                        made.adminPassword);
            }
        } catch (...) {
            // A half-made file would be taken for a delivered one next time.
            QFile::remove(path);
            throw;
        }
        made.created << path;
    }
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile))) {
        makeSchoolTemplate(folder, passwordSetting(folder, MainPasswordKey, 10, letters));
        made.schoolTemplate = folder + QLatin1Char('/') + QLatin1String(SchoolTemplateFile);
    }
    return made;
}

}
