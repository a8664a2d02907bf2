// The program's start against a bare Qt program's (startup_bare), each
// launched as a fresh process on the same two fresh database files: how long
// after the launch the first window shows (our splash, painted by the start
// routine; the bare program's splash picture at its first paint), and how much
// memory the process holds once started (our main window with its login
// screen; the bare main window with its form). Launches interleave; the lines
// give medians.
// Run: QT_QPA_PLATFORM=offscreen build/bench/startup_bench [launches]
#include "BenchSupport.h"
#include "app/ProgramMain.h"
#include "core/MakeDatabases.h"
#include "core/frmSplash.h"
#include "platform/system/ProgramFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Our start, as the executable runs it; the start routine has shown and
// painted the splash when `started` runs.
int ours(int argc, char** argv, const QString& folder) {
    sys::setProgramFolderForTesting(folder);
    qint64 splashShown = 0;
    return runProgram(argc, argv, [&] {
        splashShown = monotonicNs();
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [&splashShown, poll] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow*>(w) && w->isVisible()) {
                    poll->stop();
                    // A few turns of the loop for the window to paint, then the figures.
                    QTimer::singleShot(50, [&splashShown] {
                        std::printf("first-paint=%lld rss-kb=%lld\n", splashShown, bench::statusKilobytes("VmRSS:"));
                        std::fflush(stdout);
                        std::_Exit(0);
                    });
                    return;
                }
        });
        poll->start(5);
    });
}

struct Launch {
    double splashMs = 0;
    double rssMb = 0;
};

Launch launch(const QString& program, const QStringList& args) {
    QProcess p;
    const qint64 before = monotonicNs();
    p.start(program, args);
    p.waitForFinished(-1);
    const QString out = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    qint64 painted = 0, rss = 0;
    for (const QString& part : out.split(QLatin1Char(' '))) {
        if (part.startsWith(QLatin1String("first-paint=")))
            painted = part.mid(12).toLongLong();
        else if (part.startsWith(QLatin1String("rss-kb=")))
            rss = part.mid(7).toLongLong();
    }
    if (painted == 0 || rss == 0) {
        std::fprintf(stderr, "%s failed: %s %s\n", qPrintable(program), qPrintable(out),
                     p.readAllStandardError().constData());
        std::exit(2);
    }
    return {double(painted - before) / 1e6, double(rss) / 1024};
}

}

int main(int argc, char** argv) {
    if (argc > 2 && qstrcmp(argv[1], "ours") == 0)
        return ours(argc, argv, QString::fromLocal8Bit(argv[2]));

    QApplication app(argc, argv);
    const int launches = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTemporaryDir dir;
    core::makeDatabases(dir.path(), QStringLiteral("bench"));
    // The bare program's splash picture: ours, as a file.
    core::frmSplash::builtInPicture().save(dir.filePath(QStringLiteral("splash.png")));
    const QString self = QCoreApplication::applicationFilePath();
    const QString bare = QFileInfo(self).absolutePath() + QStringLiteral("/startup_bare");
    std::vector<double> oursSplash, bareSplash, oursRss, bareRss;
    for (int i = 0; i < launches; ++i) {
        const Launch o = launch(self, {QStringLiteral("ours"), dir.path()});
        const Launch b = launch(bare, {dir.path()});
        oursSplash.push_back(o.splashMs);
        bareSplash.push_back(b.splashMs);
        oursRss.push_back(o.rssMb);
        bareRss.push_back(b.rssMb);
    }
    bench::line("startup-to-splash", bench::median(oursSplash), bench::median(bareSplash));
    bench::line("startup-memory", bench::median(oursRss), bench::median(bareRss), "MB", 1);
    return 0;
}
