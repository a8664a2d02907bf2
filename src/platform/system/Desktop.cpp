/*
 * Gives the desktop folder and opens files with their associated program, each replaced for tests
 * when set: a non-empty folder stands in for the system's, and a non-null hook takes the path
 * instead of the desktop.
 */
#include "platform/system/Desktop.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace sys {
namespace {
QString& desktopOverride() {
    static QString folder;
    return folder;
}
bool (*openHook)(const QString&) = nullptr;
}

QString desktopFolder() {
    QString folder = desktopOverride().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                                : desktopOverride();
    // Trailing slashes are dropped, but a lone root "/" is kept because the size must stay above
    // 1.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool openWithAssociatedProgram(const QString& path) {
    if (openHook)
        return openHook(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setDesktopFolderForTesting(const QString& folder) { desktopOverride() = folder; }
void setOpenFileHookForTesting(bool (*hook)(const QString& path)) { openHook = hook; }

}
