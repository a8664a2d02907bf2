#include "platform/system/FilesHeldShut.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sys {
namespace {

// Where SQLite's unix locks lie in a database file: the pending byte, the
// reserved byte and the 510 bytes of the shared range after them.
constexpr qint64 SqliteLockStart = 0x40000000;
constexpr qint64 SqliteLockLength = 512;

// True when the lock is held; false with errno set when it is refused.
bool lockForWriting(int fd, qint64 start, qint64 length) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(start);
    lock.l_len = off_t(length);
    // A lock of the open file, not of the process, where the system has them.
    int command = F_OFD_SETLK;
    for (;;) {
        if (::fcntl(fd, command, &lock) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EINVAL || command != F_OFD_SETLK)
            break;
        command = F_SETLK;
    }
    if (errno != EBADF)
        return false;
    // Opened for reading only, it cannot be locked for writing; asked, the
    // system still names another program's lock.
    struct flock probe = lock;
    probe.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 && (probe = lock, ::fcntl(fd, F_GETLK, &probe)) != 0)
        return errno = EBADF, false;
    if (probe.l_type == F_UNLCK)
        return true;
    errno = EAGAIN;
    return false;
}

}

FilesHeldShut::FilesHeldShut(const QStringList& databases, const QStringList& deskLocks) {
    for (const QString& database : databases) {
        if (!hold(database, SqliteLockStart, SqliteLockLength) || !hold(database + QStringLiteral("-shm"), 0, 0))
            return;
    }
    for (const QString& lock : deskLocks)
        if (!hold(lock, 0, 1))
            return;
}

FilesHeldShut::~FilesHeldShut() { release(); }

bool FilesHeldShut::hold(const QString& path, qint64 start, qint64 length) {
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT)
        return true;
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true;   // a file this user cannot open is no program's open library either
    held_.push_back(fd);
    if (lockForWriting(fd, start, length))
        return true;
    if (errno == EAGAIN || errno == EACCES) {
        inUse_ = path;
        release();
        return false;
    }
    return true;   // a file system that keeps no locks (or a file only readable here) tells nothing
}

void FilesHeldShut::release() {
    for (const int fd : held_)
        ::close(fd);
    held_.clear();
}

}
