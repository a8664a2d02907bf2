/*
 * Converts days between stored values, ISO text, the dd-MM-yyyy display form and what people type.
 * Stored text that is not ISO falls back to readDate. readDate strips a trailing time of day,
 * splits the text into number and word tokens, and assigns day, month and year by the given order,
 * by a month name or by a leading four-digit year. readTypedDate is a looser reader driven by
 * separators, with its own rule for two-digit years.
 */
#include "platform/values/Dates.h"

#include <QRegularExpression>

#include <optional>
#include <utility>

namespace values {

namespace {
const QString displayPattern = QStringLiteral("dd-MM-yyyy");
}

// A stored day lies from 1900-01-01 to 9999-12-31; isStorableDay also rejects invalid dates.
QDate firstDay() { return QDate(1900, 1, 1); }
QDate lastDay() { return QDate(9999, 12, 31); }
bool isStorableDay(const QDate& date) { return date.isValid() && date >= firstDay() && date <= lastDay(); }

QString isoDate(const QDate& date) { return date.isValid() ? date.toString(Qt::ISODate) : QString(); }

QString isoDateTime(const QDateTime& when) {
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString displayDate(const QDate& date) { return date.isValid() ? date.toString(displayPattern) : QString(); }

// Anything other than a null, a QDate or a QDateTime is read as text whose first ten characters,
// after trimming, must be an ISO day: "2027-03-15 10:30:00" gives 15 March 2027.
QDate dateFromIso(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
}

QDate dateFromStored(const QVariant& value) {
    const QDate iso = dateFromIso(value);
    // Only text that is not ISO goes on to readDate; a null or native date value stays as
    // dateFromIso left it.
    if (iso.isValid() || value.isNull() || value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return iso;
    return readDate(value.toString());
}

QDateTime dateTimeFromIso(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (when.isValid())
        return when;
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// The text is rewritten only when an ISO day ends it or is followed by "T" or a blank, and any
// time is dropped: "2027-03-15T10:30" gives "15-03-2027". Anything else comes back unchanged.
QString isoTextAsDisplayDate(const QString& text) {
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() && (text.size() == 10 || text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' '))
               ? date.toString(displayPattern)
               : text;
}

// The match is case-sensitive: "Mar" gives "3", but "mar" comes back unchanged and later fails as
// a number.
QString monthNumber(const QString& text) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (text == QLatin1String(names[i]))
            return QString::number(i + 1);
    return text;
}

namespace {

// A date part taken as a number: blanks around it are allowed, an empty part
// is 0, anything else that is not a whole number is no number.
std::optional<int> datePart(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

}  // namespace

// The text before the first "/", "." or "-" is the day. At each later separator the month is read
// again from the first separator up to this one, and the year from this one on, so "1/2/3/4" reads
// the month as "2/3". A part that is not a number gives true in the second field; a date that
// cannot exist gives false.
TypedDate readTypedDate(const QString& text) {
    int day = 0, month = 0, year = 0;
    int firstSeparator = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('/') && c != QLatin1Char('.') && c != QLatin1Char('-'))
            continue;
        if (firstSeparator < 0) {
            firstSeparator = i;
            const auto d = datePart(text.left(i));
            if (!d)
                return {QDate(), true};
            day = *d;
        } else {
            const auto m = datePart(monthNumber(text.mid(firstSeparator + 1, i - firstSeparator - 1)));
            if (!m)
                return {QDate(), true};
            const auto y = datePart(text.mid(i + 1));
            if (!y)
                return {QDate(), true};
            month = *m;
            year = *y;
        }
    }
    // Two-digit years split at 60: 75 gives 1975 and 27 gives 2027; years from 100 to 1899 gain
    // 2000. Missing parts stay 0, so text with no separator has month 0 and gives no date.
    if (year < 100)
        year += year >= 60 ? 1900 : 2000;
    else if (year < 1900)
        year += 2000;
    // Text written month first is read correctly: "3/25/2027" gives 25 March 2027.
    if (month > 12 && day <= 12)
        std::swap(day, month);
    const QDate date(year, month, day);
    return {date.isValid() ? date : QDate(), false};
}

namespace {

// 1 to 12 for an English month name, whole or its first three letters ("Sept" too), in any case; else 0.
int monthOfName(QStringView word) {
    static const char* const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
    const QString lower = word.toString().toLower();
    for (int i = 0; i < 12; ++i) {
        const QLatin1String name(names[i]);
        if (lower == name || lower == name.left(3) || (i == 8 && lower == QLatin1String("sept")))
            return i + 1;
    }
    return 0;
}

// A time of day as clocks and spreadsheets write it: hours and minutes,
// perhaps seconds (and a fraction), perhaps AM or PM.
bool isTimeOfDay(const QString& text) {
    // With AM or PM the hour must be 1 to 12, otherwise up to 23. Missing seconds read as 0, so
    // "9:05 pm" passes and "13:00 PM" does not.
    static const QRegularExpression time(
        QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:[.,][0-9]+)?)?(?:\\s*([AaPp])[Mm])?$"));
    const QRegularExpressionMatch m = time.match(text);
    if (!m.hasMatch())
        return false;
    const int hour = m.captured(1).toInt();
    const bool clock12 = m.hasCaptured(4);
    return (clock12 ? hour >= 1 && hour <= 12 : hour <= 23) && m.captured(2).toInt() <= 59 &&
           m.captured(3).toInt() <= 59;
}

struct DateToken {
    QString text;
    bool word = false;
};

// The numbers and words of a date, each apart from the next by blanks and at
// most one of "-", "/" and "." (or a comma, in a date with a word); nothing else.
std::optional<QList<DateToken>> dateTokens(const QString& text) {
    QList<DateToken> tokens;
    bool commas = false, words = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!tokens.isEmpty()) {
            int marks = 0;
            bool comma = false;
            const qsizetype from = i;
            for (; i < text.size() && !text.at(i).isLetterOrNumber(); ++i) {
                const QChar c = text.at(i);
                if (c == u',')
                    comma = true;
                else if (c == u'-' || c == u'/' || c == u'.')
                    ++marks;
                else if (!c.isSpace())
                    return std::nullopt;
            }
            // A dot after the year ends a date as a sentence ends ("15.03.2027.").
            if (i == text.size() && marks == 1 && !comma && text.at(i - 1) == u'.')
                break;
            // The text is rejected when there is no gap between tokens ("15March"), when a gap
            // holds more than one mark or comma ("15--03"), or when a gap ends the text other than
            // the single final dot handled above.
            if (i == from || marks + int(comma) > 1 || i == text.size())
                return std::nullopt;
            commas = commas || comma;
        }
        const bool word = text.at(i).isLetter();
        words = words || word;
        const qsizetype start = i;
        while (i < text.size() && (word ? text.at(i).isLetter() : text.at(i).isDigit()))
            ++i;
        if (i == start)
            return std::nullopt;
        tokens.append({text.mid(start, i - start), word});
    }
    if (commas && !words)
        return std::nullopt;
    return tokens;
}

