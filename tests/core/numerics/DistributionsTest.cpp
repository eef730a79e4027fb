// Special functions and distribution tails. Reference values, unless a comment says otherwise, were
// computed once with mpmath 1.3.0 at 30 digits (gammainc(a, x, inf, regularized=True),
// betainc(..., regularized=True), the t and F tails through betainc, ncdf, loggamma) and pasted here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "numerics/Random.h"
#include "numerics/Distributions.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

TEST(Distributions, LogGamma)
{
    struct Case { double x, want; } cases[] = {
        {0.5, 0.57236494292470009}, {10, 12.80182748008147}, {3.7, 1.4280723266653881},
        {0.1, 2.2527126517342059}, {25, 54.784729398112319},
    };
    // The six-term Lanczos series is good to about 2e-10.
    for (const auto& c : cases) EXPECT_NEAR(gammln(c.x), c.want, 1e-9) << c.x;
}

TEST(Distributions, IncompleteGamma)
{
    struct Case { double a, x, q; } cases[] = {
        {0.5, 0.1, 0.65472084601857702}, {1, 2.5, 0.082084998623898795}, {3, 1, 0.9196986029286058},
        {3, 7, 0.029636163880521777},    {10, 5, 0.96817194269379519},   {10, 15, 0.069853660699409768},
        {0.5, 20, 2.539628589470865e-10}, {50, 45, 0.75319796559982973}, {2.5, 3.4, 0.2359445376945214},
    };
    // Series and continued fraction stop at a relative change of 3e-7.
    for (const auto& c : cases) EXPECT_NEAR(gammq(c.a, c.x), c.q, 1e-6 * c.q + 1e-7) << c.a << ", " << c.x;

    // Hand-derived: Q(a, 0) = 1; Q(1, x) = exp(-x).
    for (double a : {0.5, 1.0, 4.0}) EXPECT_EQ(gammq(a, 0.0), 1.0);
    for (double x : {0.1, 0.9, 2.0, 5.0, 12.0}) EXPECT_NEAR(gammq(1.0, x) / std::exp(-x), 1.0, 1e-7) << x;

    double p = -1, gln = 0;
    EXPECT_TRUE(GSER(p, 2.0, 0.0, gln));
    EXPECT_EQ(p, 0.0);
    EXPECT_NEAR(gln, 0.0, 1e-10);   // ln Gamma(2) = 0
    EXPECT_TRUE(GSER(p, 2.0, std::nan(""), gln));
    EXPECT_EQ(p, 0.0);
}

TEST(Distributions, IncompleteGammaNonConvergence)
{
    CScriptedHost host;
    double v = 0, gln = 0;
    // a large and x just below a + 1: the series needs far more than 100 terms.
    EXPECT_FALSE(GSER(v, 1e4, 9999.0, gln));
    EXPECT_TRUE(std::isnan(v));
    ASSERT_EQ(host.traces.size(), 1u);
    EXPECT_EQ(host.traces[0], "a too large, ITMAX too small in routine GSER\n");
    EXPECT_TRUE(host.messages.empty());   // a trace only

    // a large and x just above a + 1: the continued fraction needs more than 100 steps; the reason
    // goes to the caller.
    std::string error;
    EXPECT_TRUE(std::isnan(gammq(1e5, 1e5 + 2, &error)));
    EXPECT_EQ(error, "Failed to converge in routine GCF");
    EXPECT_TRUE(std::isnan(gammq(1e5, 1e5 + 2)));
    EXPECT_TRUE(host.messages.empty());
}

TEST(Distributions, IncompleteBeta)
{
    struct Case { float a, b, x; double want; } cases[] = {
        {2, 3, 0.4f, 0.5248}, {0.5f, 0.5f, 0.3f, 0.36901011956554538}, {5, 2, 0.9f, 0.885735},
        {10, 10, 0.5f, 0.5},  {1.5f, 4, 0.05f, 0.067000370435971731}, {3, 0.7f, 0.95f, 0.72954572393433541},
        {2, 3, 0.0f, 0.0},    {2, 3, 1.0f, 1.0},
    };
    // Single precision throughout.
    for (const auto& c : cases) EXPECT_NEAR(BETAI(c.a, c.b, c.x), c.want, 2e-6) << c.a << ", " << c.b << ", " << c.x;
}

TEST(Distributions, IncompleteBetaFailures)
{
    CScriptedHost host;
    for (const float x : {1.5f, -0.1f}) {
        std::string error;
        EXPECT_EQ(BETAI(2, 3, x, &error), 0.5f);
        EXPECT_EQ(error, "Bad x in routine BETAI");
    }
    EXPECT_EQ(BETAI(2, 3, 1.5f), 0.5f);

    std::string error;
    EXPECT_EQ(BETACF(1e5f, 1e5f, 0.5f, &error), 0.0f);   // at the mean it needs about sqrt(a) steps
    EXPECT_EQ(error, "a or b too big, or ITMAX too small in BETACF");
    EXPECT_TRUE(host.messages.empty());   // the caller reports
}

