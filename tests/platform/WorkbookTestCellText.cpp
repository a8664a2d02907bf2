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
