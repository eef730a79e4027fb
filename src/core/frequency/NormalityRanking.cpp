/*
 * Scores how far a set of values departs from a normal distribution, and sorts scores into an
 * order of indices. TrimmedKSScore builds two masks around the median, joins them, and hands the
 * surviving values to KSDistanceFromNormal, which fits mean and spread to those values alone.
 */
#include "frequency/NormalityRanking.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <utility>

#include "numerics/Statistics.h"

const char* const kKSNoSpread =
    "The values all share one value: their standard deviation is 0, so they cannot be compared with a normal "
    "distribution.";

std::vector<bool> AndMask(const std::vector<bool>& a, const std::vector<bool>& b)
{
    std::vector<bool> out(a.size());
    // The result has the size of a; positions that b lacks count as false.
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] && i < b.size() && b[i];
    return out;
}

std::vector<bool> LessThanScalarMask(const std::valarray<float>& v, float s)
{
    std::vector<bool> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] < s;
    return out;
}

std::vector<bool> GreaterThanScalarMask(const std::valarray<float>& v, float s)
{
    std::vector<bool> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] > s;
    return out;
}

std::vector<int> IndexSort(const std::valarray<float>& v, bool descending)
{
    std::vector<std::pair<float, int>> pairs(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) pairs[i] = {v[i], int(i)};
    // Pairs compare by value, then by index, so equal values come lower index first when ascending
    // and higher index first when descending. The values must not contain NaN, which would break
    // the ordering std::sort needs.
    if (descending)
        std::sort(pairs.begin(), pairs.end(), std::greater<>());
    else
        std::sort(pairs.begin(), pairs.end());
    std::vector<int> out(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) out[i] = pairs[i].second;
    return out;
}

std::vector<int> IndexSortDescending(const std::valarray<float>& v)
{
    return IndexSort(v, true);
}

float KSDistanceFromNormal(std::valarray<float>& x, std::string* message)
{
    const std::size_t n = x.size();
    if (n == 0) return 0.0f;
    const numerics::MeanVariance mv = numerics::MeanAndVariance(std::span<const float>(std::begin(x), n));
    // Sorts the caller's array in place; the loop below needs ascending order.
    std::sort(std::begin(x), std::end(x));
    const float mean = float(mv.mean), sd = float(std::sqrt(mv.variance));
    // The negated test also catches a NaN deviation.
    if (!(sd > 0.0f) || !std::isfinite(sd)) {
        if (message) *message = kKSNoSpread;
        return 0.0f;
    }
    double D = 0.0, previous = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double F = double(i + 1) / double(n);
        const double c = 0.5 * std::erfc(-(double(x[i]) - mean) / (double(sd) * std::sqrt(2.0)));
        // The empirical distribution jumps at each value, so both sides of the step are compared.
        // For the second of 4 values with c = 0.4, the distances to 0.5 and 0.25 give 0.15.
        const double d = std::max(std::abs(F - c), std::abs(previous - c));
        if (d > D) D = d;
        previous = F;
    }
    return float(D);
}

float TrimmedKSScore(const std::valarray<float>& c, std::string* message)
{
    if (c.size() == 0) return 0.0f;
    // NaN values (cut past the end of the data) take no part in the median and spread either.
    std::vector<float> finite;
    finite.reserve(c.size());
    for (float v : c)
        if (!std::isnan(v)) finite.push_back(v);
    if (finite.empty()) return 0.0f;
    const numerics::MedianSpread ms = numerics::MedianAndRobustSD(std::span<const float>(finite));
    const float m = float(ms.median), s = float(ms.spread);
    // With median 10 and spread 2, values strictly between 2 and 18 stay. NaN fails both
    // comparisons and drops out. A spread of 0 keeps nothing, so the score is 0 and no message is
    // set.
    const std::vector<bool> keep = AndMask(LessThanScalarMask(c, m + 4.0f * s), GreaterThanScalarMask(c, m - 4.0f * s));
    std::valarray<float> inliers(std::size_t(std::count(keep.begin(), keep.end(), true)));
    std::size_t j = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        if (keep[i]) inliers[j++] = c[i];
    return KSDistanceFromNormal(inliers, message);
}
