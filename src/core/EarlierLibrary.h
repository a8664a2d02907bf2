#pragma once

#include "platform/system/DeskLock.h"

#include <QString>
#include <QStringList>

namespace core {

// A library an earlier version left in its own folder (the executable's, in
// build/), found at the first start on a data folder by the generator or the
// program, whichever runs first.
struct EarlierLibrary {
    enum class Outcome {
        None,         // no library there, or it is the data folder itself
        Moved,        // moved into the empty data folder and upgraded
        Elsewhere,    // the data folder has a library of its own: used, the other left where it is
        NotMoved,     // it could not be moved: nothing was changed, and no new library may start
        Leftover,     // old copies a move of ours left behind (it was cut off, or could not remove them)
    };
    Outcome outcome = Outcome::None;
    QString earlierFolder;
    QString dataFolder;
    QStringList moved;        // names of the files and folders moved
    QStringList upgraded;     // in words for a librarian: "<file> (the file as it was is kept as <copy>)"
    QStringList leftBehind;   // old copies of moved files that stay in the earlier folder
    QString problem;          // why it was not moved, or why an upgrade failed
    // The data folder's desk lock when a move was to be made: anything but
    // Held, and the folder could not be held alone; nothing was changed,
    // nothing is said here and the start ends.
    sys::DeskLockState lock = sys::DeskLockState::Held;
    // How long the start waited for that lock: the rest of its start waits
    // only what is left of the one limit.
    qint64 waitedMs = 0;

    // What the person is told, in plain words; empty when there is nothing to say.
    QString message() const;
    // False when the library could not be moved, or not brought up to this version.
    bool mayStart() const;
    // Notes that message() was given: a move is then not told again, while a
    // start cut off before it tells it next time.
    void told() const;
    // The program's start: message() in a box, then told(); mayStart().
    bool tell() const;

private:
    QString leftoverWords() const;
};

// Whether `folder` holds any of the delivered database files.
bool holdsLibrary(const QString& folder);

// The file in the data folder that records a move: the folder moved from, and
// each entry moved with what it held, so that old copies the move left in
// that folder are told from a library of its own.
inline const char* MoveRecordFile = ".earlier-library";

// Brings the library in `earlierFolder` into the data folder `dataFolder`
// (the program folder) when the data folder has none: its databases (with
// their journals and upgrade copies), Tomevale.ini, BarDB, Bar, DB and the
// school's own pictures, all moved or none, then every moved database brought
// to this version's layout (all or none). The move, and the undoing of one a
// crash cut off, run while this desk holds the data folder alone: a desk
// starting meanwhile waits for it (`waiting` as for sys::holdDeskLock) and
// then finds the library moved. Nothing moves while a desk of the earlier
// version has a database open. When the data folder has a library, old copies
// a move of ours left behind unchanged are removed (the move finished). Never
// makes an account or any other file but the record of the move. Throws
// nothing: a failure is in the result.
EarlierLibrary bringEarlierLibrary(const QString& dataFolder, const QString& earlierFolder,
                                   const sys::DeskWaiting& waiting = {});

}
