#include "platform/workbook/CellText.h"

#include "platform/values/Dates.h"
#include "platform/workbook/Readers.h"

#include <QCalendar>
#include <QDate>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace wb::cell {

namespace {

// Rounds to the 15 digits a spreadsheet keeps, so 0.1 + 0.2 reads "0.3";
// halfway cases go away from zero.
QByteArray roundedNumberText(double value) {
    QByteArray rounded = QByteArray::number(value, 'g', 15);
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-9)
        return rounded.toUpper();
    return QByteArray::number(rounded.toDouble(), 'f', QLocale::FloatingPointShortest);
}

}

qsizetype numberChars(double value, char* out) {
    if (!std::isfinite(value))
        return 0;
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    // Whole numbers below 10^15 read the same written as integers, and most cells hold them.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return std::to_chars(out, out + MaxNumberChars, qint64(value)).ptr - out;
    // A number whose shortest form has at most 15 digits needs no rounding, and
    // the standard conversions write it as the slower rounding path below
    // would; the rest (and their halfway cases) take that path.
    char shortest[MaxNumberChars];
    const char* end = std::to_chars(shortest, shortest + MaxNumberChars, value).ptr;
    int digits = 0;   // significant ones, before any exponent
    for (const char* p = shortest; p < end && *p != 'e'; ++p) {
        const bool leadingZero = *p == '0' && digits == 0;
        if (*p >= '0' && *p <= '9' && !leadingZero)
            ++digits;
    }
    if (digits > 15) {
        const QByteArray text = roundedNumberText(value);
        std::memcpy(out, text.constData(), size_t(text.size()));
        return text.size();
    }
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-9) {
        char* last = std::to_chars(out, out + MaxNumberChars, value, std::chars_format::general, 15).ptr;
        std::replace(out, last, 'e', 'E');
        return last - out;
    }
    return std::to_chars(out, out + MaxNumberChars, value, std::chars_format::fixed).ptr - out;
}

QString numberText(double value) {
    char text[MaxNumberChars];
    return QString::fromLatin1(text, numberChars(value, text));
}

