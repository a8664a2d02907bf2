#include "platform/ui/Fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <utility>

namespace ui {
namespace {

const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kMono = QStringLiteral("Liberation Mono");

// Every family a screen, menu or report names, and the generic names the
// platform's default font comes under.
const std::pair<const char*, const QString*> kFallbacks[] = {
    {"MS Sans Serif", &kSans},   {"Microsoft Sans Serif", &kSans}, {"Tahoma", &kSans},
    {"Verdana", &kSans},         {"Trebuchet MS", &kSans},         {"Arial", &kSans},
    {"Helvetica", &kSans},       {"Segoe UI", &kSans},             {"Sans Serif", &kSans},
    {"sans-serif", &kSans},      {"Sans", &kSans},                 {"Times New Roman", &kSerif},
    {"Times", &kSerif},          {"Serif", &kSerif},               {"serif", &kSerif},
    {"Courier New", &kMono},     {"Courier", &kMono},              {"Monospace", &kMono},
    {"monospace", &kMono},
};

}

QRect textExtent(const QFont& font, const QString& text, int flags) {
    return QFontMetrics(font).boundingRect(QRect(), flags, text);
}

int textWidth(const QFont& font, const QString& text, int flags) { return textExtent(font, text, flags).width(); }

int textHeight(const QFont& font) { return QFontMetrics(font).height(); }

QString fallbackFamily(const QString& family) {
    for (const auto& [name, fallback] : kFallbacks)
        if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return *fallback;
    return kSans;
}

void fixFontFallbacks() {
    for (const auto& [name, fallback] : kFallbacks) {
        const QString family = QString::fromLatin1(name);
        if (!QFont::substitutes(family).contains(*fallback))
            QFont::insertSubstitution(family, *fallback);
    }
}

}
