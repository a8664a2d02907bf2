// The real program as a second window at the same desk: it logs in, opens a
// screen and gives that screen's first search box the keyboard, so that a test
// can type into it through the X server and ask what it took.
// Usage: tomevale_typing_driver USER PASSWORD SCREEN [PROGRAM ARGUMENTS...]
// Writes "window <id>" (its main window's) on standard output once the box has
// the keyboard, and "typed <text>" for each line that comes on standard input:
// the text of every key the box has taken, past the 50 characters it holds,
// once it has taken every key the X server sent it before the line.
#include "DriverSupport.h"

#include "platform/ui/ScreenRegistry.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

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

// Calls back once the program has taken every event the X server sent it
// before: a mark set on its main window comes back behind them. Twice, as the
// keys taken with the first mark reach their box in a later step of that turn.
class XSync : public QAbstractNativeEventFilter {
public:
    XSync() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection_ = x11 ? x11->connection() : nullptr;
        if (!connection_)
            return;
        const char name[] = "_TOMEVALE_DRIVER_MARK";
        if (xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr)) {
            atom_ = reply->atom;
            std::free(reply);
        }
        qApp->installNativeEventFilter(this);
    }
    // `done` at once where there is no X server to ask.
    void then(xcb_window_t window, std::function<void()> done) {
        window_ = window;
        done_ = std::move(done);
        rounds_ = 2;
        if (!connection_ || atom_ == XCB_ATOM_NONE)
            finish();
        else
            mark();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || rounds_ == 0)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY ||
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom != atom_)
            return false;
        if (--rounds_ > 0)
            mark();
        else
            finish();
        return false;
    }

private:
    void mark() {
        const quint32 value = quint32(rounds_);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom_, XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(connection_);
    }
    void finish() {
        rounds_ = 0;
        // After this turn's keys have reached their box.
        QTimer::singleShot(0, qApp, std::exchange(done_, {}));
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    int rounds_ = 0;
    std::function<void()> done_;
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
        auto sync = std::make_shared<XSync>();
        auto* asked = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
        QObject::connect(asked, &QSocketNotifier::activated, [=] {
            char line[256];
            if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
                asked->setEnabled(false);
                QApplication::quit();
                return;
            }
            const auto answer = [=] { say(QStringLiteral("typed ") + (*box ? taken->text : QStringLiteral("(no box)"))); };
            if (QMainWindow* main = mainWindow())
                sync->then(xcb_window_t(main->winId()), answer);
            else
                answer();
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