// Upper tails against scipy 1.10.1 (stats.chi2.sf, 2 * stats.norm.sf, 2 * stats.t.sf, stats.f.sf),
// to a relative 1e-9 down to 1e-300: computed directly, a tail far out keeps its digits instead of
// becoming the rounding error of 1 minus the lower tail.
TEST(Distributions, ChiSquareTail)
{
    struct Case {
        double x;
        int n;
        double q;
    } cases[] = {
        {3.841, 1, 0.050013683763956804},  {10, 5, 0.07523524614651217},      {1, 3, 0.8012519569012009},
        {20, 10, 0.029252688076961124},    {0.5, 4, 0.9735009788392561},      {30, 7, 9.495972508134177e-05},
        {150, 3, 2.6349139284880416e-32},  {800, 1, 5.395865611607819e-176},  {1600, 1000, 1.7420398244388335e-30},
        {1370, 1, 6.942937364643681e-300}, {1400, 10, 9.92039147980046e-295},
    };
    for (const auto& c : cases) EXPECT_NEAR(ChiSquareQ(c.x, c.n) / c.q, 1.0, 1e-9) << c.x << ", " << c.n;

    for (int n = 1; n <= 12; ++n) EXPECT_EQ(ChiSquareQ(0.0, n), 1.0) << n;
    EXPECT_EQ(ChiSquareQ(-3.0, 2), 1.0);
    EXPECT_NEAR(ChiSquareQ(2.0, 2), std::exp(-1.0), 1e-15);   // Q = exp(-x/2) for n = 2
    EXPECT_EQ(ChiSquareQ(2000, 1), 0.0);   // 9.05e-437 is below the smallest double
    EXPECT_EQ(ChiSquareQ(3000, 2), 0.0);
    EXPECT_TRUE(std::isnan(ChiSquareQ(5.0, 0)));
}

TEST(Distributions, NormalTails)
{
    EXPECT_DOUBLE_EQ(NormalCDF(0), 0.5);
    EXPECT_EQ(NormalCDF(-7), 0.0);
    EXPECT_EQ(NormalCDF(7), 1.0);
    EXPECT_NEAR(NormalCDF(1.96), 0.97500210485177956, 1e-15);
    EXPECT_NEAR(NormalCDF(-1.0), 0.15865525393145705, 1e-15);
    const std::pair<double, double> twoTail[] = {{1.96, 0.04999579029644087},
                                                 {5, 5.733031437583866e-07},
                                                 {10, 1.523970604832094e-23},
                                                 {20, 5.507248237212311e-89},
                                                 {37, 1.1451142445047853e-299}};
    for (const auto& [z, p] : twoTail) {
        EXPECT_NEAR(NormalTwoTail(z) / p, 1.0, 1e-9) << z;
        EXPECT_DOUBLE_EQ(NormalTwoTail(-z), NormalTwoTail(z)) << z;
    }
}

TEST(Distributions, StudentAndFisherTails)
{
    struct TCase {
        double t;
        int n;
        double p;
    } tcases[] = {
        {2.228, 10, 0.050011771817111367},   {1, 1, 0.5},
        {2, 3, 0.13932596855884318},         {1.5, 4, 0.208},
        {3, 20, 0.0070758987912110964},      {0.7, 7, 0.5065175521955998},
        {2.5, 2, 0.12961172022151081},       {-2, 3, 0.13932596855884318},
        {20, 100, 9.994267861336945e-37},    {10, 1001, 1.6633341495155054e-22},
        {50, 1000, 2.7586724123248807e-274}, {1e5, 3, 2.2053155808932506e-15},
        {300, 40, 1.124030253934706e-68},
    };
    for (const auto& c : tcases) EXPECT_NEAR(StudentT(c.t, c.n) / c.p, 1.0, 1e-9) << c.t << ", " << c.n;
    for (int n = 1; n <= 9; ++n) EXPECT_DOUBLE_EQ(StudentT(0, n), 1.0) << n;

    // Every parity combination of the degrees of freedom, and far tails.
    struct FCase {
        double f;
        int d1, d2;
        double p;
    } fcases[] = {
        {3, 2, 10, 0.095367431640625},          {2.5, 3, 7, 0.14350945627893922},
        {1.5, 5, 5, 0.33360956282916676},       {4, 1, 1, 0.29516723530086655},
        {2, 4, 6, 0.2136609745939192},          {3.5, 3, 12, 0.049640537979886818},
        {1.2, 7, 3, 0.48326103395541863},       {2, 1, 5, 0.21643722926968565},
        {0.8, 5, 1, 0.68562736235298309},       {6, 3, 9, 0.015715573628937915},
        {1e4, 3, 12, 1.1981157894217166e-20},   {200, 5, 100, 2.0438314933293586e-50},
        {5000, 20, 40, 1.0886509183010296e-61},
    };
    for (const auto& c : fcases)
        EXPECT_NEAR(FisherF(c.f, c.d1, c.d2) / c.p, 1.0, 1e-9) << c.f << ", " << c.d1 << ", " << c.d2;
}

