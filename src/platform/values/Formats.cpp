#include "platform/values/Formats.h"

#include "platform/values/Dates.h"
#include "platform/values/Numbers.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace values {

// NaN and infinities fail, as does any magnitude above LargestAmount; the bound itself passes.
bool amountFits(double amount) { return std::isfinite(amount) && std::fabs(amount) <= LargestAmount; }

QString formatAmount(double amount, int decimals, bool leadingZero, bool brackets, bool grouping) {
    // The amount type keeps four decimals.
    const double value = std::round(amount * 10000.0) / 10000.0;
    // The sign is taken after rounding. So -0.00004 becomes -0.0, which is not below zero, and
    // shows as "0.00" with no minus.
    const bool negative = value < 0;
    // Built once on first call and shared by every later call. Only the absolute value is
    // formatted, and the sign is added afterwards.
    static const QLocale india(QLocale::English, QLocale::India);
    QString s = grouping ? india.toString(std::fabs(value), 'f', decimals)
                         : QString::number(std::fabs(value), 'f', decimals);
    // Only a bare "0." start is shortened, so 0.5 gives ".5" while 10.5 keeps its digits. With 0
    // decimals the text "0" has no point and stays as it is.
    if (!leadingZero && s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (negative)
        s = brackets ? QLatin1Char('(') + s + QLatin1Char(')') : QStringLiteral(" -") + s;
    return s;
}

std::optional<QString> formatAmountValue(const QVariant& amount, int decimals, bool leadingZero, bool brackets,
                                         bool grouping) {
    if (amount.isNull())
        return std::nullopt;
    return formatAmount(Val(amount), decimals, leadingZero, brackets, grouping);
}

QString formatNumberPattern(double number, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    // Every character after the first point counts, so "0.00" and "#,##0.0#" both give 2, and a
    // pattern with no point gives 0.
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    // A comma anywhere turns on English grouping in threes; where the comma stands is not used.
    if (pattern.contains(QLatin1Char(',')))
        return QLocale(QLocale::English).toString(number, 'f', decimals);
    return QString::number(number, 'f', decimals);
}

namespace {

// An old runtime date pattern as a Qt one: mm is the month unless it follows h;
// with AM/PM the hours are those of the twelve-hour clock.
QString qtDatePattern(const QString& pattern) {
    // AM/PM anywhere in the pattern makes every hour run twelve-hour ("h"); otherwise it is "H".
    const QLatin1Char hour(pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ? 'h' : 'H');
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        // The marker is copied as Qt's "AP" before letter runs are measured, so its M is never
        // read as a month.
        if (QStringView(pattern).mid(i).startsWith(QLatin1String("AM/PM"), Qt::CaseInsensitive)) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        }
        const QChar c = pattern[i];
        // A run gathers repeats of one letter in any case, so "MM" and "mm" are handled alike.
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run].toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('m')) {
            // Example: "hh:mm" gives "HH:mm" because the m run follows an hour, while "dd-mm-yyyy"
            // gives "dd-MM-yyyy". Runs of three or more m's are always the month.
            out += QString(run, afterHour && run <= 2 ? QLatin1Char('m') : QLatin1Char('M'));
        } else if (lower == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else if (lower == QLatin1Char('h')) {
            out += QString(run, hour);
            afterHour = true;
        } else if (lower == QLatin1Char('d') || lower == QLatin1Char('y') || lower == QLatin1Char('s')) {
            out += QString(run, lower);
        } else {
            // Letters with no meaning here are quoted so that Qt prints them as they stand.
            if (c.isLetter())
                out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
            else
                out += QString(run, c);
        }
        // Any letter other than h ends the hour context, but punctuation between the hour and the
        // minutes keeps it.
        if (lower.isLetter() && lower != QLatin1Char('h'))
            afterHour = false;
        i += run;
    }
    return out;
}

// A layout's date pattern is one with day, month or year letters and no digit places.
bool isLayoutDatePattern(const QString& format) {
    // A 0 or # anywhere makes this a number pattern, even when date letters appear too.
    for (QChar c : format)
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return false;
    return format.contains(QLatin1Char('d')) || format.contains(QLatin1Char('M')) ||
           format.contains(QLatin1Char('y'));
}

}  // namespace

std::optional<QString> formatValue(const QVariant& value, const QString& formatName) {
    if (formatName == AmountFormat)
        return formatAmountValue(value, 2, true, false, true);

    // Digits, commas and one optional point followed by digits: "0.00" and "#,##0" match,
    // "dd-MM-yyyy" does not. The empty name is excluded separately because this expression matches
    // empty text.
    static const QRegularExpression numberPattern(QStringLiteral(R"(^[#0,]*(\.[0#]*)?$)"));
    if (!formatName.isEmpty() && numberPattern.match(formatName).hasMatch())
        return formatNumberPattern(Val(value), formatName);

    // Every other name is a date pattern. A value that is not an ISO date comes back as its text,
    // so a plain number under a date name shows unchanged.
    const QDateTime when = dateTimeFromIso(value);
    if (!when.isValid())
        return value.toString();
    // The English locale fixes month names and AM/PM text whatever the system locale is.
    return QLocale(QLocale::English).toString(when, qtDatePattern(formatName));
}

QString layoutValue(const QVariant& value, const QString& format) {
    // An invalid QVariant and a null one both show as empty text.
    if (value.isNull() || !value.isValid())
        return {};
    if (format.isEmpty())
        return value.typeId() == QMetaType::Double ? plainNumber(value.toDouble()) : value.toString();
    if (isLayoutDatePattern(format)) {
        const QDateTime when = dateTimeFromIso(value);
        return when.isValid() ? when.toString(format) : value.toString();
    }
    bool ok = false;
    // Number patterns read the value strictly after trimming, so text that is not wholly a number
    // shows as stored.
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        return value.toString();
    return formatNumberPattern(number, format);
}

}
