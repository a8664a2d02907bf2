// The real program, worked from inside by a timer as a person would, so a test
// can check how the process ends.
// Usage: tomevale_exit_driver MODE USER PASSWORD [PROGRAM ARGUMENTS...]
//   exit    log in, then the Exit menu item
//   timeup  leave the login screen until its time is up
#include "DriverSupport.h"

#include <QAction>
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
    if (argc < 4) {
        std::fprintf(stderr, "usage: tomevale_exit_driver exit|timeup USER PASSWORD [PROGRAM ARGUMENTS...]\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString user = QString::fromLocal8Bit(argv[2]);
    const QString password = QString::fromLocal8Bit(argv[3]);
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
                login->findChild<QLineEdit*>(QStringLiteral("txtUserName"))->setText(user);
                login->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(password);
                login->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                *stage = 1;
            } else if (*stage == 1 && visibleScreen("frmHome")) {
                step->stop();
                mainWindow()->findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
            }
        });
        step->start(50);
    });
}
