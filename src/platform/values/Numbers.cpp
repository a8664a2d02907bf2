/*
 * Reads and writes numbers the way the old runtime and spreadsheet users write them. Val is the
 * lenient leading-number reader. textToDouble is the strict reader, using the separators held in
 * one static LocaleInfo, which setNumberLocale replaces; textToBool and rVal build on
 * textToDouble. generalForm, and so doubleToText and singleToText, reads the same shared
 * separators, so a locale change affects every later call of these. writtenNumber is a separate
 * strict reader for numbers typed into cells, and exactWholeNumber keeps integer keys exact.
 */
#include "platform/values/Numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace values {

double Val(const QString& text) {
    // Blanks, tabs and line feeds are skipped wherever they stand.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s.append(c);

    // Only &H and &O switch base. Any other letter after & leaves base 0, and the decimal reading
    // below finds no digit at "&", giving 0.
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar kind = s[1].toUpper();
        int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base) {
            qint64 value = 0;
            int i = 2;
            for (; i < s.size(); ++i) {
                bool ok = false;
                // Each character is parsed alone in the base, so the first non-digit (or an 8 or 9
                // in octal) ends the number: "&H1G" is 1.
                const int digit = QStringView(s).mid(i, 1).toInt(&ok, base);
                // Digits past the 64-bit range are not read.
                if (!ok || value > (std::numeric_limits<qint64>::max() - digit) / base)
                    break;
                value = value * base + digit;
            }
            // The old engine read short literals as signed 16- or 32-bit numbers.
            if (value > 0x7FFF && value <= 0xFFFF)
                value -= 0x10000;
            else if (value > 0x7FFFFFFF && value <= 0xFFFFFFFFLL)
                value -= 0x100000000LL;
            // Example: "&H8000" gives -32768, "&H10000" stays 65536, and "&HFFFFFFFF" gives -1.
            return double(value);
        }
    }

    // An optional sign, ASCII digits and the first point are copied as C text for strtod. A second
    // point or any other character ends the number, so "1.2.3" is 1.2 and "1,234" is 1.
    QByteArray number;
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        number.append(char(s[i++].toLatin1()));
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            number.append(char(c.unicode()));
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number.append('.');
            point = true;
        } else {
            break;
        }
    }
    // A sign or point with no digit, such as "-" or ".", reads as 0.
    if (!digits)
        return 0.0;
    // D is accepted as an exponent letter and written as e. An exponent with no digits, as in
    // "12E", is dropped, and 12 is read.
    if (i < s.size() && (s[i].toUpper() == QLatin1Char('E') || s[i].toUpper() == QLatin1Char('D'))) {
        int j = i + 1;
        QByteArray exponent("e");
        if (j < s.size() && (s[j] == QLatin1Char('-') || s[j] == QLatin1Char('+')))
            exponent.append(char(s[j++].toLatin1()));
        bool expDigits = false;
        for (; j < s.size() && s[j].isDigit() && s[j].unicode() < 128; ++j) {
            exponent.append(char(s[j].unicode()));
            expDigits = true;
        }
        if (expDigits)
            number.append(exponent);
    }
    return std::strtod(number.constData(), nullptr);
}

// Numeric and Bool variants convert directly (true gives 1); strings, dates and other types go
// through the text reading.
double Val(const QVariant& value) {
    if (value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return value.toDouble();
    default:
        return Val(value.toString());
    }
}

// 15 significant digits drop binary noise: 0.1 + 0.2 prints "0.3".
QString plainNumber(double value) {
    // A negative zero from arithmetic reads as plain 0.
    return QString::number(value == 0 ? 0.0 : value, 'g', 15);
}

