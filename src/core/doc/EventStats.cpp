/*
 * Fits the double-precision routines of numerics to the containers of the event code and settles
 * what empty input gives, then adds ranking, run search, least-squares slopes, number parsing and
 * quartiles. Most median and robust-spread functions view their data as a span and go through
 * EventMedian or EventRobust, which answer 0 for no values. The float forms convert the finished
 * double result. The functions keep no state between calls.
 */
#include "doc/EventStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <span>

#include "numerics/Statistics.h"

namespace {

// Both results are set to 0 first, so a count of 0 or less returns zeros without reading v.
template <typename T> void EventMeanAndSD(const T* v, int n, double& mean, double& sd)
{
    mean = 0.0;
    sd = 0.0;
    if (n <= 0)
        return;
    const numerics::MeanVariance m = numerics::MeanAndVariance(std::span<const T>(v, std::size_t(n)));
    mean = m.mean;
    sd = m.SD();
}

template <typename T> std::span<const T> EventSpan(const std::valarray<T>& v)
{
    return std::span<const T>(std::begin(v), v.size());
}

// The median of no values is 0 here.
template <typename T> double EventMedian(std::span<const T> v) { return v.empty() ? 0.0 : numerics::MedianOf(v); }

template <typename T> numerics::MedianSpread EventRobust(std::span<const T> v)
{
    return v.empty() ? numerics::MedianSpread{0.0, 0.0} : numerics::MedianAndRobustSD(v);
}

}  // namespace

void MeanAndSD(const float* values, int n, double& mean, double& sd) { EventMeanAndSD(values, n, mean, sd); }
void MeanAndSD(const std::valarray<float>& v, double& mean, double& sd) { MeanAndSD(std::begin(v), int(v.size()), mean, sd); }
void MeanAndSD(const std::vector<float>& v, double& mean, double& sd) { MeanAndSD(v.data(), int(v.size()), mean, sd); }
void MeanAndSD(const int* values, int n, double& mean, double& sd) { EventMeanAndSD(values, n, mean, sd); }

float Median(std::valarray<float> v) { return float(EventMedian(EventSpan(v))); }
float Median(std::vector<float> v) { return float(EventMedian(std::span<const float>(v))); }
double Median(std::valarray<double> v) { return EventMedian(EventSpan(v)); }

std::pair<float, float> MedianAndMAD(const std::vector<float>& values)
{
    if (values.empty())
        return {0.0f, 0.0f};
    // The spread here is the plain median absolute deviation; RobustSD and MedianAndRobustSD
    // return the scaled one.
    const numerics::MedianSpread r = numerics::MedianAndMAD(values);
    return {float(r.median), float(r.spread)};
}

float RobustSD(const std::valarray<float>& values, float& median)
{
    const numerics::MedianSpread r = EventRobust(EventSpan(values));
    median = float(r.median);
    return float(r.spread);
}

double RobustSD(const std::valarray<double>& values, double& median)
{
    const numerics::MedianSpread r = EventRobust(EventSpan(values));
    median = r.median;
    return r.spread;
}

std::pair<float, float> MedianAndRobustSD(const std::vector<float>& values)
{
    const numerics::MedianSpread r = EventRobust(std::span<const float>(values));
    return {float(r.median), float(r.spread)};
}

float PercentileInPlace(std::valarray<float>& values, double fraction)
{
    if (values.size() == 0)
        return 0.0f;
    const std::span<float> v(std::begin(values), values.size());
    // The caller's array is reordered. With 10 values and fraction 0.25 the rank 2.5 is cut to 2,
    // which gives the third smallest value.
    return float(numerics::QuantileInPlace(v, fraction, numerics::EQuantile::kRankFloor));
}

