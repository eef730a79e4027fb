/*
 * Pins down how text becomes a number and how a number becomes text: lenient scans of a prefix, a
 * strict scan of the whole text, the check on a format before printf sees it, and rounding to
 * significant digits. The scanning tests compare the returned flag first and the value only on
 * success, so they fix nothing about the output after a failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/NumberText.h"

TEST(NumberText, ScanIntPrefixReadsLikeScanfD)
{
    struct Case { const char* text; bool ok; int value; };
    // Reading stops at the first character that cannot belong to the number, so "12abc" is 12. A
    // value too large for an int fails here, whereas ReadDigits below caps it.
    const Case cases[] = {
        {"12abc", true, 12}, {"  -5", true, -5}, {"+7", true, 7}, {"007", true, 7},
        {"abc", false, 0}, {"", false, 0}, {"-", false, 0}, {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        int v = -1;
        EXPECT_EQ(ScanIntPrefix(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumberText, ScanFloatPrefixReadsLikeScanfF)
{
    struct Case { const char* text; bool ok; float value; };
    // The exponent belongs to the number, so "1.5e2x" is 150. A comma is no decimal point, which
    // makes ",5" fail.
    const Case cases[] = {
        {"1.5e2x", true, 150.0f}, {" -0.25", true, -0.25f}, {"3", true, 3.0f}, {".5", true, 0.5f},
        {"x1", false, 0}, {"", false, 0}, {",5", false, 0},
    };
    for (const Case& c : cases) {
        float v = -1;
        EXPECT_EQ(ScanFloatPrefix(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    float v = 0;
    ASSERT_TRUE(ScanFloatPrefix("1e99", v));   // beyond float: infinite, which every range refuses
    EXPECT_TRUE(std::isinf(v));
}

TEST(NumberText, StrictDoubleTestAcceptsOnlyAWholeNumber)
{
    struct Case { const char* text; bool ok; double value; };
    // Blanks around the number are allowed, anything else after it is not. ".0" is refused
    // although "0.0" passes, and the prefix scan above takes ".5".
    const Case cases[] = {
        {"0", true, 0.0}, {"-0.0", true, 0.0}, {" 2.5 \t", true, 2.5}, {"\t1e-3", true, 0.001},
        {"0.0", true, 0.0}, {".0", false, 0}, {"2.5x", false, 0}, {"", false, 0}, {"1 2", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(ScanDoubleStrict(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumberText, DigitsOnlyAndReadDigits)
{
    EXPECT_TRUE(IsAllDigits("007"));
    // Empty text counts as all digits and reads as 0, so a caller that needs a number must test
    // for empty itself.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("-3"));
    EXPECT_FALSE(IsAllDigits("1a"));
    EXPECT_EQ(ReadDigits(""), 0);
    EXPECT_EQ(ReadDigits("007"), 7);
    EXPECT_EQ(ReadDigits("99999999999"), 2147483647);
}

TEST(NumberText, NumberFormatsAreCheckedBeforePrintf)
{
    struct Case { const char* format; bool integer; bool ok; };
    // A format passes with exactly one conversion that suits the argument; "%%" does not count as
    // one. "%d%d" and "%*d" would make printf read an argument that is not passed, "%s" and "%n"
    // would take the number for a pointer, and "%ld" expects a long. Widths or precisions of 100
    // are refused.
    const Case cases[] = {
        {"%d", true, true}, {"%5d", true, true}, {"%%%i", true, true}, {"n=%d ms", true, true},
        {"%.3f", false, true}, {"%lf", false, true}, {"%-8.2e", false, true}, {"%g", false, true},
        {"%d", false, false}, {"%f", true, false}, {"%s", true, false}, {"%n", true, false},
        {"%d%d", true, false}, {"", true, false}, {"%*d", true, false}, {"%100f", false, false},
        {"%.100f", false, false}, {"%ld", true, false}, {"%", true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsNumberFormat(c.format, c.integer), c.ok) << c.format;
    EXPECT_EQ(FormatIntValue("%03d", 7), "007");
    EXPECT_EQ(FormatIntValue("%s", 7), "7");   // refused format falls back to %d
    EXPECT_EQ(FormatFloatValue("%.2f", 2.345), "2.35");
    // A refused format for a float falls back to a plain general form, as the int version does.
    EXPECT_EQ(FormatFloatValue("%n", 2.5), "2.5");
    EXPECT_EQ(FormatFixed(1.0 / 3.0, 2), "0.33");
    EXPECT_EQ(FormatGeneral(0.1f, 6), "0.1");
}

TEST(NumberText, FormatDoubleSigRoundsToSignificantDigits)
{
    struct Case { double value; int digits; const char* text; };
    // Large values stay in plain notation, 1230 and not 1.23e+03. Rounding may carry into a new
    // digit, as 999.9 at 3 digits becomes 1000, and trailing zeros after the point are dropped.
    const Case cases[] = {
        {1234.5678, 3, "1230"}, {0.000123456, 2, "0.00012"}, {2.50, 4, "2.5"}, {0.0, 5, "0"},
        {-98.76, 2, "-99"}, {999.9, 3, "1000"}, {1.0, 1, "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDoubleSig(c.value, c.digits), c.text) << c.value;
}

TEST(NumberText, FloatAsDecimalShowsTheNumberTheFloatStandsFor)
{
    // At a double's 15 digits a float kept as it is shows its noise; kept as its decimal it does not.
    struct Case {
        float value;
        const char* text;
    };
    // The table includes the largest float, whose short decimal must still convert back to a
    // finite float, and 16777216, which is 2 to the power 24.
    const Case cases[] = {
        {0.1f, "0.1"},
        {-0.1f, "-0.1"},
        {2.345f, "2.345"},
        {1e-7f, "1e-07"},
        {3.4028235e38f, "3.4028235e+38"},
        {16777216.0f, "16777216"},
        {0.0f, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatGeneral(FloatAsDecimal(c.value), 15), c.text) << c.text;
        EXPECT_EQ(float(FloatAsDecimal(c.value)), c.value) << c.text;   // the same float reads back
    }
    EXPECT_EQ(FormatGeneral(double(0.1f), 15), "0.100000001490116");   // what it mends
    // Infinity and NaN have no decimal form and must come through unchanged.
    EXPECT_TRUE(std::isinf(FloatAsDecimal(INFINITY)));
    EXPECT_TRUE(std::isnan(FloatAsDecimal(NAN)));
}
