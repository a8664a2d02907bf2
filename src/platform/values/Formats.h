#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Amounts and values as the screens, the grid and the reports show them.
namespace values {

// The amount format name: amounts with two decimals and Indian digit grouping.
inline const QString AmountFormat = QStringLiteral("#,##0.00");

// The largest amount the four-decimal fixed-point amount type holds.
inline constexpr double LargestAmount = 922337203685477.5807;
bool amountFits(double amount);

// An amount, first rounded to the four decimals the amount type keeps, with
// `decimals` decimals: ".5" for 0.5 unless `leadingZero`; Indian digit grouping
// (12,34,567.89) unless it is off; a negative amount as " -x" or, with
// `brackets`, "(x)".
QString formatAmount(double amount, int decimals = 2, bool leadingZero = true, bool brackets = false,
                     bool grouping = true);
// The same for any value, read as a number the old way (Val, so "1,234" is 1).
// No text for Null: the caller reports the invalid use of Null.
std::optional<QString> formatAmountValue(const QVariant& amount, int decimals = 2, bool leadingZero = true,
                                         bool brackets = false, bool grouping = true);

// A number in a pattern of "0", "#" and ",": as many decimals as the pattern
// has after its point; thousands grouped in threes (1,234,567) when it has a ",".
QString formatNumberPattern(double number, const QString& pattern);

// A value in one of the program's format names: AmountFormat is an amount;
// other number patterns ("0.00", "#,##0") read the value the old way; any other
// name is a date pattern of the old runtime ("dd-MM-yyyy", "yyyy,mm,dd",
// "hh:mm AM/PM": mm is the month unless it follows an hour). A value that is
// no date comes back as its text. No text for a Null amount: the caller
// reports the invalid use of Null.
std::optional<QString> formatValue(const QVariant& value, const QString& formatName);

// A value as a report layout's field shows it in `format`: a date pattern
// ("dd-MM-yyyy") for a date or stored ISO text; a number pattern ("0", "0.00",
// "#,##0.00", thousands in threes as printed lists have them) for a value
// that is a number, anything else as stored; no format: as stored, numbers in
// their plain form. Null shows as empty text.
QString layoutValue(const QVariant& value, const QString& format);

}
