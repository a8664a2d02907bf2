#pragma once

#include <QString>

#include <functional>

namespace sys {

// Puts `incoming` in place of `target` by one rename over its name, so that
// `target` names a whole file at every moment, with `target`'s mode, owner
// and group (as far as this user may give them), the renames made durable. The file it replaces is kept
// beforehand under `kept` (a hard link, or a copy where the disk takes no
// link), with what SQLite keeps beside it (-journal, -wal, -shm), which never
// reaches the new file. `accept` then opens the new file: when it throws, the
// kept file is renamed back over `target` and the error goes on. Once the new
// file is accepted the kept one goes. `incoming` must be on `target`'s disk.
// `tick` is called while a copy is made. Throws AppError.
void replaceKeepingOld(const QString& incoming, const QString& target, const QString& kept,
                       const std::function<void()>& accept, const std::function<void()>& tick = {});

// Settles what a replacement cut short between two of its steps (a kill, a
// power cut) left: `target` missing gets the kept file back; `target` still
// the replaced file (the same file as `kept`, or its copy) gets its companions
// back and the kept file goes; `target` the new file keeps it, and the kept
// file goes. Returns whether there was anything to settle. Throws AppError
// when a file cannot be moved or removed, the files then as they were found.
bool settleReplacement(const QString& target, const QString& kept);
// Whether a replacement cut short left anything under `kept` to settle.
bool replacementLeftBehind(const QString& kept);

// Tests: called with the number of each step of replaceKeepingOld just
// before it runs (1 moves the companions aside, 2 keeps the file, 3 renames
// the new file over the name, 4 removes the kept file); a test ends the
// process there as a kill would. Empty: none.
void setReplacementStepHookForTesting(std::function<void(int step)> hook);
// Tests stand in for link(2), as on a disk that takes no hard link (null: the system's).
void setLinkForTesting(int (*link)(const char* from, const char* to));

}
