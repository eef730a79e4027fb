#pragma once
// Small statistics helpers of the event functions, burst detection and event measures. The means,
// spreads, medians and quantiles are those of numerics/Statistics.h (computed in double, the float
// forms rounded once at the end): spreads are sample standard deviations (divisor n - 1, 0 for one
// value; callers pass n > 0); the robust spread is the median absolute deviation / 0.6745, or when
// that is below 1e-20 the mean absolute deviation / 0.8, or 0 when that is below 1e-20 too.
#include <array>
#include <string>
#include <utility>
#include <valarray>
#include <vector>

void MeanAndSD(const float* values, int n, double& mean, double& sd);
void MeanAndSD(const std::valarray<float>& values, double& mean, double& sd);
void MeanAndSD(const std::vector<float>& values, double& mean, double& sd);
void MeanAndSD(const int* values, int n, double& mean, double& sd);

// Median of a copy: the middle value, or the mean of the two middle values. 0 for no values.
float Median(std::valarray<float> values);
float Median(std::vector<float> values);
double Median(std::valarray<double> values);
// (median, median absolute deviation from it).
std::pair<float, float> MedianAndMAD(const std::vector<float>& values);
float RobustSD(const std::valarray<float>& values, float& median);
double RobustSD(const std::valarray<double>& values, double& median);
// (median, robust spread).
std::pair<float, float> MedianAndRobustSD(const std::vector<float>& values);
// Element k = n x fraction (truncated, at most n - 1) after a partial ordering in place; 0 for none.
float PercentileInPlace(std::valarray<float>& values, double fraction);
// Ranks 1 to n in input order, ties sharing the mean of the ranks they span.
std::valarray<double> RankWithTies(const std::vector<int>& values);
// From index from: (first index at or below threshold, the next index above it or the size);
// (-1, -1) when none.
std::pair<int, int> FindRunAtOrBelow(const std::vector<int>& values, int from, int threshold);
// Least-squares slope of y on x (both centred on their means).
float RegressionSlope(const std::valarray<float>& x, const std::valarray<float>& y);
// Least-squares slope of y against 0, 1, ..., n - 1.
float SlopeAgainstIndex(const std::vector<float>& y);
// Splits text at any of the delimiters (runs count as one); appends every token that reads as a
// number ("%lf") to out (cleared first) and returns the number of tokens.
int ParseNumberList(const std::string& text, const std::string& delimiters, std::vector<double>& out);
// (minimum, first quartile, median, third quartile, maximum) by partial ordering at n/4, n/2 and
// 3n/4; five zeros for no values.
std::vector<int> Quartiles(const std::vector<int>& values);
// The same five values as an array (the values are not reordered).
std::array<int, 5> FiveNumberSummary(const std::vector<int>& values);