namespace {

// The locale with its two separators looked up once: rVal runs for every
// text a row is added with.
struct LocaleInfo {
    QLocale locale;
    QString group;
    QString point;
    // The separators are copied when the object is built, so only setNumberLocale brings in a
    // different locale's separators.
    explicit LocaleInfo(const QLocale& l) : locale(l), group(l.groupSeparator()), point(l.decimalPoint()) {}
};

LocaleInfo& currentLocale() {
    // Built from the default QLocale on first use. setNumberLocale assigns over this same object,
    // so references returned earlier see the new values.
    static LocaleInfo value{QLocale()};
    return value;
}

std::optional<double> radixNumber(const QString& digits, int radix) {
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // toULongLong rejects any non-digit and any value past 64 bits, so "&HZZ" gives no number.
    const qulonglong raw = digits.toULongLong(&ok, radix);
    if (!ok)
        return std::nullopt;
    // The old runtime gave the literal the smallest signed type that holds its
    // digits, so &HFFFF is -1 and &HFFFFFFFF is -1 as well.
    const int shortDigits = radix == 16 ? 4 : 6;
    // Short literals within 16 bits wrap as signed: "&HFFFF" is -1 and "&O177777" is -1. "&H0FFFF"
    // has five digits, so it stays 65535.
    if (digits.size() <= shortDigits && raw <= 0xFFFFu)
        return double(qint16(quint16(raw)));
    if (raw <= 0xFFFFFFFFu)
        return double(qint32(quint32(raw)));
    // Values past 32 bits are no number.
    return std::nullopt;
}

}  // namespace

void setNumberLocale(const QLocale& locale) { currentLocale() = LocaleInfo(locale); }
const QLocale& numberLocale() { return currentLocale().locale; }

std::optional<double> textToDouble(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // The size must be above 2, so "&H" alone falls through to the decimal reading and fails there
    // for want of digits.
    if (s.size() > 2 && s.at(0) == u'&') {
        const QChar kind = s.at(1).toUpper();
        if (kind == u'H')
            return radixNumber(s.mid(2), 16);
        if (kind == u'O')
            return radixNumber(s.mid(2), 8);
    }
    const QString& group = currentLocale().group;
    const QString& point = currentLocale().point;
    QString plain;   // the number rewritten in the C form for the final reading
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    if (s.at(i) == u'+' || s.at(i) == u'-') {
        negative = s.at(i) == u'-';
        ++i;
    }
    bool digits = false, inFraction = false;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            plain += c;
            digits = true;
            ++i;
        } else if (!inFraction && !group.isEmpty() && QStringView(s).mid(i, group.size()) == group && digits) {
            i += int(group.size());
        } else if (!inFraction && QStringView(s).mid(i, point.size()) == point) {
            plain += u'.';
            inFraction = true;
            i += int(point.size());
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (s.at(i).toUpper() == u'E' || s.at(i).toUpper() == u'D')) {
        QString exponent = QStringLiteral("e");
        int j = i + 1;
        if (j < n && (s.at(j) == u'+' || s.at(j) == u'-'))
            exponent += s.at(j++);
        const int firstDigit = j;
        while (j < n && s.at(j).isDigit() && s.at(j).unicode() < 128)
            exponent += s.at(j++);
        // Unlike Val, an exponent letter without digits makes the whole text no number.
        if (j == firstDigit)
            return std::nullopt;
        plain += exponent;
        i = j;
    }
    while (i < n && s.at(i).isSpace())
        ++i;
    // Blanks may stand before a trailing sign, so "12 -" is -12. A trailing sign is taken only
    // when no leading minus came first.
    if (i < n && !negative && (s.at(i) == u'-' || s.at(i) == u'+')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    // Anything left over, such as "12abc", rejects the whole text.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A result too large for a double is no number, not infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<bool> textToBool(const QString& text) {
    const QString s = text.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any number text counts: "0" is false, "-1" and "0.5" are true, and "yes" gives none.
    if (const auto number = textToDouble(s))
        return *number != 0.0;
    return std::nullopt;
}

static QString generalForm(double value, int digits) {
    // Zero, including -0, prints as "0".
    if (value == 0.0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', digits);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // 1e+20 is written 1E+20, and the exponent keeps at least two digits.
        QString mantissa = text.left(e);
        const QChar sign = text.at(e + 1);
        QString power = text.mid(e + 2);
        // Leading zeros of the exponent are cut to two digits, and a single digit gets one, so
        // "1e+5" becomes "1E+05".
        while (power.size() > 2 && power.startsWith(u'0'))
            power.remove(0, 1);
        if (power.size() < 2)
            power.prepend(u'0');
        text = mantissa + u'E' + sign + power;
    }
    const QString& point = currentLocale().point;
    // Only the decimal point is localised; the 'g' form has no group separators to replace.
    if (point != QLatin1String("."))
        text.replace(u'.', point);
    return text;
}

