#include "platform/system/WriteFailure.h"

#include <QDir>
#include <QFileDevice>

#include <cerrno>

namespace sys {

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

}
