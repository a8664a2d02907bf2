#include "core/Dates.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/ui/ErrorTrap.h"

#include <QDateEdit>
#include <QLocale>

namespace core {

QString isoDate(const QDate& date) { return date.isValid() ? date.toString(Qt::ISODate) : QString(); }

QDate dateFromIso(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
}

QString displayDate(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }

namespace {

void showShortFormat(QDateEdit* picker) {
    if (picker)
        picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

void showCustomFormat(QDateEdit* picker) {
    if (picker)
        picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
}

QDate sessionDate(QDateEdit* picker, bool first) {
    QDate result;
    ui::errorTrap([&] {
        showShortFormat(picker);
        OpenMainDatabase();
        const QVariantList session{CurrentSessionID};
        const QVariant edge = mainDb().scalar(first ? QStringLiteral("SELECT Min(Date) FROM Voucher WHERE SessionID = ?")
                                                    : QStringLiteral("SELECT Max(Date) FROM Voucher WHERE SessionID = ?"),
                                              session);
        if (!edge.isNull()) {
            result = dateFromIso(edge);
        } else if (first) {
            result = dateFromIso(mainDb().scalar(QStringLiteral("SELECT StartDate FROM Session WHERE SessionID = ?"), session));
        }
        // No voucher (and, for the first date, no session start): today.
        if (!result.isValid())
            result = sys::today();
        showCustomFormat(picker);
    });
    return result;
}

// A date part "taken as a number": blanks around it are allowed, anything else
// that is not a whole number is a type mismatch.
int datePart(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        throw AppError(err::TypeMismatch, QStringLiteral("Type mismatch"));
    return n;
}

}

QDate SessionFirstDate(QDateEdit* picker) { return sessionDate(picker, true); }
QDate SessionLastDate(QDateEdit* picker) { return sessionDate(picker, false); }

QString MonthNumber(const QString& text) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (text == QLatin1String(names[i]))
            return QString::number(i + 1);
    return text;
}

QDate ParseDateText(const QString& text, QDateEdit* picker) {
    int day = 0, month = 0, year = 0;
    int firstSeparator = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('/') && c != QLatin1Char('.') && c != QLatin1Char('-'))
            continue;
        if (firstSeparator < 0) {
            firstSeparator = i;
            day = datePart(text.left(i));
        } else {
            month = datePart(MonthNumber(text.mid(firstSeparator + 1, i - firstSeparator - 1)));
            year = datePart(text.mid(i + 1));
        }
    }
    if (year < 100)
        year += year >= 60 ? 1900 : 2000;
    else if (year < 1900)
        year += 2000;
    if (month > 12 && day <= 12)
        std::swap(day, month);

    const QDate date(year, month, day);
    if (!date.isValid())
        return {};
    if (picker)
        picker->setDate(date);
    return date;
}

}
