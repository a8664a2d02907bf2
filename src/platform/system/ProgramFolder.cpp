/*
 * Resolves where the program reads and writes: the data folder from the --data option, the
 * TOMEVALE_DATA environment variable or the home folder, and the executable's folder for shipped
 * files. Test folders, held in function-local statics, take precedence over both. setProgramFolder
 * fixes the data folder; without it, programFolder falls back to the environment and home folder
 * on first use.
 */
#include "platform/system/ProgramFolder.h"

#include "platform/system/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sys {
namespace {
QString& testFolder() {
    static QString folder;
    return folder;
}
QString& chosenFolder() {
    static QString folder;
    return folder;
}
QString& testInstallFolder() {
    static QString folder;
    return folder;
}

QString absoluteFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }
}

// The first --data among the arguments wins, in either form; later ones are not read.
QString dataFolderFromArguments(const QStringList& arguments) {
    const QString option = QStringLiteral("--data");
    for (int i = 0; i < arguments.size(); ++i) {
        QString folder;
        if (arguments[i] == option)
            folder = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        else if (arguments[i].startsWith(option + QLatin1Char('=')))
            folder = arguments[i].mid(option.size() + 1);
        else
            continue;
        // An empty value, or a following option taken for the folder as in "--data --x", is
        // refused.
        if (folder.isEmpty() || folder.startsWith(QLatin1String("--")))
            throw AppError(5, QStringLiteral("The option --data needs the data folder after it."));
        return absoluteFolder(folder);
    }
    const QString environment = qEnvironmentVariable("TOMEVALE_DATA");
    if (!environment.isEmpty())
        return absoluteFolder(environment);
    // Neither option nor variable: Tomevale in the home folder, not passed through cleanPath.
    return QDir::homePath() + QStringLiteral("/Tomevale");
}

void setProgramFolder(const QString& folder) { chosenFolder() = folder; }

QString programFolder() {
    if (!testFolder().isEmpty())
        return testFolder();
    // Called with no arguments, so only the environment or home folder applies here; the result is
    // kept for later calls.
    if (chosenFolder().isEmpty())
        chosenFolder() = dataFolderFromArguments({});
    return chosenFolder();
}

QString programFile(const QString& relative) { return programFolder() + QLatin1Char('/') + relative; }

QString installFolder() {
    if (!testInstallFolder().isEmpty())
        return testInstallFolder();
    return QCoreApplication::applicationDirPath();
}

QString shippedFile(const QString& relative) {
    const QString own = programFile(relative);
    // The data folder's copy wins whenever the path exists, a folder included.
    if (QFileInfo::exists(own))
        return own;
    return installFolder() + QLatin1Char('/') + relative;
}

QString programBaseName() {
    const QString file = QCoreApplication::applicationFilePath();
    return file.isEmpty() ? QStringLiteral("Tomevale") : QFileInfo(file).completeBaseName();
}

QString appTitle() { return QStringLiteral("Tomevale"); }

bool fileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void setProgramFolderForTesting(const QString& folder) { testFolder() = folder; }
void setInstallFolderForTesting(const QString& folder) { testInstallFolder() = folder; }

}
