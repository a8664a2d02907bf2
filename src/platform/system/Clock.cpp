/*
 * Supplies the program's wall clock, its pauses and its steady clock, each of which a test can
 * replace through a hook kept in a function-local static. While delays are instant, delay adds
 * each pause's length to instantPaused in steps of 100 ms, and steadyMs returns that sum as its
 * elapsed time. Otherwise delay sleeps the thread when no QCoreApplication exists, or pauses
 * through stillPause.
 */
#include "platform/system/Clock.h"
#include "platform/system/Stillness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

#include <utility>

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

// Sum of the instant pauses taken so far; steadyMs reports it in place of real time while pauses
// are instant.
qint64 instantPaused = 0;

std::function<qint64()>& steadyHook() {
    static std::function<qint64()> hook;
    return hook;
}
}

QDateTime now() { return clockHook() ? clockHook()() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }

void delay(int milliseconds, const std::function<void()>& eachTurn) {
    const StillWait still;
    if (watcher())
        watcher()(milliseconds);
    if (instant() && milliseconds > 0) {
        constexpr int InstantTurnMs = 100;
        // For example, 250 ms adds 100, then 100, then 50, with a turn after each step.
        for (int left = milliseconds; left > 0; left -= InstantTurnMs) {
            instantPaused += std::min(left, InstantTurnMs);
            if (eachTurn)
                eachTurn();
        }
    }
    // Instant pauses were already counted above, so they return here without waiting.
    if (instant() || milliseconds <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(milliseconds);
        return;
    }
    stillPause(milliseconds, [&] {
        if (eachTurn)
            eachTurn();
        return false;
    });
}

qint64 steadyMs() {
    if (steadyHook())
        return steadyHook()();
    // Starts on the first call, so real time counts from that call.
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
