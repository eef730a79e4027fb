// Correlograms of traces (auto- and cross-correlation, Ljung-Box, confidence limits, analysis
// window) and the normality ranking of columns, against numpy, statsmodels and scipy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <valarray>
#include <vector>

#include "frequency/NormalityRanking.h"
#include "frequency/TraceCorrelation.h"
#include "numerics/SignalHelpers.h"

namespace {

// sin(a i) + 0.25 ((7919 i) mod 101) / 101 + b cos(0.011 i), i = 0 .. n-1.
std::vector<double> CorrSignal(int n, double a, double b)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] =
            std::sin(a * i) + 0.25 * double((std::int64_t(i) * 7919) % 101) / 101.0 + b * std::cos(0.011 * i);
    return x;
}

// A linear congruential sequence (s = 1103515245 s + 12345 mod 2^31, from s = 1) less 0.5, plus
// 0.1 sin(0.37 i): nearly white.
std::vector<double> NoisySignal(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    std::uint64_t s = 1;
    for (int i = 0; i < n; ++i) {
        s = (s * 1103515245u + 12345u) % (1u << 31);
        x[std::size_t(i)] = double(s) / 2147483648.0 - 0.5 + 0.1 * std::sin(0.37 * i);
    }
    return x;
}

}   // namespace

// The autocovariance coefficients sum_i (x_i - m)(x_(i+k) - m) / (n s^2), s^2 the sample variance
// (divisor n - 1), of CorrSignal(200, 0.37, 0.5), lags 1 .. 10, from numpy 1.24.2:
// d = x - x.mean(); [np.sum(d[:-k] * d[k:]) / (n * d.var(ddof=1)) for k in 1..10] (statsmodels' acf
// times (n - 1) / n). DSP lags 1, 5, 10: numpy sum(x[:-k] * x[k:]) / (n - k) / mean(x * x).
TEST(TraceCorrelation, AutocovarianceAndTheDspFormAgainstNumpy)
{
    const std::vector<double> x = CorrSignal(200, 0.37, 0.5);
    const double acf[10] = {0.9144526,   0.7427121,  0.48470781,  0.17525514,  -0.12657018,
                            -0.41335411, -0.6115978, -0.71670803, -0.71111223, -0.58572944};
    std::vector<float> r;
    std::string message;
    ASSERT_TRUE(TraceAutocorrelation(x, 10, 0, r, message, nullptr)) << message;
    ASSERT_EQ(r.size(), 10u);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(r[std::size_t(k)], acf[k], 2e-7) << "lag " << k + 1;
    // The numerics' own autocorrelation follows the same formula.
    std::valarray<double> data(x.data(), x.size());
    std::valarray<float> same(10);
    ASSERT_TRUE(numerics::AutoCorrelation(data, same, message, false, nullptr)) << message;
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(same[std::size_t(k)], r[std::size_t(k)], 2e-7) << "lag " << k + 1;
    ASSERT_TRUE(TraceAutocorrelation(x, 10, 1, r, message, nullptr)) << message;
    EXPECT_NEAR(r[0], 0.9384807483471135, 2e-7);
    EXPECT_NEAR(r[4], 0.04659083567336198, 2e-7);
    EXPECT_NEAR(r[9], -0.3805659721739405, 2e-7);
}

