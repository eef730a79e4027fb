/*
 * Pins down the rounding, comparison, formatting and wrapping helpers with tables of inputs and
 * expected results. The cases concentrate on boundaries: halves, the ends of the int range, NaN,
 * zero and negative arguments. Double and float variants are checked separately, because widening
 * or single precision can change the answer.
 */
#include "numerics/Rounding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace numerics;   // the library under test

namespace {

// NaN compares unequal to everything, itself included, so tests that expect NaN back use
// std::isnan instead of an equality check.
const double kRoundingNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Rounding, RoundToIntTable)
{
    struct Case { double x; int expected; };
    // Halves go away from zero. At the upper end 2147483647.4 + 0.5 still truncates to INT_MAX,
    // while 2147483647.5 + 0.5 reaches 2^31 and no longer fits. INT_MIN is therefore both a valid
    // result and the out-of-range answer, and a caller cannot tell them apart from the result
    // alone.
    const Case cases[] = {
        {0.5, 1}, {-0.5, -1}, {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-2.4999, -2}, {0.0, 0},
        {std::nextafter(0.5, 0.0), 1},            // x + 0.5 rounds up to 1.0 before truncation
        {2147483647.0, INT_MAX}, {2147483647.4, INT_MAX}, {-2147483648.0, INT_MIN},
        {-2147483647.6, INT_MIN},
        // Out of range and NaN: INT_MIN, never undefined behaviour.
        {2147483647.5, INT_MIN}, {1e300, INT_MIN}, {-2147483648.5, INT_MIN}, {-1e300, INT_MIN},
        {kRoundingNaN, INT_MIN}, {std::numeric_limits<double>::infinity(), INT_MIN},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << "x = " << c.x;
}

TEST(Rounding, RoundFloatToIntWidensFirst)
{
    EXPECT_EQ(RoundFloatToInt(2.5f), 3);
    EXPECT_EQ(RoundFloatToInt(-2.5f), -3);
    // The largest float below 0.5, widened, plus 0.5 stays below 1 in double precision.
    EXPECT_EQ(RoundFloatToInt(std::nextafter(0.5f, 0.0f)), 0);
    EXPECT_EQ(RoundFloatToInt(3e9f), INT_MIN);
    EXPECT_EQ(RoundFloatToInt(std::numeric_limits<float>::quiet_NaN()), INT_MIN);
}

TEST(Rounding, NearlyEqualIsStrict)
{
    // The difference must be strictly below the tolerance, so a tolerance of 0 rejects even
    // identical values.
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.0, 0.0));
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.0 + 5e-8, 1e-7));
    // 1.0, 1.5 and 0.5 are exact in binary, so this hits the boundary without rounding error.
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.5, 0.5));      // difference equal to the tolerance
    EXPECT_FALSE(IsNearlyEqual(kRoundingNaN, kRoundingNaN, 1.0));
    EXPECT_FALSE(IsNearlyEqual(1.0, kRoundingNaN, 1e300));
    EXPECT_FALSE(IsNearlyEqualFloat(2.0f, 2.0f, 0.0f));
    EXPECT_TRUE(IsNearlyEqualFloat(2.0f, 2.0f, 1e-7f));
    // 1 + 1e-8 is 1 in single precision, unlike in double.
    EXPECT_TRUE(IsNearlyEqualFloat(1.0f, 1.0f + 1e-8f, 1e-9f));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.0 + 1e-8, 1e-9));
}

TEST(Rounding, SignificantDigits)
{
    struct Case { double x; int n; double up, down; };
    // Up and down mean towards plus and minus infinity, not away from and towards zero: -123 goes
    // up to -120 and down to -130. For 0.0123 with n = 2 the step is 0.01, which leaves one
    // significant digit. Zero stays zero whatever n is, even -5 or 40.
    const Case cases[] = {
        {123, 2, 130, 120},       {-123, 2, -120, -130}, {0.0123, 2, 0.02, 0.01},
        {7.25, 2, 7.3, 7.2},      {1000, 2, 1000, 1000}, {0.0, 2, 0.0, 0.0},
        {0.0, -5, 0.0, 0.0},      {0.0, 40, 0.0, 0.0},   {45678, 1, 50000, 40000},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RoundUpSignificant(c.x, c.n), c.up, 1e-12) << c.x << " n=" << c.n;
        EXPECT_NEAR(RoundDownSignificant(c.x, c.n), c.down, 1e-12) << c.x << " n=" << c.n;
        EXPECT_NEAR(RoundUpSignificantFloat(float(c.x), c.n), float(c.up), 1e-5) << c.x;
        EXPECT_NEAR(RoundDownSignificantFloat(float(c.x), c.n), float(c.down), 1e-5) << c.x;
    }
    EXPECT_TRUE(std::isnan(RoundUpSignificant(kRoundingNaN, 2)));
    EXPECT_TRUE(std::isnan(RoundDownSignificantFloat(std::numeric_limits<float>::quiet_NaN(), 2)));
}

