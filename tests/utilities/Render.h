#pragma once

#include <QDir>
#include <QWidget>

// Keeps a picture of a screen under /tmp, for a person to look at.
inline void savePicture(QWidget* screen, const QString& name) {
    QDir dir(QStringLiteral("/tmp/utilities-png"));
    dir.mkpath(QStringLiteral("."));
    screen->grab().save(dir.filePath(name + QStringLiteral(".png")));
}
