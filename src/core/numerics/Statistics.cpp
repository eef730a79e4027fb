/*
 * Computes means, variances, medians, robust spreads and quantiles over spans of numbers. The
 * public overloads are thin wrappers that forward to templates in the unnamed namespace, so the
 * element types share one set of rules for empty and NaN input. Order statistics use partial
 * selection, which reorders the data; the plain versions therefore work on a copy, while the
 * InPlace ones shuffle the caller's values.
 */
#include "numerics/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace numerics {

namespace {

constexpr double kStatsNaN = std::numeric_limits<double>::quiet_NaN();
// A spread below this counts as zero in StatsMedianSpread.
constexpr double kStatsTooSmall = 1e-20;

// Must be asked before any selection step: NaN breaks the ordering that std::nth_element relies
// on. Integer types skip the scan at compile time.
template <typename T>
bool StatsHasNaN(std::span<const T> v)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::any_of(v.begin(), v.end(), [](T x) { return std::isnan(x); });
    else
        return false;
}

// Two passes: the mean first, then squared deviations from it, divided by n - 1. For 2, 4, 6 the
// mean is 4, s2 is 8 and the variance 4.
template <typename T>
MeanVariance StatsMeanVariance(std::span<const T> v)
{
    MeanVariance r;
    r.count = v.size();
    if (v.empty()) {
        r.mean = kStatsNaN;
        return r;
    }
    const double n = double(v.size());
    double sum = 0.0;
    for (const T x : v)
        sum += double(x);
    r.mean = sum / n;
    // One value would divide by n - 1 = 0, so its variance is set directly.
    if (v.size() == 1) {
        r.variance = std::isnan(r.mean) ? kStatsNaN : 0.0;
        return r;
    }
    double s1 = 0.0, s2 = 0.0;
    for (const T x : v) {
        const double d = double(x) - r.mean;
        s1 += d;
        s2 += d * d;
    }
    // s1 would be 0 in exact arithmetic; subtracting s1 * s1 / n corrects for the rounding error
    // in the mean.
    const double var = (s2 - s1 * s1 / n) / (n - 1.0);
    r.variance = var < 0.0 ? 0.0 : var;   // NaN stays NaN
    return r;
}

template <typename T>
double StatsMedianInPlace(std::span<T> v)
{
    if (v.empty() || StatsHasNaN(std::span<const T>(v)))
        return kStatsNaN;
    const std::size_t h = v.size() / 2;
    // Afterwards v[h] is the value a full sort would put there, with nothing larger before it. For
    // an even count the lower middle value is thus the maximum of the first half: 7, 1, 5, 3 gives
    // upper 5, lower 3 and median 4.
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(h), v.end());
    const double upper = double(v[h]);
    if (v.size() % 2)
        return upper;
    const double lower = double(*std::max_element(v.begin(), v.begin() + std::ptrdiff_t(h)));
    return (lower + upper) / 2.0;
}

// Median and the median (robust: the robust spread) of the absolute deviations from it.
template <typename T>
MedianSpread StatsMedianSpread(std::span<const T> v, bool robust)
{
    if (v.empty())
        return {kStatsNaN, 0.0};
    if (StatsHasNaN(v))
        return {kStatsNaN, kStatsNaN};
    // A private copy in double, which the selection may reorder and the deviations then overwrite.
    std::vector<double> w(v.begin(), v.end());
    const double median = StatsMedianInPlace(std::span<double>(w));
    double sumAbs = 0.0;
    for (double& x : w) {
        x = std::fabs(x - median);
        sumAbs += x;
    }
    const double mad = StatsMedianInPlace(std::span<double>(w));
    if (!robust)
        return {median, mad};
    double s = mad / kMADToSD;
    // The median deviation is 0 when more than half of the values are equal, so the mean absolute
    // deviation takes over. For 5, 5, 5, 9 the median deviation is 0 but the mean is 1, giving 1 /
    // kMeanAbsToSD.
    if (s < kStatsTooSmall) {
        s = sumAbs / double(w.size()) / kMeanAbsToSD;
        if (s < kStatsTooSmall)
            s = 0.0;
    }
    return {median, s};
}

