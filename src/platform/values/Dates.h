#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Dates are kept as ISO text ("yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" with a
// time) and shown as "dd-MM-yyyy"; these convert at the edges.
namespace values {

// The days a date box takes, and so every date the program stores from what
// a person types or a workbook holds: from 01-01-1900, the first day
// spreadsheets count (the old reading of typed dates gave no year before it
// either), to 31-12-9999.
QDate firstDay();
QDate lastDay();
bool isStorableDay(const QDate& date);

QString isoDate(const QDate& date);              // empty for an invalid date
QString isoDateTime(const QDateTime& when);      // "yyyy-MM-dd HH:mm:ss", empty for invalid
QString displayDate(const QDate& date);          // "dd-MM-yyyy", empty for invalid

// A stored date: date values as they are; text, blanks around it ignored, by
// the ISO date it starts with (a time after it does not matter). Null and
// unreadable text are no date.
QDate dateFromIso(const QVariant& value);
// A stored date another tool may have written in its own shape: the ISO
// date, else the one reading of dates below, day first ("31-03-2028",
// "2028-2-9"). Null and text of no date are no date.
QDate dateFromStored(const QVariant& value);
// The same with its time: "yyyy-MM-dd HH:mm:ss" (or "T" for the blank); a
// date alone is midnight.
QDateTime dateTimeFromIso(const QVariant& value);

// A workbook text that is an ISO date, alone or before a time ("T" or a
// blank), as "dd-MM-yyyy"; any other text comes back unchanged.
QString isoTextAsDisplayDate(const QString& text);

// Typed date text: day, month, year separated by "/", "." or "-"; three-letter
// month names; two-digit years (60 to 99 are 1960 to 1999, the rest 2000 on);
// a month above 12 with a day of 12 or less is read month first. An impossible
// or incomplete date gives an invalid date; a part that is not a whole number
// sets `partIsNoNumber` (the caller reports the type mismatch).
struct TypedDate {
    QDate date;
    bool partIsNoNumber = false;
};
TypedDate readTypedDate(const QString& text);

// "Jan" gives "1" ... "Dec" "12" (exact); other text comes back unchanged.
QString monthNumber(const QString& text);

// The one reading of a date a person types, pastes or keeps in a workbook:
// blanks around it ignored; day, month and year in `order` (three of 'd',
// 'M' and 'y'), or year first when the first number has four digits (the ISO
// form "2027-01-31"), each part apart from the next by one of "-", "/", "."
// or blanks; a month also by its English name, whole or its first three
// letters, in any case ("31 Jan 2027", "31 January 2027"), a comma allowed
// after the name; a year of one or two digits is 2000 plus the number. Eight
// digits alone are the parts in `order` with the year whole, or year first
// when only that gives a day a date box takes ("20270131"); six are the parts
// in `order` with a two-digit year. A dot may end the date ("15.03.2027."). A
// time of day after the date ("31-01-2027 10:00", "2027-01-31T10:00:00") is no
// part of it. Anything else, and a date that does not exist, is no date.
QDate readDate(const QString& text, QStringView order = u"dMy");

}
