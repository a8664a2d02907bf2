#include "core/EndProgram.h"

#include "core/Databases.h"

#include <QCoreApplication>

namespace core {
namespace {
std::function<void()>& endHook() {
    static std::function<void()> hook;
    return hook;
}
}

void EndProgram() {
    if (endHook()) {
        endHook()();
        return;
    }
    ReleaseDatabases();
    // exit(), not quit(): the main window refuses to be closed, and quit()
    // first asks every window to close.
    QCoreApplication::exit(0);
}

void setEndProgramForTesting(std::function<void()> hook) { endHook() = std::move(hook); }

}
