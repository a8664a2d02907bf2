#pragma once

#include <QString>

#include <sys/types.h>

// Several users may run the program on one data folder, each with a umask of
// their own: the folder's group (a setgid folder the school's users share)
// and its other users may write there. Every file and folder the program
// makes in it gets the same: whom the folder holding it lets write may read
// and write it (and enter a folder), whatever the umask of the desk that
// made it. Otherwise a desk of another user meets a database it may only
// read, or a working folder it cannot make its files in. A sticky folder lets
// others make files of their own, not write each other's: a file in it gets
// no write for others, nor for the folder's group unless that is its group.
namespace sys {

// The mode `mode` with what the folder holding `path` lets its group and
// others do given to `path` too (for a folder, `isFolder`, also entering it),
// for a file of the group `group`: the group the file has once it is there,
// which a folder that hands its group on gave it, or its maker's.
mode_t sharedMode(const QString& path, mode_t mode, bool isFolder, gid_t group);

// Gives the file or folder at `path` (its descriptor `fd`, when open) what
// its folder lets its group and others do. Only the owner may change a
// mode: a file of another user is left as it is, as is a symbolic link.
void shareAsItsFolder(const QString& path);
void shareAsItsFolder(int fd, const QString& path);

// Makes the folder `path` with the folders missing above it, each shared as
// the folder holding it; false when it cannot be made.
bool makeSharedFolder(const QString& path);

// Who the file or folder at `path` belongs to and its permissions, in words:
// "it belongs to alice (group library) and its permissions are rw-r--r--".
QString ownerAndPermissions(const QString& path);

}
