// Mixture likelihood of binned counts: parameter layouts and their validity, the log-likelihood of
// each kind against a hand computation, the saturated value, AICc and BIC.
//
// Reference values: Python 3.11 math (erf, exp, log, factorial), computed once with the formulas
// P(a, b) = sum w/2 (erf((b - mu)/(sd sqrt 2)) - erf((a - mu)/(sd sqrt 2))) for the normal,
// w (exp(-a/mu) - exp(-b/mu)) for the exponential and the Poisson probabilities of the whole numbers,
// lnL = -n ln P(xmin, xmax) + sum r ln P(bin), AICc = 2k - 2 lnL + 2k(k + 1)/(B - k - 1),
// BIC = -2 lnL + k ln B; and fits by the Powell minimiser against scipy, two of them normal mixtures
// with a value far out in a tail, one over log10 bins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <valarray>

#include "graphs/HistMixtureLikelihood.h"
#include "numerics/Minimisers.h"

namespace {
const std::valarray<float> kCounts{1, 2, 5, 9, 13, 12, 8, 5, 3, 2};   // 10 bins over [0, 10), n = 60
constexpr double kLowest = std::numeric_limits<double>::lowest();
} // namespace

TEST(HistMixtureLikelihood, InvalidVectorsScoreTheLowestDouble)
{
    const CHistMixtureLikelihood normal(0, kCounts, 0.0, 10.0, 60, false);
    struct Case {
        const char* name;
        std::vector<double> p;
    };
    const Case cases[] = {
        {"zero SD", {5, 0, 1}},
        {"negative SD", {5, -1, 1}},
        {"negative weight", {5, 2, -0.1}},
        {"NaN SD", {5, std::nan(""), 1}},
        {"second component invalid", {5, 2, 1, 6, 0, 1}},
        {"no component", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(normal.LogLikelihood(c.p), kLowest) << c.name;

    const CHistMixtureLikelihood common(1, kCounts, 0.0, 10.0, 60, false);
    EXPECT_EQ(common.LogLikelihood({5, 1, 0}), kLowest);   // the common SD is the last value
    const CHistMixtureLikelihood exponential(4, kCounts, 0.0, 10.0, 60, false);
    EXPECT_EQ(exponential.LogLikelihood({0, 1}), kLowest);
    const CHistMixtureLikelihood unknown(6, kCounts, 0.0, 10.0, 60, false);
    EXPECT_EQ(unknown.LogLikelihood({5, 2, 1}), kLowest);
}

TEST(HistMixtureLikelihood, SplitParameters)
{
    std::vector<double> means, sds, weights;
    const CHistMixtureLikelihood common(1, kCounts, 0.0, 10.0, 60, false);
    ASSERT_TRUE(common.SplitParameters({3, 0.4, 7, 0.6, 1.5}, means, sds, weights));
    EXPECT_EQ(means, (std::vector<double>{3, 7}));
    EXPECT_EQ(weights, (std::vector<double>{0.4, 0.6}));
    EXPECT_EQ(sds, (std::vector<double>{1.5, 1.5}));

    // A common shape: k = mean0^2 / SD0^2 = 4, SD of the mean-6 component = sqrt(36 / 4) = 3.
    const CHistMixtureLikelihood shape(3, kCounts, 0.0, 10.0, 60, false);
    ASSERT_TRUE(shape.SplitParameters({2, 0.5, 6, 0.5, 1}, means, sds, weights));
    EXPECT_EQ(sds, (std::vector<double>{1, 3}));

    const CHistMixtureLikelihood poisson(5, kCounts, 0.0, 10.0, 60, false);
    ASSERT_TRUE(poisson.SplitParameters({2, 1}, means, sds, weights));
    EXPECT_TRUE(sds.empty());
}

TEST(HistMixtureLikelihood, AgainstHandComputation)
{
    // One normal component: mean 5, SD 2, weight 1 (s = 3, k = 2; with 10 bins B - k - 1 = 7).
    const CHistMixtureLikelihood normal(0, kCounts, 0.0, 10.0, 80, false);
    double lnL = 0, aicc = 0, bic = 0;
    normal.CalcAICandBIC({5, 2, 1}, lnL, aicc, bic);
    EXPECT_NEAR(lnL, -124.634528289451, 1e-9);
    EXPECT_NEAR(aicc, 254.983342293188, 1e-9);
    EXPECT_NEAR(aicc, 4 - 2 * lnL + 12.0 / 7.0, 1e-12);
    EXPECT_NEAR(bic, 253.874226764891, 1e-9);
    EXPECT_DOUBLE_EQ(normal.NegLogLikelihood({5, 2, 1}), -lnL);
    EXPECT_EQ(normal.GetCounted(), 60);
    EXPECT_NEAR(normal.GetSaturatedLogLikelihood(), -106.663169699713, 1e-9);

    // The same kind-0 mixture as a kind-1 vector (mean, weight, SD): s = 3, k = 2, same lnL.
    const CHistMixtureLikelihood one(1, kCounts, 0.0, 10.0, 80, false);
    EXPECT_NEAR(one.LogLikelihood({5, 1, 2}), -124.634528289451, 1e-9);

    // Two normal components with a common SD: means 3 and 7, weights 0.4 and 0.6, SD 1.5 (k = 4).
    const CHistMixtureLikelihood two(1, kCounts, 0.0, 10.0, 60, false);
    two.CalcAICandBIC({3, 0.4, 7, 0.6, 1.5}, lnL, aicc, bic);
    EXPECT_NEAR(lnL, -130.984615925195, 1e-9);
    EXPECT_NEAR(aicc, 277.969231850391, 1e-9);
    EXPECT_NEAR(bic, 271.179572222367, 1e-9);

    // Poisson, mean 2, over the whole numbers 0 to 5 (6 bins of width 1).
    const CHistMixtureLikelihood poisson(5, {3, 7, 6, 4, 2, 1}, 0.0, 6.0, 23, false);
    EXPECT_NEAR(poisson.LogLikelihood({2, 1}), -37.5868910850317, 1e-9);
}

TEST(HistMixtureLikelihood, LogAxisEdgesAndCriteriaEdgeCases)
{
    // A log10 x axis from 0 to 2: bins 1..10 and 10..100 in linear units, width still 1 (log units).
    const CHistMixtureLikelihood exp(4, {7, 3}, 0.0, 2.0, 10, true);
    ASSERT_EQ(exp.GetBinEdges().size(), 2u);
    EXPECT_DOUBLE_EQ(exp.GetBinEdges()[0].first, 1.0);
    EXPECT_DOUBLE_EQ(exp.GetBinEdges()[0].second, 10.0);
    EXPECT_DOUBLE_EQ(exp.GetBinEdges()[1].second, 100.0);
    EXPECT_DOUBLE_EQ(exp.GetBinWidth(), 1.0);
    EXPECT_DOUBLE_EQ(exp.GetXMax(), 100.0);
    EXPECT_NEAR(exp.LogLikelihood({30, 1}), -10.1289813020437, 1e-9);

    // B - k - 1 = 0: AICc 0 whatever lnL is; BIC still -2 lnL + k ln B.
    const CHistMixtureLikelihood three(0, {5, 9, 4}, 0.0, 3.0, 18, false);
    double lnL = 0, aicc = 1, bic = 0;
    three.CalcAICandBIC({1.5, 1, 1}, lnL, aicc, bic);
    EXPECT_EQ(aicc, 0.0);
    EXPECT_NEAR(bic, -2 * lnL + 2 * std::log(3.0), 1e-12);
}

TEST(HistMixtureLikelihood, PowellFitOfATwoExponentialMixtureMatchesScipy)
{
    // Expected counts of 1000 events from 0.7 Exp(mean 2) + 0.3 Exp(mean 10) in 30 bins of 1 over
    // [0, 30), rounded. scipy 1.10.1 minimize(-lnL, [1, 0.5, 5, 0.5], method='Powell', xtol=1e-12,
    // ftol=1e-15), with lnL as above: means 2.0170810289078864 and 10.479151462133906, weights
    // 0.242235204354526 and 0.10030238113178597 (only their ratio matters), -lnL 2261.968954723763.
    const std::valarray<float> counts{304, 193, 125, 83, 56, 40, 29, 22, 18, 15, 12, 11, 9, 8, 7,
                                      7,   6,   5,   5,  4,  4,  4,  3,  3,  3,  2,  2,  2, 2, 2};
    const int n = int(counts.sum());
    const CHistMixtureLikelihood model(4, counts, 0.0, 30.0, n, false);
    numerics::PowellMinimiser<const CHistMixtureLikelihood> m(model, numerics::kMinimiserTolerance);
    const std::vector<double> p = m.powell({1.0, 0.5, 5.0, 0.5});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NEAR(m.GetValue(), 2261.968954723763, 1e-5);
    EXPECT_NEAR(p[0], 2.0170810289078864, 2e-3);
    EXPECT_NEAR(p[2], 10.479151462133906, 1e-2);
    EXPECT_NEAR(p[1] / (p[1] + p[3]), 0.7071784663006153, 1e-3);
}

TEST(HistMixtureLikelihood, NormalFitsWithAFarOutlierMatchScipy)
{
    // scipy 1.10.1, scipy.optimize.minimize(-lnL, start, method='Powell', xtol=1e-10, ftol=1e-15),
    // then Nelder-Mead from there (the same optimum to 1e-9), with ln P of each bin from log_ndtr of the
    // tail on its side of the mean and logsumexp over the components.
    struct Case {
        const char* name;
        std::valarray<float> counts;
        double xmin, xmax;
        bool log;
        std::vector<double> start;
        double startNegLL, negLL;
        double m0, s0, m1, s1, p0;   // the fitted parameters, p0 = w0 / (w0 + w1)
    };
    const Case cases[] = {
        // 60 values N(5, 1) and 40 N(12, 1.5) in 30 bins over [0, 30), and one in the last bin: 8.5
        // S.D.s out from the start, where erf(hi) - erf(lo) is 1 - 1 = 0 in doubles.
        {"outlier",
         {0, 0, 1, 8, 20, 20, 8, 1, 1, 3, 6, 10, 10, 6, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         0.0,
         30.0,
         false,
         {5, 1, 0.5, 12, 2, 0.5},
         265.8901405180841,
         250.2548049349667,
         4.91654393692,
         0.878796626546,
         11.5724888527,
         3.68390488362,
         0.525913232679},
        // log10 x from 0 to 3 (1 to 1000 in raw units, which the parameters are in): 50 N(10, 3), 40
        // N(200, 50) and one value in the last bin, 794 - 1000, 12 S.D.s out from the start.
        {"log data",
         {0, 0, 0, 0, 0, 1, 1, 3, 7, 13, 15, 8, 1, 0, 0, 0, 0, 0, 0, 1, 2, 5, 12, 14, 6, 0, 0, 0, 0, 1},
         0.0,
         3.0,
         true,
         {10, 3, 0.5, 200, 50, 0.5},
         281.81958795990096,
         238.01733167803766,
         9.9345401613,
         2.81204190306,
         196.045833565,
         124.463049978,
         0.520403219574},
    };
    for (const Case& c : cases) {
        const int n = int(c.counts.sum());
        const CHistMixtureLikelihood model(0, c.counts, c.xmin, c.xmax, n, c.log);
        EXPECT_NEAR(model.NegLogLikelihood(c.start), c.startNegLL, 1e-8) << c.name;
        numerics::PowellMinimiser<const CHistMixtureLikelihood> m(model, numerics::kMinimiserTolerance);
        const std::vector<double> p = m.powell(c.start);
        ASSERT_EQ(p.size(), 6u);
        EXPECT_NEAR(m.GetValue(), c.negLL, 1e-6) << c.name;
        EXPECT_NEAR(p[0], c.m0, 1e-3 * c.s0) << c.name;
        EXPECT_NEAR(p[1], c.s0, 1e-3 * c.s0) << c.name;
        EXPECT_NEAR(p[3], c.m1, 1e-3 * c.s1) << c.name;
        EXPECT_NEAR(p[4], c.s1, 1e-3 * c.s1) << c.name;
        EXPECT_NEAR(p[2] / (p[2] + p[5]), c.p0, 1e-4) << c.name;
        double lnL = 0, aicc = 0, bic = 0;
        model.CalcAICandBIC(p, lnL, aicc, bic);
        EXPECT_TRUE(std::isfinite(bic)) << c.name;
    }
}
