/*
 * Parses, builds, scales and prints Fixed4 values. Arithmetic is done in 128-bit integers and
 * narrowed through one range check, so a result outside a signed 64-bit count of ten-thousandths
 * comes back empty instead of wrapping.
 */
#include "utilities/Fixed4.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace utilities {
namespace {

constexpr qint64 Scale = 10000;

std::optional<Fixed4> checked(__int128 raw) {
    if (raw > std::numeric_limits<qint64>::max() || raw < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Fixed4::fromRaw(qint64(raw));
}

}

// Whole values above 922337203685477 in magnitude fail once they are multiplied by 10000.
std::optional<Fixed4> Fixed4::fromInteger(qint64 value) { return checked(__int128(value) * Scale); }

std::optional<Fixed4> Fixed4::fromText(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // One leading sign is accepted, either the ASCII character or the locale's own sign text. A
    // second sign falls through to the digit loop and fails there.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t.mid(i).startsWith(locale.negativeSign()))) {
        negative = true;
        i += t[i] == QLatin1Char('-') ? 1 : int(locale.negativeSign().size());
    } else if (i < t.size() && (t[i] == QLatin1Char('+') || t.mid(i).startsWith(locale.positiveSign()))) {
        i += t[i] == QLatin1Char('+') ? 1 : int(locale.positiveSign().size());
    }
    const QString separator = locale.decimalPoint();
    __int128 whole = 0;
    QString fraction;
    bool digits = false, inFraction = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // Only ASCII digits count. A grouping separator, an exponent, an inner blank or a second
        // decimal separator ends the parse with no value, and the whole part is range-checked as
        // it grows.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            if (inFraction) {
                fraction += c;
            } else {
                whole = whole * 10 + (c.unicode() - '0');
                if (whole > __int128(std::numeric_limits<qint64>::max()))
                    return std::nullopt;
            }
        } else if (!inFraction && t.mid(i).startsWith(separator)) {
            inFraction = true;
            i += int(separator.size()) - 1;
        } else {
            return std::nullopt;
        }
    }
    // A text with no digit at all, such as a lone sign, fails; ".5" and "5." are both accepted.
    if (!digits)
        return std::nullopt;
    __int128 raw = whole * Scale;
    const QString kept = fraction.left(4).leftJustified(4, QLatin1Char('0'));
    raw += kept.toInt();
    const QString rest = fraction.mid(4);
    // Extra places are rounded on the magnitude, before the sign is applied. "0.12345" is an exact
    // half over raw 1234, which is even, so it stays 0.1234; "0.12355" over odd 1235 becomes 1236.
    if (!rest.isEmpty()) {
        const bool aboveHalf = rest[0] > QLatin1Char('5') ||
                               (rest[0] == QLatin1Char('5') && rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
        const bool exactHalf = rest[0] == QLatin1Char('5') && !aboveHalf;
        if (aboveHalf || (exactHalf && raw % 2 != 0))
            ++raw;
    }
    return checked(negative ? -raw : raw);
}

std::optional<Fixed4> Fixed4::fromDouble(double value) {
    // std::nearbyint follows the current floating-point rounding mode, which by default is nearest
    // with ties to even.
    const double scaled = std::nearbyint(value * double(Scale));
    // 2^63 is the first double beyond the range.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
        return std::nullopt;
    return Fixed4(qint64(scaled));
}

std::optional<Fixed4> Fixed4::times(qint64 factor) const { return checked(__int128(raw_) * factor); }

// amount is in whole units: 212 minus 32 takes raw 2120000 to 1800000, which is 180.
std::optional<Fixed4> Fixed4::minus(qint64 amount) const { return checked(__int128(raw_) - __int128(amount) * Scale); }

QString Fixed4::toText(const QLocale& locale) const {
    const bool negative = raw_ < 0;
    // Negating in unsigned arithmetic keeps the most negative raw value from overflowing. The
    // fraction is padded to four digits and its trailing zeros dropped: raw 25000 prints "2.5",
    // and raw -177778 prints "-17.7778". The minus sign is always ASCII, whatever the locale.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(raw_) : raw_;
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / Scale);
    QString fraction = QStringLiteral("%1").arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    return out;
}

}