TEST(Distributions, InversesByBisection)
{
    // The bisection halves a step on u = 1/(1 + t) 19 times and returns the last t tried, so t is
    // only good to about 2e-6 (1 + t)^2; the values the routines are known to give are checked to
    // the five decimals quoted for them, the true quantiles (mpmath findroot) to that accuracy.
    EXPECT_NEAR(InverseStudentT(0.05, 10), 2.22816, 5e-6);
    EXPECT_NEAR(InverseChiSquareQ(0.05, 1), 3.84147, 5e-6);

    struct Case { double got, truth; } cases[] = {
        {InverseStudentT(0.05, 10), 2.228138852},
        {InverseChiSquareQ(0.05, 1), 3.841458821},
        {InverseNormalTwoTail(0.05), 1.959963985},
        {InverseFisherF(0.05, 3, 12), 3.490294819},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.got, c.truth, 2e-6 * (1 + c.truth) * (1 + c.truth)) << c.truth;

    // The result is never negative, even for p at or above the tail at 0.
    EXPECT_GE(InverseStudentT(1.0, 5), 0.0);
    EXPECT_LT(InverseStudentT(1.0, 5), 1e-5);
}

TEST(Distributions, BinomialCoefficient)
{
    struct Case { unsigned n; int k; unsigned want; } cases[] = {
        {5, 2, 10}, {5, 6, 0}, {5, -1, 0}, {0, 0, 1}, {7, 7, 1}, {7, 0, 1}, {10, 3, 120},
        {30, 15, 155117520u}, {34, 17, 2333606220u},   // C(34, 17) needs all 32 bits
    };
    for (const auto& c : cases) EXPECT_EQ(BinomialCoefficient(c.n, c.k), c.want) << c.n << ", " << c.k;
    EXPECT_THROW(BinomialCoefficient(35, 17), CNumericError);   // 4,537,567,650
}

TEST(Distributions, MixtureBinProbabilities)
{
    const std::vector<double> w1 = {1.0}, mu0 = {0.0}, sd1 = {1.0};
    // 2 Phi(1.96) - 1 from the normal CDF above.
    EXPECT_NEAR(GaussMixtureBinProb(-1.96, 1.96, w1, mu0, sd1), 2 * 0.97500210485177956 - 1, 1e-14);
    // Two components, weights summed: symmetric halves.
    const std::vector<double> w2 = {0.3, 0.7}, mu2 = {-1.0, 1.0}, sd2 = {0.5, 0.5};
    EXPECT_NEAR(GaussMixtureBinProb(-100, 0, w2, mu2, sd2) + GaussMixtureBinProb(0, 100, w2, mu2, sd2), 1.0, 1e-14);

    // Gamma with mean 2 and s.d. sqrt 2: shape 2, scale 1, CDF 1 - exp(-x)(1 + x).
    auto gammaCdf = [](double x) { return 1 - std::exp(-x) * (1 + x); };
    const std::vector<double> mu = {2.0}, sdg = {std::sqrt(2.0)};
    EXPECT_NEAR(GammaMixtureBinProb(0.5, 3.0, w1, mu, sdg), gammaCdf(3.0) - gammaCdf(0.5), 1e-14);

    // Exponential with mean 2: CDF 1 - exp(-x/2); weight 0.4.
    const std::vector<double> w04 = {0.4};
    EXPECT_NEAR(ExponentialMixtureBinProb(1.0, 4.0, w04, mu), 0.4 * (std::exp(-0.5) - std::exp(-2.0)), 1e-14);

    // Poisson: lo 1.6 and hi 3.4 take the probabilities of 2 and 3; a zero weight is skipped.
    const std::vector<double> wp = {0.25, 0.0}, mup = {1.5, -3.0};
    const double m = 1.5;
    const double want = 0.25 * std::exp(-m) * (m * m / 2 + m * m * m / 6);
    EXPECT_NEAR(PoissonMixtureBinProb(1.6, 3.4, wp, mup), want, 1e-14);
}

