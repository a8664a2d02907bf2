#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

// A desktop of its own for tests of what only a real X server shows: input
// that passes the window system, popups and focus as a school's desktop has them.

// Asks `probe` every 20 ms until it holds or `ms` have passed.
inline bool within(int ms, const std::function<bool()>& probe) {
    const QDeadlineTimer deadline(ms);
    for (;;) {
        if (probe())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

// How long a desktop test waits for a program to do what it waits for: a
// loaded machine starting an instrumented build takes seconds, only a hung
// program this long.
inline constexpr int HungMs = 180000;

// Asks `probe` every 20 ms until it holds (true), or until `running` says the
// program it waits on has ended, which then never makes it hold (false), or
// until only a hung program could have taken so long (false).
inline bool whileRunning(const std::function<bool()>& running, const std::function<bool()>& probe) {
    const QDeadlineTimer deadline(HungMs);
    for (;;) {
        // Asked before the probe, so that what it did before it ended counts.
        const bool ended = !running();
        if (probe())
            return true;
        if (ended || deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

// Whether a program started by QProcess still runs (read without an event loop).
inline bool stillRunning(QProcess& program) {
    return program.state() != QProcess::NotRunning && !program.waitForFinished(0);
}

// An X server of its own (on a display it picks free) with a window manager.
class Desktop {
public:
    Desktop() {
        // A display picked free may be taken by a neighbour before its server
        // binds it, which ends the server: another is started then.
        for (int tries = 0; tries < 3 && display_.isEmpty(); ++tries) {
            server_.setProgram(QStringLiteral("Xvfb"));
            // -displayfd: the server picks a free display and writes its number.
            server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                  QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                  QStringLiteral("tcp")});
            server_.setProcessChannelMode(QProcess::SeparateChannels);
            server_.start();
            if (!server_.waitForStarted(HungMs))
                return;
            QByteArray number;
            whileRunning([&] { return stillRunning(server_); }, [&] {
                server_.waitForReadyRead(20);
                number += server_.readAllStandardOutput();
                return number.contains('\n');
            });
            if (number.contains('\n'))
                display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
            else if (stillRunning(server_))
                return;   // hung
        }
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
    // Why a test that needs this desktop cannot run.
    static constexpr const char* NoServer =
        "no X server could be started here (scripts/deps.sh --tests installs Xvfb from the package xvfb)";

    // False when the window manager did not come up.
    bool startManager(const QString& name = QStringLiteral("openbox")) {
        manager_.setProcessEnvironment(environment());
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.start(name, {});
        if (!manager_.waitForStarted(HungMs))
            return false;
        // The manager is up once it has named itself on the root window, as
        // long as it runs: beside busy processors a minute was once too short.
        return whileRunning([&] { return stillRunning(manager_); },
                            [&] { return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); });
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
        if (!tool.waitForFinished(HungMs)) {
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
