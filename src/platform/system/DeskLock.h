#pragma once

#include <QString>

#include <functional>

// Which desks run the program on the data folder. Every running copy holds a
// shared byte-range lock on a small file there (POSIX record locks, which a
// Windows or Samba share carries between computers); work that needs every
// other desk closed takes that lock exclusively. Record locks belong to the
// process: this one's own shared lock never stands in its own way.
namespace sys {

inline const char* DeskLockFile = "Tomevale.lock";

// A record lock on the first byte of an open file, taken without waiting
// (F_RDLCK shared, F_WRLCK alone). Every lock the program keeps on a file
// (the desks', a working file's ticket, a move's list) is this one.
enum class RecordLock {
    Held,          // this process holds it now
    Taken,         // another process holds it
    Unsupported,   // the file system keeps no such locks
};
RecordLock lockRecord(int fd, short type);

enum class DeskLockState {
    Held,              // this desk holds its shared lock
    RestoreUnderWay,   // another desk held the folder alone for the whole wait (a restore)
    OtherStartUnderWay,   // another desk held it alone for the whole wait, bringing the library up to this version
    Left,              // the person left the start while it waited: nothing was changed
    NoLockFile,        // the folder cannot hold the lock file (it is missing, or refused it)
    ReadOnlyFolder,    // the folder can only be read: no desk can keep a library there
    NoLocks,           // the folder's file system keeps no record locks (a share without locking)
    OtherDesksRun,     // work that needs the folder alone found other desks running for the whole wait
    LockFileReadOnly,  // work that needs the folder alone, and this user may only read the lock file
};

// Work a desk must do before it starts, while no other desk runs on the data
// folder (an upgrade of the library's files): `needed` says whether it is
// still to be done, `run` does it.
struct SoleStart {
    std::function<bool()> needed;
    std::function<void()> run;
};

// How long a starting desk waits for a restore on another desk to finish, or
// for another desk's start at its work: counted from the last progress that
// desk noted (noteSoleWork), as long as it notes some.
inline constexpr int RestoreWaitMs = 30000;

// What a starting desk waits for.
enum class DeskWait {
    Restore,      // another desk holds the folder alone: a restore
    OtherStart,   // another desk's start holds it alone, bringing the library up to this version
    OtherDesks,   // work that needs the folder alone waits for the desks running on it to close
};
// Told before each pause of a wait what it waits for (it may change from one
// pause to the next); false when the person leaves the start.
using DeskWaiting = std::function<bool(DeskWait)>;

// What a desk holding the folder alone (its start's upgrade, a restore) said
// last of its work, in the lock file where a waiting desk reads it.
struct SoleWorkNote {
    bool known = false;     // the desk said something
    bool sameUser = false;  // it is this user's own, on this computer
    QString what;           // what it does now, in a librarian's words
    int permille = -1;      // how far that is, in thousandths; -1 when not counted
    qint64 seen = 0;        // how many times it said something new
};
// While this desk holds the folder alone, tells a waiting desk what it does
// and how far it has come (`permille` -1: not counted). Only a change is
// written: a waiting desk counts each as a sign of progress.
void noteSoleWork(const QString& what, int permille = -1);
// The note as it stands in the lock file: its number (first and last),
// whose it is (user id, computer), the thousandths done and what.
QByteArray soleWorkNoteText(qint64 number, qint64 user, const QString& computer, int permille, const QString& what);
// What the desk this one waits for said last (read at each pause of holdDeskLock).
SoleWorkNote awaitedWork();

// Takes this desk's shared lock on the lock file of the program folder
// (again, after the folder changed). While another desk holds it alone (a
// restore), waits until `waitMs` have passed on the clock service's steady
// clock (from the last progress the other desk noted). A desk never runs without its lock: a later restore elsewhere would
// replace its writes. `waiting` is told before each pause what is waited for,
// and may end the wait (Left; this desk then holds no lock).
// With `first`, work still needed runs while this desk holds the folder
// alone; other desks starting meanwhile wait for it, and one that finds it
// done takes its shared lock. What `run` throws goes on, the desk then
// holding its shared lock. A desk that may only read the lock file never
// holds the folder alone: work still needed then ends in LockFileReadOnly.
// `waitedMs`, when given, gets how long the desk waited for its lock (not the
// time `run` then took), so that one start's steps keep one limit together.
DeskLockState holdDeskLock(int waitMs = RestoreWaitMs, const DeskWaiting& waiting = {}, const SoleStart& first = {},
                           qint64* waitedMs = nullptr);

// Tests stand in for a folder that cannot be written (opening the lock file
// fails with `openErrno`; 0: as the disk says), a file system that keeps no
// record locks, a folder that holds the lock file but can no longer be
// written, or a lock file this user may only read.
void setDeskLockFailureForTesting(int openErrno, bool noRecordLocks, bool readOnlyFolder = false,
                                  bool readOnlyLockFile = false);

// Who the lock file belongs to and its permissions, in words, for a desk
// that may only read it.
QString deskLockFileAccess();
// Who the data folder belongs to and its permissions, in words, for a desk
// that may not write it (ReadOnlyFolder); empty when its disk is read-only.
QString deskFolderAccess();

// While it lives, no other desk runs the program on these data: the lock is
// taken exclusively, tried a few times over a second through the clock service.
// Afterwards the desk holds its shared lock again. A folder that cannot hold
// the lock file cannot hold another desk's lock either.
class SoleDesk {
public:
    SoleDesk();
    ~SoleDesk();
    SoleDesk(const SoleDesk&) = delete;
    SoleDesk& operator=(const SoleDesk&) = delete;
    // False when another desk holds the lock.
    bool alone() const { return alone_; }

private:
    bool held_ = false;
    bool alone_ = false;
};

}
