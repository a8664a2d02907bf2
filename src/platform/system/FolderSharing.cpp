#include "platform/system/FolderSharing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

QString folderOf(const QString& path) { return QFileInfo(QDir::cleanPath(path)).absolutePath(); }

// What a folder of mode `folder` lets its group and others do, for a file or folder in it.
mode_t sharing(mode_t folder, bool isFolder) {
    mode_t wanted = 0;
    if (folder & S_IWGRP)
        wanted |= S_IRGRP | S_IWGRP | (isFolder ? S_IXGRP : 0);
    if (folder & S_IWOTH)
        wanted |= S_IROTH | S_IWOTH | (isFolder ? S_IXOTH : 0);
    return wanted;
}

// A sticky folder (a public place such as /tmp) lets everyone make files of
// their own there, not change each other's: a file in it is written by its
// owner alone, and by the folder's group only when it is the file's group too
// (a school's shared folder with its group handed on). A folder made in it is
// sticky too, so that what is made inside stays its maker's.
mode_t inStickyFolder(mode_t mode, const struct stat& folder, gid_t group, bool isFolder) {
    if (isFolder)
        return mode | S_ISVTX;
    mode &= ~mode_t(S_IWOTH);
    if (group != folder.st_gid)
        mode &= ~mode_t(S_IWGRP);
    return mode;
}

}

mode_t sharedMode(const QString& path, mode_t mode, bool isFolder, gid_t group) {
    struct stat folder {};
    if (::stat(QFile::encodeName(folderOf(path)).constData(), &folder) != 0)
        return mode;
    const mode_t shared = mode | sharing(folder.st_mode, isFolder);
    if (!(folder.st_mode & S_ISVTX))
        return shared;
    return inStickyFolder(shared, folder, group, isFolder);
}

namespace {

// The mode `path` should have, or 0 when it has it or this user may not change it.
mode_t modeWanted(const struct stat& info, const QString& path) {
    if (S_ISLNK(info.st_mode) || info.st_uid != ::geteuid())
        return 0;
    const mode_t current = info.st_mode & 07777;
    const mode_t wanted = sharedMode(path, current, S_ISDIR(info.st_mode), info.st_gid);
    return wanted == current ? 0 : wanted;
}

}

void shareAsItsFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return;
    if (const mode_t wanted = modeWanted(info, path))
        ::chmod(name.constData(), wanted);
}

void shareAsItsFolder(int fd, const QString& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return;
    if (const mode_t wanted = modeWanted(info, path))
        ::fchmod(fd, wanted);
}

bool makeSharedFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = folderOf(clean);
    if (parent == clean || !makeSharedFolder(parent))
        return false;
    // Another process may make it meanwhile.
    if (::mkdir(QFile::encodeName(clean).constData(), 0777) != 0)
        return errno == EEXIST && QFileInfo(clean).isDir();
    shareAsItsFolder(clean);
    return true;
}

QString ownerAndPermissions(const QString& path) {
    struct stat file {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const passwd* user = ::getpwuid(file.st_uid);
    const group* users = ::getgrgid(file.st_gid);
    // As ls shows them: a folder's setgid bit (which hands its group on) in the group's x.
    QString permissions;
    for (int bit = 8; bit >= 0; --bit)
        permissions += file.st_mode & (1u << bit) ? QLatin1Char("xwr"[bit % 3]) : QLatin1Char('-');
    const struct {
        mode_t bit;
        int at;
        char set, alone;
    } specials[] = {{S_ISUID, 2, 's', 'S'}, {S_ISGID, 5, 's', 'S'}, {S_ISVTX, 8, 't', 'T'}};
    for (const auto& special : specials)
        if (file.st_mode & special.bit)
            permissions[special.at] = QLatin1Char(permissions[special.at] == QLatin1Char('x') ? special.set : special.alone);
    return QStringLiteral("it belongs to %1 (group %2) and its permissions are %3")
        .arg(user ? QString::fromLocal8Bit(user->pw_name) : QString::number(file.st_uid),
             users ? QString::fromLocal8Bit(users->gr_name) : QString::number(file.st_gid), permissions);
}

}
