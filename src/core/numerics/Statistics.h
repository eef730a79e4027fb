#pragma once
// Descriptive statistics of a run of values: mean and sample variance, median, median absolute
// deviation and the robust spread built on it, quantiles. One implementation for every caller (the
// document's segment statistics, the event measures, the filters).
//
// NaN: any NaN among the values makes every result NaN (as numpy's mean, median and quantile do);
// callers that want NaNs skipped drop them first. Infinities take part as values.
// Sums are accumulated in double whatever the value type; float values are never rounded on the way.
// The span forms leave the values alone (they sort a copy); the InPlace forms reorder the values.
#include <cstddef>
#include <span>

namespace numerics {

// Mean and sample variance (divisor n - 1) of count values.
struct MeanVariance {
    std::size_t count = 0;
    double mean = 0.0;
    double variance = 0.0;

    double SD() const;   // sqrt(variance)
};

// Two passes: the mean, then variance = (sum d^2 - (sum d)^2 / n) / (n - 1) with d = x - mean (the
// second term takes out the round-off of the mean), never below 0. One value: variance 0. No
// values: mean NaN, variance 0.
MeanVariance MeanAndVariance(std::span<const float> values);
MeanVariance MeanAndVariance(std::span<const double> values);
MeanVariance MeanAndVariance(std::span<const int> values);
// The moments of two runs taken together (Chan's pairwise update), for runs read in blocks.
MeanVariance CombineMeanVariance(const MeanVariance& a, const MeanVariance& b);
// The same two-pass mean and variance into out-values; no values give mean and variance 0.
void MeanAndVarianceDouble(const double* data, unsigned n, double& mean, double& variance);

// The middle value, or the mean of the two middle values for an even count. NaN for no values.
double MedianOf(std::span<const float> values);
double MedianOf(std::span<const double> values);
double MedianInPlace(std::span<float> values);
double MedianInPlace(std::span<double> values);

struct MedianSpread {
    double median = 0.0;
    double spread = 0.0;
};

// (median, median of |x - median|). No values: (NaN, 0).
MedianSpread MedianAndMAD(std::span<const float> values);
MedianSpread MedianAndMAD(std::span<const double> values);

// The robust spread: MAD / 0.6745 (0.6745 is the standard normal's third quartile, so the spread
// of normal data estimates its standard deviation). Where the MAD is below 1e-20 (more than half
// the values equal) the mean absolute deviation from the median / 0.8 (0.8 ~ sqrt(2 / pi), the
// same correction for the mean deviation); where that is below 1e-20 too, 0. No values: (NaN, 0).
inline constexpr double kMADToSD = 0.6745;
inline constexpr double kMeanAbsToSD = 0.8;
MedianSpread MedianAndRobustSD(std::span<const float> values);
MedianSpread MedianAndRobustSD(std::span<const double> values);

// Quantile definitions; q is a fraction 0..1 (clamped to it), n the count, x(0..n-1) the sorted values.
enum class EQuantile {
    // numpy.quantile's default ('linear', Hyndman & Fan type 7): h = (n - 1) q, then
    // x(floor h) + (h - floor h) (x(floor h + 1) - x(floor h)).
    kLinear,
    // No interpolation: x(min(floor(n q), n - 1)), the smallest value with more than n q values at
    // or below it (q = 0.25, 0.5, 0.75 give the elements at n/4, n/2, 3n/4).
    kRankFloor,
};
// NaN for no values.
double Quantile(std::span<const float> values, double q, EQuantile method = EQuantile::kLinear);
double Quantile(std::span<const double> values, double q, EQuantile method = EQuantile::kLinear);
double QuantileInPlace(std::span<float> values, double q, EQuantile method = EQuantile::kLinear);
double QuantileInPlace(std::span<double> values, double q, EQuantile method = EQuantile::kLinear);

}  // namespace numerics
