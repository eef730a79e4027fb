// The amplitude histogram of a trace against numpy.histogram, streamed and from the value store; a
// largest value of exactly 0; the time window's first and last samples; the proportions rule; and
// the binned maximum-likelihood fit of a two-normal mixture against scikit-learn.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <vector>

#include "core/transforms/TransformTestUtil.h"
#include "fitting/TraceValueHist.h"

namespace {

// 6,000 values -1 + 0.5 z and 4,000 values 2 + 0.8 z at the normal quantiles of (k + 0.5) / count,
// sample i holding value (7919 i) % 10,000 of that list, 0.1 ms apart.
float MixtureSample(int, int i)
{
    static const std::vector<float> values = [] {
        const boost::math::normal_distribution<double> z;
        std::vector<double> list;
        for (int k = 0; k < 6000; ++k) list.push_back(-1.0 + 0.5 * boost::math::quantile(z, (k + 0.5) / 6000.0));
        for (int k = 0; k < 4000; ++k) list.push_back(2.0 + 0.8 * boost::math::quantile(z, (k + 0.5) / 4000.0));
        std::vector<float> v(10000);
        for (int j = 0; j < 10000; ++j) v[std::size_t(j)] = float(list[std::size_t((j * 7919) % 10000)]);
        return v;
    }();
    return values[std::size_t(i)];
}

// numpy.histogram(trace, bins=50, range=(-4, 6)) of the float32 samples, numpy 1.24.
const float kMixtureCounts[50] = {0,   0,   0,   0,   0,  1,  3,   11,  34,  88,  192, 361, 581, 796, 933, 934, 797,
                                  584, 368, 205, 112, 76, 80, 110, 157, 212, 272, 327, 371, 395, 395, 371, 327, 272,
                                  212, 156, 107, 69,  42, 24, 13,  7,   3,   1,   1,   0,   0,   0,   0,   0};

STraceValueHist FixedRange()
{
    STraceValueHist hist;
    hist.m_nBins = 50;
    hist.m_XMin = -4.0;
    hist.m_XMax = 6.0;
    return hist;
}

}   // namespace

TEST(TraceValueHist, BinsMatchNumpyStreamedAndStored)
{
    CMemDoc doc(1, 10000, 0.1, MixtureSample);
    const std::vector<CSampleRun> runs = TraceValueRuns(doc, {0, 0, 0, 0});
    std::vector<float> values;
    EXPECT_TRUE(LoadTraceValues(doc, 0, runs, 10000000, values));
    STraceValueHist stored = FixedRange(), streamed = FixedRange();
    BinTraceValues(values, false, stored);
    BinTraceValuesStreamed(doc, 0, runs, false, streamed);
    for (const STraceValueHist* h : {&stored, &streamed}) {
        for (int k = 0; k < 50; ++k) EXPECT_EQ(h->m_Counts[std::size_t(k)], kMixtureCounts[k]) << k;
        EXPECT_EQ(h->m_nInRange, 10000);
        // numpy: mean 0.19999999937833599, std(ddof=1) 1.6019175067854299.
        EXPECT_NEAR(h->m_Mean, 0.19999999937833599, 1e-12);
        EXPECT_NEAR(h->m_SD, 1.6019175067854299, 1e-12);
    }
    // The cap keeps the first values in order and says that some were left out.
    EXPECT_FALSE(LoadTraceValues(doc, 0, runs, 10, values));
    ASSERT_EQ(values.size(), 10u);
    EXPECT_EQ(values[9], MixtureSample(0, 9));
}

TEST(TraceValueHist, LargestValueOfZeroStaysInTheLastBin)
{
    // numpy.histogram([-1, -0.5, 0, 0], bins=4, range=(-1, 0)) = [1, 0, 1, 2]: the autoscaled range
    // ends at the maximum 0, whose values belong to the last bin, not beyond it.
    const std::vector<float> values = {-1.0f, -0.5f, 0.0f, 0.0f};
    CMemDoc doc(1, 4, 1.0, [&](int, int i) { return values[std::size_t(i)]; });
    STraceValueHist stored, streamed;
    stored.m_nBins = streamed.m_nBins = 4;
    BinTraceValues(values, true, stored);
    BinTraceValuesStreamed(doc, 0, {{0, 4}}, true, streamed);
    for (const STraceValueHist* h : {&stored, &streamed}) {
        EXPECT_EQ(h->m_XMin, -1.0);
        EXPECT_EQ(h->m_XMax, 0.0);
        EXPECT_EQ(std::vector<float>(std::begin(h->m_Counts), std::end(h->m_Counts)), (std::vector<float>{1, 0, 1, 2}));
        EXPECT_EQ(h->m_nAbove, 0);
    }
}

