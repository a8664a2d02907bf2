/*
 * Saves a widget's rendered image as a PNG under the given name, in a folder named by the
 * environment.
 */
#include "Snapshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

void savePicture(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("TOMEVALE_PNG_DIR");
    if (folder.isEmpty() || !widget)
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
