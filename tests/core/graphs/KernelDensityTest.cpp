// Kernel density estimates over a histogram: the bandwidth rules against their formulas, the AMISE
// solvers against a root found by quadrature, the curve against scipy.stats.gaussian_kde, and the
// box kernel's closed edges.
#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <optional>
#include <vector>

#include "fitting/KernelDensity.h"
#include "support/ScriptedHost.h"

namespace {

// 72 values -1 + 0.5 z and 48 values 2 + 0.8 z at the normal quantiles (k + 0.5) / count, value k of
// the set being entry (37 k) % 120 of that list.
std::vector<double> KdeValues()
{
    const boost::math::normal_distribution<double> z;
    std::vector<double> list;
    for (int k = 0; k < 72; ++k) list.push_back(-1.0 + 0.5 * boost::math::quantile(z, (k + 0.5) / 72.0));
    for (int k = 0; k < 48; ++k) list.push_back(2.0 + 0.8 * boost::math::quantile(z, (k + 0.5) / 48.0));
    std::vector<double> v(120);
    for (int k = 0; k < 120; ++k) v[std::size_t(k)] = list[std::size_t((k * 37) % 120)];
    return v;
}

}   // namespace

TEST(KernelDensity, BandwidthRulesAndSolvers)
{
    const std::vector<double> v = KdeValues();
    // numpy 1.24: s = std(ddof=1) = 1.6056677838201492; s (4 / (3n))^0.2 = 0.6528406550404705;
    // quantile(method='hazen') at 0.25 and 0.75 = -1.1052308624239169, 1.7449922813586867;
    // 0.9 min(s, IQR / 1.34) n^-0.2 = 0.5547048383603622.
    EXPECT_NEAR(KdeStandardBandwidth(v), 0.6528406550404705, 1e-12);
    EXPECT_NEAR(KdeSilvermanBandwidth(v), 0.5547048383603622, 1e-12);
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(*KdeQuantile(sorted, 0.25), -1.1052308624239169, 1e-12);
    EXPECT_EQ(*KdeQuantile(std::vector<double>{4.0}, 0.9), 4.0);
    EXPECT_FALSE(KdeQuantile(std::vector<double>{}, 0.5));
    // The root of h - (2 sqrt(pi) n R(h))^-0.2 with R by scipy.integrate.quad (relative 1e-10) and
    // scipy.optimize.brentq, scipy 1.10: 0.28038886522717543 over [min - 3 h0, max + 3 h0],
    // 0.2829050151729333 over [min, max]. The solvers stop within 0.1 % of g.
    const double h0 = KdeStandardBandwidth(v);
    EXPECT_NEAR(*KdeFastBandwidth(v, h0), 0.28038886522717543, 3e-3);
    EXPECT_NEAR(*KdeSafeBandwidth(v, h0), 0.2829050151729333, 3e-3);
    // All values equal: no bracket.
    EXPECT_FALSE(KdeSafeBandwidth(std::vector<double>{2.0, 2.0, 2.0}, 1.0));
}

TEST(KernelDensity, OptimalSolversShowStepsAndStopOnCancel)
{
    const std::vector<double> v = KdeValues();
    const double h0 = KdeStandardBandwidth(v);
    for (const bool safe : {false, true}) {
        const auto solve = [&](IProgress* progress, bool* cancelled) {
            return safe ? KdeSafeBandwidth(v, h0, progress, cancelled) : KdeFastBandwidth(v, h0, progress, cancelled);
        };
        const std::optional<double> plain = solve(nullptr, nullptr);
        ASSERT_TRUE(plain) << safe;
        // With progress: the same bandwidth, a poll before each evaluation of the equation.
        CScriptedHost host;
        bool cancelled = true;
        EXPECT_EQ(solve(host.BeginProgress("Optimal bandwidth", true).get(), &cancelled), plain) << safe;
        EXPECT_FALSE(cancelled);
        EXPECT_GE(host.progressPolls, 3) << safe;
        // Cancel at the third poll: no bandwidth, and no further evaluation.
        host.progressPolls = 0;
        host.cancelAfterPolls = 3;
        EXPECT_FALSE(solve(host.BeginProgress("Optimal bandwidth", true).get(), &cancelled)) << safe;
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(host.progressPolls, 3) << safe;
    }
}

TEST(KernelDensity, CurveMatchesScipyAndKernelEdges)
{
    const std::vector<double> v = KdeValues();
    // scipy 1.10 gaussian_kde(v, bw_method=0.3 / s)(x) at x = -3 + i 9 / 8, i = 0 .. 7.
    const double ref[8] = {0.0004889643862243131, 0.13377054916754214, 0.3745831638008405,  0.0576998836331015,
                           0.15737920730032742,   0.14292640755756328, 0.02477888631599009, 3.217057849114425e-05};
    std::valarray<float> x, y;
    KdeCurve(v, kKdeGaussian, 0.3, -3.0, 6.0, 8, 120.0, 0.5, x, y);
    ASSERT_EQ(y.size(), 8u);   // the last point is one step short of the maximum
    EXPECT_FLOAT_EQ(x[7], float(-3.0 + 7 * 9.0 / 8));
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(y[std::size_t(i)], ref[i] * 120.0 * 0.5, 1e-5 + 1e-6 * ref[i] * 60.0) << i;

    // Box: a value exactly h / 2 away counts; Epanechnikov 0.75 (1 - (u / h)^2) / h.
    KdeCurve(std::vector<double>{1.0}, kKdeBox, 2.0, 0.0, 4.0, 4, 1.0, 1.0, x, y);
    EXPECT_EQ(std::vector<float>(std::begin(y), std::end(y)), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.0f}));
    KdeCurve(std::vector<double>{1.0}, kKdeEpanechnikov, 2.0, 0.0, 4.0, 4, 1.0, 1.0, x, y);
    EXPECT_EQ(std::vector<float>(std::begin(y), std::end(y)), (std::vector<float>{0.28125f, 0.375f, 0.28125f, 0.0f}));
}
