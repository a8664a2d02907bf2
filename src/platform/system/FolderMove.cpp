#include "platform/system/FolderMove.h"

#include "platform/system/AppError.h"
#include "platform/system/DeskLock.h"
#include "platform/system/FolderSharing.h"
#include "platform/system/FreeRoom.h"
#include "platform/system/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace sys {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }
QString lastReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Whether anything (a dangling link included) stands at `path`.
bool entryPresent(const QString& path) {
    struct stat info;
    return ::lstat(native(path).constData(), &info) == 0;
}

QString workingFolder(const QString& to) { return to + QLatin1Char('/') + QLatin1String(MoveWorkingFolder); }
QString listFile(const QString& to) { return workingFolder(to) + QStringLiteral("/entries"); }
QString copiesFolder(const QString& to) { return workingFolder(to) + QStringLiteral("/copies"); }

[[noreturn]] void fail(const QString& what, int error) {
    throw writeFailure(error, what, QString::fromLocal8Bit(std::strerror(error)));
}

void syncPath(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool sameFileSystem(const QString& a, const QString& b) {
    struct stat first, second;
    return ::stat(native(a).constData(), &first) == 0 && ::stat(native(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

// The steps of a move that tests stand in for, to play a move across file
// systems or a crash between two steps: the check of the file system, each
// rename that places an entry, each removal of an original.
struct MoveCalls {
    bool (*sameFileSystem)(const QString& a, const QString& b) = sys::sameFileSystem;
    int (*place)(const char* from, const char* to) = ::rename;
    bool (*removeOriginal)(const QString& path) = removePath;
};
MoveCalls& moveCalls() {
    static MoveCalls c;
    return c;
}

// Renames one entry into `to`; false (errno set) when the rename fails.
bool place(const QString& from, const QString& to, const QString& entry, int& placed) {
    if (moveCalls().place(native(from + QLatin1Char('/') + entry).constData(),
                      native(to + QLatin1Char('/') + entry).constData()) != 0)
        return false;
    ++placed;
    return true;
}

// Bytes the regular files below `path` hold.
qint64 treeSize(const QString& path) {
    struct stat info;
    if (::lstat(native(path).constData(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
    qint64 total = 0;
    for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        total += treeSize(path + QLatin1Char('/') + name);
    return total;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

// Reads up to `size` bytes; fewer only at the end of the file.
qint64 readSome(int fd, char* buffer, qint64 size) {
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void copyFile(const QString& source, const QString& target, mode_t mode) {
    constexpr qint64 Chunk = 1 << 20;
    std::vector<char> buffer(Chunk);
    {
        Descriptor out(::open(native(target).constData(), O_WRONLY | O_CREAT | O_EXCL, mode & 07777));
        if (out.get() < 0)
            fail(target, errno);
        shareAsItsFolder(out.get(), target);
        copyInto(out.get(), source, target);
        if (::fsync(out.get()) != 0 || out.release() != 0)
            fail(target, errno);
    }
    // The copy is read back and compared before the original may go.
    std::vector<char> other(Chunk);
    const Descriptor a(::open(native(source).constData(), O_RDONLY));
    const Descriptor b(::open(native(target).constData(), O_RDONLY));
    if (a.get() < 0 || b.get() < 0)
        fail(target, errno);
    for (;;) {
        const qint64 first = readSome(a.get(), buffer.data(), Chunk);
        const qint64 second = readSome(b.get(), other.data(), Chunk);
        if (first < 0 || second < 0)
            fail(target, errno);
        if (first != second || std::memcmp(buffer.data(), other.data(), size_t(first)) != 0)
            throw AppError(75, QStringLiteral("Path/File access error: the copy '%1' differs from '%2'.").arg(target, source));
        if (first == 0)
            break;
    }
}

void copyTree(const QString& source, const QString& target) {
    struct stat info;
    if (::lstat(native(source).constData(), &info) != 0)
        fail(source, errno);
    if (S_ISLNK(info.st_mode)) {
        QByteArray link(4096, '\0');
        const ssize_t length = ::readlink(native(source).constData(), link.data(), size_t(link.size() - 1));
        if (length < 0)
            fail(source, errno);
        link.truncate(int(length));
        if (::symlink(link.constData(), native(target).constData()) != 0)
            fail(target, errno);
    } else if (S_ISDIR(info.st_mode)) {
        if (::mkdir(native(target).constData(), info.st_mode & 07777) != 0)
            fail(target, errno);
        shareAsItsFolder(target);
        for (const QString& name :
             QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            copyTree(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
        syncPath(target);
    } else if (S_ISREG(info.st_mode)) {
        copyFile(source, target, info.st_mode);
    } else {
        throw AppError(75, QStringLiteral("Path/File access error: '%1' is not a plain file or folder.").arg(source));
    }
}

// The list of a move under way, held locked by the desk that moves: another
// desk that finds it locked knows the move is alive, not cut off by a crash.
bool lockList(int fd) { return lockRecord(fd, F_WRLCK) != RecordLock::Taken; }

// Writes the list of the move (the folder moved from, then each entry) and
// keeps it open and locked in `list` for the length of the move.
void writeList(Descriptor& list, const QString& from, const QString& to, const QStringList& entries) {
    const QString path = listFile(to);
    list.reset(::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL, 0666));
    if (list.get() < 0)
        fail(path, errno);
    // A desk of another user that finds the move cut off must open it to undo it.
    shareAsItsFolder(list.get(), path);
    lockList(list.get());
    const QByteArray text = (QStringList{from} + entries).join(QLatin1Char('\n')).toUtf8() + '\n';
    writeAll(list.get(), text.constData(), text.size(), path);
    if (::fsync(list.get()) != 0)
        fail(path, errno);
    syncPath(workingFolder(to));
    syncPath(to);
}

}

bool removePath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return ::unlink(native(path).constData()) == 0 || !entryPresent(path);
}

bool undoInterruptedMove(const QString& to) {
    const QString working = workingFolder(to);
    if (!entryPresent(working))
        return false;
    // Read through a descriptor of its own, kept open: closing any descriptor
    // of the file would drop the lock taken on it.
    const Descriptor list(::open(native(listFile(to)).constData(), O_RDWR));
    QStringList lines;
    if (list.get() >= 0) {
        if (!lockList(list.get()))
            throw AppError(75, QStringLiteral("Path/File access error: another desk is moving a library into '%1' "
                                              "right now; start again in a moment.")
                                   .arg(to));
        QByteArray text;
        std::vector<char> buffer(4096);
        for (qint64 got; (got = readSome(list.get(), buffer.data(), qint64(buffer.size()))) > 0;)
            text.append(buffer.data(), got);
        lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    if (!lines.isEmpty()) {
        const QString from = lines.takeFirst();
        for (const QString& entry : lines) {
            const QString placed = to + QLatin1Char('/') + entry;
            const QString original = from + QLatin1Char('/') + entry;
            if (!entryPresent(placed))
                continue;
            // While the list stands, nothing in `to` by these names is older
            // than the move: a copy goes, a renamed original goes back.
            if (entryPresent(original) ? !removePath(placed)
                                  : ::rename(native(placed).constData(), native(original).constData()) != 0)
                fail(placed, errno ? errno : EIO);
        }
        syncPath(from);
    }
    if (!QDir(working).removeRecursively())
        throw AppError(75, QStringLiteral("Path/File access error: cannot remove '%1'.").arg(working));
    syncPath(to);
    return true;
}

QStringList moveEntries(const QString& from, const QString& to, const QStringList& entries) {
    if (!makeSharedFolder(to))
        throw AppError(76, QStringLiteral("Path not found: cannot make the folder '%1'.").arg(to));
    undoInterruptedMove(to);
    for (const QString& entry : entries)
        if (entryPresent(to + QLatin1Char('/') + entry))
            throw AppError(58, QStringLiteral("File already exists: %1").arg(to + QLatin1Char('/') + entry));

    if (!QDir().mkdir(workingFolder(to)))
        throw AppError(75, QStringLiteral("Path/File access error: cannot write in '%1': %2").arg(to, lastReason()));
    shareAsItsFolder(workingFolder(to));
    bool copying = !moveCalls().sameFileSystem(from, to);
    Descriptor list(-1);
    try {
        writeList(list, from, to, entries);
        int placed = 0;
        if (!copying) {
            for (const QString& entry : entries) {
                if (place(from, to, entry, placed))
                    continue;
                // Two mounts of one file system refuse a rename between them:
                // before anything moved, that is a move across file systems.
                const int error = errno;
                if (error == EXDEV && placed == 0) {
                    copying = true;
                    break;
                }
                fail(to + QLatin1Char('/') + entry, error);
            }
        }
        if (copying) {
            qint64 needed = 0;
            for (const QString& entry : entries)
                needed += treeSize(from + QLatin1Char('/') + entry);
            requireRoom(to, needed, QStringLiteral("moving the library"),
                        QStringLiteral("Nothing was moved."));
            const QString copies = copiesFolder(to);
            if (::mkdir(native(copies).constData(), 0777) != 0) {
                const int error = errno;
                fail(copies, error);
            }
            shareAsItsFolder(copies);
            for (const QString& entry : entries)
                copyTree(from + QLatin1Char('/') + entry, copies + QLatin1Char('/') + entry);
            syncPath(copies);
            for (const QString& entry : entries) {
                if (!place(copies, to, entry, placed)) {
                    const int error = errno;
                    fail(to + QLatin1Char('/') + entry, error);
                }
            }
        }
        syncPath(to);
        syncPath(from);
    } catch (const AppError&) {
        try {
            undoInterruptedMove(to);
        } catch (const AppError&) {
            // The first failure is the one to report; the next move undoes the rest.
        }
        throw;
    }

    // The list of the move is its last word: once it is gone, nothing undoes
    // the move, so a crash from here on never takes back a library in use.
    if (::unlink(native(listFile(to)).constData()) != 0) {
        const int error = errno;
        try {
            undoInterruptedMove(to);
        } catch (const AppError&) {
        }
        fail(listFile(to), error);
    }
    syncPath(workingFolder(to));
    QDir(workingFolder(to)).removeRecursively();
    syncPath(to);
    QStringList left;
    if (copying) {
        for (const QString& entry : entries)
            if (!moveCalls().removeOriginal(from + QLatin1Char('/') + entry))
                left << entry;
    }
    return left;
}

void setCopyingMovesForTesting(bool copying) {
    moveCalls().sameFileSystem = copying ? [](const QString&, const QString&) { return false; } : MoveCalls{}.sameFileSystem;
}

void setMoveCutOffForTesting(int placed) {
    // Every step counts: the entries placed, then the originals removed.
    static int steps, cutOff;
    steps = 0;
    cutOff = placed;
    moveCalls().place = placed < 0 ? MoveCalls{}.place : [](const char* from, const char* to) {
        if (steps++ == cutOff)
            throw MoveCutOffForTesting{};
        return ::rename(from, to);
    };
    moveCalls().removeOriginal = placed < 0 ? MoveCalls{}.removeOriginal : [](const QString& path) {
        if (steps++ == cutOff)
            throw MoveCutOffForTesting{};
        return removePath(path);
    };
}

}