std::valarray<double> RankWithTies(const std::vector<int>& values)
{
    const std::size_t n = values.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Equal values are ordered by index, so the comparison never calls two different elements
    // equal and the order is the same on every run.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return values[a] != values[b] ? values[a] < values[b] : a < b;
    });
    std::valarray<double> ranks(n);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j + 1 < n && values[order[j + 1]] == values[order[i]])
            ++j;
        // Sorted places i to j hold equal values and share the mean of their 1-based ranks. For 5,
        // 3, 5, 8 the two fives take places 2 and 3, so the ranks are 2.5, 1, 2.5, 4.
        const double r = (double(i + 1) + double(j + 1)) / 2.0;
        for (std::size_t k = i; k <= j; ++k)
            ranks[order[k]] = r;
        i = j + 1;
    }
    return ranks;
}

std::pair<int, int> FindRunAtOrBelow(const std::vector<int>& values, int from, int threshold)
{
    const int n = int(values.size());
    // A negative from starts at 0, and one past the end finds nothing. For 5, 2, 1, 7 with
    // threshold 2 the result is (1, 3): the end is exclusive.
    for (int i = std::max(from, 0); i < n; ++i) {
        if (values[std::size_t(i)] <= threshold) {
            int end = i + 1;
            while (end < n && values[std::size_t(end)] <= threshold)
                ++end;
            return {i, end};
        }
    }
    return {-1, -1};
}

float RegressionSlope(const std::valarray<float>& x, const std::valarray<float>& y)
{
    // Extra values of the longer array are ignored.
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return 0.0f;
    double mx = 0.0, my = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    // Needs at least two different x values; with all x equal both sums are 0 and the quotient is
    // NaN.
    return float(sxy / sxx);
}

float SlopeAgainstIndex(const std::vector<float>& y)
{
    const double n = double(y.size());
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double x = double(i);
        sx += x;
        sy += y[i];
        sxy += x * y[i];
        sxx += x * x;
    }
    // For 1, 3, 5 the sums are sx 3, sy 9, sxy 13 and sxx 5, giving (39 - 27) / (15 - 9) = 2.
    // Fewer than two values give 0 / 0, which is NaN.
    return float((n * sxy - sx * sy) / (n * sxx - sx * sx));
}

int ParseNumberList(const std::string& text, const std::string& delimiters, std::vector<double>& out)
{
    out.clear();
    int tokens = 0;
    std::size_t p = text.find_first_not_of(delimiters);
    while (p != std::string::npos) {
        const std::size_t q = text.find_first_of(delimiters, p);
        const std::string token = text.substr(p, q == std::string::npos ? std::string::npos : q - p);
        // Counted before it is parsed, so the result can exceed out.size(): "1,x,3" split at
        // commas gives 3 tokens and 2 numbers. A token needs only to begin with a number, so
        // "12ms" yields 12.
        ++tokens;
        double v;
        if (std::sscanf(token.c_str(), "%lf", &v) == 1)
            out.push_back(v);
        p = q == std::string::npos ? q : text.find_first_not_of(delimiters, q);
    }
    return tokens;
}

std::vector<int> Quartiles(const std::vector<int>& values)
{
    if (values.empty())
        return std::vector<int>(5, 0);
    // Works on a copy because the quantile search reorders its input. Each later search may start
    // from the order the last one left, as the set of values is unchanged.
    std::vector<double> v(values.begin(), values.end());   // ints are exact in double
    const auto at = [&v](double q) {
        return int(numerics::QuantileInPlace(std::span<double>(v), q, numerics::EQuantile::kRankFloor));
    };
    // Ranks are cut, not interpolated: 5 values use sorted elements 1, 2 and 3.
    const int q1 = at(0.25), q2 = at(0.5), q3 = at(0.75);
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return {*lo, q1, q2, q3, *hi};
}

std::array<int, 5> FiveNumberSummary(const std::vector<int>& values)
{
    const std::vector<int> q = Quartiles(values);
    // Quartiles returns five elements for empty input too, so these indices exist.
    return {q[0], q[1], q[2], q[3], q[4]};
}
