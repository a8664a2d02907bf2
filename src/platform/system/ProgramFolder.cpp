#include "platform/system/ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sys {
namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
}

QString programFolder() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString& relative) { return programFolder() + QLatin1Char('/') + relative; }

QString programBaseName() {
    const QString file = QCoreApplication::applicationFilePath();
    return file.isEmpty() ? QStringLiteral("Tomevale") : QFileInfo(file).completeBaseName();
}

QString appTitle() { return QStringLiteral("Tomevale"); }

bool fileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void setProgramFolderForTesting(const QString& folder) { overrideFolder() = folder; }

}
