/*
 * Checks core's formatting helpers: FormatAmount's Indian digit grouping, rounding, flags and null
 * handling, FormatValue's date, time and number patterns, and the key filters that either keep a
 * typed key or clear it to zero.
 */
#include "core/Procedures.h"
#include "support/BoxResponder.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

TEST(FormatAmount, IndianGroupingWithTwoDecimals) {
    struct Case { QVariant in; const char* want; };
    // Digits are grouped as three and then pairs, so 12345678 gives 1,23,45,678.00. Negatives gain
    // a leading space. A string is read only up to its first non-numeric character, so "1,234"
    // gives 1.00.
    for (const Case& c : {Case{1234567.891, "12,34,567.89"}, Case{100000, "1,00,000.00"}, Case{12345678, "1,23,45,678.00"},
                          Case{1234, "1,234.00"}, Case{999.999, "1,000.00"}, Case{123, "123.00"}, Case{0.5, "0.50"},
                          Case{-1234.5, " -1,234.50"}, Case{-0.5, " -0.50"}, Case{0, "0.00"},
                          Case{QString("1,234"), "1.00"}, Case{QString(""), "0.00"}, Case{QString("250.5abc"), "250.50"},
                          Case{123456789012.0, "1,23,45,67,89,012.00"}}) {
        SCOPED_TRACE(c.in.toString().toStdString());
        EXPECT_EQ(core::FormatAmount(c.in), QString::fromLatin1(c.want));
    }
}

TEST(FormatAmount, FlagsAndNull) {
    // Clearing the last flag drops grouping (1234), and clearing the first drops the leading zero
    // (.25). Setting the middle flag wraps a negative in parentheses.
    EXPECT_EQ(core::FormatAmount(-1234.5, 2, true, true, true), "(1,234.50)");
    EXPECT_EQ(core::FormatAmount(1234.4, 0, true, false, false), "1234");
    EXPECT_EQ(core::FormatAmount(0.25, 2, false, false, true), ".25");
    BoxResponder boxes;
    EXPECT_EQ(core::FormatAmount(QVariant()), "");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.last().title, "Tomevale");
}

TEST(FormatValue, DatesNumbersAndAmounts) {
    const QDate d(2024, 3, 5);
    EXPECT_EQ(core::FormatValue(d, "dd-MM-yyyy"), "05-03-2024");
    // A lowercase mm with no hour before it means the month.
    EXPECT_EQ(core::FormatValue(d, "yyyy,mm,dd"), "2024,03,05");
    EXPECT_EQ(core::FormatValue(QString("2024-03-05"), "dd-MM-yyyy"), "05-03-2024");
    EXPECT_EQ(core::FormatValue(3.14159, "0.00"), "3.14");
    EXPECT_EQ(core::FormatValue(QDateTime(d, QTime(14, 7)), "hh:mm dd/mm/yyyy"), "14:07 05/03/2024")
        << "mm after an hour is minutes, later mm the month again";
    EXPECT_EQ(core::FormatValue(100000, "#,##0.00"), "1,00,000.00");
}

TEST(KeyFilters, KeepOnlyTheirCharacters) {
    struct Case { void (*filter)(int&); const char* typed; const char* kept; };
    for (const Case& c : {Case{core::KeyPressDecimal, "12/5.0a-:\b\r", "125.0\b"},
                          Case{core::KeyPressNumberList, "-3,4.5/x+:\b", "-3,4.5\b"},
                          Case{core::KeyPressYesNo, "yYnNxz1\b", "yYnN\b"}}) {
        SCOPED_TRACE(c.typed);
        std::string kept;
        for (const char* p = c.typed; *p; ++p) {
            // The filter keeps a key by leaving its code alone, or drops it by setting the code to
            // zero, so only nonzero codes are collected.
            int key = static_cast<unsigned char>(*p);
            c.filter(key);
            if (key)
                kept += char(key);
        }
        EXPECT_EQ(kept, c.kept);
    }
}
