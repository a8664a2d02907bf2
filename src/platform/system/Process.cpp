/*
 * Starts a program detached unless a test hook answers instead; a path that is not executable
 * fails without trying.
 */
#include "platform/system/Process.h"

#include <QFileInfo>
#include <QProcess>

namespace sys {
namespace {
bool (*startHook)(const QString&) = nullptr;
}

bool startProgram(const QString& path) {
    if (startHook)
        return startHook(path);
    if (!QFileInfo(path).isExecutable())
        return false;
    return QProcess::startDetached(path, {});
}

void setStartProgramHookForTesting(bool (*hook)(const QString&)) { startHook = hook; }

}
