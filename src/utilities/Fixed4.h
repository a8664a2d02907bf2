#pragma once

#include <QString>
#include <optional>

class QLocale;

namespace utilities {

// A decimal with exactly four places: a signed 64-bit count of ten-thousandths.
// Every operation that would leave the range gives no value instead of wrapping.
class Fixed4 {
public:
    constexpr Fixed4() = default;
    static constexpr Fixed4 fromRaw(qint64 raw) { return Fixed4(raw); }
    static std::optional<Fixed4> fromInteger(qint64 value);
    // Plain decimal text with an optional sign and the locale's decimal separator,
    // blanks around it allowed; more than four places round half to even.
    static std::optional<Fixed4> fromText(const QString& text, const QLocale& locale);
    // Rounds to the nearest ten-thousandth, half to even.
    static std::optional<Fixed4> fromDouble(double value);

    qint64 raw() const { return raw_; }
    double toDouble() const { return double(raw_) / 10000.0; }
    std::optional<Fixed4> times(qint64 factor) const;
    std::optional<Fixed4> minus(qint64 amount) const;
    // No grouping, no exponent, no trailing zeros: "0", "-17.7778", "10000000000".
    QString toText(const QLocale& locale) const;

    friend bool operator==(Fixed4 a, Fixed4 b) { return a.raw_ == b.raw_; }

private:
    constexpr explicit Fixed4(qint64 raw) : raw_(raw) {}
    qint64 raw_ = 0;
};

}
