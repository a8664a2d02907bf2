#pragma once

#include "platform/system/AppError.h"

#include <QString>
#include <functional>

namespace sys {

// Bytes free for this user on the disk that holds `path` (a file or a
// folder, existing or not: its nearest existing folder is asked); -1 when the
// disk cannot tell.
qint64 freeRoom(const QString& path);

// "2048.0 MB": a size as the disk-full messages show it.
QString roomText(qint64 bytes);

// Error 61 when the disk of `folder` has less than `needed` bytes free:
// "Disk full: <what> needs N MB on the disk of '<folder>', which has M MB
// free. <kept>". A disk that cannot tell is taken to have room.
void requireRoom(const QString& folder, qint64 needed, const QString& what, const QString& kept);

// Tests stand in for the disk; an empty function restores the real one.
void setFreeRoomForTesting(std::function<qint64(const QString&)> room);

}
