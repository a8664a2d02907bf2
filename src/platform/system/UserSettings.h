#pragma once

#include <QString>

namespace sys {

// The per-user settings store of the application's title (where the old
// program kept per-user values in the registry): string values addressed by
// section and key, one ini file per user. The program-folder ini (Settings.h)
// holds the database settings; this one holds what belongs to the person.
//
// An empty section or key is refused with error 5, as the old store did.
QString userSetting(const QString& section, const QString& key, const QString& fallback = QString());
void setUserSetting(const QString& section, const QString& key, const QString& value);
QString userSettingsFilePath();

// Tests point the store at a temporary folder; an empty path restores the real one.
void setUserSettingsFolderForTesting(const QString& folder);

}
