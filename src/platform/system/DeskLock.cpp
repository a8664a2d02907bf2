#include "platform/system/DeskLock.h"

#include "platform/system/Clock.h"
#include "platform/system/ProgramFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sys {
namespace {

constexpr int Tries = 5;
constexpr int PauseMs = 200;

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

bool setLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int rc;
    do
        rc = ::fcntl(fd, F_SETLK, &lock);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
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

DeskLockState holdDeskLock(int waitMs) {
    const int fd = openLockFile();
    if (fd < 0)
        return DeskLockState::NoLockFile;
    for (int waited = 0;; waited += PauseMs) {
        if (setLock(fd, F_RDLCK))
            return DeskLockState::Held;
        if (errno != EAGAIN && errno != EACCES)
            return DeskLockState::NoLockFile;
        if (waited >= waitMs)
            return DeskLockState::RestoreUnderWay;
        delay(PauseMs);
    }
}

SoleDesk::SoleDesk() {
    const int fd = openLockFile();
    if (fd < 0) {
        alone_ = true;
        return;
    }
    for (int attempt = 0; attempt < Tries && !held_; ++attempt) {
        if (attempt > 0)
            delay(PauseMs);
        held_ = setLock(fd, F_WRLCK);
    }
    alone_ = held_;
}

SoleDesk::~SoleDesk() {
    if (held_)
        setLock(lockFile().fd, F_RDLCK);
}

}
