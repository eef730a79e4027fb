#pragma once
// Ranking the columns of a table of per-event values by how far each column's distribution departs
// from a normal one: the Kolmogorov-Smirnov distance from the normal distribution fitted to the
// values, taken over the values within 4 robust standard deviations of their median. The wavelet
// classification ranks its coefficients with these.
#include <string>
#include <valarray>
#include <vector>

// Element i = a[i] && b[i] over a's length (b at least as long).
std::vector<bool> AndMask(const std::vector<bool>& a, const std::vector<bool>& b);
// Element i = v[i] < s, and v[i] > s (NaN gives false).
std::vector<bool> LessThanScalarMask(const std::valarray<float>& v, float s);
std::vector<bool> GreaterThanScalarMask(const std::valarray<float>& v, float s);

// 0 .. n-1 ordered by the values they index, ascending, or descending when descending is set;
// equal values by index in the same direction.
std::vector<int> IndexSort(const std::valarray<float>& v, bool descending);
std::vector<int> IndexSortDescending(const std::valarray<float>& v);

// The K-S distance of x from the normal distribution with x's mean and standard deviation (n - 1
// divisor); 0 for no values. x is left sorted ascending. Values that are all equal (standard
// deviation 0, no normal distribution to compare with) give 0, with the reason in message when
// given.
float KSDistanceFromNormal(std::valarray<float>& x, std::string* message = nullptr);
extern const char* const kKSNoSpread;   // the reason for equal values

// The K-S distance of the values of c strictly within median +- 4 robust SD (0 when none).
float TrimmedKSScore(const std::valarray<float>& c, std::string* message = nullptr);
