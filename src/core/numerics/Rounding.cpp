/*
 * Turns measured values into integers, rounded numbers, display text and wrapped positions.
 * Conversions to integers test the range before the cast and then return INT_MIN or saturate.
 * Rounding to digits derives a power of ten, rounds the scaled value and scales it back, with
 * templates taking float and double through the same steps. Fixed-point text is split into digits
 * and a point position, then rebuilt without trailing zeros.
 */
#include "numerics/Rounding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace numerics {

int RoundToInt(double x)
{
    // The range checks come before the conversion: converting a NaN or an out-of-range double
    // to int is undefined.
    if (x >= 0.0) {
        const double t = x + 0.5;
        if (!(t < 2147483648.0))
            return INT_MIN;
        return static_cast<int>(t);
    }
    const double t = x - 0.5;    // NaN arrives here as well
    // The bound lies one below INT_MIN because the cast truncates: -2147483648.5 still converts to
    // INT_MIN.
    if (!(t > -2147483649.0))
        return INT_MIN;
    return static_cast<int>(t);
}

int RoundFloatToInt(float x)
{
    return RoundToInt(static_cast<double>(x));
}

namespace {
std::int64_t SaturatedCount(double t)
{
    // NaN would pass both limit tests below and reach the cast, which is undefined for it.
    if (std::isnan(t)) return 0;
    if (t >= double(kMaxSampleCount)) return kMaxSampleCount;
    if (t <= -double(kMaxSampleCount)) return -kMaxSampleCount;
    return static_cast<std::int64_t>(t);
}
}   // namespace

std::int64_t RoundToCount(double x)
{
    return SaturatedCount(x >= 0.0 ? x + 0.5 : x - 0.5);
}

std::int64_t TruncToCount(double x)
{
    return SaturatedCount(x);
}

int CountToInt(std::int64_t count)
{
    // The lower limit stops one above INT_MIN, so the result can be negated without overflow.
    return int(std::clamp<std::int64_t>(count, std::int64_t(INT_MIN) + 1, INT_MAX));
}

bool IsNearlyEqual(double a, double b, double tol)
{
    return tol > std::fabs(a - b);
}

bool IsNearlyEqualFloat(float a, float b, float tol)
{
    const float d = a - b;
    return tol > std::fabs(d);
}

namespace {

// The place value of the last digit kept: 1234 with n = 2 gives trunc(4.09) - 2 = 2, a step of
// 100; 0.0123 gives trunc(-0.91) - 2 = -2, a step of 0.01.
template <typename T>
T SignificantStep(T x, int n)
{
    // Truncation toward zero, not floor: below 0.1 this keeps fewer than n digits.
    const T e = std::trunc(std::log10(std::fabs(x)) + T(1)) - static_cast<T>(n);
    return std::pow(T(10), e);
}

template <typename T>
T RoundSignificant(T x, int n, bool up)
{
    // Zero has no finite logarithm, so it must leave before the step is formed.
    if (x == T(0))
        return T(0);
    if (!std::isfinite(x))
        return x;
    const T s = SignificantStep(x, n);
    if (s == T(0) || !std::isfinite(s))
        return x;               // n so extreme that no step can be formed
    // With a step of 100, 1234 goes up to 1300 or down to 1200, while -1234 goes up to -1200.
    return (up ? std::ceil(x / s) : std::floor(x / s)) * s;
}

} // namespace

double RoundUpSignificant(double x, int n) { return RoundSignificant<double>(x, n, true); }
double RoundDownSignificant(double x, int n) { return RoundSignificant<double>(x, n, false); }
float RoundUpSignificantFloat(float x, int n) { return RoundSignificant<float>(x, n, true); }
float RoundDownSignificantFloat(float x, int n) { return RoundSignificant<float>(x, n, false); }

int NumDecimalPlaces(double x)
{
    if (x == 0.0)
        return 0;
    const double a = std::fabs(x);
    const double l = std::log10(a);
    // For 0.05 the logarithm is about -1.3, its floor -2, and the result 3 decimals.
    if (l < 0.0)
        return 1 - RoundToInt(std::floor(l));
    if (a < 10.0)
        return 2;
    if (a < 100.0)
        return 1;
    return 0;   // also NaN, which fails every comparison
}

namespace {

template <typename T>
T RoundDecimals(T x, int n)
{
    const T s = std::pow(T(10), static_cast<T>(n) + T(1));
    // Scales to one digit beyond the wanted place and adds 5 there, away from zero: 2.36 with n =
    // 1 becomes 241 / 10 = 24.1, truncated to 24, then 2.4.
    const T t = x < T(0) ? (x * s - T(5)) / T(10) : (x * s + T(5)) / T(10);
    return std::trunc(t) / std::pow(T(10), static_cast<T>(n));
}

} // namespace

