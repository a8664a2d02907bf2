/*
 * Tests the grid's conversions between text and numbers. These cover lenient leading-number
 * reading, strict parsing of numbers and booleans, shortest number text, value-to-text, narrowing
 * with rounding, and integer division. Each test starts from a US English locale, and some switch
 * to German to check separators. Failures are checked by the error number a throwing call reports.
 */
#include "grid/GridConvert.h"

#include "support/Errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace grid;

namespace {

class ConvertTest : public ::testing::Test {
protected:
    // The locale is shared by every later conversion, so it is reset before each test; otherwise a
    // test that switches to German would change the results of the next.
    void SetUp() override { conv::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(ConvertTest, rValReadsTheLeadingNumberLeniently) {
    struct Case { const char* text; double want; };
    // Spaces, a currency sign and grouping commas before the number are passed over. "&H" and "&O"
    // read hex and octal, so "&HFFFF" wraps to -1. The word true reads as -1, and text starting
    // with a word or a bracket reads as 0.
    const Case cases[] = {
        {"", 0},        {"   12 kg", 12}, {"$1,234.50", 1234.5}, {"&hff", 255}, {"&H1G", 1},
        {"1/2", 12},    {"1e3", 1000},    {"-5%", -5},           {"5 price", 5}, {"price 5", 0},
        {"(5)", 0},     {"1-2", 0},       {"true", -1},          {"False", 0},   {"\u00a3" "7", 7},
        {"abc", 0},     {"-1", -1},       {"&O17", 15},          {"&HFFFF", -1}, {"2.5", 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(conv::rVal(QString::fromUtf8(c.text)), c.want);
    }
}

TEST_F(ConvertTest, rValFollowsTheLocalesSeparators) {
    conv::setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(conv::rVal("1,5"), 1.5);
    // A full stop is that locale's thousands separator.
    EXPECT_DOUBLE_EQ(conv::rVal("2.500"), 2500);
}

TEST_F(ConvertTest, textToDoubleAcceptsTheOldRuntimeForms) {
    struct Case { const char* text; std::optional<double> want; };
    // A trailing minus negates ("3.5-" is -3.5), and d works as an exponent ("2d2" is 200). Any
    // leftover or malformed part gives no value. Hex wraps at 32 bits here: "&HFFFFFFFF" is -1 but
    // "&H10000" is 65536.
    const Case cases[] = {
        {"12", 12.0},        {" -3.5 ", -3.5},    {"3.5-", -3.5},      {"+4", 4.0},      {"1,234,567.5", 1234567.5},
        {"1E3", 1000.0},     {"2d2", 200.0},      {"1e-2", 0.01},      {"&H10", 16.0},   {"&o10", 8.0},
        {"&HFFFFFFFF", -1.0}, {"&H10000", 65536.0}, {"", std::nullopt}, {"abc", std::nullopt}, {"1-2", std::nullopt},
        {"1e", std::nullopt}, {"&H", std::nullopt}, {"&HG", std::nullopt}, {"1.2.3", std::nullopt}, {"--1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(conv::textToDouble(c.text), c.want);
    }
}

TEST_F(ConvertTest, textToBoolTakesWordsAndNumbers) {
    EXPECT_EQ(conv::textToBool("TRUE"), true);
    EXPECT_EQ(conv::textToBool(" false "), false);
    // Text that is not a word is parsed as a number, and any nonzero value is true.
    EXPECT_EQ(conv::textToBool("-1"), true);
    EXPECT_EQ(conv::textToBool("0"), false);
    EXPECT_EQ(conv::textToBool("&H1"), true);
    EXPECT_EQ(conv::textToBool("yes"), std::nullopt);
    EXPECT_EQ(conv::textToBool(""), std::nullopt);
}

TEST_F(ConvertTest, numbersBecomeTheirShortestText) {
    EXPECT_EQ(conv::doubleToText(1234.5), "1234.5");
    EXPECT_EQ(conv::doubleToText(-1), "-1");
    EXPECT_EQ(conv::doubleToText(0), "0");
    // Output keeps 15 significant digits, so 0.30000000000000004 prints as 0.3 and
    // 123456789012345678 as 1.23456789012346E+17.
    EXPECT_EQ(conv::doubleToText(0.1 + 0.2), "0.3");
    EXPECT_EQ(conv::doubleToText(1e20), "1E+20");
    EXPECT_EQ(conv::doubleToText(123456789012345678.0), "1.23456789012346E+17");
    EXPECT_EQ(conv::singleToText(0.1f), "0.1");
    EXPECT_EQ(conv::singleToText(1234567.0f), "1234567");
    conv::setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(conv::doubleToText(2.5), "2,5");
}

TEST_F(ConvertTest, valuesWithAndWithoutATextForm) {
    EXPECT_EQ(conv::variantToText(true), "True");
    EXPECT_EQ(conv::variantToText(2.5), "2.5");
    EXPECT_EQ(conv::variantToText(QString("x")), "x");
    EXPECT_EQ(conv::variantToText(7), "7");
    // An empty value raises error 94, and a list, which has no text form, raises 13.
    EXPECT_EQ(errorNumberOf([] { conv::variantToText(QVariant()); }), 94);
    EXPECT_EQ(errorNumberOf([] { conv::variantToText(QVariantList{1, 2}); }), 13);
}

TEST_F(ConvertTest, narrowingRoundsHalfToEvenAndOverflows) {
    // 2.5 goes down to 2 and 3.5 up to 4. 32767.5 rounds to 32768, which is out of range and
    // raises 6; NaN raises 6 too.
    EXPECT_EQ(conv::toInt16(2.5), 2);
    EXPECT_EQ(conv::toInt16(3.5), 4);
    EXPECT_EQ(conv::toInt16(-32768.4), -32768);
    EXPECT_EQ(errorNumberOf([] { conv::toInt16(32767.5); }), 6);
    EXPECT_EQ(errorNumberOf([] { conv::toInt16(qint64(40000)); }), 6);
    EXPECT_EQ(conv::toInt32(qint64(2147483647)), 2147483647);
    EXPECT_EQ(errorNumberOf([] { conv::toInt32(qint64(2147483648LL)); }), 6);
    EXPECT_EQ(errorNumberOf([] { conv::toInt32(std::nan("")); }), 6);
}

TEST_F(ConvertTest, divisionKeepsTheDividendsSign) {
    // The quotient truncates toward zero: -7/2 is -3, and the remainder -1 takes the dividend's
    // sign.
    EXPECT_EQ(conv::intDiv(-7, 2), -3);
    EXPECT_EQ(conv::intMod(-7, 2), -1);
    EXPECT_EQ(conv::intMod(7, -2), 1);
    EXPECT_EQ(errorNumberOf([] { conv::intDiv(1, 0); }), 11);
}

}
