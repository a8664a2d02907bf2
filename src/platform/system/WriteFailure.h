#pragma once

#include "platform/system/AppError.h"

#include <QString>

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

}
