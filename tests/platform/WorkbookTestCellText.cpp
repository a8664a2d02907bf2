#include "platform/workbook/CellText.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(serialDateText(46614, false), "15-08-2027");
    EXPECT_EQ(serialDateText(46614.75, false), "15-08-2027");   // the time of day is dropped
    EXPECT_EQ(serialDateText(1, false), "01-01-1900");
    EXPECT_EQ(serialDateText(59, false), "28-02-1900");
    EXPECT_EQ(serialDateText(61, false), "01-03-1900");
    EXPECT_EQ(serialDateText(0, true), "01-01-1904");
    EXPECT_EQ(serialDateText(-1, false), "");
}

TEST(WorkbookCellText, DateFormatsAreToldFromOthers) {
    struct Case { int id; const char* code; bool date; };
    for (const Case& c : {Case{14, "", true}, Case{22, "", true}, Case{0, "", false}, Case{2, "", false},
                          Case{20, "", false}, Case{165, "dd/mm/yyyy", true}, Case{166, "[$-409]d\\-mmm\\-yy;@", true},
                          Case{167, "h:mm:ss", false}, Case{168, "\"day\" 0.00", false}, Case{169, "[Red]0.0", false},
                          Case{164, "General", false}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isDateFormat(c.id, QString::fromLatin1(c.code)), c.date);
    }
}

TEST(WorkbookCellText, IsoDatesAndEscapes) {
    EXPECT_EQ(isoDateText("2024-03-05"), "05-03-2024");
    EXPECT_EQ(isoDateText("2024-03-05T10:00:00"), "05-03-2024");
    EXPECT_EQ(isoDateText("2024-03-05x"), "2024-03-05x");
    EXPECT_EQ(unescapeText("a_x000D_b_x0009_c"), "a\rb\tc");
    EXPECT_EQ(unescapeText("keep _xZZ_ and _x12_"), "keep _xZZ_ and _x12_");
}
