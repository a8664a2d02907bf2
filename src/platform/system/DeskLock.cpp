#include "platform/system/DeskLock.h"

#include "platform/system/Clock.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sys {
namespace {

constexpr int PauseMs = 200;
// A restore tries a few times over a second for the desks to be alone.
constexpr int SoleDeskWaitMs = 4 * PauseMs;

// One descriptor for the whole run: closing any descriptor of the file would
// drop every lock this process holds on it.
struct LockFile {
    QString path;
    int fd = -1;
    bool writable = false;
    int folderError = 0;   // why the folder could not be written (EROFS: its disk is read-only)
};

// The system calls the desk lock makes, which tests stand in for to play a
// folder or a disk that refuses them.
struct Calls {
    int (*open)(const char* path, int flags, mode_t mode) = [](const char* path, int flags, mode_t mode) {
        return ::open(path, flags, mode);
    };
    int (*access)(const char* path, int mode) = ::access;
    int (*setLock)(int fd, struct flock* lock) = [](int fd, struct flock* lock) { return ::fcntl(fd, F_SETLK, lock); };
};
Calls& calls() {
    static Calls c;
    return c;
}

LockFile& lockFile() {
    static LockFile file;
    return file;
}

// The descriptor of the current program folder's lock file, opened on first use.
int openLockFile() {
    LockFile& file = lockFile();
    const QString path = programFile(QLatin1String(DeskLockFile));
    if (file.fd >= 0 && file.path == path)
        return file.fd;
    if (file.fd >= 0)
        ::close(file.fd);
    file.path = path;
    const QByteArray name = QFile::encodeName(path);
    file.fd = calls().open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    file.writable = file.fd >= 0;
    // Every desk that may share the folder must be able to take the lock
    // alone, which needs the file open for writing.
    if (file.writable)
        shareAsItsFolder(file.fd, path);
    // A lock file another person's desk made may be read-only to this one:
    // reading is all a shared lock needs, but this desk can then never hold
    // the folder alone.
    if (file.fd < 0 && errno == EACCES) {
        file.fd = calls().open(name.constData(), O_RDONLY | O_CLOEXEC, 0);
        if (file.fd < 0)
            errno = EACCES;
    }
    return file.fd;
}

// Why the lock file could not be opened, by the errno of the open.
DeskLockState cannotOpen(int error) {
    // A read-only disk, or a folder this user may not write that has no lock file yet.
    const bool cannotMake = (error == EACCES || error == EPERM) && !QFile::exists(lockFile().path);
    lockFile().folderError = error;
    return error == EROFS || cannotMake ? DeskLockState::ReadOnlyFolder : DeskLockState::NoLockFile;
}

// A folder that holds the lock file from earlier runs opens it still when the
// folder itself can no longer be written; SQLite could then write no journal there.
bool folderReadOnly() {
    const QByteArray folder = QFile::encodeName(QFileInfo(lockFile().path).absolutePath());
    const bool readOnly = calls().access(folder.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
    lockFile().folderError = readOnly ? errno : 0;
    return readOnly;
}

}

namespace {
// Tries the lock every pause, through the clock service, until it is held,
// the file system turns out to keep no locks, or `waitMs` has passed.
RecordLock lockWithin(int fd, short type, int waitMs, const std::function<void()>& waiting = {}) {
    for (int waited = 0;; waited += PauseMs) {
        const RecordLock lock = lockRecord(fd, type);
        if (lock != RecordLock::Taken || waited >= waitMs)
            return lock;
        if (waited == 0 && waiting)
            waiting();
        delay(PauseMs);
    }
}
}

RecordLock lockRecord(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int rc;
    do
        rc = calls().setLock(fd, &lock);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return RecordLock::Held;
    return errno == EAGAIN || errno == EACCES ? RecordLock::Taken : RecordLock::Unsupported;
}

namespace {
// A start's work held alone also holds the second byte, so that a desk
// waiting on the folder tells it from a restore.
constexpr off_t StartWorkByte = 1;

void setStartWork(int fd, bool held) {
    struct flock lock {};
    lock.l_type = held ? F_WRLCK : F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = StartWorkByte;
    lock.l_len = 1;
    calls().setLock(fd, &lock);
}

bool otherStartAtWork(int fd) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = StartWorkByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_WRLCK;
}

// From alone to shared in one step: no desk slips in between.
void shareAgain(int fd) {
    setStartWork(fd, false);
    lockRecord(fd, F_RDLCK);
}
}