TEST(Distributions, NormalBinsFarInATailKeepTheirProbability)
{
    // scipy 1.10.1: norm.sf(9.5) - norm.sf(9.6) = 6.497293869636372e-22, the same by symmetry below;
    // the two CDFs there are both 1 (or 0) in doubles, so their difference would be 0.
    const std::vector<double> w1 = {1.0}, mu0 = {0.0}, sd1 = {1.0};
    EXPECT_NEAR(GaussMixtureBinProb(9.5, 9.6, w1, mu0, sd1) / 6.497293869636372e-22, 1.0, 1e-10);
    EXPECT_NEAR(GaussMixtureBinProb(-9.6, -9.5, w1, mu0, sd1) / 6.497293869636372e-22, 1.0, 1e-10);
    // In S.D. units of another scale and mean: the same bin.
    const std::vector<double> mu = {100.0}, sd = {20.0};
    EXPECT_NEAR(GaussMixtureBinProb(290.0, 292.0, w1, mu, sd) / 6.497293869636372e-22, 1.0, 1e-9);
    // 0.3 of that bin plus 0.7 of a component centred on it: 0.3 6.497293869636372e-22 + 0.7 (norm.cdf(0.05)
    // - norm.cdf(-0.05)) = 0.02791432817372148.
    const std::vector<double> w2 = {0.3, 0.7}, mu2 = {0.0, 9.55}, sd2 = {1.0, 1.0};
    EXPECT_NEAR(GaussMixtureBinProb(9.5, 9.6, w2, mu2, sd2), 0.02791432817372148, 1e-15);
    EXPECT_NEAR(GaussMixtureBinLogProb(9.5, 9.6, w2, mu2, sd2), std::log(0.02791432817372148), 1e-13);
    // 40 S.D. out, where even the tails underflow to 0 in doubles, the log stays finite: scipy's
    // log_ndtr(-40) + log1p(-exp(log_ndtr(-40.5) - log_ndtr(-40))) = -804.6084420155504.
    EXPECT_NEAR(GaussMixtureBinLogProb(40.0, 40.5, w1, mu0, sd1), -804.6084420155504, 1e-9);
    EXPECT_EQ(GaussMixtureBinProb(40.0, 40.5, w1, mu0, sd1), 0.0);
    // Refused parameters: a negative weight or an S.D. not above 0 give NaN; no weight at all, -inf.
    EXPECT_TRUE(std::isnan(GaussMixtureBinLogProb(0, 1, std::vector<double>{-0.1}, mu0, sd1)));
    EXPECT_TRUE(std::isnan(GaussMixtureBinLogProb(0, 1, w1, mu0, std::vector<double>{0.0})));
    EXPECT_EQ(GaussMixtureBinLogProb(0, 1, std::vector<double>{0.0}, mu0, sd1), -INFINITY);
}

TEST(Distributions, MixtureBinRefusedParameters)
{
    CScriptedHost host;
    const std::vector<double> w = {1.0}, zero = {0.0}, one = {1.0}, neg = {-1.0};
    EXPECT_EQ(GammaMixtureBinProb(0, 1, w, one, zero), 0.0);
    EXPECT_EQ(ExponentialMixtureBinProb(0, 1, w, neg), 0.0);
    EXPECT_EQ(PoissonMixtureBinProb(0, 2, w, neg), 0.0);
    ASSERT_EQ(host.traces.size(), 3u);
    for (const auto& t : host.traces) EXPECT_EQ(t.rfind("Message from std::(boost?\?) thrown exception was:\n", 0), 0u) << t;
    EXPECT_TRUE(host.messages.empty());

    const std::vector<double> two = {0.5, 0.5};
    EXPECT_THROW(GaussMixtureBinProb(0, 1, two, one, two), CNumericError);
    EXPECT_THROW(PoissonMixtureBinProb(0, 1, two, one), CNumericError);
}

TEST(Distributions, ProgramWideRandomNumbers)
{
    SeedRandomEngine(12345);
    std::vector<float> u, n;
    for (int i = 0; i < 5; ++i) u.push_back(RandomUniformFloat());
    for (int i = 0; i < 5; ++i) n.push_back(RandomNormalFloat());

    // The same draws from a fresh engine and distributions of the standard library.
    std::mt19937 e(12345);
    std::uniform_real_distribution<double> ud(0.0, 1.0);
    std::normal_distribution<double> nd(0.0, 1.0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(u[i], static_cast<float>(ud(e)));
        EXPECT_GE(u[i], 0.0f);
        EXPECT_LE(u[i], 1.0f);
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(n[i], static_cast<float>(nd(e)));

    // Reseeding repeats the sequence.
    SeedRandomEngine(12345);
    EXPECT_EQ(RandomUniformFloat(), u[0]);
}
