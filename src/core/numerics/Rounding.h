#pragma once
// Rounding, tolerance and significant-digit helpers: the conventions by which measured values
// become integers (pixels, sample indices, bins), are compared, and are shown.
// All functions are stateless and thread-safe.

#include <cstdint>
#include <string>

namespace numerics {

// Rounds halves away from zero (2.5 -> 3, -2.5 -> -3). NaN, and values whose rounded magnitude
// does not fit in 32 bits, give INT_MIN (-2147483648) instead of undefined behaviour.
int RoundToInt(double x);
// The float is widened to double first, then rounded as RoundToInt.
int RoundFloatToInt(float x);

// Counts of samples taken from a time (a window, a lag, a number of samples: time / interval): x
// rounded (halves away from zero) or truncated toward zero as a 64-bit count, saturated at
// +-kMaxSampleCount, so that a count far beyond any recording stays far beyond it (a window of it is
// refused with its true size) and 2 x count + 1 cannot overflow. NaN gives 0.
inline constexpr std::int64_t kMaxSampleCount = std::int64_t(1) << 53;
std::int64_t RoundToCount(double x);
std::int64_t TruncToCount(double x);
// The count as an int for the routines that index with one: clamped into INT_MIN + 1 .. INT_MAX (a
// caller that must refuse a count beyond the data checks the 64-bit count first).
int CountToInt(std::int64_t count);

// True when tol > |a - b|. Strict: a difference equal to tol is unequal; NaN gives false.
bool IsNearlyEqual(double a, double b, double tol);
// The same test done entirely in single precision.
bool IsNearlyEqualFloat(float a, float b, float tol);

// Round x toward +infinity (Up) or -infinity (Down) keeping about n digits: the step is
// 10^(trunc(log10|x| + 1) - n). Zero gives 0; NaN and infinities come back unchanged.
double RoundUpSignificant(double x, int n);
double RoundDownSignificant(double x, int n);
float RoundUpSignificantFloat(float x, int n);
float RoundDownSignificantFloat(float x, int n);

// Number of decimals to display x with: 0 for 0, 1 - floor(log10|x|) below 1, then 2, 1, 0
// for |x| below 10, below 100, and above.
int NumDecimalPlaces(double x);

// Round to n decimals, halves away from zero.
float RoundFloatToDecimals(const float* x, int n);
double RoundToDecimals(double x, int n);
// Keep exactly n significant digits (x unchanged when n < 1 or x is 0).
float RoundFloatToSignificant(float x, int n);

// Fixed-point text of x with at most `decimals` decimals, trailing zeros and a trailing point
// removed ("2.5", "2", "-0.05"). A negative count gives the "%-g" text.
std::string FormatFloatFixed(float x, int decimals);

// True when |a - b| <= 1e-20 (the single-precision value of 1e-20).
bool AreFloatsEqual(const float* a, const float* b);

// Wrap x into [0, m). m must be positive; otherwise x comes back unchanged.
int WrapInt(int m, int x);
float WrapFloat(float m, float x);
// WrapInt(360, *angle).
int WrapDegrees(const int* angle);

// Distance between the integer points (x1, y1) and (x2, y2), in single precision.
float PointDistance(int x1, int y1, int x2, int y2);

}  // namespace numerics
