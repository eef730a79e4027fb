// Robust LOWESS: against statsmodels (local lines without robustness rounds, ends included), exact
// polynomials, an outlier without influence after one round, in memory and streamed, a block
// shorter than the window refused.
#include <cmath>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/GenSmoothSettings.h"
#include "filters/LowessFilter.h"

namespace {

float LowessSignal(int, int i) { return float(std::sin(i * 0.2) + 0.3 * ((i * 37) % 11) / 11.0); }

CGenSmoothSettings Lowess(float halfWindowMs, int degree, int rounds)
{
    CGenSmoothSettings s;
    s.m_SmoothType = CGenSmoothSettings::kLowess;
    s.m_HalfWindowTime = halfWindowMs;
    s.m_PolyDegree = degree;
    s.m_Iterations = rounds;
    s.m_OutlierThreshold = 6.0;
    s.m_SampleInterval = 0.1f;
    return s;
}

}  // namespace

class LowessTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(LowessTest, LocalLinesMatchStatsmodels)
{
    // statsmodels 0.13.5 lowess(y, x, frac=11/60, it=0, delta=0): the 11 nearest points with tricube
    // weights, the farthest weighing 0, as the 11-sample window here (ends: the first and last
    // window's fits). Samples 0, 1, 4, 5, 6, 30, 54, 55, 58, 59.
    const int picks[10] = {0, 1, 4, 5, 6, 30, 54, 55, 58, 59};
    const double expected[10] = {0.136944107, 0.303830798, 0.783051824, 0.928617604, 1.02013129,
                                 -0.111119376, -0.777635791, -0.777538017, -0.737207134, -0.712454863};
    CMemDoc doc(1, 60, 0.1, LowessSignal);
    CGenSmoothSettings s = Lowess(0.5f, 1, 0);
    std::vector<float> streamed;
    const auto y = RunBoth(doc, 60, s, &streamed);
    ASSERT_EQ(y.size(), 60u);
    EXPECT_EQ(y, streamed);
    for (int j = 0; j < 10; ++j) EXPECT_NEAR(y[std::size_t(picks[j])], expected[j], 1e-6) << picks[j];
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LowessTest, PolynomialsOutliersAndShortBlocks)
{
    // Degree 2 reproduces a parabola everywhere, ends included.
    std::vector<float> parabola(30);
    for (int i = 0; i < 30; ++i) parabola[std::size_t(i)] = 0.01f * float(i * i) - 0.2f * float(i) + 1.0f;
    const auto p = CLowessFilter(4, 2, 0, 6.0).Apply(parabola);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_NEAR(p[i], parabola[i], 1e-5) << i;

    // A line with one outlier: without rounds the outlier pulls its neighbours; after one round it
    // has no influence once it lies farther than t x the median absolute residual of the first fit
    // (about 5.6 times it in the window centred on it, so t = 3).
    std::vector<float> line(40);
    for (int i = 0; i < 40; ++i) line[std::size_t(i)] = 0.5f * float(i);
    line[20] += 50.0f;
    const auto plain = CLowessFilter(5, 1, 0, 6.0).Apply(line);
    const auto robust = CLowessFilter(5, 1, 1, 3.0).Apply(line);
    EXPECT_GT(std::fabs(plain[20] - 10.0f), 1.0f);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(robust[i], 0.5 * double(i), 1e-4) << i;

    // A block shorter than the window is refused with the smoothing message, the data kept.
    CMemDoc shortDoc(1, 8, 0.1, LowessSignal);
    CGenSmoothSettings wide = Lowess(0.5f, 1, 1);
    CDataTransform tr(shortDoc);
    std::valarray<float> in(1.0f, 8), out;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 8, wide, in, out));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The smoothing window (11 samples) is longer than the data (8 samples).");
    EXPECT_EQ(out.size(), 8u);
}