TEST(TraceValueHist, TimeWindowTakesTheNextSampleAndIncludesTheEnd)
{
    CMemDoc doc(1, 100, 0.5, [](int, int i) { return float(i); });
    struct SCase {
        double start, end;
        CSampleRun run;
    } cases[] = {{1.2, 3.0, {3, 7}}, {1.0, 2.9, {2, 6}}, {10.0, 80.0, {20, 100}}};
    for (const SCase& c : cases) {
        const std::vector<CSampleRun> runs = TraceValueRuns(doc, {2, c.start, c.end, 0});
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0], c.run) << c.start;
    }
}

TEST(TraceValueHist, ProportionsRule)
{
    struct SCase {
        int n;
        double in[3], out[3];
    } cases[] = {
        {3, {0.7, 0.6, 0.5}, {0.7, 0.3, 0.0}},
        {3, {0.0, 0.2, 0.0}, {1e-5, 0.2, 1.0 - 1e-5 - 0.2}},
        {2, {0.9, 0.9, 0.0}, {0.9, 0.1, 0.0}},
    };
    for (const SCase& c : cases) {
        SNormalMixture mix;
        mix.m_n = c.n;
        for (int i = 0; i < 3; ++i) mix.m_p[i] = c.in[i];
        NormaliseProportions(mix);
        for (int i = 0; i < c.n; ++i) EXPECT_NEAR(mix.m_p[i], c.out[i], 1e-15) << c.in[0] << " " << i;
    }
}

TEST(TraceValueHist, TwoNormalFitAgreesWithScikitLearn)
{
    CMemDoc doc(1, 10000, 0.1, MixtureSample);
    STraceValueHist hist = FixedRange();
    BinTraceValuesStreamed(doc, 0, {{0, 10000}}, false, hist);
    SNormalMixture mix;
    mix.m_n = 2;
    mix.m_bEqualSD = false;
    mix.m_p[0] = 0.5, mix.m_p[1] = 0.5;
    mix.m_m[0] = -0.5, mix.m_m[1] = 1.5;
    mix.m_s[0] = 1.0, mix.m_s[1] = 1.0;
    const double before = MixtureFigures(mix, hist).m_NegLL;
    FitMixture(mix, hist);
    // sklearn 1.2.1 GaussianMixture(n_components=2, random_state=0, tol=1e-8) on the same samples:
    // weights 0.6000055, 0.3999945, means -0.99997353, 2.00000152, S.D.s 0.4999765, 0.79991585. The
    // binned fit sees the values through bins 0.2 wide.
    EXPECT_NEAR(mix.m_p[0], 0.6000055, 2e-3);
    EXPECT_NEAR(mix.m_m[0], -0.99997353, 5e-3);
    EXPECT_NEAR(mix.m_m[1], 2.00000152, 5e-3);
    EXPECT_NEAR(mix.m_s[0], 0.4999765, 1e-2);
    EXPECT_NEAR(mix.m_s[1], 0.79991585, 1e-2);
    // The multinomial -LL of these bins at sklearn's parameters (scipy 1.10 normal cdf) is
    // 31729.046508518055; the fit to the bins can only do as well or better.
    const SMixtureFigures after = MixtureFigures(mix, hist);
    EXPECT_LT(after.m_NegLL, before);
    EXPECT_LE(after.m_NegLL, 31729.046508518055 + 1e-6);
    EXPECT_NEAR(after.m_NegLL, 31729.046508518055, 1.0);
    EXPECT_GE(after.m_NegRelLL, 0.0);
    // BIC = 2 (-LL) + (6 - 1) ln 50.
    EXPECT_NEAR(after.m_BIC, 2.0 * after.m_NegLL + 5.0 * std::log(50.0), 1e-6);
}

// The points that stand for the values in clustering: quantiles (i + 0.5) / m, uniform within a bin.
TEST(TraceValueHist, ClusterPointsAtQuantiles)
{
    STraceValueHist h;
    h.m_nBins = 3;
    h.m_XMin = 0.0;
    h.m_XMax = 3.0;
    h.m_Counts = {0.0f, 2.0f, 2.0f};
    EXPECT_EQ(ClusterPointsFromHistogram(h, 4), (std::vector<double>{1.25, 1.75, 2.25, 2.75}));
    EXPECT_EQ(ClusterPointsFromHistogram(h, 2), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(ClusterPointsFromHistogram(h, 100).size(), 4u);   // one per counted value at most
    h.m_Counts = {0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(ClusterPointsFromHistogram(h).empty());
    EXPECT_EQ(ClusterPointsFromValues({5, 1, 3, 2, 4}, 2), (std::vector<double>{2, 4}));
    EXPECT_EQ(ClusterPointsFromValues({5, 1, 3}, 4), (std::vector<double>{5, 1, 3}));
    // 100,000 values become kClusterPoints points with the same two groups.
    std::vector<double> many(100000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = i % 10 < 7 ? 1.0 : 9.0;
    const std::vector<double> points = ClusterPointsFromValues(many);
    ASSERT_EQ(points.size(), std::size_t(kClusterPoints));
    EXPECT_EQ(std::count(points.begin(), points.end(), 1.0), 7000);
}
