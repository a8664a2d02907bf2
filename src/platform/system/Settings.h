#pragma once

#include <QString>
#include <QVariant>

namespace sys {

// The settings store: an ini file beside the program ("Tomevale.ini"), so the
// database passwords travel with the databases they open.
QVariant setting(const QString& key, const QVariant& fallback = {});
void setSetting(const QString& key, const QVariant& value);
QString settingsFilePath();

}
