#pragma once

#include <QString>
#include <QStringList>

namespace sys {

// Moves the files and folders `entries` (names directly inside `from`) into
// `to`, all of them or none. On one file system each is renamed. Across file
// systems everything is first copied into a working folder inside `to`, each
// copy read back and compared with its original, then renamed into place; only
// then are the originals removed. A failure before that point (or a move cut
// off by a crash, undone at the next call) leaves `from` as it was and `to`
// without any of the entries, and throws AppError (61 when the disk is full).
// None of the entries may already exist in `to`.
// Returns the entries whose originals could not be removed after a copy: the
// moved files are whole, but those originals stay behind in `from`.
QStringList moveEntries(const QString& from, const QString& to, const QStringList& entries);

// Removes a file, a link or a whole folder tree standing at `path` (a link is
// removed, never followed); true when nothing stands there afterwards.
bool removePath(const QString& path);

// Undoes a move into `to` that a crash cut off: what it had put into `to` goes
// back (or, when the originals are still in their place, away). True when
// there was such a move. Throws AppError when it cannot undo it.
bool undoInterruptedMove(const QString& to);

// The folder inside `to` that holds a move under way: the list of what it
// moves, and the copies of a move across file systems.
inline const char* MoveWorkingFolder = ".moving-in";

// Tests make a move on one file system go the way of a move across file systems.
void setCopyingMovesForTesting(bool copying);
// Tests stop a move as a crash would, once `placed` entries stand in `to`
// (-1: never): MoveCutOffForTesting is thrown and nothing is undone. Past the
// number of entries it counts, in a copying move, the originals removed
// after the move took effect.
struct MoveCutOffForTesting {};
void setMoveCutOffForTesting(int placed);

}
