#include "platform/values/Dates.h"
#include "platform/values/Formats.h"
#include "platform/values/Numbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(Values, AmountsTakeIndianGroupingAndFourDecimalsFirst) {
    struct Case { double amount; int decimals; bool leadingZero, brackets, grouping; const char* want; };
    for (const Case& c : {
             // Where the groups start: three digits, then pairs.
             Case{999, 2, true, false, true, "999.00"}, Case{1000, 2, true, false, true, "1,000.00"},
             Case{99999, 2, true, false, true, "99,999.00"}, Case{100000, 0, true, false, true, "1,00,000"},
             Case{9999999, 2, true, false, true, "99,99,999.00"},
             Case{123456789012345.67, 2, true, false, true, "12,34,56,78,90,12,345.67"},
             Case{1e18, 0, true, false, true, "10,00,00,00,00,00,00,00,000"},
             // Rounding can carry into a new group.
             Case{99999.999, 2, true, false, true, "1,00,000.00"},
             // The amount type keeps four decimals before the shown ones are rounded.
             Case{0.00499, 2, true, false, true, "0.01"}, Case{0.00004, 4, true, false, true, "0.0000"},
             // Signs: a blank and a minus, or brackets; a negative that rounds to zero has none.
             Case{-1234567.5, 2, true, false, true, " -12,34,567.50"}, Case{-0.5, 2, false, true, true, "(.50)"},
             Case{-0.00001, 2, true, false, true, "0.00"}, Case{0, 2, true, false, true, "0.00"},
             Case{-1234567.5, 1, true, false, false, " -1234567.5"}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(values::formatAmount(c.amount, c.decimals, c.leadingZero, c.brackets, c.grouping), c.want);
    }
    EXPECT_EQ(values::formatAmountValue(QStringLiteral("1,234")), QStringLiteral("1.00")) << "read the old way";
    EXPECT_EQ(values::formatAmountValue(QVariant()), std::nullopt) << "Null is the caller's to report";
}

TEST(Values, AmountsFitTheAmountType) {
    EXPECT_TRUE(values::amountFits(922337203685477.0));
    EXPECT_TRUE(values::amountFits(-922337203685477.0));
    EXPECT_FALSE(values::amountFits(1e15));
    EXPECT_FALSE(values::amountFits(qInf()));
    EXPECT_FALSE(values::amountFits(qQNaN()));
}

// The program's format names and a report layout's patterns differ on the
// amount pattern and on text that is no number.
TEST(Values, ProgramFormatsAndLayoutPatterns) {
    struct Case { QVariant value; QString format; const char* program; const char* layout; };
    const QDate day(2024, 3, 5);
    for (const Case& c : {Case{1234567.891, QStringLiteral("#,##0.00"), "12,34,567.89", "1,234,567.89"},
                          Case{QStringLiteral("abc"), QStringLiteral("#,##0.00"), "0.00", "abc"},
                          Case{QStringLiteral("12 kg"), QStringLiteral("0.00"), "12.00", "12 kg"},
                          Case{1234567, QStringLiteral("#,##0"), "1,234,567", "1,234,567"},
                          Case{2.345, QStringLiteral("0.0"), "2.3", "2.3"},
                          Case{day, QStringLiteral("dd-MM-yyyy"), "05-03-2024", "05-03-2024"},
                          Case{QStringLiteral(" 2024-03-05 14:07:00"), QStringLiteral("dd-MM-yyyy"), "05-03-2024",
                               "05-03-2024"},
                          // mm after an hour is minutes in a program format, always minutes in a layout.
                          Case{QDateTime(day, QTime(14, 7)), QStringLiteral("hh:mm dd/mm/yyyy"), "14:07 05/03/2024",
                               "14:07 05/07/2024"},
                          Case{QStringLiteral("not a date"), QStringLiteral("dd-MM-yyyy"), "not a date", "not a date"},
                          Case{7.0, QString(), "7", "7"}}) {
        SCOPED_TRACE(c.value.toString().toStdString() + " in " + c.format.toStdString());
        EXPECT_EQ(values::formatValue(c.value, c.format), QString::fromLatin1(c.program));
        EXPECT_EQ(values::layoutValue(c.value, c.format), QString::fromLatin1(c.layout));
    }
    // With AM/PM a program format counts the hours of the twelve-hour clock.
    const QVariant afternoon = QStringLiteral("2024-03-05 14:07:09");
    EXPECT_EQ(values::formatValue(afternoon, QStringLiteral("hh:mm:ss AM/PM")), QStringLiteral("02:07:09 PM"));
    EXPECT_EQ(values::formatValue(afternoon, QStringLiteral("hh:mm:ss")), QStringLiteral("14:07:09"));
    EXPECT_EQ(values::layoutValue(QVariant(), QStringLiteral("0.00")), QString());
    EXPECT_EQ(values::formatValue(QVariant(), QStringLiteral("#,##0.00")), std::nullopt);
    EXPECT_EQ(values::plainNumber(-0.0), QStringLiteral("0"));
    EXPECT_EQ(values::plainNumber(0.1 + 0.2), QStringLiteral("0.3"));
}