namespace {

QString timeOfDay(qint64 seconds) {
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The last day a date serial can name, 31-12-9999 in the 1900 system.
constexpr double LastSerial = 2958465;

}

QString serialText(double serial, bool epoch1904, Shows shows) {
    if (shows == Shows::Number)
        return numberText(serial);
    if (shows == Shows::DateOrTime)
        shows = serial < 1 ? Shows::Time : Shows::Date;
    if (!std::isfinite(serial) || serial < 0 || serial >= LastSerial + 1)
        return {};
    const qint64 days = qint64(std::floor(serial));
    // Rounded to the second; a time that rounds up to midnight is the next day's start.
    const QString time = timeOfDay(std::llround((serial - double(days)) * 86400) % 86400);
    if (shows == Shows::Time)
        return time;
    // In the 1900 system serials below 1 name no day (spreadsheets show "00-01-1900").
    if (!epoch1904 && days < 1)
        return {};
    // The 29 February 1900 that spreadsheets count.
    if (!epoch1904 && days == 60)
        return shows == Shows::DateTime ? QStringLiteral("1900-02-29 ") + time : QStringLiteral("1900-02-29");
    const QDate date = epoch1904 ? QDate(1904, 1, 1).addDays(days)
                       : days < 60 ? QDate(1899, 12, 31).addDays(days)
                                   : QDate(1899, 12, 30).addDays(days);
    if (!date.isValid() || date.year() > 9999)
        return {};
    return values::displayDate(date);
}

QString booleanText(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

QString isoDateText(const QString& text) { return values::isoTextAsDisplayDate(text); }

namespace {

// The formats spreadsheets have under these ids without the workbook naming
// them. 27-36 and 50-58 are those of the East Asian versions, which write no
// code for them: dates, but 32 and 33 are times of the day in all of them,
// and 34, 35, 55 and 56 are times in the Chinese ones and dates in the others.
Shows builtInShows(int formatId) {
    if (formatId == 32 || formatId == 33)
        return Shows::Time;
    if (formatId == 34 || formatId == 35 || formatId == 55 || formatId == 56)
        return Shows::DateOrTime;
    if ((formatId >= 14 && formatId <= 17) || (formatId >= 27 && formatId <= 36) || (formatId >= 50 && formatId <= 58))
        return Shows::Date;
    if (formatId == 22)
        return Shows::DateTime;
    if ((formatId >= 18 && formatId <= 21) || (formatId >= 45 && formatId <= 47))
        return Shows::Time;
    return Shows::Number;
}

}

namespace {

bool startsWithNoCase(QStringView code, qsizetype i, QLatin1StringView word) {
    return code.sliced(i).startsWith(word, Qt::CaseInsensitive);
}

// Whether the m's from `i` to `end` are minutes: after an hour, or before
// seconds ("h:mm", "mm:ss"). Otherwise they are a month, as are three or more.
bool minutesAt(QStringView code, qsizetype i, qsizetype end, bool afterHour) {
    if (end - i > 2)
        return false;
    if (afterHour)
        return true;
    for (qsizetype j = end; j < code.size() && code[j] != QLatin1Char(';'); ++j)
        if (code[j].isLetter())
            return code[j].toLower() == QLatin1Char('s');
    return false;
}

}

Shows formatShows(int formatId, std::optional<QStringView> formatCode) {
    if (!formatCode)
        return builtInShows(formatId);
    // Letters count outside quoted text, escapes and [..] sections (colours,
    // locales), but elapsed hours, minutes and seconds ([h], [mm] ...) show a
    // time. A month alone ("mmm") and an era ("ggge") show a date too.
    const QStringView code = formatCode->first(std::min(formatCode->size(), detail::MaxFormatCode));
    bool date = false, time = false, afterHour = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                break;
            const QStringView inside = code.sliced(i + 1, close - i - 1);
            const auto elapsed = [&](char unit) {
                return !inside.isEmpty() && std::all_of(inside.begin(), inside.end(), [&](QChar x) { return x.toLower() == QLatin1Char(unit); });
            };
            time = time || elapsed('h') || elapsed('m') || elapsed('s');
            afterHour = afterHour || elapsed('h');
            i = close;
        } else if (c == QLatin1Char(';')) {
            break;   // only the first section decides
        } else if (startsWithNoCase(code, i, QLatin1StringView("general"))) {
            i += 6;
        } else if (startsWithNoCase(code, i, QLatin1StringView("am/pm")) || startsWithNoCase(code, i, QLatin1StringView("a/p"))) {
            time = true;
            i += startsWithNoCase(code, i, QLatin1StringView("am/pm")) ? 4 : 2;
        } else if (c == QLatin1Char('m')) {
            qsizetype end = i;
            while (end < code.size() && code[end].toLower() == QLatin1Char('m'))
                ++end;
            if (minutesAt(code, i, end, afterHour))
                time = true;
            else
                date = true;
            afterHour = false;
            i = end - 1;
        } else if (c == QLatin1Char('e')) {
            // "E+" and "E-" are a number's exponent; any other "e" is an era's year.
            const bool exponent = i + 1 < code.size() && (code[i + 1] == QLatin1Char('+') || code[i + 1] == QLatin1Char('-'));
            date = date || !exponent;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('g')) {
            date = true;
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            time = afterHour = true;
        } else if (c == QLatin1Char('s')) {
            time = true;
        }
    }
    return date ? (time ? Shows::DateTime : Shows::Date) : time ? Shows::Time : Shows::Number;
}

