// The wait at the start under a real X server and window manager, with Qt's
// default event loop, as a school's desktop runs the program: the person's
// Cancel, the title bar's close and Alt+F4 reach the wait window. Offscreen,
// or with a click() from the test, input never passes the window system.
#include "core/Databases.h"
#include "platform/system/DeskLock.h"
#include "platform/system/ProgramFolder.h"
#include "support/OtherDesk.h"
#include "support/ProgramFolderFixture.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a folder holds, file by file.
QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        files[QDir(folder).relativeFilePath(f.fileName())] =
            f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "?";
    }
    return files;
}

// Asks `probe` every 20 ms until it holds or `ms` have passed.
bool within(int ms, const std::function<bool()>& probe) {
    const QDeadlineTimer deadline(ms);
    for (;;) {
        if (probe())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

// An X server of its own (on a display it picks free) with a window manager.
class Desktop {
public:
    Desktop() {
        server_.setProgram(QStringLiteral("Xvfb"));
        // -displayfd: the server picks a free display and writes its number.
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start();
        if (!server_.waitForStarted(5000))
            return;
        QByteArray number;
        within(10000, [&] {
            server_.waitForReadyRead(20);
            number += server_.readAllStandardOutput();
            return number.contains('\n') || server_.state() != QProcess::Running;
        });
        if (!number.contains('\n'))
            return;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~Desktop() {
        for (QProcess* p : {&manager_, &server_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }
    bool started() const { return !display_.isEmpty(); }

    // False when the window manager did not come up.
    bool startManager() {
        manager_.setProcessEnvironment(environment());
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.start(QStringLiteral("openbox"), {});
        if (!manager_.waitForStarted(5000))
            return false;
        // The manager is up once it has named itself on the root window.
        return within(10000, [&] { return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); });
    }

    // The environment of a program on this desktop, with Qt's default event loop.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("QT_NO_GLIB"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), display_);
        return env;
    }

    // Runs an X tool on this desktop; its output.
    QByteArray run(const QStringList& command) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(command.first(), command.mid(1));
        if (!tool.waitForFinished(5000)) {
            tool.kill();
            tool.waitForFinished();
        }
        return tool.readAllStandardOutput();
    }

private:
    QProcess server_;
    QProcess manager_;
    QString display_;
};

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class StartWaitOnDesktopTest : public ProgramFolderTest {};

constexpr int LeftWithinMs = 15000;

TEST_F(StartWaitOnDesktopTest, ThePersonLeavesTheWaitAndTheFolderStaysAsItWas) {
    Desktop desktop;
    if (!desktop.started())
        GTEST_SKIP() << "no X server could be started here (the Debian package xvfb provides Xvfb)";
    ASSERT_TRUE(desktop.startManager()) << "the window manager openbox did not start (scripts/deps.sh installs it)";
    ASSERT_FALSE(desktop.run({"xdotool", "version"}).isEmpty()) << "xdotool is missing (scripts/deps.sh installs it)";
    core::ReleaseDatabases();

    struct Way {
        const char* name;
        std::function<void(const QString& window, const Geometry& client)> leave;
    };
    const Way ways[] = {
        {"Cancel clicked",
         [&](const QString&, const Geometry& g) {
             // The button stands centred at the foot of the window.
             desktop.run({"xdotool", "mousemove", "--sync", QString::number(g.x + g.width / 2),
                          QString::number(g.y + g.height - 30), "click", "1"});
         }},
        // The close button at the right end of the manager's title bar, just above the window.
        {"the title bar's close", [&](const QString&, const Geometry& g) {
             desktop.run({"xdotool", "mousemove", "--sync", QString::number(g.x + g.width - 10),
                          QString::number(g.y - 10), "click", "1"});
         }},
        {"Alt+F4", [&](const QString& window, const Geometry&) {
             desktop.run({"xdotool", "windowactivate", "--sync", window});
             desktop.run({"xdotool", "key", "alt+F4"});
         }},
    };
    OtherDesk restoring(sys::programFile(sys::DeskLockFile), F_WRLCK);
    ASSERT_TRUE(restoring.holding());
    const QMap<QString, QByteArray> before = tree(folder());
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QProcess program;
        program.setProcessEnvironment(desktop.environment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(TOMEVALE_PROGRAM), {QStringLiteral("--data"), folder()});
        ASSERT_TRUE(program.waitForStarted(5000));
        QString window;
        ASSERT_TRUE(within(15000, [&] {
            window = QString::fromLatin1(
                desktop.run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(program.processId())})
                    .trimmed());
            return !window.isEmpty() && !window.contains('\n');
        })) << "the wait window did not show";
        // Where the window's inside stands on the screen.
        const QByteArray shape = desktop.run({"xwininfo", "-id", window});
        Geometry g;
        for (const QByteArray& raw : shape.split('\n')) {
            const QByteArray line = raw.trimmed();
            const auto field = [&](const char* name, int& to) {
                if (line.startsWith(name))
                    to = line.mid(int(qstrlen(name))).trimmed().toInt();
            };
            field("Absolute upper-left X:", g.x);
            field("Absolute upper-left Y:", g.y);
            field("Width:", g.width);
            field("Height:", g.height);
        }
        ASSERT_GT(g.width, 0) << shape.toStdString();
        // The window has waited a while, as the person would see it do.
        QThread::msleep(500);
        ASSERT_EQ(program.state(), QProcess::Running) << "the start did not wait";
        way.leave(window, g);
        // Alone it ends within a third of a second; had it not heard the
        // person, it would wait for as long as the other desk holds its lock.
        const bool ended = program.waitForFinished(LeftWithinMs);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "the start still waited " << LeftWithinMs / 1000 << " s after the person left it";
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(tree(folder()), before);
    }
}

}
