// The program's start against a bare Qt program's (startup_bare), each a fresh
// process on the same school-sized data folder (the shared school data, made
// once in a temporary folder; the delivered databases made as scripts/run
// makes them). Ours is the whole program as build/Tomevale --data FOLDER runs
// it (startup_ours: the same start-up path, screens and event loop). Both run
// on the offscreen platform with Qt's widget
// painting log on, and this program times, from the launch, the lines the
// log writes as they arrive:
//   startup-to-splash       the first window (the splash) painted and flushed;
//   startup-to-login        the login form painted in the main window and flushed;
//   startup-to-login-idle   the program quiet (no painting for 50 ms) after that;
//   startup-memory          the resident memory at that moment;
//   startup-cpu             the processor time the process used until then.
// The splash's fixed second is cut on both sides (each shows its main window
// at the first turn of its event loop after the splash), so the login lines
// hold the work of starting, not that wait: with it, the second hid whatever
// either side did before its end.
// Launches interleave; the lines give medians.
// Run: build/bench/startup_bench [copies] [launches]   (cards = copies / 5, vouchers = copies * 5)
#include "BenchSupport.h"
#include "SchoolData.h"
#include "StartupLaunch.h"
#include "core/Databases.h"
#include "core/frmSplash.h"
#include "platform/system/ProgramFolder.h"
#include "shell/ShellPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

using bench::Launch;
using bench::launch;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::school::Shape shape;
    if (argc > 1) {
        shape = bench::school::Shape::ofCopies(std::max(1000, QString::fromLocal8Bit(argv[1]).toInt()));
    }
    const int launches = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 7;
    const QString build = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_ours");
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_bare");

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    bench::school::makeSchool(data, shape);
    core::ReleaseDatabases();
    sys::setProgramFolderForTesting({});
    // What scripts/run does before it starts the program: the delivered files that are missing.
    QProcess::execute(build + QStringLiteral("/make-databases"), {QStringLiteral("--data"), data});
    // The bare program's own splash and background pictures: ours, as files beside it.
    const QString picture = dir.filePath(QStringLiteral("splash.png"));
    core::frmSplash::builtInPicture().save(picture);
    const QString background = dir.filePath(QStringLiteral("background.png"));
    shell::designBackground().save(background);
    std::printf("# main database %.1f MB: %d copies, %d cards, %d vouchers\n",
                double(QFileInfo(data + QStringLiteral("/Vexmoor12.mdb")).size()) / 1048576, shape.copies, shape.cards,
                shape.vouchers);

    std::vector<double> oursSplash, bareSplash, oursShown, bareShown, oursLogin, bareLogin, oursRss, bareRss, oursCpu, bareCpu;
    for (int i = 0; i < launches; ++i) {
        const Launch o = launch(program, {QStringLiteral("--data"), data});
        const Launch b = launch(bare, {data, picture, background});
        oursSplash.push_back(o.splashMs);
        bareSplash.push_back(b.splashMs);
        oursShown.push_back(o.loginMs);
        bareShown.push_back(b.loginMs);
        oursLogin.push_back(o.loginIdleMs);
        bareLogin.push_back(b.loginIdleMs);
        oursRss.push_back(o.rssMb);
        bareRss.push_back(b.rssMb);
        oursCpu.push_back(o.cpuMs);
        bareCpu.push_back(b.cpuMs);
    }
    bench::line("startup-to-splash", bench::median(oursSplash), bench::median(bareSplash));
    bench::line("startup-to-login", bench::median(oursShown), bench::median(bareShown));
    bench::line("startup-to-login-idle", bench::median(oursLogin), bench::median(bareLogin));
    bench::line("startup-memory", bench::median(oursRss), bench::median(bareRss), "MB", 1);
    bench::line("startup-cpu", bench::median(oursCpu), bench::median(bareCpu), "ms", 0);
    return 0;
}
