// The real program, worked from inside by a timer as a person would, so a test
// can check how the process ends.
// Usage: tomevale_exit_driver MODE USER PASSWORD [PROGRAM ARGUMENTS...]
//   exit    log in, then the Exit menu item
//   timeup  leave the login screen until its time is up
// With TOMEVALE_DESK_CLOCK naming a file, the program's steady clock reads the
// milliseconds written there: the test moves it on when it chooses.
#include "DriverSupport.h"
#include "platform/system/Clock.h"

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using driver::mainWindow;
using driver::visibleScreen;

}

int main(int argc, char* argv[]) {
    const QStringList own = driver::ownArguments(argc, argv, "tomevale_exit_driver exit|timeup USER PASSWORD [PROGRAM ARGUMENTS...]");
    if (own.isEmpty())
        return 2;
    const QString mode = own[0];
    const QString user = own[1];
    const QString password = own[2];
    if (const QString clock = qEnvironmentVariable("TOMEVALE_DESK_CLOCK"); !clock.isEmpty())
        sys::setSteadyClockForTesting([clock] {
            QFile file(clock);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
        });
    return driver::runDriven(argc, argv, [=] {
        auto* step = new QTimer(qApp);
        auto stage = std::make_shared<int>(0);
        QObject::connect(step, &QTimer::timeout, [=] {
            QWidget* login = visibleScreen("frmLogin");
            if (*stage == 0 && login) {
                if (mode == QLatin1String("timeup")) {
                    auto* bar = login->findChild<QProgressBar*>(QStringLiteral("pb"));
                    bar->setValue(bar->maximum() - 1);
                    step->stop();
                    return;
                }
                driver::logIn(login, user, password);
                *stage = 1;
            } else if (*stage == 1 && visibleScreen("frmHome")) {
                step->stop();
                mainWindow()->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
            }
        });
        step->start(50);
    });
}
