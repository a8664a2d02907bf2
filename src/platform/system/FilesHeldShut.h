#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace sys {

// Keeps other programs off files while it lives, without waiting for them:
// SQLite's lock bytes of each database (and the whole of its "-shm" when there
// is one) and the first byte of each desk lock file are locked for writing.
// A database another program is reading or writing (its journal live beside
// it), or a desk lock another program holds, refuses that lock: inUse() then
// names the file and nothing is held. A file that is missing is skipped. The
// locks belong to their open file, so closing another descriptor of the same
// file in this process (a copy read back) keeps them.
class FilesHeldShut {
public:
    FilesHeldShut(const QStringList& databases, const QStringList& deskLocks);
    ~FilesHeldShut();
    FilesHeldShut(const FilesHeldShut&) = delete;
    FilesHeldShut& operator=(const FilesHeldShut&) = delete;

    // The first file found in use; empty when every one is held.
    const QString& inUse() const { return inUse_; }

private:
    bool hold(const QString& path, qint64 start, qint64 length);
    void release();

    std::vector<int> held_;
    QString inUse_;
};

}
