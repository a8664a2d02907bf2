#pragma once

#include <QString>
#include <QVariant>

// How the settings row's language, font and slip columns are shown and stored.
namespace shell {

// "Shivaji01" for "Hindi", "LMP_Amrik" for "Punjabi", empty otherwise.
QString defaultFontOf(const QString& language);

// A stored language that is Null, empty or "none" in any case shows as "None".
QString languageShown(const QVariant& stored);
// A stored font that is Null, empty or "N" shows as the language's default font.
QString fontShown(const QVariant& stored, const QString& languageShown);
// Only exactly "Y" offers the slip.
bool printSlipShown(const QVariant& stored);

// The font kept for a language: the language's default when the box is empty,
// and the fonts of the two languages are never kept crossed.
QString fontToStore(const QString& language, const QString& font);

}
