#include "platform/system/KeptReplacement.h"

#include "platform/system/AppError.h"
#include "platform/system/WriteFailure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

std::function<void(int)>& stepHook() {
    static std::function<void(int)> hook;
    return hook;
}

// Tests stand in for a disk that takes no hard link.
int (*linkCall)(const char* from, const char* to) = ::link;

void step(int number) {
    if (stepHook())
        stepHook()(number);
}

// The files SQLite keeps beside a database while it works on it.
const char* const Companions[] = {"-journal", "-wal", "-shm"};

bool present(const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); }

[[noreturn]] void throwAccessError(const QString& what, const QString& path) {
    throw AppError(75, QStringLiteral("Path/File access error: cannot %1 '%2': %3")
                           .arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throwAccessError(QStringLiteral("move"), from);
}

void removeFile(const QString& path) {
    if (present(path) && ::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throwAccessError(QStringLiteral("remove"), path);
}

// Moves the companions of `from` to those of `to`; one `to` already has stays
// (it belongs to the file there), and `from`'s then goes.
void moveCompanions(const QString& from, const QString& to) {
    for (const char* suffix : Companions) {
        const QString a = from + QLatin1String(suffix);
        const QString b = to + QLatin1String(suffix);
        if (!present(a))
            continue;
        if (present(b))
            removeFile(a);
        else
            renameOver(a, b);
    }
}

void removeCompanions(const QString& path) {
    for (const char* suffix : Companions)
        removeFile(path + QLatin1String(suffix));
}

// Companions first: companions without their file are taken for the target's.
void removeWithCompanions(const QString& path) {
    removeCompanions(path);
    removeFile(path);
}

bool sameBytes(const QString& a, const QString& b) {
    QFile x(a);
    QFile y(b);
    if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly) || x.size() != y.size())
        return false;
    while (!x.atEnd()) {
        const QByteArray p = x.read(1 << 20);
        if (p.isEmpty() || p != y.read(p.size()))
            return false;
    }
    return true;
}

// Whether `kept` is the file `target` names, or a whole copy of it.
bool keptIsTarget(const QString& target, const QString& kept) {
    struct stat t {};
    struct stat k {};
    if (::stat(QFile::encodeName(target).constData(), &t) == 0 && ::stat(QFile::encodeName(kept).constData(), &k) == 0 &&
        t.st_dev == k.st_dev && t.st_ino == k.st_ino)
        return true;
    return sameBytes(target, kept);
}

// A link where the disk takes one; a copy with the file's permissions,
// renamed into place whole, where it does not. Either is on the disk before
// the new file takes the name.
void keep(const QString& target, const QString& kept, const std::function<void()>& tick) {
    if (linkCall(QFile::encodeName(target).constData(), QFile::encodeName(kept).constData()) == 0)
        syncFolderOf(kept);
    else
        replaceFile(kept, [&](int fd, const QString&) { copyInto(fd, target, kept, tick); }, Durable::Yes, target);
}

}

bool replacementLeftBehind(const QString& kept) {
    if (present(kept))
        return true;
    for (const char* suffix : Companions)
        if (present(kept + QLatin1String(suffix)))
            return true;
    return false;
}

bool settleReplacement(const QString& target, const QString& kept) {
    if (!present(kept)) {
        const bool companions = replacementLeftBehind(kept);
        // Cut short after its companions were moved aside: they are the target's.
        if (companions && present(target))
            moveCompanions(kept, target);
        return companions;
    }
    if (!present(target)) {
        renameOver(kept, target);
        moveCompanions(kept, target);
    } else if (keptIsTarget(target, kept)) {
        moveCompanions(kept, target);
        removeFile(kept);
    } else {
        // The new file stands in the name; it was whole before it got there.
        removeWithCompanions(kept);
    }
    return true;
}

void replaceKeepingOld(const QString& incoming, const QString& target, const QString& kept,
                       const std::function<void()>& accept, const std::function<void()>& tick) {
    settleReplacement(target, kept);
    removeWithCompanions(kept);
    const bool replacing = present(target);
    if (replacing) {
        step(1);
        moveCompanions(target, kept);
        step(2);
        keep(target, kept, tick);
    }
    // The file in the name keeps its mode, owner and group: other desks' users
    // write it too.
    takePermissions(incoming, target, target);
    step(3);
    renameOver(incoming, target);
    try {
        syncFolderOf(target);
        accept();
    } catch (...) {
        if (replacing) {
            removeCompanions(target);
            renameOver(kept, target);
            moveCompanions(kept, target);
        } else {
            removeWithCompanions(target);
        }
        try {
            syncFolderOf(target);
        } catch (const AppError&) {
            // What undid the install is what the user is told.
        }
        throw;
    }
    step(4);
    removeWithCompanions(kept);
}

void setReplacementStepHookForTesting(std::function<void(int step)> hook) { stepHook() = std::move(hook); }

void setLinkForTesting(int (*link)(const char* from, const char* to)) { linkCall = link ? link : ::link; }

}