// Digits alone: eight in `order`, the year whole ("31012027"), or else year
// first ("20270131") when only that is a day a date box takes; six in
// `order` with the year's last two digits ("310127").
QDate digitsDate(const QString& digits, QStringView order) {
    const auto split = [&](QStringView parts, int yearWidth) {
        int day = 0, month = 0, year = 0, at = 0;
        for (const QChar p : parts) {
            const int width = p == u'y' ? yearWidth : 2;
            const int n = digits.mid(at, width).toInt();
            (p == u'd' ? day : p == u'M' ? month : year) = n;
            at += width;
        }
        return QDate(yearWidth == 2 ? 2000 + year : year, month, day);
    };
    if (digits.size() == 6)
        return split(order, 2);
    if (digits.size() != 8)
        return {};
    // With order "dMy", "20270131" reads as day 20 and month 27, which is not a storable day, so
    // the year-first reading gives 31 January 2027. When neither reading is storable, the in-order
    // reading is returned as it is.
    const QDate inOrder = split(order, 4);
    if (isStorableDay(inOrder))
        return inOrder;
    const QDate other = split(order.startsWith(u'y') ? u"dMy" : u"yMd", 4);
    return isStorableDay(other) ? other : inOrder;
}

}  // namespace

QDate readDate(const QString& text, QStringView order) {
    QString plain = text.trimmed();
    for (QChar& c : plain)
        if (c.isDigit())
            c = QChar(u'0' + c.digitValue());
    // A time after the date: from the blank or "T" before its first colon.
    if (const qsizetype colon = plain.indexOf(u':'); colon >= 0) {
        // A time with nothing before it, or text after the break that is not a time of day, makes
        // the whole text no date.
        qsizetype at = colon;
        while (at > 0 && !plain.at(at - 1).isSpace() && plain.at(at - 1) != u'T' && plain.at(at - 1) != u't')
            --at;
        if (at == 0 || !isTimeOfDay(plain.mid(at).trimmed()))
            return {};
        plain = plain.left(at - 1).trimmed();
    }
    std::optional<QList<DateToken>> tokens = dateTokens(plain);
    if (!tokens || order.size() != 3)
        return {};
    if (tokens->size() == 1 && !tokens->front().word)
        return digitsDate(tokens->front().text, order);
    if (tokens->size() != 3)
        return {};
    QString day, month, year;
    QStringList numbers;
    // There may be at most one word, and it must name a month; any other word rejects the text.
    for (const DateToken& t : *tokens) {
        if (!t.word)
            numbers << t.text;
        else if (month.isEmpty() && monthOfName(t.text))
            month = QString::number(monthOfName(t.text));
        else
            return {};
    }
    const auto before = [&](QChar a, QChar b) { return order.indexOf(a) < order.indexOf(b); };
    if (!month.isEmpty()) {
        // Day and year around the name: the year first when it is written whole first.
        const bool yearFirst = numbers.at(0).size() > 2 || (numbers.at(1).size() <= 2 && !before(u'd', u'y'));
        day = numbers.at(yearFirst ? 1 : 0);
        year = numbers.at(yearFirst ? 0 : 1);
    } else if (numbers.at(0).size() == 4 && order.at(0) != u'y') {
        year = numbers.at(0);
        month = numbers.at(1);
        day = numbers.at(2);
    } else {
        for (int i = 0; i < 3; ++i)
            (order.at(i) == u'd' ? day : order.at(i) == u'M' ? month : year) = numbers.at(i);
    }
    // A year of one or two digits lies in 2000 to 2099, unlike the split at 60 in readTypedDate:
    // with order "dMy", "15.03.75" gives 15 March 2075. A year of any other length than four gives
    // no date.
    if (day.size() > 2 || month.size() > 2 || (year.size() != 4 && year.size() > 2))
        return {};
    const int y = year.toInt() + (year.size() <= 2 ? 2000 : 0);
    return QDate(y, month.toInt(), day.toInt());
}

}