namespace {
// The note of the work a desk does holding the folder alone: the first bytes
// of the lock file (its locks are on byte ranges, whatever the file holds).
// Its number comes first and last, so a note read while it was written is
// told from a whole one.
constexpr qint64 NoteBytes = 1024;
const QByteArray NoteMark = QByteArrayLiteral("Tomevale work");

struct Noting {
    bool alone = false;   // this desk holds the folder alone and may note
    qint64 number = 0;
    QString what;
    int permille = -2;
};
Noting& noting() {
    static Noting n;
    return n;
}
SoleWorkNote& lastAwaited() {
    static SoleWorkNote n;
    return n;
}

QString thisComputer() {
    static const QString name = [] {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        return QString::fromUtf8(host);
    }();
    return name;
}

void writeNote(int fd, const QByteArray& text) {
    QByteArray bytes = text.left(NoteBytes);
    if (::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size())
        (void)!::ftruncate(fd, bytes.size());
}

// Whose the work is, from the start: a waiting desk tells this user's own
// start from another desk's.
void beginNoting() {
    noting() = Noting{true, 0, {}, -2};
    noteSoleWork({}, -1);
}

void endNoting(int fd) {
    if (noting().alone && noting().number > 0)
        (void)!::ftruncate(fd, 0);
    noting() = Noting{};
}

// The note the desk at work left, if whole.
bool readNote(int fd, SoleWorkNote& note, qint64& number) {
    QByteArray bytes(NoteBytes, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    if (n <= 0)
        return false;
    bytes.truncate(n);
    const QList<QByteArray> lines = bytes.split('\n');
    // mark, number, user, computer, thousandths, what, number, ""
    if (lines.size() != 8 || lines[0] != NoteMark || lines[1] != lines[6] || !lines[7].isEmpty())
        return false;
    bool ok = false;
    number = lines[1].toLongLong(&ok);
    if (!ok)
        return false;
    note.known = true;
    note.sameUser = lines[2].toLongLong() == qint64(::getuid()) && QString::fromUtf8(lines[3]) == thisComputer();
    note.permille = lines[4].toInt();
    note.what = QString::fromUtf8(lines[5]);
    return true;
}
}

void noteSoleWork(const QString& what, int permille) {
    Noting& n = noting();
    if (!n.alone || (what == n.what && permille == n.permille))
        return;
    n.what = what;
    n.permille = permille;
    ++n.number;
    writeNote(lockFile().fd, soleWorkNoteText(n.number, qint64(::getuid()), thisComputer(), permille, what));
}

QByteArray soleWorkNoteText(qint64 number, qint64 user, const QString& computer, int permille, const QString& what) {
    const QByteArray counted = QByteArray::number(number);
    QString oneLine = what;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return NoteMark + '\n' + counted + '\n' + QByteArray::number(user) + '\n' + computer.toUtf8() + '\n' +
           QByteArray::number(permille) + '\n' + oneLine.toUtf8().left(NoteBytes / 2) + '\n' + counted + '\n';
}


SoleWorkNote awaitedWork() { return lastAwaited(); }

DeskLockState holdDeskLock(int waitMs, const DeskWaiting& waiting, const SoleStart& first, qint64* waitedMs) {
    if (waitedMs)
        *waitedMs = 0;
    const int fd = openLockFile();
    if (fd < 0)
        return cannotOpen(errno);
    if (folderReadOnly())
        return DeskLockState::ReadOnlyFolder;
    // The limit is the clock's, not a count of pauses: what each round reads
    // between them takes its time too.
    const qint64 begun = steadyMs();
    qint64 deadline = begun + waitMs;
    lastAwaited() = SoleWorkNote{};
    qint64 lastNumber = -1;
    const auto tellWaited = [&] {
        if (waitedMs)
            *waitedMs = steadyMs() - begun;
    };
    for (;;) {
        // The work is asked for alone first: of two desks starting together,
        // one takes the folder and the other finds the work done.
        const bool wanted = first.needed && first.needed();
        // A descriptor open only for reading takes no lock alone (EBADF).
        if (wanted && !lockFile().writable)
            return DeskLockState::LockFileReadOnly;
        if (wanted) {
            const RecordLock alone = lockRecord(fd, F_WRLCK);
            if (alone == RecordLock::Unsupported)
                return DeskLockState::NoLocks;
            if (alone == RecordLock::Held) {
                tellWaited();
                setStartWork(fd, true);
                beginNoting();
                try {
                    if (first.needed())
                        first.run();
                } catch (...) {
                    endNoting(fd);
                    shareAgain(fd);
                    throw;
                }
                endNoting(fd);
                shareAgain(fd);
                return DeskLockState::Held;
            }
        }
        const RecordLock shared = lockRecord(fd, F_RDLCK);
        if (shared == RecordLock::Unsupported)
            return DeskLockState::NoLocks;
        DeskWait awaited = DeskWait::OtherDesks;
        if (shared == RecordLock::Held) {
            if (!wanted) {
                tellWaited();
                return DeskLockState::Held;
            }
            // Desks run on the folder: the work waits for them to close.
            struct flock unlock {};
            unlock.l_type = F_UNLCK;
            unlock.l_len = 1;
            calls().setLock(fd, &unlock);
        } else {
            awaited = otherStartAtWork(fd) ? DeskWait::OtherStart : DeskWait::Restore;
            // Work that goes on is waited for: the limit runs from its last progress.
            SoleWorkNote note;
            qint64 number = 0;
            if (readNote(fd, note, number)) {
                if (number != lastNumber) {
                    if (lastNumber >= 0)
                        deadline = std::max(deadline, steadyMs() + RestoreWaitMs);
                    note.seen = lastAwaited().seen + 1;
                    lastAwaited() = note;
                    lastNumber = number;
                }
            }
        }
        tellWaited();
        if (steadyMs() >= deadline) {
            switch (awaited) {
            case DeskWait::OtherDesks:
                return DeskLockState::OtherDesksRun;
            case DeskWait::OtherStart:
                return DeskLockState::OtherStartUnderWay;
            case DeskWait::Restore:
                break;
            }
            return DeskLockState::RestoreUnderWay;
        }
        if (waiting && !waiting(awaited))
            return DeskLockState::Left;
        delay(PauseMs);
    }
}

void setDeskLockFailureForTesting(int openErrno, bool noRecordLocks, bool readOnlyFolder, bool readOnlyLockFile) {
    static int failedOpen;
    failedOpen = openErrno;
    Calls& c = calls();
    c = Calls{};
    if (openErrno)
        c.open = [](const char*, int, mode_t) { return errno = failedOpen, -1; };
    if (readOnlyLockFile)
        c.open = [](const char* path, int flags, mode_t mode) {
            return (flags & O_ACCMODE) == O_RDONLY ? ::open(path, flags, mode) : (errno = EACCES, -1);
        };
    if (noRecordLocks)
        c.setLock = [](int, struct flock*) { return errno = ENOLCK, -1; };
    if (readOnlyFolder)
        c.access = [](const char*, int) { return errno = EACCES, -1; };
    // The next hold opens the file again, as a desk starting anew would.
    LockFile& file = lockFile();
    if (file.fd >= 0)
        ::close(file.fd);
    file = LockFile{};
}

QString deskLockFileAccess() { return ownerAndPermissions(lockFile().path); }

QString deskFolderAccess() {
    if (lockFile().folderError == EROFS)
        return {};
    return ownerAndPermissions(QFileInfo(lockFile().path).absolutePath());
}

SoleDesk::SoleDesk() {
    const int fd = openLockFile();
    if (fd < 0) {
        alone_ = true;
        return;
    }
    held_ = lockWithin(fd, F_WRLCK, SoleDeskWaitMs) == RecordLock::Held;
    alone_ = held_;
    if (held_ && lockFile().writable)
        beginNoting();
}

SoleDesk::~SoleDesk() {
    if (held_) {
        endNoting(lockFile().fd);
        lockRecord(lockFile().fd, F_RDLCK);
    }
}

}
