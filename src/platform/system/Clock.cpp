#include "platform/system/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>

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
// slip is prepared, then the save emptying the screen). The window system
// keeps most of it back itself; what reaches a window anyway is held here and
// delivered in order once the waiting handler has returned to the event loop.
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
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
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