// Ljung-Box Q = n (n + 2) sum_k r_k^2 / (n - k) over the coefficients above and its probability
// P(chi2(L) >= Q), numpy 1.24.2 and scipy 1.10.1 (stats.chi2.sf) on NoisySignal(300), 12 lags:
// r_1 = 0.11890313065486584, r_6 = -0.14390705580583088, Q = 21.608096, p = 0.04215417.
TEST(TraceCorrelation, LjungBoxAgainstNumpy)
{
    const std::vector<double> x = NoisySignal(300);
    std::vector<float> r;
    std::string message;
    ASSERT_TRUE(TraceAutocorrelation(x, 12, 0, r, message, nullptr)) << message;
    EXPECT_NEAR(r[0], 0.11890313065486584, 1e-6);
    EXPECT_NEAR(r[5], -0.14390705580583088, 1e-6);
    const SLjungBox lb = LjungBox(r.data(), 12, x.size());
    EXPECT_NEAR(lb.q, 21.608096, 2e-5);
    EXPECT_NEAR(lb.p, 0.04215417, 2e-6);
    // All zero coefficients: Q 0 and probability 1.
    const std::vector<float> zeros(12, 0.0f);
    const SLjungBox none = LjungBox(zeros.data(), 12, 300);
    EXPECT_EQ(none.q, 0.0);
    EXPECT_DOUBLE_EQ(none.p, 1.0);
}

TEST(TraceCorrelation, AutocorrelationRefusesTooLittleDataAndZeroVariance)
{
    const struct {
        int n, lags, type;
        bool constant;   // all values c.value, else a varying signal
        double value;
        const char* message;
    } cases[] = {
        {19, 5, 0, false, 0.0, "Not enough data: cannot calculate autocovariance."},
        {100, 4, 0, false, 0.0, "Not enough data: cannot calculate autocovariance."},
        {100, 5, 0, true, 3.0, "Data have zero variance: cannot calculate autocovariance."},
        {100, 5, 1, true, 0.0, "Data have zero variance: cannot calculate autocovariance."},
    };
    for (const auto& c : cases) {
        std::vector<double> x = CorrSignal(c.n, 0.3, 0.0);
        if (c.constant) x.assign(std::size_t(c.n), c.value);
        std::vector<float> r;
        std::string message;
        EXPECT_FALSE(TraceAutocorrelation(x, c.lags, c.type, r, message, nullptr)) << c.n << " " << c.lags;
        EXPECT_EQ(message, c.message);
    }
    // A constant that is not 0 with the DSP form: 1 at every lag.
    const std::vector<double> constant(100, 3.0);
    std::vector<float> r;
    std::string message;
    ASSERT_TRUE(TraceAutocorrelation(constant, 5, 1, r, message, nullptr));
    for (float v : r) EXPECT_FLOAT_EQ(v, 1.0f);
}

// numpy 1.24.2: np.correlate(y - y.mean(), x - x.mean(), 'full') / sqrt(SSx SSy), lags -3 .. 10,
// equal to statsmodels ccf(y, x, adjusted=False) at lags 0 .. 10; x = CorrSignal(200, 0.37, 0.5),
// y = 0.8 x delayed by 7 samples (zeros first) + 0.3 CorrSignal(200, 1.1, 0). The program divides by
// (n + 1) s1 s2 instead, s with divisor n - 1: numpy's values times (n - 1) / (n + 1).
TEST(TraceCorrelation, CrosscorrelationMatchesNumpyAndFindsThePlantedLag)
{
    const std::vector<double> x = CorrSignal(200, 0.37, 0.5), other = CorrSignal(200, 1.1, 0.0);
    std::vector<double> y(200);
    for (std::size_t i = 0; i < 200; ++i) y[i] = (i >= 7 ? 0.8 * x[i - 7] : 0.0) + 0.3 * other[i];
    const double ref[14] = {-0.58390667, -0.70982828, -0.71375553, -0.60158327, -0.40965384, -0.1286616, 0.15959746,
                            0.45132683,  0.69743329,  0.84673026,  0.91416335,  0.84368256,  0.68979541, 0.45789494};
    std::vector<float> r;
    std::string message;
    const double scale = 199.0 / 201.0;
    ASSERT_TRUE(TraceCrosscorrelation(x, y, 20, r, message, nullptr)) << message;
    ASSERT_EQ(r.size(), 41u);
    for (int k = -3; k <= 10; ++k) EXPECT_NEAR(r[std::size_t(k + 20)], ref[k + 3] * scale, 2e-7) << "lag " << k;
    EXPECT_EQ(std::max_element(r.begin(), r.end()) - r.begin() - 20, 7);
    // A trace with itself: (n - 1) / (n + 1) at lag 0, and symmetric.
    ASSERT_TRUE(TraceCrosscorrelation(x, x, 20, r, message, nullptr));
    EXPECT_FLOAT_EQ(r[20], float(scale));
    for (int k = 1; k <= 20; ++k) EXPECT_FLOAT_EQ(r[std::size_t(20 + k)], r[std::size_t(20 - k)]);
    // Maximum lag 0: one coefficient.
    ASSERT_TRUE(TraceCrosscorrelation(x, y, 0, r, message, nullptr));
    EXPECT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0], ref[3] * scale, 2e-7);
    const std::vector<double> flat(200, 1.0);
    EXPECT_FALSE(TraceCrosscorrelation(x, flat, 5, r, message, nullptr));
    EXPECT_EQ(message, "Data have zero variance: cannot calculate cross-correlation.");
}

