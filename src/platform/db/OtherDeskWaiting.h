#pragma once

#include <QtGlobal>

#include <functional>

namespace db {

// While another desk's save holds a file (its write lock, up to the limit of
// setBusyTimeoutForTesting), a statement waits for it, trying again every
// tenth of a second through the clock service. From a second on it tells
// this, with how long it has waited and the limit; false when the person
// leaves the wait: the statement then fails (err::DatabaseInUse, saying so),
// the work it belonged to is rolled back and nothing of it saved. `reading`:
// the work that waits only reads (a list, a look-up), so nothing of it was to
// be saved. Empty: the wait is silent.
using OtherDeskWaiting = std::function<bool(qint64 waitedMs, qint64 limitMs, bool reading)>;
void setOtherDeskWaiting(OtherDeskWaiting waiting);
// True while a statement pauses for another desk (the event loop runs then).
bool pausingForOtherDesk();

}
