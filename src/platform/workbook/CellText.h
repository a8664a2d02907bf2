#pragma once

#include <QString>

// How cell values become text; shared by the .xlsx and .xls readers and the writer.
namespace wb::cell {

// A number as the spreadsheet shows it in a general cell: at most 15
// significant digits, no trailing zeros, no exponent for ordinary sizes.
QString numberText(double value);
// The same as characters in `out` (room for MaxNumberChars); returns how many.
inline constexpr int MaxNumberChars = 64;
qsizetype numberChars(double value, char* out);

// A date serial (whole days from the workbook's epoch) as "dd-MM-yyyy";
// empty when it is no date.
QString serialDateText(double serial, bool epoch1904);

// "yyyy-MM-dd" (with or without a time after it) as "dd-MM-yyyy"; other text unchanged.
QString isoDateText(const QString& text);

// Whether a number format (built-in id, or its code for a custom one) shows a date.
bool isDateFormat(int formatId, const QString& formatCode);

// Undoes the "_xHHHH_" escapes that workbooks use for control characters.
QString unescapeText(const QString& text);

}
