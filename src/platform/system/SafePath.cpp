/*
 * Turns names from data into file names: safeFileName replaces what it refuses by "_", while
 * pathInside returns empty text for any name it refuses.
 */
#include "platform/system/SafePath.h"

#include <QDir>
#include <QFileInfo>

namespace sys {
namespace {
bool unsafeChar(QChar c) {
    return c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(c);
}
}

QString safeFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        out += unsafeChar(c) ? QLatin1Char('_') : c;
    // Runs after the character pass, so "a/.." becomes "a_.." and then "a___"; "..." becomes
    // "__.".
    out.replace(QLatin1String(".."), QLatin1String("__"));
    if (out.isEmpty() || out == QLatin1String("."))
        out = QStringLiteral("_");
    return out;
}

QString pathInside(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return {};
    for (QChar c : name)
        if (unsafeChar(c))
            return {};
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The cleaned path must lie below `folder`, not be `folder` itself.
    if (!path.startsWith(base + QLatin1Char('/')))
        return {};
    return path;
}

}
