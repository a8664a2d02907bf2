// The bare side of the start-up bench: a plain Qt program as a competent
// engineer writes it for the same start. It shows a splash picture read from a
// file, and one second later a main window with an MDI area, a menu bar of
// seven menus and a small login form, over the same two database files opened
// with Qt SQL. It prints when its first window was painted and the memory it
// holds once its main window is up, as the ours side of startup_bench does.
// Run by startup_bench: startup_bare <folder>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSplashScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

qint64 firstPaint = 0;

class Splash : public QSplashScreen {
public:
    using QSplashScreen::QSplashScreen;

protected:
    void paintEvent(QPaintEvent* event) override {
        QSplashScreen::paintEvent(event);
        if (firstPaint == 0)
            firstPaint = monotonicNs();
    }
};

}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Splash splash(QPixmap(folder + QStringLiteral("/splash.png")));
    splash.show();

    std::unique_ptr<QMainWindow> main;
    QTimer::singleShot(1000, [&] {
        for (const char* file : {"Vexmoor12.mdb", "Companies12.mdb"}) {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(file));
            c.setDatabaseName(folder + QLatin1Char('/') + QLatin1String(file));
            c.open();
            QSqlQuery(c).exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
        }
        main = std::make_unique<QMainWindow>();
        for (const char* title : {"File", "Masters", "Transactions", "Reports", "Utilities", "Window", "Help"}) {
            QMenu* menu = main->menuBar()->addMenu(QLatin1String(title));
            for (int i = 0; i < 10; ++i)
                menu->addAction(QStringLiteral("%1 item %2").arg(QLatin1String(title)).arg(i));
        }
        auto* area = new QMdiArea;
        main->setCentralWidget(area);
        auto* form = new QWidget;
        for (int i = 0; i < 3; ++i)
            (new QLineEdit(form))->setGeometry(20, 20 + 30 * i, 200, 24);
        for (int i = 0; i < 2; ++i)
            (new QPushButton(QStringLiteral("Button"), form))->setGeometry(20 + 110 * i, 120, 100, 28);
        form->resize(420, 300);
        area->addSubWindow(form)->show();
        main->showMaximized();
        splash.finish(main.get());
        // A few turns of the loop for the window to paint, then the figures.
        QTimer::singleShot(50, [] {
            std::printf("first-paint=%lld rss-kb=%lld\n", firstPaint, residentKb());
            std::fflush(stdout);
            std::_Exit(0);
        });
    });
    return app.exec();
}
