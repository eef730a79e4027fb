// The statistics kernel: mean and variance, median, MAD and robust spread, quantiles, against
// hand-computed values and numpy; NaN and the counts 0 and 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "numerics/Statistics.h"

using namespace numerics;   // the library under test

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> NormalSample(std::size_t n, double mean, double sd, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(mean, sd);
    std::vector<double> v(n);
    for (double& x : v)
        x = g(rng);
    return v;
}

}  // namespace

TEST(Statistics, MeanAndVarianceHandComputed)
{
    // Squared deviations from 5 sum to 32.
    const std::vector<double> d{2, 4, 4, 4, 5, 5, 7, 9};
    const std::vector<float> f(d.begin(), d.end());
    const std::vector<int> i(d.begin(), d.end());
    for (const MeanVariance& m : {MeanAndVariance(d), MeanAndVariance(f), MeanAndVariance(i)}) {
        EXPECT_EQ(m.count, 8u);
        EXPECT_DOUBLE_EQ(m.mean, 5.0);
        EXPECT_DOUBLE_EQ(m.variance, 32.0 / 7.0);
        EXPECT_DOUBLE_EQ(m.SD(), std::sqrt(32.0 / 7.0));
    }
    // A large offset: deviations 1e9 + {4, 7, 13, 16} from 1e9 + 10 are -6, -3, 3, 6, variance 90 / 3.
    // Sums of squares of the raw values would lose all of it.
    const MeanVariance big = MeanAndVariance(std::vector<double>{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16});
    EXPECT_DOUBLE_EQ(big.mean, 1e9 + 10);
    EXPECT_DOUBLE_EQ(big.variance, 30.0);
    // 100,000 float values 10,000 + (0.25, 0.5, 0.75, 1.0 repeating): a float sum would drift.
    std::vector<float> drift(100000);
    for (std::size_t k = 0; k < drift.size(); ++k)
        drift[k] = 10000.0f + 0.25f * float(k % 4 + 1);
    const MeanVariance dm = MeanAndVariance(drift);
    EXPECT_DOUBLE_EQ(dm.mean, 10000.625);
    EXPECT_NEAR(dm.variance, 0.078125 * 100000 / 99999, 1e-12);   // population variance 5/64
}

TEST(Statistics, MeanAndVarianceCountsAndNaN)
{
    const MeanVariance none = MeanAndVariance(std::span<const double>());
    EXPECT_EQ(none.count, 0u);
    EXPECT_TRUE(std::isnan(none.mean));
    EXPECT_EQ(none.variance, 0.0);
    const MeanVariance one = MeanAndVariance(std::vector<float>{-2.5f});
    EXPECT_EQ(one.mean, -2.5);
    EXPECT_EQ(one.variance, 0.0);
    // Equal values whose mean is not exact in binary: the variance is 0, never slightly negative.
    EXPECT_EQ(MeanAndVariance(std::vector<double>{0.1, 0.1, 0.1}).variance, 0.0);
    for (const std::vector<double>& v : {std::vector<double>{kNaN}, std::vector<double>{1, kNaN, 3}}) {
        const MeanVariance m = MeanAndVariance(v);
        EXPECT_TRUE(std::isnan(m.mean));
        EXPECT_TRUE(std::isnan(m.variance));
    }
}

TEST(Statistics, MeanAndVarianceDoubleOutValues)
{
    const double v[] = {2, 4, 4, 4, 5, 5, 7, 9};
    double mean, var;
    MeanAndVarianceDouble(v, 8, mean, var);
    EXPECT_DOUBLE_EQ(mean, 5.0);
    EXPECT_DOUBLE_EQ(var, 32.0 / 7.0);
    MeanAndVarianceDouble(v, 1, mean, var);
    EXPECT_EQ(mean, 2.0);
    EXPECT_EQ(var, 0.0);
    MeanAndVarianceDouble(v, 0, mean, var);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(var, 0.0);
}

TEST(Statistics, CombinedRunsMatchOneRun)
{
    const std::vector<double> v = NormalSample(1000, 1e4, 3.0, 14);
    const MeanVariance whole = MeanAndVariance(v);
    for (std::size_t split : {std::size_t(0), std::size_t(1), std::size_t(333), std::size_t(1000)}) {
        const std::span<const double> s(v);
        const MeanVariance c = CombineMeanVariance(MeanAndVariance(s.first(split)), MeanAndVariance(s.subspan(split)));
        EXPECT_EQ(c.count, 1000u);
        EXPECT_NEAR(c.mean, whole.mean, 1e-9) << split;
        EXPECT_NEAR(c.variance, whole.variance, 1e-9) << split;
    }
}

TEST(Statistics, Median)
{
    struct Case { std::vector<double> v; double median; } cases[] = {
        {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 2.5}, {{5}, 5}, {{-1, -1, 7, 7}, 3}, {{2, 2, 2, 9, 1}, 2},
        {{1, 2, std::numeric_limits<double>::infinity()}, 2}};
    for (const Case& c : cases) {
        const std::vector<double> before = c.v;
        EXPECT_EQ(MedianOf(c.v), c.median);
        EXPECT_EQ(c.v, before);   // the span form leaves the values alone
        const std::vector<float> f(c.v.begin(), c.v.end());
        EXPECT_EQ(MedianOf(f), c.median);
    }
    // Two floats whose mean needs more than single precision: the median keeps it.
    EXPECT_EQ(MedianOf(std::vector<float>{1.0f, 1.0f + 0x1p-23f}), 1.0 + 0x1p-24);
    std::vector<float> work{9, 1, 8, 2};
    EXPECT_EQ(MedianInPlace(std::span<float>(work)), 5.0);
    EXPECT_TRUE(std::isnan(MedianOf(std::span<const double>())));
    EXPECT_TRUE(std::isnan(MedianOf(std::vector<double>{1, kNaN, 3})));
}