TEST(Rounding, NumDecimalPlaces)
{
    struct Case { double x; int expected; };
    // The count follows the magnitude and ignores the sign. The listed values from 1 to 100 get
    // three significant digits (9.99 has 2 decimals, 99.9 has 1), those between 0 and 1 get two
    // (0.05 has 3), and zero and NaN get 0.
    const Case cases[] = {
        {0, 0},   {0.5, 2},  {0.05, 3}, {0.001, 4}, {1, 2},  {9.99, 2},   {10, 1},
        {99.9, 1}, {100, 0}, {12345, 0}, {-0.25, 2}, {-50, 1}, {kRoundingNaN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumDecimalPlaces(c.x), c.expected) << "x = " << c.x;
}

TEST(Rounding, DecimalsAndSignificant)
{
    float f = 2.345f;
    EXPECT_FLOAT_EQ(RoundFloatToDecimals(&f, 2), 2.35f);
    f = -2.345f;
    EXPECT_FLOAT_EQ(RoundFloatToDecimals(&f, 2), -2.35f);
    // 1.25 and 12.5 are exact in binary, so this is a true half, and it goes away from zero for
    // both signs.
    EXPECT_DOUBLE_EQ(RoundToDecimals(1.25, 1), 1.3);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-1.25, 1), -1.3);
    EXPECT_DOUBLE_EQ(RoundToDecimals(3.14159, 0), 3.0);

    EXPECT_FLOAT_EQ(RoundFloatToSignificant(123.456f, 2), 120.0f);
    EXPECT_FLOAT_EQ(RoundFloatToSignificant(0.012345f, 3), 0.0123f);  // floor: exactly n digits
    EXPECT_FLOAT_EQ(RoundFloatToSignificant(-0.0456f, 1), -0.05f);
    // Zero digits requested returns the value unchanged.
    EXPECT_FLOAT_EQ(RoundFloatToSignificant(7.5f, 0), 7.5f);
    EXPECT_FLOAT_EQ(RoundFloatToSignificant(0.0f, 3), 0.0f);
}

TEST(Rounding, FormatFloatFixed)
{
    struct Case { float x; int decimals; const char* text; };
    // Trailing zeros go, and the decimal point with them when nothing follows it, but zeros of the
    // integer part stay: 10 and 100 keep theirs. 0.004 at 2 decimals becomes 0.00 and then 0. A
    // negative count selects a general format, which may use an exponent.
    const Case cases[] = {
        {2.5f, 3, "2.5"},   {2.0f, 2, "2"},     {-0.05f, 2, "-0.05"}, {0.0f, 2, "0"},
        {123.456f, 1, "123.5"}, {0.004f, 2, "0"}, {0.0123f, 4, "0.0123"}, {10.0f, 0, "10"},
        {100.0f, 3, "100"}, {-7.0f, 1, "-7"},   {1.5f, -1, "1.5"},    {1e-5f, -1, "1e-05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatFixed(c.x, c.decimals), c.text) << c.x << " / " << c.decimals;
    // A huge count of decimals adds only zeros, which are trimmed.
    EXPECT_EQ(FormatFloatFixed(0.5f, 100000), "0.5");
}

TEST(Rounding, SmallHelpers)
{
    float a = 1.0f, b = 1.0f, c = 1.0001f;
    EXPECT_TRUE(AreFloatsEqual(&a, &b));
    EXPECT_FALSE(AreFloatsEqual(&a, &c));

    struct Case { int m, x, expected; };
    // Each case is {modulus, value, expected}. Results for a positive modulus lie in 0 to m - 1,
    // also for negative values: -15 % 7 is -1 in C++, and adding 7 gives 6. A modulus of 0 returns
    // the value as it is.
    const Case wraps[] = {
        {360, 10, 10}, {360, 370, 10}, {360, -10, 350}, {360, 720, 0}, {360, -360, 0},
        {7, -15, 6}, {5, 0, 0}, {0, 42, 42},
    };
    for (const Case& w : wraps)
        EXPECT_EQ(WrapInt(w.m, w.x), w.expected) << w.m << ", " << w.x;
    const int angle = -90;
    EXPECT_EQ(WrapDegrees(&angle), 270);
    // 5.5 - 2 * 2 = 1.5, and -0.5 + 2 = 1.5; an exact negative multiple gives 0, not the modulus.
    EXPECT_FLOAT_EQ(WrapFloat(2.0f, 5.5f), 1.5f);
    EXPECT_FLOAT_EQ(WrapFloat(2.0f, -0.5f), 1.5f);
    EXPECT_FLOAT_EQ(WrapFloat(2.0f, -4.0f), 0.0f);

    EXPECT_FLOAT_EQ(PointDistance(0, 0, 3, 4), 5.0f);
    // The difference of 4e9 does not fit a 32-bit int, so it has to be formed in a wider type.
    // Neighbouring floats are 256 apart at this size, hence the wide tolerance.
    EXPECT_NEAR(PointDistance(-2000000000, 0, 2000000000, 0), 4e9f, 1e3f);
}

} // namespace
