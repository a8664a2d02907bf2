/*
 * Reads and writes per-user text settings in one ini file, opening a new QSettings store on each
 * call; both calls refuse an empty section or key first.
 */
#include "platform/system/UserSettings.h"

#include "platform/system/AppError.h"
#include "platform/system/ProgramFolder.h"

#include <QSettings>
#include <QStandardPaths>

namespace sys {
namespace {
// Starts empty, so the real location is used until a test sets a folder.
QString& overrideFolder() {
    static QString folder;
    return folder;
}

void checkAddress(const QString& section, const QString& key) {
    if (section.isEmpty() || key.isEmpty())
        throw AppError(5, QStringLiteral("Invalid procedure call or argument"));
}
}

QString userSettingsFilePath() {
    const QString file = appTitle() + QStringLiteral(".ini");
    // A test folder gets the file directly, with no title subfolder: for title "X", "/tmp/t" gives
    // "/tmp/t/X.ini", and otherwise "<config>/X/X.ini".
    if (!overrideFolder().isEmpty())
        return overrideFolder() + QLatin1Char('/') + file;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + appTitle()
           + QLatin1Char('/') + file;
}

QString userSetting(const QString& section, const QString& key, const QString& fallback) {
    checkAddress(section, key);
    QSettings store(userSettingsFilePath(), QSettings::IniFormat);
    // "section/key" is the QSettings path of that key inside the ini group.
    const QVariant value = store.value(section + QLatin1Char('/') + key);
    if (!value.isValid())
        return fallback;
    // The ini reader takes an unquoted value with commas (an edited file) for a
    // list; the store only ever holds texts, so it is that text again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void setUserSetting(const QString& section, const QString& key, const QString& value) {
    checkAddress(section, key);
    QSettings store(userSettingsFilePath(), QSettings::IniFormat);
    store.setValue(section + QLatin1Char('/') + key, value);
    // The sync comes before the status check, so a failed write is raised here as error 75.
    store.sync();
    if (store.status() != QSettings::NoError)
        throw AppError(75, QStringLiteral("Path/File access error: ") + userSettingsFilePath());
}

void setUserSettingsFolderForTesting(const QString& folder) { overrideFolder() = folder; }

}
