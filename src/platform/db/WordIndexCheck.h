#pragma once

#include <QString>

#include <functional>

namespace schema {

// FTS5's own check of the word indexes of the school's file `path` (each
// index against its table's rows), run beside the person's work: on a
// thread of its own, on a copy of the file taken through a connection of
// its own, since the check is a write to SQLite and would keep every desk's
// saves waiting while it runs (seconds for a large school). When an index
// fails it, `foundDamaged` runs on the thread of the caller's event loop,
// which marks the index for mending. Each file is checked once a run.
void checkWordIndexesBeside(const QString& path, std::function<void()> foundDamaged);
// Stops the checks under way and waits for them: before the files close.
void stopWordIndexChecks();
// Test seam: waits for the checks under way to end and runs what they found.
void waitForWordIndexChecksForTesting();
// Test seam: checks started again for a file checked before in this run.
void forgetWordIndexChecksForTesting();

// One check as the background runs it, on a copy it makes of `path` at
// `copy`: whether every word index passes. `opened` is told each of its
// connections as it opens, and null before any closes, so that a stop may
// interrupt them; `stopped` is asked between the copy's steps.
bool wordIndexesPassTheirCheck(const QString& path, const QString& copy,
                               const std::function<void(void* connection)>& opened = {},
                               const std::function<bool()>& stopped = {});

}
