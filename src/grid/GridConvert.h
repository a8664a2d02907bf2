#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

// The grid's conversions between texts, numbers and booleans, in the manner of
// the old runtime the grid's hosts were written against. No widget involved.
namespace grid::conv {

// The locale whose separators the conversions use; tests set a fixed one.
void setLocale(const QLocale& locale);
const QLocale& locale();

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

// A boolean as text, the way the old runtime wrote it.
inline QString boolToText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// A value's text form: 94 for a null value, 13 for a value that has none.
QString variantToText(const QVariant& value);

// Narrowing, rounding halves to even; error 6 outside the target's range.
qint16 toInt16(double value);
qint32 toInt32(double value);
qint16 toInt16(qint64 value);
qint32 toInt32(qint64 value);

// Integer division and remainder truncating toward zero, so the remainder keeps
// the dividend's sign; error 11 on a zero divisor.
qint64 intDiv(qint64 dividend, qint64 divisor);
qint64 intMod(qint64 dividend, qint64 divisor);

// The grid's lenient text-to-number reader: it never fails, a text it cannot
// read gives 0.
double rVal(const QString& text);

}
