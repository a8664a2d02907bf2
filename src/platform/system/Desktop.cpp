#include "platform/system/Desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <utility>

namespace sys {
namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
bool (*openHook)(const QString&) = nullptr;
}

QString desktopFolder() {
    QString folder = overrideFolder().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                                                : overrideFolder();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool openWithAssociatedProgram(const QString& path) {
    if (openHook)
        return openHook(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void openWithAssociatedProgram(const QString& path, std::function<void()> failed) {
    if (openHook) {
        if (!openHook(path))
            failed();
        return;
    }
    // The desktop's opener is watched, not let go: it ends with an error when
    // the desktop has no program for the file, which would otherwise only
    // reach a terminal nobody reads.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            failed();
        return;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({path});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto report = std::make_shared<std::function<void()>>(std::move(failed));
    const auto fail = [report] {
        if (const auto once = std::exchange(*report, nullptr))
            once();
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        fail();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail();
        process->deleteLater();
    });
    // An opener may wait for the program it started (a spreadsheet still
    // open when the library program ends): it is left running, not killed.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        if (process->state() == QProcess::NotRunning)
            return;
        process->disconnect();
        process->setParent(nullptr);
    });
    process->start();
}

void setDesktopFolderForTesting(const QString& folder) { overrideFolder() = folder; }
void setOpenFileHookForTesting(bool (*hook)(const QString& path)) { openHook = hook; }

}
