/*
 * Maps the settings row's stored language, font and slip values to what the options show, and a
 * chosen font back to what is kept, with fixed default fonts for Hindi and Punjabi.
 */
#include "shell/OptionsRules.h"

namespace shell {
namespace {
const QString Hindi = QStringLiteral("Hindi");
const QString Punjabi = QStringLiteral("Punjabi");
const QString HindiFont = QStringLiteral("Shivaji01");
const QString PunjabiFont = QStringLiteral("LMP_Amrik");

QString textOf(const QVariant& stored) { return stored.isNull() ? QString() : stored.toString(); }
}

QString defaultFontOf(const QString& language) {
    if (language == Punjabi)
        return PunjabiFont;
    if (language == Hindi)
        return HindiFont;
    return {};
}

QString languageShown(const QVariant& stored) {
    const QString language = textOf(stored);
    if (language.isEmpty() || language.toUpper() == QLatin1String("NONE"))
        return QStringLiteral("None");
    return language;
}

QString fontShown(const QVariant& stored, const QString& languageShown) {
    const QString font = textOf(stored);
    // Only an exact upper-case "N" counts as unset.
    if (font.isEmpty() || font == QLatin1String("N"))
        return defaultFontOf(languageShown);
    return font;
}

bool printSlipShown(const QVariant& stored) { return textOf(stored) == QLatin1String("Y"); }

QString fontToStore(const QString& language, const QString& font) {
    if (font.isEmpty())
        return defaultFontOf(language);
    // A font that belongs to the other language is swapped: Hindi with "LMP_Amrik" keeps
    // "Shivaji01".
    if (language == Hindi && font == PunjabiFont)
        return HindiFont;
    if (language == Punjabi && font == HindiFont)
        return PunjabiFont;
    return font;
}

}
