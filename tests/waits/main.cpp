// The waits' tests run the program's screens on an X server of their own with a
// window manager, and Qt's default event loop, as a school's desktop runs them:
// input then comes through the window system, as the person's does.
#include "Tools.h"
#include "support/Desktop.h"
#include "support/TestApp.h"

#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads what Xvfb writes on -displayfd: its display number and a new line
// (a loaded machine starts it slowly; only a hung server takes HungMs).
QByteArray displayNumber(int fd) {
    QByteArray number;
    for (int turns = 0; turns < HungMs / 50 && !number.contains('\n'); ++turns) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char c[16];
        const ssize_t n = ::read(fd, c, sizeof c);
        if (n <= 0)
            break;
        number.append(c, n);
    }
    return number.contains('\n') ? number.trimmed() : QByteArray();
}

// The manager is up once it has named itself on the root window, as long as it runs.
bool managerUp(pid_t manager) {
    return whileRunning(
        [manager] {
            siginfo_t ended{};
            return ::waitid(P_PID, id_t(manager), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
        },
        [] { return runTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.contains("window id"); });
}

}

int main(int argc, char** argv) {
    // The window manager the desktop runs: openbox, or another command the
    // run names.
    const QStringList managerCommand = qEnvironmentVariableIsEmpty("TOMEVALE_WINDOW_MANAGER")
                                           ? QStringList{QStringLiteral("openbox")}
                                           : QProcess::splitCommand(qEnvironmentVariable("TOMEVALE_WINDOW_MANAGER"));
    Started server, manager;
    // A display picked free may be taken by a neighbour before its server
    // binds it, which ends the server, or its manager with it: the desktop is
    // started again then.
    for (int tries = 0; tries < 3; ++tries) {
        stopTool(manager);
        stopTool(server);
        server = startTool({"Xvfb", "-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, false, true);
        const QByteArray number = server.pid > 0 ? displayNumber(server.out) : QByteArray();
        if (number.isEmpty()) {
            desktopMissing() = "no X server could be started here (scripts/deps.sh --tests installs Xvfb from the package xvfb)";
            continue;
        }
        ::setenv("DISPLAY", (":" + number).constData(), 1);
        manager = startTool(managerCommand, false, false);
        if (manager.pid > 0 && managerUp(manager.pid)) {
            desktopMissing().clear();
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            ::unsetenv("QT_NO_GLIB");
            ::unsetenv("WAYLAND_DISPLAY");
            break;
        }
        desktopMissing() = QStringLiteral("the window manager %1 did not start (scripts/deps.sh --tests installs it)")
                               .arg(managerCommand.value(0));
    }
    const int result = runTests(argc, argv);
    stopTool(manager);
    stopTool(server);
    return result;
}
