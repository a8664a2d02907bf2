#pragma once

#include "platform/system/AppError.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <functional>

class QIODevice;

namespace sys {

// Whether a failed write's errno means the disk has no room (or the user's
// share of it is spent).
bool isNoRoom(int errnoValue);

// What a failed write or commit of `device` raises: a full disk is error 61
// naming `path`, with the same text wherever it happens; anything else is
// error 75 with the device's own words. An empty `path` names the file the
// device writes. Only for failures of writing: a file that could not be
// opened is another matter.
AppError writeFailure(const QIODevice& device, const QString& path);
// The same for a write the program made itself, by its errno.
AppError writeFailure(int errnoValue, const QString& path, const QString& detail);

// Writes every byte to the open descriptor `fd` (again after an interrupted
// write); a failure throws writeFailure naming `path`.
void writeAll(int fd, const char* data, qint64 size, const QString& path);

// Copies the file `from` block by block into the open descriptor `fd` of the
// file that will be `target`, calling `tick` after each block. Throws AppError:
// 75 when `from` cannot be opened, 57 when it cannot be read, writeFailure
// when `target` cannot be written.
void copyInto(int fd, const QString& from, const QString& target, const std::function<void()>& tick = {});

// What a file the program makes for the school carries: its owner reads and
// writes it, every other desk's user reads it (a temporary file is its owner's
// alone), and whom its folder lets write writes it too (sys::sharedMode).
QFileDevice::Permissions ordinaryPermissions();

// Gives the file `written` the mode of the plain file `like`, and its owner
// and group as far as this user may give them (in a folder several users
// share, the group is what lets the other desks write); ordinary permissions
// when `like` is no plain file. Either way, whom the folder it is put in
// (that of `place`, or of `written` itself) lets write may write it
// (sys::sharedMode).
void takePermissions(const QString& written, const QString& like, const QString& place = {});

// Makes the open file `fd` (to be `path`) reach the disk; throws writeFailure naming `path`.
void syncFile(int fd, const QString& path);
// Makes the renames and removals in the folder holding `path` reach the disk;
// throws writeFailure naming `path`. A file system that syncs no folders is left as it is.
void syncFolderOf(const QString& path);

// Runs `work` on a worker thread while this one calls `tick` about every
// `everyMs` until it ends, then passes on what `work` threw. `work` must use
// nothing that belongs to this thread (a Qt SQL connection made here).
void runTicking(const std::function<void()>& work, const std::function<void()>& tick, int everyMs = 100);

// While one lives, the syncs this thread asks for (syncFile, syncFolderOf)
// wait on a worker with `tick` called meanwhile: a disk that takes seconds to
// sync leaves a window painted.
class SyncTicks {
public:
    explicit SyncTicks(std::function<void()> tick);
    ~SyncTicks();
    SyncTicks(const SyncTicks&) = delete;
    SyncTicks& operator=(const SyncTicks&) = delete;

private:
    std::function<void()> previous_;
};

enum class Durable { Yes, No };

// The one way a file is replaced: `fill` writes the new content into an open
// file beside `target`, which then takes the replaced file's permissions (or
// those of `like` when given; ordinary ones where none stands), reaches the disk (unless Durable::No: a picture drawn again
// at every print need not wait for it) and is renamed over the name. A
// symbolic link standing there is replaced, never followed. A failure leaves
// the old file whole and no new file behind, and throws AppError (61 for a
// full disk). `fill` writes through writeAll or throws itself.
void replaceFile(const QString& target, const std::function<void(int fd, const QString& written)>& fill,
                 Durable durable = Durable::Yes, const QString& like = {});
void replaceFile(const QString& target, QByteArrayView bytes, Durable durable = Durable::Yes);
// The last step of it for a file another library wrote beside `target`
// (`written`): permissions, then the rename; `written` is removed on failure.
void putInPlace(const QString& written, const QString& target);

// Tests make every write through writeAll fail with `errnoValue` (0: none).
void failWritesForTesting(int errnoValue);
// Tests stand in for every sync of a file or folder the program writes (null: the system's).
void setSyncForTesting(int (*sync)(int fd));

}
