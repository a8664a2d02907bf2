#include "platform/ui/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <utility>

namespace ui {
namespace {

const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kMono = QStringLiteral("Liberation Mono");
// The second languages' own fonts draw their script from Latin letters; no
// Linux machine has them, so their script's Unicode font takes their place.
const QString kDevanagari = QStringLiteral("Lohit Devanagari");
const QString kGurmukhi = QStringLiteral("Lohit Gurmukhi");

// Every family a screen, menu or report names, and the generic names the
// platform's default font comes under.
const std::pair<const char*, const QString*> kFallbacks[] = {
    {"MS Sans Serif", &kSans},   {"Microsoft Sans Serif", &kSans}, {"Tahoma", &kSans},
    {"Verdana", &kSans},         {"Trebuchet MS", &kSans},         {"Arial", &kSans},
    {"Helvetica", &kSans},       {"Segoe UI", &kSans},             {"Sans Serif", &kSans},
    {"sans-serif", &kSans},      {"Sans", &kSans},                 {"Times New Roman", &kSerif},
    {"Times", &kSerif},          {"Serif", &kSerif},               {"serif", &kSerif},
    {"Courier New", &kMono},     {"Courier", &kMono},              {"Monospace", &kMono},
    {"monospace", &kMono},       {"Shivaji01", &kDevanagari},      {"LMP_Amrik", &kGurmukhi},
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

QFont localTextFont(const QString& family, int pointSize, const QFont& boxFont) {
    if (QFontDatabase::hasFamily(family))
        return QFont(family, pointSize);
    // Missing: the box keeps its size, and its script comes from an installed font.
    QFont font = boxFont;
    font.setFamilies({boxFont.family(), fallbackFamily(family)});
    return font;
}

}
