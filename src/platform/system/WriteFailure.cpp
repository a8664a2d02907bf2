#include "platform/system/WriteFailure.h"

#include "platform/system/FolderSharing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <future>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace sys {
namespace {
// The write every file of the program goes through; tests stand in for a disk that refuses it.
ssize_t (*writeCall)(int fd, const void* data, size_t size) = ::write;
// The sync of a replaced file and of its folder; tests watch what reaches the disk.
int (*syncCall)(int fd) = ::fsync;

QString reason(int errnoValue) { return QString::fromLocal8Bit(std::strerror(errnoValue)); }

// What a sync of this thread calls while it waits (SyncTicks).
thread_local std::function<void()> syncTick;

// The sync of `fd`, with its errno, on a worker while a tick is set.
int syncTicking(int fd) {
    int result = 0;
    int error = 0;
    runTicking([&] { result = syncCall(fd); error = errno; }, syncTick);
    errno = error;
    return result;
}

}

void runTicking(const std::function<void()>& work, const std::function<void()>& tick, int everyMs) {
    if (!tick) {
        work();
        return;
    }
    // The future's end waits for the worker, also when `tick` throws.
    auto done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(everyMs)) != std::future_status::ready)
        tick();
    done.get();
}

SyncTicks::SyncTicks(std::function<void()> tick) : previous_(std::exchange(syncTick, std::move(tick))) {}

SyncTicks::~SyncTicks() { syncTick = std::move(previous_); }

// A rename reaches the disk with its folder: until then a power cut may bring
// the old file back under the name.
void syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const bool synced = syncTicking(fd) == 0 || errno == EINVAL;   // a file system that syncs no folders
    const int error = errno;
    ::close(fd);
    if (!synced)
        throw writeFailure(error, path, reason(error));
}

void syncFile(int fd, const QString& path) {
    if (syncTicking(fd) != 0)
        throw writeFailure(errno, path, reason(errno));
}

bool isNoRoom(int errnoValue) { return errnoValue == ENOSPC || errnoValue == EDQUOT; }

AppError writeFailure(const QIODevice& device, const QString& path) {
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    const QString shown = QDir::toNativeSeparators(path.isEmpty() && file ? file->fileName() : path);
    // Qt reports a write that found no room as a resource error.
    if (file && file->error() == QFileDevice::ResourceError)
        return err::diskFull(shown);
    return AppError(75, QStringLiteral("Path/File access error: %1: %2").arg(shown, device.errorString()));
}

AppError writeFailure(int errnoValue, const QString& path, const QString& detail) {
    const QString shown = QDir::toNativeSeparators(path);
    if (isNoRoom(errnoValue))
        return err::diskFull(shown);
    return AppError(75, QStringLiteral("Path/File access error: %1: %2").arg(shown, detail));
}

void writeAll(int fd, const char* data, qint64 size, const QString& path) {
    for (qint64 done = 0; done < size;) {
        const ssize_t n = writeCall(fd, data + done, size_t(size - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            throw writeFailure(errno, path, reason(errno));
    }
}

void copyInto(int fd, const QString& from, const QString& target, const std::function<void()>& tick) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(75, QStringLiteral("Path/File access error: cannot read '%1': %2")
                               .arg(QDir::toNativeSeparators(from), in.errorString()));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 got; (got = in.read(block.data(), block.size())) != 0;) {
        if (got < 0)
            throw AppError(57, QStringLiteral("Device I/O error: %1").arg(in.errorString()));
        writeAll(fd, block.constData(), got, target);
        if (tick)
            tick();
    }
}

QFileDevice::Permissions ordinaryPermissions() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
           QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

void takePermissions(const QString& written, const QString& like, const QString& place) {
    struct stat old {};
    const QByteArray path = QFile::encodeName(written);
    // Whom the folder it goes to lets write, as the group the file has by then.
    const auto shared = [&](mode_t mode) {
        struct stat now {};
        if (::lstat(path.constData(), &now) != 0)
            return mode;
        return sharedMode(place.isEmpty() ? written : place, mode, false, now.st_gid);
    };
    if (::lstat(QFile::encodeName(like).constData(), &old) != 0 || !S_ISREG(old.st_mode)) {
        ::chmod(path.constData(), shared(0644));
        return;
    }
    // The owner first: a change of owner clears the mode's set-id bits. A
    // user who may not give the owner may still give a group of their own.
    if (::chown(path.constData(), old.st_uid, old.st_gid) != 0 && ::chown(path.constData(), uid_t(-1), old.st_gid) != 0) {
        // Neither: the file keeps this user's group, and still the mode below.
    }
    // Whom the folder lets write may write the new file too, even where the
    // old one was made under a narrower umask: it may now belong to this user.
    ::chmod(path.constData(), shared(old.st_mode & 07777));
}

namespace {
void putInPlaceLike(const QString& written, const QString& target, const QString& like) {
    takePermissions(written, like, target);
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        QFile::remove(written);
        throw writeFailure(error, target, reason(error));
    }
}

}

void putInPlace(const QString& written, const QString& target) { putInPlaceLike(written, target, target); }

void replaceFile(const QString& target, const std::function<void(int, const QString&)>& fill, Durable durable,
                 const QString& like) {
    const QFileInfo info(target);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.~") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        throw AppError(75, QStringLiteral("Path/File access error: cannot write beside '%1': %2")
                               .arg(QDir::toNativeSeparators(target), file.errorString()));
    fill(file.handle(), target);
    if (durable == Durable::Yes)
        syncFile(file.handle(), target);
    file.close();
    file.setAutoRemove(false);   // putInPlace removes it when the rename fails
    putInPlaceLike(file.fileName(), target, like.isEmpty() ? target : like);
    if (durable == Durable::Yes)
        syncFolderOf(target);
}

void replaceFile(const QString& target, QByteArrayView bytes, Durable durable) {
    replaceFile(
        target, [bytes](int fd, const QString& path) { writeAll(fd, bytes.data(), bytes.size(), path); }, durable);
}

void failWritesForTesting(int errnoValue) {
    static int failing;
    failing = errnoValue;
    writeCall = errnoValue ? [](int, const void*, size_t) -> ssize_t { return errno = failing, -1; } : ::write;
}

void setSyncForTesting(int (*sync)(int fd)) { syncCall = sync ? sync : ::fsync; }

}
