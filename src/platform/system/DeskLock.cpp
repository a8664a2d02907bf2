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
    file.fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file another person's desk made may be read-only to this one:
    // reading is all a shared lock needs.
    if (file.fd < 0 && errno == EACCES)
        file.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    return file.fd;
}

}

namespace {
// Tries the lock every pause, through the clock service, until it is held,
// the file system turns out to keep no locks, or `waitMs` has passed.
RecordLock lockWithin(int fd, short type, int waitMs) {
    for (int waited = 0;; waited += PauseMs) {
        const RecordLock lock = lockRecord(fd, type);
        if (lock != RecordLock::Taken || waited >= waitMs)
            return lock;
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
        rc = ::fcntl(fd, F_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return RecordLock::Held;
    return errno == EAGAIN || errno == EACCES ? RecordLock::Taken : RecordLock::Unsupported;
}

DeskLockState holdDeskLock(int waitMs) {
    const int fd = openLockFile();
    if (fd < 0)
        return DeskLockState::NoLockFile;
    switch (lockWithin(fd, F_RDLCK, waitMs)) {
    case RecordLock::Held:
        return DeskLockState::Held;
    case RecordLock::Taken:
        return DeskLockState::RestoreUnderWay;
    case RecordLock::Unsupported:
        break;
    }
    return DeskLockState::NoLockFile;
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