namespace {

// The most digits a format pads to that is read as padding: a spreadsheet
// keeps 15 significant digits, and no number a school writes is longer than
// an identity number; a longer run of zeros is no layout of digits.
constexpr int MostPaddedDigits = 30;

// The padding of a format's first section when it is digit placeholders
// alone: '#'s, then '0's, then a point with '0's and '#'s after it; colours
// and a locale without a currency sign ("[Red]", "[$-409]") show no text.
// Nothing for any other code.
NumberFormat paddingOf(QStringView code) {
    NumberFormat none;
    NumberFormat f;
    bool point = false, zeroSeen = false, optionalDecimal = false;
    int zeros = 0;
    qsizetype i = 0;
    for (; i < code.size() && code[i] != QLatin1Char(';'); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return none;
            const QStringView inside = code.sliced(i + 1, close - i - 1);
            const bool condition = !inside.isEmpty() && (inside[0] == QLatin1Char('<') || inside[0] == QLatin1Char('>') || inside[0] == QLatin1Char('='));
            const bool symbol = inside.startsWith(QLatin1Char('$')) && !inside.startsWith(QLatin1String("$-"));
            if (condition || symbol)
                return none;
            i = close;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c == QLatin1Char('#') && !point && !zeroSeen) {
            // A leading '#' shows a digit only where the number has one.
        } else if (c == QLatin1Char('0') && !point) {
            zeroSeen = true;
            ++zeros;
        } else if (c == QLatin1Char('0') && point && !optionalDecimal) {
            ++f.shownDecimals;
            ++f.decimals;
        } else if (c == QLatin1Char('#') && point) {
            optionalDecimal = true;
            ++f.decimals;
        } else {
            return none;
        }
        if (zeros > MostPaddedDigits || f.decimals > MostPaddedDigits)
            return none;
    }
    if (zeros < 2)
        return none;
    f.wholeDigits = quint8(zeros);
    // The sections after the first: quoted texts and [..] may hold a ';'.
    for (; i < code.size() && f.sections < 4; ++i) {
        if (code[i] == QLatin1Char(';')) {
            ++f.sections;
        } else if (code[i] == QLatin1Char('"')) {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? code.size() : close;
        } else if (code[i] == QLatin1Char('\\')) {
            ++i;
        }
    }
    return f;
}

}

NumberFormat formatOf(int formatId, std::optional<QStringView> formatCode) {
    NumberFormat format;
    format.shows = formatShows(formatId, formatCode);
    // Of the built-in formats none pads: "0" is a single zero.
    if (format.shows == Shows::Number && formatCode) {
        const NumberFormat padding = paddingOf(formatCode->first(std::min(formatCode->size(), detail::MaxFormatCode)));
        if (padding.wholeDigits)
            format = padding;
    }
    return format;
}