QString doubleToText(double value) { return generalForm(value, 15); }
QString singleToText(float value) { return generalForm(double(value), 7); }

double rVal(const QString& text) {
    // Upper-casing first lets "&h" and "e" match the upper-case checks below.
    const QString s = text.toUpper().trimmed();
    if (s.isEmpty())
        return 0.0;
    QString collected;
    int start = 0;
    if (s.startsWith(QLatin1String("&H")) || s.startsWith(QLatin1String("&O"))) {
        collected = s.left(2);
        start = 2;
    }
    const bool hex = collected == QLatin1String("&H");
    const int length = int(s.size());
    int code = 0;
    for (int i = start; i < length; ++i) {
        const QChar ch = s.at(i);
        // A character outside the 8-bit range has no code of its own here; the
        // previous character's code stands in for it.
        if (ch.unicode() <= 255)
            code = ch.unicode();
        // Example: "$ 1,234.50" skips the $ and the blank, collects "1,234.50", and textToDouble
        // in an English locale gives 1234.5.
        if ((code >= '0' && code <= '9') || code == 'E' || code == ',' || code == '-' || code == '.')
            collected += ch;
        else if (code == '$' || code == 163 || code == ' ')
            continue;
        else if (code >= 44 && code <= 57)
            continue;
        else if (hex && code >= 'A' && code <= 'F')
            collected += ch;
        else
            break;
    }
    // With nothing numeric collected, "TRUE" gives -1, while "FALSE" and unreadable text give 0.
    if (collected.isEmpty()) {
        const auto flag = textToBool(s);
        return flag ? (*flag ? -1.0 : 0.0) : 0.0;
    }
    auto value = textToDouble(collected);
    // A reading that fails or gives zero is tried once more with every point turned into a comma;
    // if that fails as well, the result is 0.
    if (!value || *value == 0.0) {
        QString commas = collected;
        commas.replace(u'.', u',');
        value = textToDouble(commas);
    }
    return value ? *value : 0.0;
}

namespace {

// The marks a price may start with; a word with a point before the same word without.
constexpr char32_t CurrencySigns[] = {U'\u20B9', U'$', U'\u00A3', U'\u20AC', U'\u00A5', U'\u09F3', U'\u20A8'};
// Tried in list order against the text, with letters compared by sameLetters.
const std::u32string CurrencyWords[] = {U"Rs.", U"Rs", U"Re.", U"Re", U"INR", U"\u0930\u0941.", U"\u0930\u0941",
                                        U"\u0930\u0942.", U"\u0930\u0942"};

// Case is folded only for ASCII characters; all others must match exactly.
bool sameLetters(char32_t a, char32_t b) { return a == b || (a < 128 && b < 128 && std::tolower(int(a)) == std::tolower(int(b))); }

// Whether the groups of a whole part's digits, between its commas, are grouped
// as spreadsheets group them: in threes, or the Indian way (the last three,
// then twos).
bool groupedAsWritten(const std::vector<int>& groups) {
    // Text with no comma forms one group and always passes.
    if (groups.size() < 2)
        return true;
    if (groups.back() != 3 || groups.front() < 1)
        return false;
    const auto middle = [&](int size) {
        return std::all_of(groups.begin() + 1, groups.end() - 1, [&](int g) { return g == size; });
    };
    // Example: "1,20,000" has groups 1, 2, 3, with a first group of at most 2 and twos between, so
    // it passes. "12,000,00" ends in two digits, and "1,200,00,000" mixes 3 and 2 between its
    // ends; both fail.
    return (groups.front() <= 3 && middle(3)) || (groups.front() <= 2 && middle(2));
}

}

