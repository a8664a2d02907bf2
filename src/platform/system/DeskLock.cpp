#include "platform/system/DeskLock.h"

#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"

#include <QFile>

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
};

struct Failure {
    int openErrno = 0;
    bool noRecordLocks = false;
};
Failure& failureForTesting() {
    static Failure failure;
    return failure;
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
    if (failureForTesting().openErrno) {
        errno = failureForTesting().openErrno;
        return file.fd = -1;
    }
    file.fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file another person's desk made may be read-only to this one:
    // reading is all a shared lock needs.
    if (file.fd < 0 && errno == EACCES) {
        file.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (file.fd < 0)
            errno = EACCES;
    }
    return file.fd;
}

// Why the lock file could not be opened, by the errno of the open.
DeskLockState cannotOpen(int error) {
    // A read-only disk, or a folder this user may not write that has no lock file yet.
    const bool cannotMake = (error == EACCES || error == EPERM) && !QFile::exists(lockFile().path);
    return error == EROFS || cannotMake ? DeskLockState::ReadOnlyFolder : DeskLockState::NoLockFile;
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
    if (failureForTesting().noRecordLocks)
        return RecordLock::Unsupported;
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int rc;
    do
        rc = ::fcntl(fd, F_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return RecordLock::Held;
    return errno == EAGAIN || errno == EACCES ? RecordLock::Taken : RecordLock::Unsupported;
}

DeskLockState holdDeskLock(int waitMs, const std::function<void()>& waiting) {
    const int fd = openLockFile();
    if (fd < 0)
        return cannotOpen(errno);
    switch (lockWithin(fd, F_RDLCK, waitMs, waiting)) {
    case RecordLock::Held:
        return DeskLockState::Held;
    case RecordLock::Taken:
        return DeskLockState::RestoreUnderWay;
    case RecordLock::Unsupported:
        break;
    }
    return DeskLockState::NoLocks;
}

void setDeskLockFailureForTesting(int openErrno, bool noRecordLocks) {
    failureForTesting() = Failure{openErrno, noRecordLocks};
    // The next hold opens the file again, as a desk starting anew would.
    LockFile& file = lockFile();
    if (file.fd >= 0)
        ::close(file.fd);
    file = LockFile{};
}

SoleDesk::SoleDesk() {
    const int fd = openLockFile();
    if (fd < 0) {
        alone_ = true;
        return;
    }
    held_ = lockWithin(fd, F_WRLCK, SoleDeskWaitMs) == RecordLock::Held;
    alone_ = held_;
}

SoleDesk::~SoleDesk() {
    if (held_)
        lockRecord(lockFile().fd, F_RDLCK);
}

}
