#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class QDateEdit;

namespace core {

// First and last voucher date of the working session (today, or the session's
// start, when it has none); invalid when it failed (the error box was shown).
QDate SessionFirstDate(QDateEdit* picker);
QDate SessionLastDate(QDateEdit* picker);

// Reads typed date text (day, month, year; "/", "." or "-"; three-letter month
// names; two-digit years). A valid date is put into the picker (when one is
// given) and returned; anything else is "no date": an invalid QDate, picker
// untouched. A part that is not a number throws AppError 13.
QDate ParseDateText(const QString& text, QDateEdit* picker = nullptr);
// "Jan" gives "1" ... "Dec" "12" (exact); other text comes back unchanged.
QString MonthNumber(const QString& text);

// Dates are kept as ISO text; these convert at the edges.
QString isoDate(const QDate& date);            // "yyyy-MM-dd", empty for invalid
QDate dateFromIso(const QVariant& value);      // invalid for Null or unreadable
QString displayDate(const QDate& date);        // "dd-MM-yyyy"

}