std::optional<double> writtenNumber(const QString& text) {
    const QList<uint> units = text.toUcs4();
    const std::u32string s(units.begin(), units.end());
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < s.size() && QChar::isSpace(s[i]))
            ++i;
    };
    bool negative = false, sign = false;
    const auto takeSign = [&] {
        // Only one sign is taken; it may stand before or after the currency mark, so "-₹450" and
        // "₹ -450" both read -450.
        if (sign || i >= s.size() || (s[i] != U'-' && s[i] != U'+' && s[i] != U'\u2212'))
            return;
        negative = s[i] != U'+';
        sign = true;
        ++i;
        skipBlanks();
    };
    const auto takeCurrency = [&] {
        if (i < s.size() && std::find(std::begin(CurrencySigns), std::end(CurrencySigns), s[i]) != std::end(CurrencySigns)) {
            ++i;
            return true;
        }
        for (const std::u32string& word : CurrencyWords)
            if (s.size() - i >= word.size() && std::equal(word.begin(), word.end(), s.begin() + std::ptrdiff_t(i), sameLetters)) {
                i += word.size();
                return true;
            }
        return false;
    };
    skipBlanks();
    takeSign();
    if (takeCurrency()) {
        skipBlanks();
        takeSign();
    }
    // Every digit of one script: the character its zero is.
    char32_t zero = 0;
    bool mixed = false;
    // The first digit fixes the script by its zero's code point. A later digit from another script
    // sets mixed, and the text is then rejected.
    const auto digitAt = [&](size_t at) {
        if (at >= s.size() || QChar::category(s[at]) != QChar::Number_DecimalDigit)
            return -1;
        const int value = QChar::digitValue(s[at]);
        if (value < 0)
            return -1;
        if (zero == 0)
            zero = s[at] - char32_t(value);
        mixed = mixed || s[at] - char32_t(value) != zero;
        return value;
    };
    std::string plain;
    // A comma needs a digit before it, so ",12" and "1,,2" end the loop early and are rejected.
    std::vector<int> groups{0};
    for (; i < s.size(); ++i) {
        if (const int d = digitAt(i); d >= 0) {
            plain += char('0' + d);
            ++groups.back();
        } else if (s[i] == U',' && groups.back() > 0) {
            groups.push_back(0);
        } else {
            break;
        }
    }
    if (!groupedAsWritten(groups))
        return std::nullopt;
    bool digits = !plain.empty();
    // Only a point marks decimals. "12,5" has already failed the grouping check, since its last
    // group is not three digits.
    if (i < s.size() && s[i] == U'.') {
        plain += '.';
        for (++i;; ++i) {
            const int d = digitAt(i);
            if (d < 0)
                break;
            plain += char('0' + d);
            digits = true;
        }
        plain += '0';   // "12." is 12
    }
    if (!digits || mixed)
        return std::nullopt;
    if (i < s.size() && (s[i] == U'E' || s[i] == U'e')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == U'+' || s[j] == U'-'))
            exponent += char(s[j++]);
        const size_t first = j;
        // Exponent digits must be ASCII, unlike those of the mantissa.
        for (; j < s.size() && s[j] >= U'0' && s[j] <= U'9'; ++j)
            exponent += char(s[j]);
        if (j == first)
            return std::nullopt;
        plain += exponent;
        i = j;
    }
    skipBlanks();
    // Prices in India are written "Rs. 450/-".
    if (s.size() - i >= 2 && s[i] == U'/' && s[i + 1] == U'-')
        i += 2;
    skipBlanks();
    // Any other trailing text, such as "12A", rejects the whole text.
    if (i != s.size())
        return std::nullopt;
    bool ok = false;
    const double value = QByteArray::fromStdString(plain).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // A zero keeps no minus, so "-0" reads 0.
    return negative && value != 0 ? -value : value;
}

std::optional<qint64> exactWholeNumber(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));   // as the number reader does
    // ASCII digits with an optional sign only; "1.0" and "1e3" give none.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(digits).hasMatch())
        return std::nullopt;
    bool ok = false;
    // Digits past the 64-bit range fail toLongLong and give none.
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}
