#pragma once

#include "platform/values/Dates.h"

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
// names; two-digit years). Anything but a valid date is "no date": an invalid
// QDate. A part that is not a number throws AppError 13. The caller puts a
// valid date into its picker.
QDate ParseDateText(const QString& text);
// "Jan" gives "1" ... "Dec" "12" (exact); other text comes back unchanged.
QString MonthNumber(const QString& text);

// Dates are kept as ISO text; these convert at the edges.
using values::dateFromIso;   // invalid for Null or unreadable
using values::displayDate;   // "dd-MM-yyyy"
using values::isoDate;       // "yyyy-MM-dd", empty for invalid

}
