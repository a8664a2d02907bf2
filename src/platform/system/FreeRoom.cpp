/*
 * Reports the free bytes on the disk holding a path, and turns a known shortfall into a disk-full
 * AppError; a test hook, when set, answers in place of the system.
 */
#include "platform/system/FreeRoom.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace sys {
namespace {
std::function<qint64(const QString&)>& hook() {
    static std::function<qint64(const QString&)> f;
    return f;
}
}

qint64 freeRoom(const QString& path) {
    if (hook())
        return hook()(path);
    QFileInfo info(path);
    // A file still to be written is asked about through its folder.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        // At the root the parent equals the path itself, so when nothing on the way up exists the
        // loop ends with -1 instead of spinning.
        if (parent == info.absoluteFilePath())
            return -1;
        info = QFileInfo(parent);
    }
    const QStorageInfo storage(info.absoluteFilePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString roomText(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB"); }

void requireRoom(const QString& folder, qint64 needed, const QString& what, const QString& kept) {
    const qint64 free = freeRoom(folder);
    // An unknown size (-1) never throws; only a known free size below the need does.
    if (free >= 0 && free < needed)
        throw AppError(err::DiskFull, QStringLiteral("Disk full: %1 needs %2 on the disk of '%3', which has %4 free. %5")
                                          .arg(what, roomText(needed), folder, roomText(free), kept));
}

void setFreeRoomForTesting(std::function<qint64(const QString&)> room) { hook() = std::move(room); }

}
