#include "platform/values/Dates.h"

#include <optional>
#include <utility>

namespace values {

namespace {
const QString displayPattern = QStringLiteral("dd-MM-yyyy");
}

QString isoDate(const QDate& date) { return date.isValid() ? date.toString(Qt::ISODate) : QString(); }

QString isoDateTime(const QDateTime& when) {
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString displayDate(const QDate& date) { return date.isValid() ? date.toString(displayPattern) : QString(); }

QDate dateFromIso(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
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

QString isoTextAsDisplayDate(const QString& text) {
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() && (text.size() == 10 || text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' '))
               ? date.toString(displayPattern)
               : text;
}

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
    if (year < 100)
        year += year >= 60 ? 1900 : 2000;
    else if (year < 1900)
        year += 2000;
    if (month > 12 && day <= 12)
        std::swap(day, month);
    const QDate date(year, month, day);
    return {date.isValid() ? date : QDate(), false};
}

}
