#include "platform/workbook/CellText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

using namespace wb::cell;

TEST(WorkbookCellText, NumbersReadAsASpreadsheetShowsThem) {
    struct Case { double in; const char* want; };
    for (const Case& c : {Case{12, "12"}, Case{12.0, "12"}, Case{-3, "-3"}, Case{2.75, "2.75"},
                          Case{0.1 + 0.2, "0.3"}, Case{9822012345.0, "9822012345"}, Case{-0.0, "0"},
                          Case{1.0 / 3, "0.333333333333333"}, Case{1e20, "1E+20"},
                          Case{999999999999999.0, "999999999999999"}, Case{-999999999999999.0, "-999999999999999"},
                          Case{1e15, "1E+15"}}) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(numberText(c.in), QString::fromLatin1(c.want));
    }
}

TEST(WorkbookCellText, DateSerialsInBothEpochs) {
    EXPECT_EQ(serialText(46614, false, Shows::Date), "15-08-2027");
    EXPECT_EQ(serialText(46614.75, false, Shows::DateTime), "15-08-2027");   // the time of day is dropped
    EXPECT_EQ(serialText(1, false, Shows::Date), "01-01-1900");
    EXPECT_EQ(serialText(59, false, Shows::Date), "28-02-1900");
    EXPECT_EQ(serialText(60, false, Shows::Date), "1900-02-29");
    EXPECT_EQ(serialText(61, false, Shows::Date), "01-03-1900");
    EXPECT_EQ(serialText(2958465, false, Shows::Date), "31-12-9999");
    EXPECT_EQ(serialText(0, true, Shows::Date), "01-01-1904");
    EXPECT_EQ(serialText(46614, false, Shows::Number), "46614");
    // No day of the calendar reads empty.
    for (const double serial : {-1.0, 0.0, 0.75, 2958466.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(serialText(serial, false, Shows::Date), "") << serial;
    EXPECT_EQ(serialText(-1, true, Shows::Date), "");
    // A time is the time of day, rounded to the second.
    EXPECT_EQ(serialText(0.75, false, Shows::Time), "18:00:00");
    EXPECT_EQ(serialText(45123.5 + 1.0 / 86400, false, Shows::Time), "12:00:01");
    EXPECT_EQ(serialText(0.9999999, false, Shows::Time), "00:00:00");
    EXPECT_EQ(serialText(-0.5, false, Shows::Time), "");
}

TEST(WorkbookCellText, FormatsAreToldAsDatesTimesOrNumbers) {
    // A null code: the workbook gives none for the id.
    struct Case { int id; const char* code; Shows shows; };
    for (const Case& c : {Case{14, nullptr, Shows::Date}, Case{22, nullptr, Shows::DateTime}, Case{0, nullptr, Shows::Number},
                          Case{2, nullptr, Shows::Number}, Case{20, nullptr, Shows::Time}, Case{46, nullptr, Shows::Time},
                          Case{52, nullptr, Shows::Date}, Case{164, nullptr, Shows::Number},
                          // A code the workbook gives decides over the id's built-in format.
                          Case{14, "0.00", Shows::Number}, Case{52, "hh:mm", Shows::Time}, Case{50, "", Shows::Number},
                          Case{52, "#,##0.00_);-#,##0.00", Shows::Number}, Case{20, "dd/mm/yyyy", Shows::Date},
                          Case{2, "yyyy-mm-dd hh:mm", Shows::DateTime},
                          Case{165, "dd/mm/yyyy", Shows::Date}, Case{166, "[$-409]d\\-mmm\\-yy;@", Shows::Date},
                          Case{167, "h:mm:ss", Shows::Time}, Case{168, "\"day\" 0.00", Shows::Number},
                          Case{169, "[Red]0.0", Shows::Number}, Case{164, "General", Shows::Number},
                          Case{170, "[h]:mm", Shows::Time}, Case{171, "[mm]", Shows::Time}, Case{172, "yyyy", Shows::Date},
                          Case{173, "dd/mm/yyyy hh:mm", Shows::DateTime}, Case{174, "0;[Red]dd", Shows::Number},
                          Case{175, "hh:mm AM/PM", Shows::Time}, Case{176, "0.00E+00", Shows::Number},
                          // A month alone, an era, and minutes told from months by an hour before or seconds after.
                          Case{177, "mmm", Shows::Date}, Case{178, "m", Shows::Date}, Case{179, "[$-411]ge.m.d", Shows::Date},
                          Case{180, "mm:ss", Shows::Time}, Case{181, "h \"h\" m", Shows::Time}, Case{182, "mmmm h:mm", Shows::DateTime},
                          Case{183, "[h]:mm", Shows::Time}, Case{184, "0.0e-0", Shows::Number}, Case{185, "a/p h", Shows::Time}}) {
        SCOPED_TRACE(std::to_string(c.id) + " " + (c.code ? c.code : "(none)"));
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(formatShows(c.id, c.code ? std::optional<QStringView>(code) : std::nullopt), c.shows);
    }
}

TEST(WorkbookCellText, IsoDatesAndEscapes) {
    EXPECT_EQ(isoDateText("2024-03-05"), "05-03-2024");
    EXPECT_EQ(isoDateText("2024-03-05T10:00:00"), "05-03-2024");
    EXPECT_EQ(isoDateText("2024-03-05x"), "2024-03-05x");
    EXPECT_EQ(unescapeText("a_x000D_b_x0009_c"), "a\rb\tc");
    EXPECT_EQ(unescapeText("keep _xZZ_ and _x12_"), "keep _xZZ_ and _x12_");
    EXPECT_EQ(unescapeText("ABC_x000D__x000A_DEF_x000d_\n"), "ABC\r\nDEF\r\n");
    EXPECT_EQ(unescapeText("_x005F_x000D_\n"), "_x000D_\n");   // an escaped underscore starts no escape
    // Writing escapes what a workbook cannot hold, and the "_" of what reads as an escape.
    struct Case { QString in; const char* out; };
    for (const Case& c : {Case{QString("a") + QChar(0) + "b", "a_x0000_b"}, Case{"a_x0041_b", "a_x005F_x0041_b"},
                          Case{"_x005F_x0041_", "_x005F_x005F_x005F_x0041_"}, Case{"_x00G1_ _x004_", "_x00G1_ _x005F_x004_"},
                          Case{QString("\t\n\r") + QChar(0x1F) + QChar(0xFFFF), "\t\n_x000D__x001F__xFFFF_"}, Case{"plain", "plain"}}) {
        EXPECT_EQ(escapeText(c.in), QString(c.out));
        EXPECT_EQ(unescapeText(escapeText(c.in)), c.in);
    }
    // LibreOffice also reads escapes of one to three hex digits as the
    // character they name: their "_" is escaped too, alone or amid text.
    for (const char* shortForm : {"_x1_", "_x12_", "_xC_", "_x0_", "_xA_", "_x9_", "_x1F_", "_x0D_", "_x00A_", "_x01F_",
                                  "_x123_", "_x7f_", "_xFFF_"}) {
        SCOPED_TRACE(shortForm);
        const QString text = QString::fromLatin1(shortForm);
        EXPECT_EQ(escapeText(text), "_x005F_" + text.mid(1));
        EXPECT_EQ(escapeText("a" + text + "b"), "a_x005F_" + text.mid(1) + "b");
        EXPECT_EQ(unescapeText(escapeText(text)), text);
    }
    for (const char* notRead : {"_x_", "_x1", "_x1g_", "_x00001_", "_X1_", "x1_"})
        EXPECT_EQ(escapeText(QString::fromLatin1(notRead)), QString::fromLatin1(notRead)) << notRead;
    // A cut falls before a character or an escape that would not fit whole.
    const QString pair = QString::fromUtf8("😀");
    EXPECT_EQ(escapeText(QString("ab") + pair, 3), "ab");
    EXPECT_EQ(escapeText(QString("ab") + pair, 4), QString("ab") + pair);
    EXPECT_EQ(escapeText(QString("ab") + QChar(0) + "c", 8), "ab");
    EXPECT_EQ(escapeText(QString("ab") + QChar(0) + "c", 9), "ab_x0000_");
}

TEST(WorkbookCellText, EveryLineBreakBecomesOneLf) {
    struct Case { const char* in; const char* out; };
    for (const Case& c : {Case{"ABC\r\nDEF", "ABC\nDEF"}, Case{"ABC\rDEF\r", "ABC\nDEF\n"}, Case{"\r\r\n\n", "\n\n\n"},
                          Case{"no break", "no break"}, Case{"\n\r", "\n\n"}, Case{"", ""}}) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        text.resize(size_t(oneLineBreaks(text.data(), qsizetype(text.size()))));
        EXPECT_EQ(text, c.out);
    }
}

// A format of digit placeholders alone that pads the whole part with zeros
// shows a number as LibreOffice does (the texts below are its own); any other
// format leaves the number in its general form.
TEST(WorkbookCellText, AFormatThatPadsWithZerosShowsTheNumberPadded) {
    struct Case { const char* code; double value; const char* shows; };   // shows null: the general form
    for (const Case& c : {Case{"00000", 123, "00123"}, Case{"00000", 5, "00005"}, Case{"00000", 123.456, "00123"},
                          Case{"00000", -42, "-00042"}, Case{"00000", 0, "00000"}, Case{"00000", 9876543210, "9876543210"},
                          Case{"00000", 0.5, "00001"}, Case{"00000", -0.4, "00000"}, Case{"#00", 5, "05"},
                          Case{"00000000000", 71234567, "00071234567"}, Case{"00000000000", 9876543210, "09876543210"},
                          Case{"000", 7, "007"}, Case{"00000.00", 123.456, "00123.46"}, Case{"00.##", 123, "123"},
                          Case{"00.##", 1.5, "01.5"}, Case{"00.0#", 2.999, "03.0"}, Case{"00.00", 0.125, "00.13"},
                          Case{"00.00", 1.005, "01.01"}, Case{"[Red]00000", 123, "00123"}, Case{"[$-409]000", 7, "007"},
                          Case{"00000;-00000;\"zero\"", 123, "00123"}, Case{"0000000000000", 1234567.891, "0000001234568"},
                          Case{"000", 999.5, "1000"}, Case{"00", 1e20, "100000000000000000000"},
                          // Formats that pad nothing, or lay the digits out otherwise.
                          Case{"0", 7, nullptr}, Case{"0.00", 2.5, nullptr}, Case{"#,##0", 1200, nullptr},
                          Case{"00,000", 123, nullptr}, Case{"\"B-\"0000", 123, nullptr}, Case{"000-000-0000", 5, nullptr},
                          Case{"0###", 5, nullptr}, Case{"000;(000)", -42, nullptr}, Case{"00000;-00000;\"zero\"", 0, nullptr},
                          Case{"[>100]000;0", 7, nullptr}, Case{"[$\xE2\x82\xB9-4009]000", 7, nullptr}, Case{"00%", 7, nullptr},
                          Case{"00E+00", 7, nullptr}, Case{"dd/mm/yyyy", 45000, nullptr}}) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code);
        const NumberFormat format = formatOf(164, QStringView(code));
        EXPECT_EQ(paddedText(c.value, format), c.shows ? QString::fromLatin1(c.shows) : QString());
        EXPECT_EQ(paddedText(c.value, format).isNull(), c.shows == nullptr);
    }
    // A run of zeros longer than any number is no layout of digits.
    EXPECT_EQ(paddedText(7, formatOf(164, QString(31, QLatin1Char('0')))), QString());
    EXPECT_EQ(paddedText(7, formatOf(1, std::nullopt)), QString());
}

// A date serial the program keeps no day for, as LibreOffice shows it: from
// 30-12-1899, Julian before 15-10-1582.
TEST(WorkbookCellText, ADateNoDayIsKeptForReadsAsTheSpreadsheetsCalendarShowsIt) {
    struct Case { double serial; bool epoch1904; const char* shows; };
    for (const Case& c : {Case{-53797, false, "14-09-1752"}, Case{-100000, false, "16-03-1626"},
                          Case{-115000, false, "19-02-1585"}, Case{-693593, false, "03-01-0001"},
                          Case{0, false, "30-12-1899"}, Case{0.5, false, "30-12-1899"}, Case{-0.5, false, "29-12-1899"},
                          Case{2958466, false, "01-01-10000"}, Case{3000000, false, "19-09-10113"}, Case{-1, true, "31-12-1903"},
                          Case{1e15, false, ""}, Case{std::numeric_limits<double>::quiet_NaN(), false, ""}}) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(calendarText(c.serial, c.epoch1904), QString::fromLatin1(c.shows));
    }
}
