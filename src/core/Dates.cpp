/*
 * Finds the first or last voucher date of the working session for a date picker, and reads typed
 * date text. The lookup runs inside an error trap: a failure shows the error box and returns an
 * invalid date, leaving the picker in the locale's short format, while success switches it to
 * dd-MM-yyyy.
 */
#include "core/Dates.h"

#include "core/Databases.h"
#include "core/Globals.h"
#include "platform/system/AppError.h"
#include "platform/system/Clock.h"
#include "platform/ui/ErrorTrap.h"

#include <QDateEdit>
#include <QLocale>

namespace core {

namespace {

void showShortFormat(QDateEdit* picker) {
    if (picker)
        picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

void showCustomFormat(QDateEdit* picker) {
    if (picker)
        picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
}

// Takes Min or Max of the session's voucher dates; with none, the first date falls back to the
// session's StartDate, then both to today.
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

}

QDate SessionFirstDate(QDateEdit* picker) { return sessionDate(picker, true); }
QDate SessionLastDate(QDateEdit* picker) { return sessionDate(picker, false); }

QString MonthNumber(const QString& text) { return values::monthNumber(text); }

QDate ParseDateText(const QString& text) {
    const values::TypedDate typed = values::readTypedDate(text);
    // A part that is no number throws; other unreadable text returns an invalid date.
    if (typed.partIsNoNumber)
        throw AppError(err::TypeMismatch, QStringLiteral("Type mismatch"));
    return typed.date;
}

}