TEST(Statistics, MADAndRobustSpread)
{
    // Deviations from the median 3 are 2 1 0 1 97: MAD 1.
    const std::vector<float> outlier{1, 2, 3, 4, 100};
    EXPECT_EQ(MedianAndMAD(outlier).median, 3.0);
    EXPECT_EQ(MedianAndMAD(outlier).spread, 1.0);
    EXPECT_DOUBLE_EQ(MedianAndRobustSD(outlier).spread, 1.0 / 0.6745);
    // More than half equal: MAD 0, so the mean absolute deviation 4 / 5 over 0.8.
    EXPECT_DOUBLE_EQ(MedianAndRobustSD(std::vector<double>{1, 1, 1, 1, 5}).spread, 1.0);
    const MedianSpread flat = MedianAndRobustSD(std::vector<double>(7, 3.0));
    EXPECT_EQ(flat.median, 3.0);
    EXPECT_EQ(flat.spread, 0.0);
    // Even count: median 4.5 of 2 4 4 4 5 5 7 9; deviations .5 .5 .5 .5 .5 2.5 2.5 4.5, MAD 0.5.
    const MedianSpread even = MedianAndRobustSD(std::vector<double>{9, 7, 5, 5, 4, 4, 4, 2});
    EXPECT_EQ(even.median, 4.5);
    EXPECT_DOUBLE_EQ(even.spread, 0.5 / 0.6745);
    // Normal data: the robust spread estimates the standard deviation.
    EXPECT_NEAR(MedianAndRobustSD(NormalSample(20001, -7.0, 2.0, 3)).spread, 2.0, 0.05);

    const MedianSpread one = MedianAndRobustSD(std::vector<float>{4});
    EXPECT_EQ(one.median, 4.0);
    EXPECT_EQ(one.spread, 0.0);
    const MedianSpread none = MedianAndMAD(std::span<const float>());
    EXPECT_TRUE(std::isnan(none.median));
    EXPECT_EQ(none.spread, 0.0);
    const MedianSpread nan = MedianAndRobustSD(std::vector<double>{1, kNaN});
    EXPECT_TRUE(std::isnan(nan.median));
    EXPECT_TRUE(std::isnan(nan.spread));
}

TEST(Statistics, LinearQuantilesMatchNumpy)
{
    // numpy 1.24.2, numpy.quantile(a, q) (method 'linear'), pasted.
    const std::vector<double> a{3.5, -1.25, 8.0, 2.0, 7.75, 0.5, 4.0, 10.0, -3.0, 6.25, 1.0};
    const std::vector<double> b{2.0, 9.0, 4.0, 7.0};
    struct Case { const std::vector<double>* v; double q, expected; } cases[] = {
        {&a, 0.0, -3.0}, {&a, 0.1, -1.25}, {&a, 0.25, 0.75}, {&a, 0.33, 1.3000000000000003},
        {&a, 0.5, 3.5}, {&a, 0.6, 4.0}, {&a, 0.75, 7.0}, {&a, 0.9, 8.0}, {&a, 0.95, 9.0}, {&a, 1.0, 10.0},
        {&b, 0.1, 2.6}, {&b, 0.25, 3.5}, {&b, 0.5, 5.5}, {&b, 0.8, 7.800000000000001}, {&b, 0.99, 8.94},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Quantile(*c.v, c.q), c.expected) << c.q;
        std::vector<double> work = *c.v;
        EXPECT_EQ(QuantileInPlace(std::span<double>(work), c.q), c.expected) << c.q;
    }
    EXPECT_EQ(Quantile(std::vector<float>{2, 9, 4, 7}, 0.25), 3.5);
    EXPECT_EQ(Quantile(std::vector<double>{5}, 0.3), 5.0);                        // numpy: 5.0
    EXPECT_TRUE(std::isnan(Quantile(std::vector<double>{1, kNaN, 2}, 0.5)));   // numpy: nan
    EXPECT_TRUE(std::isnan(Quantile(std::span<const double>(), 0.5)));
    EXPECT_EQ(Quantile(b, -0.5), 2.0);   // fractions are clamped to 0..1
    EXPECT_EQ(Quantile(b, 1.5), 9.0);
}

TEST(Statistics, RankQuantiles)
{
    // Sorted 1 2 3 4 5 7 8 9: the elements at floor(8 q).
    const std::vector<double> v{8, 1, 5, 3, 9, 2, 7, 4};
    struct Case { double q, expected; } cases[] = {
        {0.0, 1}, {0.1, 1}, {0.125, 2}, {0.25, 3}, {0.5, 5}, {0.75, 8}, {0.99, 9}, {1.0, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(Quantile(v, c.q, EQuantile::kRankFloor), c.expected) << c.q;
    EXPECT_EQ(Quantile(std::vector<float>{5, 1, 4, 2, 3}, 0.5, EQuantile::kRankFloor), 3.0);
    EXPECT_TRUE(std::isnan(Quantile(std::span<const float>(), 0.5, EQuantile::kRankFloor)));
}