// The FFT blocks (20,000 samples over +-100 lags) against numpy 1.24.2: X = CorrSignal(20000,
// 0.05, 1), Y = np.roll(X, 37) + CorrSignal(20000, 0.031, 0.2), np.correlate(Y - mean, X - mean,
// 'full') normalised as above (numpy's value times 19999 / 20001); the autocovariance of X as above
// at lags 1, 50, 100.
TEST(TraceCorrelation, LongRunsThroughFftBlocksMatchNumpy)
{
    const std::vector<double> X = CorrSignal(20000, 0.05, 1.0), other = CorrSignal(20000, 0.031, 0.2);
    std::vector<double> Y(X.size());
    for (std::size_t i = 0; i < X.size(); ++i) Y[i] = X[(i + X.size() - 37) % X.size()] + other[i];
    std::vector<float> r;
    std::string message;
    ASSERT_TRUE(TraceCrosscorrelation(X, Y, 100, r, message, nullptr)) << message;
    const std::pair<int, double> ref[] = {{-100, 0.3702860001719521}, {-37, 0.016593400776881845},
                                          {0, 0.3301745114604606},    {1, 0.33929441034343083},
                                          {37, 0.8354496388888883},   {100, -0.06031099968080651}};
    for (const auto& [k, v] : ref) EXPECT_NEAR(r[std::size_t(k + 100)], v * 19999.0 / 20001.0, 2e-7) << "lag " << k;
    EXPECT_EQ(std::max_element(r.begin(), r.end()) - r.begin() - 100, 37);
    ASSERT_TRUE(TraceAutocorrelation(X, 100, 0, r, message, nullptr));
    EXPECT_NEAR(r[0], 0.9917109609742341, 2e-7);
    EXPECT_NEAR(r[49], 0.023056805392131317, 2e-7);
    EXPECT_NEAR(r[99], 0.36135625895386625, 2e-7);
}

