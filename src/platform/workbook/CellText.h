#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringView>

#include <limits>
#include <optional>

// How cell values become text; shared by the .xlsx and .xls readers and the writer.
namespace wb::cell {

// A number as the spreadsheet shows it in a general cell: at most 15
// significant digits, no trailing zeros, no exponent for ordinary sizes.
QString numberText(double value);
// The same as characters in `out` (room for MaxNumberChars); returns how many.
inline constexpr int MaxNumberChars = 64;
qsizetype numberChars(double value, char* out);

// What a cell's number format shows its number as. DateOrTime is a built-in
// format that shows a date in some East Asian versions and a time in others:
// a number below 1, which names no day, shows its time, any other its date.
enum class Shows { Number, Date, DateTime, Time, DateOrTime };

// What a number format shows. A format the workbook gives a code for is told
// by that code alone, whatever its id (a date with day or year letters, a time
// with hour or second ones): writers define ids that spreadsheets keep for
// built-in dates as numbers or times. Only an id without a code is taken as
// the built-in format of that id.
Shows formatShows(int formatId, std::optional<QStringView> formatCode);

// What a cell's number format makes of its number: the kind of value it
// shows and, for a number under a format of digit placeholders alone that pads
// its whole part with zeros ("00000" shows 123 as 00123; "#000", "000.00"),
// how it lays out the digits. Any other number format shows a number in its
// general form here.
struct NumberFormat {
    Shows shows = Shows::Number;
    quint8 wholeDigits = 0;      // the least digits of the whole part; 0: the format pads nothing
    quint8 decimals = 0;         // placeholders after the point
    quint8 shownDecimals = 0;    // of them those always shown ('0'); the others ('#') drop a trailing 0
    quint8 sections = 1;         // a negative number has one of its own from 2, zero from 3
};
NumberFormat formatOf(int formatId, std::optional<QStringView> formatCode);

// A number as a format that pads it shows it ("00123", "-0042", "007.50"),
// rounded as spreadsheets round (half away from zero, at 15 significant
// digits); a null text when the format pads nothing or gives the number's
// sign a section of its own.
QString paddedText(double value, const NumberFormat& format);

// The day a spreadsheet shows for a date serial that names no day this
// program keeps (before 1900, past 31-12-9999): counted from 30-12-1899
// (01-01-1904 in the 1904 system), in the Julian calendar before 15-10-1582,
// as LibreOffice shows it; -53797 is 14-09-1752. Empty for a serial that
// names no day at all.
QString calendarText(double serial, bool epoch1904);

// A number as a cell of that format reads: a date (and a date with a time)
// as "dd-MM-yyyy", a time as "hh:mm:ss" of the day, a number as numberText.
// A date that is no day of the calendar, or a negative time, reads empty.
QString serialText(double serial, bool epoch1904, Shows shows);

// A boolean cell's value.
QString booleanText(bool value);

// "yyyy-MM-dd" (with or without a time after it) as "dd-MM-yyyy"; other text unchanged.
QString isoDateText(const QString& text);

// Undoes the "_xHHHH_" escapes that workbooks use for control characters.
QString unescapeText(const QString& text);

// A text as a workbook's XML holds it: the characters XML cannot carry (NUL
// and the other control characters but tab and LF, U+FFFE, U+FFFF) as
// "_xHHHH_", and the "_" that starts a literal "_xHHHH_" or a short form a
// spreadsheet also reads ("_x1_", "_x1F_", "_x00A_") as "_x005F_", so that
// unescapeText and the spreadsheets give back the very text. At most `max` UTF-16 units of it,
// cut before a character or an escape that would not fit whole; `cut` (when
// given) tells whether it was.
QString escapeText(const QString& text, qsizetype max = std::numeric_limits<qsizetype>::max(), bool* cut = nullptr);

// A text's line breaks as one LF each, the way a cell shows them: CR LF
// (a legacy workbook's, or an escaped CR before a break) and a lone CR.
// Rewrites the `size` bytes of UTF-8 at `text` in place; returns how many remain.
qsizetype oneLineBreaks(char* text, qsizetype size);

}
