#include "platform/system/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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
}

QDateTime now() { return clockHook() ? clockHook()() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }

void delay(int milliseconds) {
    if (watcher())
        watcher()(milliseconds);
    if (instant() || milliseconds <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void setClockForTesting(std::function<QDateTime()> clock) { clockHook() = std::move(clock); }
void setInstantDelaysForTesting(bool value) { instant() = value; }
void setDelayWatcherForTesting(std::function<void(int)> hook) { watcher() = std::move(hook); }

}