// scipy 1.10.1: norm.ppf(1 - 0.05 / 2) / sqrt(10000) = 0.01959963984540054.
TEST(TraceCorrelation, ConfidenceLimitsAndTheirCorrection)
{
    EXPECT_NEAR(CorrConfidenceLimit(0.05, 10000), 0.01959963984540054, 1e-12);
    EXPECT_NEAR(CrossCorrCorrection(0.5, 0.5), std::sqrt(1.25 / 0.75), 1e-12);
    EXPECT_NEAR(CorrConfidenceLimit(0.05, 10000, CrossCorrCorrection(0.5, 0.5)), 0.01959963984540054 * 1.2909944, 1e-8);
    // p at or beyond 1 (up to 2 and past it) or not above 0 has no limit, and nothing throws.
    for (double p : {0.0, -0.1, 1.0, 1.5, 2.0, 3.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(std::isnan(CorrConfidenceLimit(p, 1000))) << p;
}

TEST(TraceCorrelation, AnalysisWindowRules)
{
    // mode, view start/end, user start/end (ms) at 0.1 ms, 10,000 samples, max lag 50 samples.
    const struct {
        int mode;
        double viewStart, viewEnd, userStart, userEnd;
        int first, n;
        const char* message;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 10000, ""},
        {1, 10.0, 20.0, 0, 0, 100, 100, ""},   // exactly 2L samples
        {1, 10.0, 19.9, 0, 0, 100, 99, "The analysis window must be at least twice as long as the maximum lag."},
        {2, 0, 0, 5.0, 5.0, 0, 0, "The start time must be before the end time."},
        {2, 0, 0, 1000.0, 1010.0, 10000, 100, "You have gone beyond the end of the file."},
        {2, 0, 0, 999.0, 1010.0, 9990, 110, ""},
    };
    for (const auto& c : cases) {
        SCorrWindow w;
        const std::string m = FindCorrWindow(c.mode, c.viewStart, c.viewEnd, c.userStart, c.userEnd, 0.1, 10000, 50, w);
        EXPECT_EQ(m, c.message) << c.mode << " " << c.userStart;
        // A refused window is not used; only an accepted one has its samples.
        if (m.empty()) {
            EXPECT_EQ(w.first, c.first);
            EXPECT_EQ(w.n, c.n);
        }
    }
}

// scipy 1.10.1: kstest(v, 'norm', args=(v.mean(), v.std(ddof=1))).statistic; the 50 values are
// CorrSignal(50, 0.7, 0.3).
TEST(NormalityRanking, KSDistanceMatchesScipyKstest)
{
    const std::pair<std::valarray<float>, double> cases[] = {
        {{0, 1}, 0.26024993890652326},
        {{0, 0, 1, 1}, 0.30676188461438364},
        {{1, 2, 3, 4, 100}, 0.4600783287750222},
        {{}, 0.0},
    };
    for (const auto& [values, d] : cases) {
        std::valarray<float> v = values;
        EXPECT_NEAR(KSDistanceFromNormal(v), d, 1e-6) << v.size();
    }
    const std::vector<double> s = CorrSignal(50, 0.7, 0.3);
    std::valarray<float> v(50);
    for (std::size_t i = 0; i < 50; ++i) v[i] = float(s[i]);
    EXPECT_NEAR(KSDistanceFromNormal(v), 0.12281088169366894, 1e-6);
    EXPECT_TRUE(std::is_sorted(std::begin(v), std::end(v)));
    // Equal values: no spread, 0 with the reason, no throw.
    std::valarray<float> equal = {2.5f, 2.5f, 2.5f};
    std::string message;
    EXPECT_EQ(KSDistanceFromNormal(equal, &message), 0.0f);
    EXPECT_EQ(message, kKSNoSpread);
}

TEST(NormalityRanking, TrimmedScoreAndIndexSort)
{
    EXPECT_EQ(IndexSort({3, 1, 2}, false), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(IndexSort({3, 1, 2}, true), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(IndexSort({1, 1}, false), (std::vector<int>{0, 1}));
    EXPECT_EQ(IndexSortDescending({1, 1}), (std::vector<int>{1, 0}));
    EXPECT_EQ(AndMask({true, true, false}, {true, false, false}), (std::vector<bool>{true, false, false}));
    // The outlier 100 lies beyond median + 4 robust SD and NaN passes no flag: the score is the
    // distance of {1, 2, 3, 4}.
    std::valarray<float> inliers = {1, 2, 3, 4};
    const float d = KSDistanceFromNormal(inliers);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(TrimmedKSScore({1, 2, 100, 3, 4, nan}), d);
    // A column of equal values: robust SD 0, no inliers, score 0.
    EXPECT_EQ(TrimmedKSScore({5, 5, 5, 5}), 0.0f);
}
