#pragma once

// A launch of a start-up program (startup_ours, startup_bare) on the
// offscreen platform with Qt's widget painting log on, timed from the
// launch by the lines the log writes as they arrive: its first window
// painted, its login painted, and the program quiet after that (no painting
// for 50 ms), with its memory and processor time at that moment.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace bench {

inline qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Launch {
    double splashMs = 0;
    double loginMs = 0;
    double loginIdleMs = 0;
    double rssMb = 0;
    double cpuMs = 0;
};

// A field of the process's status file, in kB.
inline qint64 statusKb(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// User and system time of the process so far.
inline double processCpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the 14th and 15th of the line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(fields.value(11).toLongLong() + fields.value(12).toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

inline Launch launch(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting=true"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}|%{message}"));
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    p.setStandardOutputFile(QProcess::nullDevice());
    const qint64 before = monotonicNs();
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "%s does not start\n", qPrintable(program));
        std::exit(2);
    }
    qint64 splash = 0, login = 0, lastLine = 0;
    bool loginDrawn = false;
    QByteArray pending, seen;
    const qint64 giveUp = before + qint64(60) * 1000 * 1000 * 1000;
    while (monotonicNs() < giveUp) {
        // Once the login is on screen, 50 ms without a line is the program idle.
        if (!p.waitForReadyRead(login ? 50 : 1000)) {
            if (login || p.state() != QProcess::Running)
                break;
            continue;
        }
        const qint64 now = monotonicNs();
        pending += p.readAllStandardError();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QByteArray line = pending.left(end);
            if (seen.size() < 4000)
                seen += line + '\n';
            if (!line.startsWith("qt.widgets.painting|"))
                continue;
            lastLine = now;
            const bool flush = line.contains("|Flushing QRegion(");
            if (flush && splash == 0)
                splash = now;
            if (line.contains("|Drawing ") && line.contains("name=\"frmLogin\")"))
                loginDrawn = true;
            if (flush && loginDrawn && login == 0)
                login = now;
        }
    }
    Launch result;
    if (login != 0 && p.state() == QProcess::Running) {
        result = {double(splash - before) / 1e6, double(login - before) / 1e6, double(lastLine - before) / 1e6,
                  double(statusKb(p.processId(), "VmRSS:")) / 1024, processCpuMs(p.processId())};
    }
    p.kill();
    p.waitForFinished(5000);
    if (result.loginIdleMs == 0) {
        std::fprintf(stderr, "%s never showed its login:\n%s\n", qPrintable(program), seen.constData());
        std::exit(2);
    }
    return result;
}

}
