// The program's start: how long after the splash's second the main window
// shows, counted from the start routine. Ours runs the real start (both files
// opened with their password checks, the splash, the main window with its
// login screen). The bare side is a plain Qt program doing what it can of the
// same: the same two files opened and their passwords derived in the splash's
// second, a QSplashScreen with the same picture, and a plain QMainWindow with an
// MDI area, a menu bar of seven menus and a small form made in that second and
// shown at its end. Each start runs in a fresh process (nothing cached), and
// the line gives the mean of several.
// Run: QT_QPA_PLATFORM=offscreen build/bench/startup_bench [starts]
#include "app/AllScreens.h"
#include "core/Databases.h"
#include "core/MakeDatabases.h"
#include "core/Startup.h"
#include "core/frmSplash.h"
#include "platform/system/KeyDerivation.h"
#include "platform/system/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/Schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int SplashMs = 1000;

// Waits until a main window is on screen; the milliseconds since `started`.
qint64 untilMainWindowShows(const QElapsedTimer& started) {
    for (;;) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w) && w->isVisible())
                return started.elapsed();
        if (started.elapsed() > 20000) {
            std::fprintf(stderr, "no main window\n");
            std::exit(2);
        }
    }
}

void ourStart() {
    registerAllScreens();
    core::Main();
}

// The bare program's start.
struct BareStart {
    std::unique_ptr<QSplashScreen> splash;
    std::unique_ptr<QMainWindow> main;
    QStringList menuTitles;
    QSize loginSize;

    void derive(const QString& file, const QString& connection) {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        c.setDatabaseName(sys::programFile(file));
        c.open();
        QSqlQuery q(c);
        q.exec(QStringLiteral("SELECT Salt, Iterations, Hash FROM TomevaleDbKey LIMIT 1"));
        q.next();
        const QByteArray hash = sys::pbkdf2Sha256(core::mainDatabasePassword(), QByteArray::fromHex(q.value(0).toByteArray()),
                                                  q.value(1).toInt());
        if (hash != QByteArray::fromHex(q.value(2).toByteArray()))
            std::exit(3);
    }

    void run(const QElapsedTimer& started) {
        splash = std::make_unique<QSplashScreen>(core::frmSplash::builtInPicture());
        splash->show();
        QTimer::singleShot(0, [this] {
            derive(schema::fileName(schema::DbFile::Main), QStringLiteral("bare-main"));
            derive(schema::fileName(schema::DbFile::CompanyList), QStringLiteral("bare-list"));
            main = std::make_unique<QMainWindow>();
            for (const QString& title : menuTitles) {
                QMenu* menu = main->menuBar()->addMenu(title);
                for (int i = 0; i < 10; ++i)
                    menu->addAction(QStringLiteral("%1 item %2").arg(title).arg(i));
            }
            auto* area = new QMdiArea;
            main->setCentralWidget(area);
            auto* form = new QWidget;
            for (int i = 0; i < 3; ++i)
                (new QLineEdit(form))->setGeometry(20, 20 + 30 * i, 200, 24);
            for (int i = 0; i < 2; ++i)
                (new QPushButton(QStringLiteral("Button"), form))->setGeometry(20 + 110 * i, 120, 100, 28);
            form->resize(loginSize);
            area->addSubWindow(form)->show();
        });
        QTimer::singleShot(int(std::max<qint64>(0, SplashMs - started.elapsed())), [this] {
            main->showMaximized();
            splash->close();
        });
    }
};

int child(bool ours) {
    QTemporaryDir dir;
    sys::setProgramFolderForTesting(dir.path());
    core::makeDatabases(dir.path(), QStringLiteral("bench"));
    ui::setResponder([](const ui::BoxRecord&) { return ui::BoxAnswer{ui::OK, QString()}; });
    BareStart bare;
    bare.menuTitles = {QStringLiteral("File"), QStringLiteral("Masters"), QStringLiteral("Transactions"),
                       QStringLiteral("Reports"), QStringLiteral("Utilities"), QStringLiteral("Window"), QStringLiteral("Help")};
    bare.loginSize = QSize(420, 300);
    QElapsedTimer started;
    started.start();
    if (ours)
        ourStart();
    else
        bare.run(started);
    const qint64 shown = untilMainWindowShows(started);
    std::printf("%lld\n", shown - SplashMs);
    std::fflush(stdout);
    // Leave at once: the measure is taken, and closing the screens is not timed.
    std::_Exit(0);
}

double meanOf(const QString& program, const QString& side, int starts) {
    double total = 0;
    for (int i = 0; i < starts; ++i) {
        QProcess p;
        p.start(program, {side});
        p.waitForFinished(-1);
        bool ok = false;
        const double ms = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok) {
            std::fprintf(stderr, "%s start failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
            std::exit(2);
        }
        total += ms;
    }
    return total / starts;
}

}

int main(int argc, char** argv) {
    if (argc > 1 && (qstrcmp(argv[1], "ours") == 0 || qstrcmp(argv[1], "bare") == 0)) {
        QApplication app(argc, argv);
        return child(qstrcmp(argv[1], "ours") == 0);
    }
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    const QString program = QCoreApplication::applicationFilePath();
    const double ours = meanOf(program, QStringLiteral("ours"), starts);
    const double bare = meanOf(program, QStringLiteral("bare"), starts);
    std::printf("startup-beyond-splash ours=%.1fms bare=%.1fms ratio=%.2f (mean of %d starts each)\n", ours, bare,
                bare > 0 ? ours / bare : 0.0, starts);
    return 0;
}
