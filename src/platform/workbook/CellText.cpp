#include "platform/workbook/CellText.h"

#include "platform/values/Dates.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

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

QString serialDateText(double serial, bool epoch1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465)
        return {};
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (epoch1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else if (days >= 1)
        // Serials before March 1900 count the day 29 February 1900 that never was.
        date = QDate(1899, 12, 31).addDays(days);
    return values::displayDate(date);
}

QString isoDateText(const QString& text) { return values::isoTextAsDisplayDate(text); }

bool isDateFormat(int formatId, const QString& formatCode) {
    if ((formatId >= 14 && formatId <= 17) || formatId == 22 || (formatId >= 27 && formatId <= 36)
        || (formatId >= 50 && formatId <= 58))
        return true;
    if (formatId < 164 && formatCode.isEmpty())
        return false;
    // A custom format shows a date when it has day or year letters outside
    // quoted text, escapes and [..] sections (colours, locales, elapsed time).
    bool quoted = false;
    for (int i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int close = formatCode.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return false;
            i = close;
        } else if (c == QLatin1Char(';')) {
            return false;   // only the first section decides
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('y'))
                return true;
        }
    }
    return false;
}

QString unescapeText(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x')
            && text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

}
