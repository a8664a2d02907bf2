#include "platform/system/Clock.h"
#include "platform/system/InputThrough.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

namespace sys {
namespace {
std::function<QDateTime()>& clockHook() {
    static std::function<QDateTime()> hook;
    return hook;
}
std::function<void(int)>& watcher() {
    static std::function<void(int)> hook;
    return hook;
}
bool& instant() {
    static bool value = false;
    return value;
}

// While the program waits, what the person does is kept for afterwards: a
// click or a key that ran a screen's handler in the middle of the handler that
// waits would be undone by the rest of it (a Last pressed while a saved issue's
// slip is prepared, then the save emptying the screen). It is held here, as it
// reaches its window, and delivered in order once the waiting handler has
// returned to the event loop. A wait's own window (its Cancel, its close) is
// let through: the person must be able to leave the wait.
std::vector<QPointer<QObject>>& windowsLetThrough() {
    static std::vector<QPointer<QObject>> windows;
    return windows;
}

class InputHold : public QObject {
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override {
        for (auto& [window, event] : held_)
            if (window)
                QCoreApplication::postEvent(window, event.release());
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick: case QEvent::Wheel:
            break;
        default:
            return false;
        }
        // Input reaches its window first; held there, no control sees it.
        if (!event->spontaneous() || !watched->isWindowType())
            return false;
        for (const QPointer<QObject>& through : windowsLetThrough())
            if (through == watched)
                return false;
        held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

int holdDepth = 0;
qint64 instantPaused = 0;

std::function<qint64()>& steadyHook() {
    static std::function<qint64()> hook;
    return hook;
}
}

// One hold for nested waits: the outermost hands the input on.
HeldInput::HeldInput() {
    if (holdDepth++ == 0 && QCoreApplication::instance())
        hold_ = std::make_unique<InputHold>();
}

HeldInput::~HeldInput() {
    hold_.reset();
    --holdDepth;
}

QDateTime now() { return clockHook() ? clockHook()() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }

void delay(int milliseconds) {
    const HeldInput hold;
    if (watcher())
        watcher()(milliseconds);
    if (instant() && milliseconds > 0)
        instantPaused += milliseconds;
    if (instant() || milliseconds <= 0)
        return;
    // A loop of its own, which takes every event the window system has: one
    // that left the input aside would leave it with the window system, which
    // (with the glib event loop) may not hand it out again until more comes.
    if (!QCoreApplication::instance()) {
        QThread::msleep(milliseconds);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

InputThrough::InputThrough(QObject* window) : window_(window) { windowsLetThrough().emplace_back(window); }

InputThrough::~InputThrough() {
    auto& windows = windowsLetThrough();
    for (auto it = windows.begin(); it != windows.end();)
        it = !*it || *it == window_ ? windows.erase(it) : it + 1;
}

qint64 steadyMs() {
    if (steadyHook())
        return steadyHook()();
    static QElapsedTimer real;
    if (!real.isValid())
        real.start();
    return instant() ? instantPaused : real.elapsed();
}

void setClockForTesting(std::function<QDateTime()> clock) { clockHook() = std::move(clock); }
void setInstantDelaysForTesting(bool value) { instant() = value; }
void setSteadyClockForTesting(std::function<qint64()> clock) { steadyHook() = std::move(clock); }
void setDelayWatcherForTesting(std::function<void(int)> hook) { watcher() = std::move(hook); }

}
