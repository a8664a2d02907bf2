#pragma once

#include "platform/values/Numbers.h"

#include <QLocale>
#include <QString>
#include <QVariant>

// The grid's conversions between texts, numbers and booleans, in the manner of
// the old runtime the grid's hosts were written against. No widget involved.
namespace grid::conv {

// The old runtime's reading and writing of numbers, shared with the rest of the program.
using values::doubleToText;
using values::rVal;
using values::singleToText;
using values::textToBool;
using values::textToDouble;

// The locale whose separators the conversions use; tests set a fixed one.
inline void setLocale(const QLocale& locale) { values::setNumberLocale(locale); }
inline const QLocale& locale() { return values::numberLocale(); }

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

}