QString paddedText(double value, const NumberFormat& format) {
    if (format.wholeDigits == 0 || format.shows != Shows::Number || !std::isfinite(value))
        return {};
    if ((value < 0 && format.sections >= 2) || (value == 0 && format.sections >= 3))
        return {};
    // The number's 15 significant digits and where its point falls among them.
    std::string digits = "0";
    int point = 1;
    if (value != 0) {
        char text[MaxNumberChars];
        char* end = std::to_chars(text, text + MaxNumberChars, std::fabs(value), std::chars_format::scientific, 14).ptr;
        char* e = std::find(text, end, 'e');
        digits.assign(1, text[0]);
        digits.append(text + 2, e);
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
        point = exponent + 1;
    }
    // Rounded at the format's last decimal, half away from zero.
    const int keep = point + format.decimals;
    if (keep < 0) {
        digits = "0";
        point = 1;
    } else if (keep < int(digits.size())) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        for (int k = keep - 1; up && k >= 0; --k) {
            if (digits[size_t(k)] < '9') {
                ++digits[size_t(k)];
                break;
            }
            digits[size_t(k)] = '0';
            if (k == 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        if (up && keep == 0) {
            digits = "1";
            ++point;
        }
    }
    const auto digitAt = [&](int at) { return at >= 0 && at < int(digits.size()) ? digits[size_t(at)] : '0'; };
    std::string whole;
    for (int at = 0; at < point; ++at)
        whole += digitAt(at);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (int(whole.size()) < format.wholeDigits)
        whole.insert(0, size_t(format.wholeDigits) - whole.size(), '0');
    std::string fraction;
    for (int k = 0; k < format.decimals; ++k)
        fraction += digitAt(point + k);
    while (int(fraction.size()) > format.shownDecimals && fraction.back() == '0')
        fraction.pop_back();
    const bool nonZero = (whole + fraction).find_first_not_of('0') != std::string::npos;
    std::string shown = (value < 0 && nonZero ? "-" : "") + whole;
    if (!fraction.empty())
        shown += '.' + fraction;
    return QString::fromLatin1(shown.data(), qsizetype(shown.size()));
}

QString calendarText(double serial, bool epoch1904) {
    // Past some thousands of years a serial names no day a calendar counts.
    if (!std::isfinite(serial) || std::fabs(serial) > 1e9)
        return {};
    const QDate date = (epoch1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(qint64(std::floor(serial)));
    if (!date.isValid())
        return {};
    static const QDate Gregorian(1582, 10, 15);
    const QString format = QStringLiteral("dd-MM-yyyy");
    return date < Gregorian ? date.toString(format, QCalendar(QCalendar::System::Julian)) : date.toString(format);
}

namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Whether an escape "_xHHHH_" starts at `i`.
bool escapeAt(QStringView text, qsizetype i) {
    if (i + 6 >= text.size() || text[i] != QLatin1Char('_') || text[i + 1] != QLatin1Char('x') || text[i + 6] != QLatin1Char('_'))
        return false;
    return std::all_of(text.begin() + i + 2, text.begin() + i + 6, isHexDigit);
}

// Whether a spreadsheet would read the text at `i` as an escape: Excel reads
// "_xHHHH_", LibreOffice also the short forms of one to three hex digits
// ("_x1_", "_x1F_", "_x00A_").
bool readAsEscape(QStringView text, qsizetype i) {
    if (i + 3 >= text.size() || text[i] != QLatin1Char('_') || text[i + 1] != QLatin1Char('x'))
        return false;
    qsizetype digits = 0;
    while (digits < 4 && i + 2 + digits < text.size() && isHexDigit(text[i + 2 + digits]))
        ++digits;
    return digits > 0 && i + 2 + digits < text.size() && text[i + 2 + digits] == QLatin1Char('_');
}

bool xmlCarries(QChar character) {
    const char16_t c = character.unicode();
    if (c < 0x20)
        return c == u'\t' || c == u'\n';
    return c != 0xFFFE && c != 0xFFFF;
}

}

QString unescapeText(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!escapeAt(text, i)) {
            out.append(text[i]);
            continue;
        }
        out.append(QChar(QStringView(text).sliced(i + 2, 4).toUShort(nullptr, 16)));
        i += 6;
    }
    return out;
}

QString escapeText(const QString& text, qsizetype max, bool* cut) {
    if (cut)
        *cut = false;
    // Most texts need no escape and fit: they are handed on as they are.
    qsizetype i = 0;
    while (i < text.size() && xmlCarries(text[i]) && !readAsEscape(text, i))
        ++i;
    if (i == text.size() && text.size() <= max)
        return text;
    QString out;
    out.reserve(std::min(text.size() + 7, max));
    out.append(QStringView(text).first(std::min(i, max)));
    if (out.size() > 0 && out.size() < text.size() && out.back().isHighSurrogate() && text[out.size()].isLowSurrogate())
        out.chop(1);
    if (i > max) {
        if (cut)
            *cut = true;
        return out;
    }
    for (; i < text.size(); ++i) {
        if (!readAsEscape(text, i) && xmlCarries(text[i])) {
            const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            if (out.size() + units > max)
                break;
            out.append(QStringView(text).sliced(i, units));
            i += units - 1;
            continue;
        }
        if (out.size() + 7 > max)
            break;
        out.append(QStringLiteral("_x%1_").arg(QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    if (cut)
        *cut = i < text.size();
    return out;
}

qsizetype oneLineBreaks(char* text, qsizetype size) {
    char* from = static_cast<char*>(std::memchr(text, '\r', size_t(size)));
    if (!from)
        return size;
    char* to = from;
    for (const char* end = text + size; from < end; ++from) {
        if (*from != '\r') {
            *to++ = *from;
            continue;
        }
        *to++ = '\n';
        if (from + 1 < end && from[1] == '\n')
            ++from;
    }
    return to - text;
}

}
