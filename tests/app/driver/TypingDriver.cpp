// The real program as a second window at the same desk: it logs in, opens a
// screen and gives that screen's first search box the keyboard, so that a test
// can type into it through the X server and ask what it took.
// Usage: tomevale_typing_driver USER PASSWORD SCREEN [PROGRAM ARGUMENTS...]
// Writes "window <id>" (its main window's) on standard output once the box has
// the keyboard, and "typed <text>" for each line that comes on standard input:
// the text of every key the box has taken, past the 50 characters it holds.
#include "DriverSupport.h"

#include "platform/ui/ScreenRegistry.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using driver::mainWindow;
using driver::visibleScreen;

// Notes the text of each key its box takes.
class KeysTaken : public QObject {
public:
    using QObject::QObject;
    QString text;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            text += static_cast<QKeyEvent*>(event)->text();
        return false;
    }
};

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

}

int main(int argc, char* argv[]) {
    const QStringList own = driver::ownArguments(argc, argv, "tomevale_typing_driver USER PASSWORD SCREEN [PROGRAM ARGUMENTS...]");
    if (own.isEmpty())
        return 2;
    const QString user = own[0];
    const QString password = own[1];
    const QString screenName = own[2];
    return driver::runDriven(argc, argv, [=] {
        auto box = std::make_shared<QPointer<QLineEdit>>();
        auto* taken = new KeysTaken(qApp);
        auto* asked = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
        QObject::connect(asked, &QSocketNotifier::activated, [=] {
            char line[256];
            if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
                asked->setEnabled(false);
                QApplication::quit();
                return;
            }
            say(QStringLiteral("typed ") + (*box ? taken->text : QStringLiteral("(no box)")));
        });
        auto* step = new QTimer(qApp);
        auto stage = std::make_shared<int>(0);
        QObject::connect(step, &QTimer::timeout, [=] {
            QWidget* login = visibleScreen("frmLogin");
            if (*stage == 0 && login) {
                driver::logIn(login, user, password);
                *stage = 1;
            } else if (*stage == 1 && visibleScreen("frmHome")) {
                QWidget* screen = ui::showScreen(screenName);
                *box = screen ? screen->findChild<QLineEdit*>(QStringLiteral("txtSearch")) : nullptr;
                if (!*box) {
                    say(QStringLiteral("no search box"));
                    QApplication::quit();
                    return;
                }
                (*box)->installEventFilter(taken);
                (*box)->setFocus();
                *stage = 2;
            } else if (*stage == 2 && (*box)->window()->focusWidget() == *box) {
                step->stop();
                say(QStringLiteral("window %1").arg(quint64(mainWindow()->winId())));
            }
        });
        step->start(50);
    });
}
