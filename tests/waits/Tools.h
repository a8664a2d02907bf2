#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Programs the waits' tests run beside the program under test: the X server,
// the window manager, xdotool as the person's hands and Debian's sqlite3 as
// another desk. Started with posix_spawn, so the person's thread may start
// them too (no QProcess, which belongs to a thread with an event loop).

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

// Runs `command` to its end (stderr discarded); its exit code and output.
ToolRun runTool(const QStringList& command, const QByteArray& input = {});

// A program left running; `in`/`out` are its stdin and stdout (or -1).
struct Started {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};
Started startTool(const QStringList& command, bool withInput, bool withOutput);
void stopTool(Started& tool);   // ends it (SIGTERM) and waits for it

// What the tests' program lacks of its X server and window manager (empty
// when both are up). Set by main() before the application starts.
QString& desktopMissing();