// The three readings of a text as a number: Val stops at the first character
// that cannot belong to the number; the strict conversion refuses any such
// character; rVal skips signs of money and blanks and never fails.
TEST(Values, ThreeReadingsOfANumber) {
    values::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case { const char* text; double val; std::optional<double> strict; double lenient; };
    for (const Case& c : {Case{"1,234", 1, 1234, 1234}, Case{"12 ab", 12, std::nullopt, 12},
                          Case{" 1 2 ", 12, std::nullopt, 12}, Case{"3.5-", 3.5, -3.5, -3.5},
                          Case{"$7", 0, std::nullopt, 7}, Case{"&H10", 16, 16, 16}, Case{"2D2", 200, 200, 2},
                          Case{"True", 0, std::nullopt, -1}, Case{"", 0, std::nullopt, 0}}) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_DOUBLE_EQ(values::Val(text), c.val);
        EXPECT_EQ(values::textToDouble(text), c.strict);
        EXPECT_DOUBLE_EQ(values::rVal(text), c.lenient);
    }
    // A hexadecimal number too long for any integer reads its first fifteen digits.
    EXPECT_DOUBLE_EQ(values::Val(QStringLiteral("&H") + QString(40, QLatin1Char('F'))), 1152921504606846975.0);
}

// A workbook cell's number as people write it: digits of any one script,
// grouped in threes or the Indian way, a currency sign before it; anything
// that is not plainly one number is none, never the number it begins with.
TEST(Values, AWrittenNumberIsPlainlyOneNumberOrNone) {
    struct Case { const char* text; std::optional<double> want; };
    for (const Case& c : {Case{"1,200", 1200}, Case{"1,20,000", 120000}, Case{"12,34,567.5", 1234567.5},
                          Case{"1,234,567", 1234567}, Case{" 450 ", 450}, Case{"Rs. 450", 450}, Case{"rs450", 450},
                          Case{"Rs. 1,250.50/-", 1250.5}, Case{"\u20B9450", 450}, Case{"\u20B9 -450", -450},
                          Case{"-\u20B9450", -450}, Case{"INR 99", 99}, Case{"$7", 7}, Case{"\u0930\u0941. 50", 50},
                          Case{"\u096A\u096B\u0966", 450}, Case{"\u0967\u0968", 12}, Case{"\u0664\u0665\u0660", 450},
                          Case{"\uFF11\uFF12", 12}, Case{"12.", 12}, Case{".5", 0.5}, Case{"-0", 0}, Case{"1E3", 1000},
                          Case{"12.6", 12.6}, Case{"00123", 123}, Case{"\u00A0""12\u00A0", 12},
                          // Not plainly one number.
                          Case{"A-12", {}}, Case{"12A", {}}, Case{"1.200,50", {}}, Case{"12,5", {}}, Case{"1,2000", {}},
                          Case{"1234,567", {}}, Case{"1,", {}}, Case{",5", {}}, Case{"1 200", {}}, Case{"Rs.", {}},
                          Case{"4\u096B0", {}}, Case{"12-", {}}, Case{"--1", {}}, Case{"1E", {}}, Case{"\u00B2", {}},
                          Case{"TRUE", {}}, Case{"", {}}, Case{"   ", {}}, Case{"450 Rs", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(values::writtenNumber(QString::fromUtf8(c.text)), c.want);
    }
}

TEST(Values, IsoDatesInAndOut) {
    struct Case { QVariant stored; QDate date; QDateTime when; };
    const QDate day(2026, 3, 5);
    for (const Case& c : {Case{QStringLiteral("2026-03-05"), day, QDateTime(day, QTime(0, 0))},
                          Case{QStringLiteral(" 2026-03-05 14:30:00 "), day, QDateTime(day, QTime(14, 30))},
                          Case{QStringLiteral("2026-03-05T14:30:00"), day, QDateTime(day, QTime(14, 30))},
                          Case{QDateTime(day, QTime(9, 1)), day, QDateTime(day, QTime(9, 1))},
                          Case{day, day, QDateTime(day, QTime(0, 0))},
                          Case{QStringLiteral("2026-02-30"), QDate(), QDateTime()},
                          Case{QStringLiteral("05-03-2026"), QDate(), QDateTime()},
                          Case{QStringLiteral(""), QDate(), QDateTime()}, Case{QVariant(), QDate(), QDateTime()}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(values::dateFromIso(c.stored), c.date);
        EXPECT_EQ(values::dateTimeFromIso(c.stored), c.when);
    }
    EXPECT_EQ(values::isoDate(day), QStringLiteral("2026-03-05"));
    EXPECT_EQ(values::isoDateTime(QDateTime(day, QTime(14, 30, 5))), QStringLiteral("2026-03-05 14:30:05"));
    EXPECT_EQ(values::displayDate(day), QStringLiteral("05-03-2026"));
    EXPECT_EQ(values::isoDate(QDate()), QString());
    EXPECT_EQ(values::displayDate(QDate()), QString());

    // A workbook text is a date only when the date stands alone or before a time.
    struct Text { const char* in; const char* shown; };
    for (const Text& t : {Text{"2026-03-05", "05-03-2026"}, Text{"2026-03-05T10:00:00", "05-03-2026"},
                          Text{"2026-03-05 10:00", "05-03-2026"}, Text{"2026-03-05x", "2026-03-05x"},
                          Text{"2026-13-05", "2026-13-05"}, Text{"Room 12", "Room 12"}}) {
        SCOPED_TRACE(t.in);
        EXPECT_EQ(values::isoTextAsDisplayDate(QString::fromLatin1(t.in)), QString::fromLatin1(t.shown));
    }
}

// The one reading of a date typed, pasted or kept in a workbook, in the
// order of the box's format, and where it ends.
TEST(Values, ADateIsReadByOneRule) {
    struct Case { const char* in; const char* order; QDate date; };
    const QDate jan31(2027, 1, 31);
    for (const Case& c : {
             Case{"31-01-2027", "dMy", jan31}, Case{"31/1/27", "dMy", jan31}, Case{" 31.01.2027 ", "dMy", jan31},
             Case{"31 01 2027", "dMy", jan31}, Case{"31 / 01 / 2027", "dMy", jan31},
             Case{"2027-01-31", "dMy", jan31}, Case{"2027/1/31", "dMy", jan31},
             Case{"31 Jan 2027", "dMy", jan31}, Case{"31 january 2027", "dMy", jan31}, Case{"31-JAN-27", "dMy", jan31},
             Case{"January 31, 2027", "dMy", jan31}, Case{"31 Sept 2027", "dMy", QDate()}, Case{"30 Sept 2027", "dMy", QDate(2027, 9, 30)},
             Case{"31-01-2027 10:00", "dMy", jan31}, Case{"31-01-2027 9:05:59 pm", "dMy", jan31},
             Case{"2027-01-31T10:00:00", "dMy", jan31}, Case{"2027-01-31 23:59:59.5", "dMy", jan31},
             Case{"01-31-2027", "Mdy", jan31}, Case{"Jan 31, 2027", "Mdy", jan31}, Case{"31-01-2027", "Mdy", QDate()},
             Case{"1-2-3", "dMy", QDate(2003, 2, 1)}, Case{"2027-01-31", "yMd", jan31}, Case{"27-01-31", "yMd", jan31},
             // With a month's name the year stands where the order puts it, unless written whole elsewhere.
             Case{"24 Mar 05", "yMd", QDate(2024, 3, 5)}, Case{"05 Mar 24", "dMy", QDate(2024, 3, 5)},
             Case{"Mar 05 24", "Mdy", QDate(2024, 3, 5)}, Case{"5 Mar 2024", "yMd", QDate(2024, 3, 5)},
             // No date: impossible, a part too long or missing, a stray character, a time that is none.
             // Digits alone: day first, else year first where only that is a day; six with a short year.
             Case{"31012027", "dMy", jan31}, Case{"20270131", "dMy", jan31}, Case{"310127", "dMy", jan31},
             Case{"20011231", "dMy", QDate(2001, 12, 31)}, Case{"12111990", "dMy", QDate(1990, 11, 12)},
             Case{"20270131", "yMd", jan31}, Case{"31012027", "yMd", jan31}, Case{"01312027", "Mdy", jan31},
             Case{"31022027", "dMy", QDate()}, Case{"3101202", "dMy", QDate()}, Case{"310120277", "dMy", QDate()},
             // A dot may end it; no other mark may.
             Case{"15.03.2027.", "dMy", QDate(2027, 3, 15)}, Case{"31 Jan 2027.", "dMy", jan31},
             Case{"31-01-2027 .", "dMy", jan31}, Case{"31-01-2027..", "dMy", QDate()}, Case{"31-01-2027/", "dMy", QDate()},
             Case{"29-02-2027", "dMy", QDate()}, Case{"soon", "dMy", QDate()},
             Case{"31-01-202", "dMy", QDate()}, Case{"311-01-2027", "dMy", QDate()}, Case{"31-01", "dMy", QDate()},
             Case{"31--01-2027", "dMy", QDate()}, Case{"31-01-2027-", "dMy", QDate()}, Case{"1-2-3-4", "dMy", QDate()},
             Case{"31,01,2027", "dMy", QDate()}, Case{"31 Jam 2027", "dMy", QDate()}, Case{"31 Jan Feb", "dMy", QDate()},
             Case{"31-01-2027 25:00", "dMy", QDate()}, Case{"31-01-2027 13:00 PM", "dMy", QDate()},
             Case{"31-01-2027 soon", "dMy", QDate()}, Case{"10:00", "dMy", QDate()}, Case{"", "dMy", QDate()}}) {
        SCOPED_TRACE(std::string(c.in) + " as " + c.order);
        EXPECT_EQ(values::readDate(QString::fromLatin1(c.in), QString::fromLatin1(c.order)), c.date);
    }
    // The locale's own digits are digits.
    EXPECT_EQ(values::readDate(QStringLiteral("৩১-০১-২০২৭")), jan31);
}

TEST(Values, TypedDatesReportAPartThatIsNoNumber) {
    struct Case { const char* in; QDate date; bool noNumber; };
    for (const Case& c : {Case{"5-Mar-75", QDate(1975, 3, 5), false}, Case{"12/25/2024", QDate(2024, 12, 25), false},
                          Case{"31/02/2024", QDate(), false}, Case{"5/March/2024", QDate(), true},
                          Case{"x/3/2024", QDate(), true}, Case{"5/3/20x4", QDate(), true}}) {
        SCOPED_TRACE(c.in);
        const values::TypedDate typed = values::readTypedDate(QString::fromLatin1(c.in));
        EXPECT_EQ(typed.date, c.date);
        EXPECT_EQ(typed.partIsNoNumber, c.noNumber);
    }
}

}  // namespace
