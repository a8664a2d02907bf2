#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

// Numbers read and written the way the old runtime did: the database's VAL(),
// the code's Val and the grid's conversions all come from here.
namespace values {

// The leading number of a text: blanks, tabs and line feeds ignored wherever
// they stand, sign, one decimal point, exponent E or D, &H and &O. Text that
// starts with no number reads as 0, so "1,234" is 1.
double Val(const QString& text);
// Null reads as 0; numbers stay as they are; anything else reads its text.
double Val(const QVariant& value);

// A key cell's whole number, exactly: digits (blanks ignored, an optional sign)
// that fit 64 bits. Empty for anything else, which the caller reads as a number.
// A key beyond 2^53 comes as text, since a number cell cannot hold it.
std::optional<qint64> exactWholeNumber(const QString& text);

// A text that is plainly a number as people write one in a cell: digits of
// one script (Devanagari "४५०", Arabic-Indic, full-width ...), grouped by
// commas in threes or the Indian way ("1,200", "1,20,000"), one decimal point,
// an exponent, a sign, a currency sign or "Rs." before it ("₹450", "Rs. 450")
// and "/-" after it, blanks around them. None for any other text: "A-12",
// "12A", "1.200,50" (the point of one convention and the comma of another),
// "12,5" and empty text.
std::optional<double> writtenNumber(const QString& text);

// Numbers in their plain shortest form (15 significant digits): 2.5, 0, 10.
QString plainNumber(double value);

// The locale whose separators the conversions below use; tests set a fixed one.
void setNumberLocale(const QLocale& locale);
const QLocale& numberLocale();

// A text as a number: leading or trailing sign, thousands separators in the
// whole part, one decimal separator, an exponent (E or D), or &H / &O numbers
// (4 digits or fewer give a 16-bit value, up to 8 hex / 11 octal a 32-bit one).
// Nothing else may stand in the text but blanks around it.
std::optional<double> textToDouble(const QString& text);

// "True" / "False" in any case, or a number (non-zero is true).
std::optional<bool> textToBool(const QString& text);

// Numbers in their shortest general form: 15 significant digits for a double,
// 7 for a single, the locale's decimal separator, no thousands separators.
QString doubleToText(double value);
QString singleToText(float value);

// A lenient reading that never fails: currency signs and blanks are skipped,
// "True" is -1, and a text it cannot read gives 0.
double rVal(const QString& text);

}