template <typename T>
double StatsQuantileInPlace(std::span<T> v, double q, EQuantile method)
{
    // q is tested for NaN here because std::clamp would let it through to the index conversion.
    if (v.empty() || std::isnan(q) || StatsHasNaN(std::span<const T>(v)))
        return kStatsNaN;
    q = std::clamp(q, 0.0, 1.0);
    const std::size_t n = v.size();
    if (method == EQuantile::kRankFloor) {
        // q = 1 gives rank n, one past the end, hence the cap at n - 1.
        const std::size_t k = std::min(std::size_t(std::floor(double(n) * q)), n - 1);
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
        return double(v[k]);
    }
    // h is a fractional position in sorted order. For 10, 20, 30, 40 and q = 0.5 it is 1.5, so lo
    // = 1, t = 0.5 and the result is 25.
    const double h = double(n - 1) * q;
    const std::size_t lo = std::min(std::size_t(std::floor(h)), n - 1);
    const double t = h - double(lo);
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(lo), v.end());
    const double a = double(v[lo]);
    if (t == 0.0 || lo + 1 >= n)
        return a;
    // Everything after lo is now at least v[lo], so the smallest value of that tail is the next
    // one in sorted order.
    const double b = double(*std::min_element(v.begin() + std::ptrdiff_t(lo + 1), v.end()));
    // numpy's interpolation, from the nearer end so that t = 1 gives b exactly.
    const double diff = b - a;
    return t >= 0.5 ? b - diff * (1.0 - t) : a + diff * t;
}

template <typename T>
double StatsQuantileCopy(std::span<const T> v, double q, EQuantile method)
{
    std::vector<T> w(v.begin(), v.end());
    return StatsQuantileInPlace(std::span<T>(w), q, method);
}

}  // namespace

double MeanVariance::SD() const { return std::sqrt(variance); }

MeanVariance MeanAndVariance(std::span<const float> values) { return StatsMeanVariance(values); }
MeanVariance MeanAndVariance(std::span<const double> values) { return StatsMeanVariance(values); }
MeanVariance MeanAndVariance(std::span<const int> values) { return StatsMeanVariance(values); }

// Merges two summaries as if their values had been pooled, without needing the values. Both
// variances must use the n - 1 divisor, as they are turned back into sums of squares. For 1, 3
// (mean 2, variance 2) and 5, 7 (mean 6, variance 2), m2 is 2 + 2 + 16 = 20 and the variance 20 /
// 3.
MeanVariance CombineMeanVariance(const MeanVariance& a, const MeanVariance& b)
{
    if (b.count == 0)
        return a;
    if (a.count == 0)
        return b;
    const double na = double(a.count), nb = double(b.count), n = na + nb;
    const double delta = b.mean - a.mean;
    MeanVariance r;
    r.count = a.count + b.count;
    r.mean = a.mean + delta * (nb / n);
    const double m2 = a.variance * (na - 1.0) + b.variance * (nb - 1.0) + delta * delta * (na * nb / n);
    r.variance = m2 / (n - 1.0);
    return r;
}

// Pointer-based form of MeanAndVariance that differs for n = 0, where the mean becomes 0 instead
// of NaN.
void MeanAndVarianceDouble(const double* data, unsigned n, double& mean, double& variance)
{
    const MeanVariance m = MeanAndVariance(std::span<const double>(data, n));
    mean = n ? m.mean : 0.0;
    variance = m.variance;
}

double MedianOf(std::span<const float> values)
{
    std::vector<float> w(values.begin(), values.end());
    return StatsMedianInPlace(std::span<float>(w));
}

double MedianOf(std::span<const double> values)
{
    std::vector<double> w(values.begin(), values.end());
    return StatsMedianInPlace(std::span<double>(w));
}

// Callers must not rely on the order of values afterwards.
double MedianInPlace(std::span<float> values) { return StatsMedianInPlace(values); }
double MedianInPlace(std::span<double> values) { return StatsMedianInPlace(values); }

MedianSpread MedianAndMAD(std::span<const float> values) { return StatsMedianSpread(values, false); }
MedianSpread MedianAndMAD(std::span<const double> values) { return StatsMedianSpread(values, false); }
MedianSpread MedianAndRobustSD(std::span<const float> values) { return StatsMedianSpread(values, true); }
MedianSpread MedianAndRobustSD(std::span<const double> values) { return StatsMedianSpread(values, true); }

double Quantile(std::span<const float> values, double q, EQuantile method)
{
    return StatsQuantileCopy(values, q, method);
}

double Quantile(std::span<const double> values, double q, EQuantile method)
{
    return StatsQuantileCopy(values, q, method);
}

// Saves the copy that Quantile makes, at the price of reordering values.
double QuantileInPlace(std::span<float> values, double q, EQuantile method)
{
    return StatsQuantileInPlace(values, q, method);
}

double QuantileInPlace(std::span<double> values, double q, EQuantile method)
{
    return StatsQuantileInPlace(values, q, method);
}

}  // namespace numerics