float RoundFloatToDecimals(const float* x, int n)
{
    return RoundDecimals<float>(*x, n);
}

double RoundToDecimals(double x, int n)
{
    return RoundDecimals<double>(x, n);
}

float RoundFloatToSignificant(float x, int n)
{
    if (n < 1 || x == 0.0f)
        return x;
    // The power of ten just above |x| makes decimals of m equal significant digits of x: 1234 with
    // n = 2 gives p = 10000, m = 0.1234, rounded to 0.12, then 1200.
    const float p = std::pow(10.0f, std::floor(std::log10(std::fabs(x))) + 1.0f);
    const float m = std::fabs(x) / p;   // 0.1 <= m < 1
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    return sign * RoundFloatToDecimals(&m, n) * p;
}

namespace {

std::string Printf(const char* fmt, int prec, double v)
{
    // A negative prec means fmt takes no precision argument. This first call only measures the
    // length, so the buffer fits long expansions.
    const int len = prec < 0 ? std::snprintf(nullptr, 0, fmt, v) : std::snprintf(nullptr, 0, fmt, prec, v);
    std::vector<char> buf(static_cast<size_t>(len) + 1);
    if (prec < 0)
        std::snprintf(buf.data(), buf.size(), fmt, v);
    else
        std::snprintf(buf.data(), buf.size(), fmt, prec, v);
    return std::string(buf.data(), static_cast<size_t>(len));
}

} // namespace

std::string FormatFloatFixed(float x, int decimals)
{
    // Infinities and NaN have no digits to split, so they take the general format too.
    if (decimals < 0 || !std::isfinite(x))
        return Printf("%-g", -1, x);
    // A float's exact decimal expansion ends within 149 decimals, so more add only zeros,
    // which are trimmed below anyway.
    if (decimals > 150)
        decimals = 150;

    // Digit string, point position and sign as a fixed-point conversion gives them.
    const std::string fixed = Printf("%.*f", decimals, x);
    const bool negative = std::signbit(x);
    std::string intPart, fracPart;
    {
        size_t i = fixed[0] == '-' ? 1 : 0;
        const size_t dot = fixed.find('.');
        intPart = fixed.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        if (dot != std::string::npos)
            fracPart = fixed.substr(dot + 1);
    }
    std::string digits;
    int decpt = 0;
    if (intPart != "0") {
        digits = intPart + fracPart;
        decpt = static_cast<int>(intPart.size());
    } else {
        // Leading zeros move into the point position: 0.05 with two decimals has fraction "05",
        // giving digits "5" and decpt -1.
        const size_t nz = fracPart.find_first_not_of('0');
        if (nz != std::string::npos) {
            digits = fracPart.substr(nz);
            decpt = -static_cast<int>(nz);
        }
    }

    std::string text = negative ? "-" : "";
    if (decpt <= 0) {
        text += "0.";
        text.append(static_cast<size_t>(-decpt), '0');
        text += digits;
    } else {
        text += digits.substr(0, static_cast<size_t>(decpt));
        // The point is added even with no fraction, so trimming zeros stops there and 100 keeps
        // its own.
        text += '.';
        text += digits.substr(static_cast<size_t>(decpt));
    }
    if (text.find('.') != std::string::npos && text.find('e') == std::string::npos) {
        while (text.size() > 1 && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

bool AreFloatsEqual(const float* a, const float* b)
{
    // Neighbouring floats near 1 differ by far more than this tolerance, so it matters only for
    // values very close to zero.
    return std::fabs(static_cast<double>(*a) - static_cast<double>(*b)) <= static_cast<double>(1e-20f);
}

int WrapInt(int m, int x)
{
    if (m <= 0)
        return x;
    if (x >= 0 && x < m)
        return x;
    // The remainder takes the sign of x: -370 with m = 360 leaves -10, which becomes 350.
    const int r = x % m;
    // Added only to a negative remainder, so that -360 wraps to 0 rather than 360.
    return r < 0 ? r + m : r;
}

float WrapFloat(float m, float x)
{
    // Written as a negation so that a NaN m also returns x.
    if (!(m > 0.0f))
        return x;
    if (x >= 0.0f && x < m)
        return x;
    const float r = std::fmod(x, m);
    return r < 0.0f ? r + m : r;
}

int WrapDegrees(const int* angle)
{
    return WrapInt(360, *angle);
}

float PointDistance(int x1, int y1, int x2, int y2)
{
    // Differences in 64-bit integers, squares summed in double: far-apart points cannot overflow.
    const double dx = static_cast<double>(static_cast<std::int64_t>(x2) - x1);
    const double dy = static_cast<double>(static_cast<std::int64_t>(y2) - y1);
    // Even the largest possible sum, about 3.7e19, fits a float, so narrowing before the root
    // cannot overflow.
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

}  // namespace numerics
