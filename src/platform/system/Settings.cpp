/*
 * Opens the ini file in the data folder anew on every call, so each read sees the file as it is
 * now; a write is synced at once, then handed to shareAsItsFolder.
 */
#include "platform/system/Settings.h"

#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"

#include <QSettings>

namespace sys {

QString settingsFilePath() { return programFile(QStringLiteral("Tomevale.ini")); }

QVariant setting(const QString& key, const QVariant& fallback) {
    QSettings store(settingsFilePath(), QSettings::IniFormat);
    return store.value(key, fallback);
}

void setSetting(const QString& key, const QVariant& value) {
    QSettings store(settingsFilePath(), QSettings::IniFormat);
    store.setValue(key, value);
    store.sync();
    shareAsItsFolder(store.fileName());
}

}
