#pragma once

#include <QDateTime>
#include <functional>

namespace sys {

// Every "now" and "today" of the program comes from here, so tests can fix time.
QDateTime now();
QDate today();

// A fixed pause that keeps the screen alive (the slip and message waits).
// Tests make it return at once.
void delay(int milliseconds);

void setClockForTesting(std::function<QDateTime()> clock);   // empty restores the real clock
void setInstantDelaysForTesting(bool instant);

}
