#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

class QObject;

namespace sys {

// Every "now" and "today" of the program comes from here, so tests can fix time.
QDateTime now();
QDate today();

// A fixed pause (the slip and message waits): the program is still
// meanwhile (sys::StillWait): the windows repaint, and keys and clicks are
// refused. Tests make it return at once. `eachTurn` runs at every turn of the
// pause (the work it belongs to shows its progress through it); a pause made
// instant still takes its length on the steady clock a tenth of a second at
// a time, with a turn after each.
void delay(int milliseconds, const std::function<void()>& eachTurn = {});

// Milliseconds on a clock that never goes back, for the limit of a wait: real
// time, or while pauses are instant (tests) the length of the pauses taken.
qint64 steadyMs();

void setClockForTesting(std::function<QDateTime()> clock);   // empty restores the real clock
void setInstantDelaysForTesting(bool instant);
// The steady clock's milliseconds come from `clock` (empty restores it), so a
// test can let long work take a long time.
void setSteadyClockForTesting(std::function<qint64()> clock);
// Called with each pause's length, instant or not (empty: nobody watches), so
// tests can see what the screen shows while the program waits.
void setDelayWatcherForTesting(std::function<void(int milliseconds)> watcher);

}
