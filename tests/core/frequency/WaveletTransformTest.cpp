// The wavelet engine: every filter set against PyWavelets, perfect reconstruction, energy, layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "support/ScriptedHost.h"
#include "frequency/WaveletTransform.h"

namespace {

std::vector<float> DwtTestSignal(int n)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = float(std::sin(0.37 * i) + 0.4 * std::cos(2.1 * i) + 0.05 * (i % 7));
    return x;
}

double SumOfSquares(const std::vector<float>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0, [](double s, float x) { return s + double(x) * x; });
}

}  // namespace

// Forward transform of the 64-sample signal above, coefficients 0, 1, 2, 3, 5, 9, 17, 33, 47, 63,
// per filter set in index order. Source: PyWavelets 1.1.1, pywt.dwt(mode='periodization') with the
// wavelets db2..db10, db34, coif1..coif5, sym2..sym8, level by level on the smooth part down to
// 2 coefficients, each level's input rotated left by one sample (numpy.roll(a, -1)): the program's
// window of output i starts one sample later than PyWavelets'. Checked against a direct double
// evaluation of the step's sum (agreement 4e-15).
const double kPywtForward[kWaveletTypes][10] = {
    {0.612299871, 1.63823807, -0.59220985, -0.189694728, 2.79604716, 0.37055603, 0.216111942, -0.0653721496, -0.355265416, 0.44170459},
    {1.5797284, 0.670809538, -0.58147029, -0.450363958, 2.33753261, 1.68086, -0.512954501, -0.266728795, 0.550414444, -0.198023085},
    {1.01863939, 1.23189855, 0.158332076, -0.395939208, -0.366938823, 1.18830319, 0.247650695, 0.603358867, -0.34444974, -0.176253327},
    {0.924484147, 1.3260538, 0.825197263, -0.0402292175, -2.74526709, -0.511443565, 0.174321919, -0.612621301, -0.109041061, 0.495401238},
    {1.49685505, 0.75368289, 0.807029937, 0.360094856, -2.30409968, -1.49939606, -0.243588191, 0.214566594, 0.499975245, -0.511636456},
    {0.773213748, 1.47732419, 0.156352076, 0.480735902, 0.38226727, -1.15948118, -0.0631161136, 0.327192759, -0.578609756, 0.191166333},
    {1.26232908, 0.988208864, -0.597814158, 0.245271486, 2.42193183, 0.277656624, 0.0901016751, -0.62425124, 0.32207991, 0.277036944},
    {1.29820299, 0.952334949, -0.923173881, -0.134513288, 1.89710713, 1.59249229, 0.218841632, 0.470662606, 0.0951221823, -0.613131898},
    {0.731304487, 1.51923345, -0.622272072, -0.371694663, -0.407828378, 1.31931606, -0.135376783, 0.00621510611, -0.434107909, 0.603931056},
    {0.714319313, 1.53621863, 0.331491156, 0.554434779, -0.32969631, 1.94803667, -0.21617989, 0.458885918, -0.550768818, 0.0425247326},
    {0.562596454, 1.68794149, 0.482861359, 0.386777293, -2.84057982, -1.40236061, -0.115502482, 0.206511455, 0.210686163, -0.489364426},
    {1.60173868, 0.648799261, 0.45121055, 0.520573838, -2.39655369, -1.67984812, 0.213301536, 0.246700629, -0.538331279, 0.265128505},
    {0.706082286, 1.54445566, 0.32829313, 0.547428268, -1.5670303, -1.69197181, -0.00961319926, -0.694468777, 0.225868094, 0.268481104},
    {1.5094153, 0.741122646, 0.183075051, 0.527761594, -0.453860471, -1.45532848, -0.296536368, 0.435895726, 0.324386898, -0.564279165},
    {0.76850875, 1.48202919, 0.0374988463, 0.480811218, 0.739925679, -1.17680447, -0.0658057702, 0.247074656, -0.569450589, 0.320675406},
    {0.612299871, 1.63823807, -0.59220985, -0.189694728, 2.79604716, 0.37055603, 0.216111942, -0.0653721496, -0.355265416, 0.44170459},
    {1.5797284, 0.670809538, -0.58147029, -0.450363958, 2.33753261, 1.68086, -0.512954501, -0.266728795, 0.550414444, -0.198023085},
    {1.58864588, 0.661892059, 0.331366465, 0.607086994, -2.941785, -1.47755486, 0.294705837, -0.531522798, 0.442873384, 0.226875735},
    {1.46690707, 0.783630877, -0.629493095, -0.162690411, 2.20382713, -0.842869322, -0.220956524, 0.53964185, -0.177597258, -0.492394061},
    {1.57743633, 0.673101613, 0.414482261, 0.628744487, -3.11907794, -1.2252039, 0.255520818, -0.53349107, 0.425408881, 0.195390494},
    {1.28216636, 0.968371582, 0.201656227, -0.497904421, 0.426954226, 1.67449135, -0.0486088868, -0.14765095, 0.528278586, -0.418282722},
    {1.56642929, 0.684108648, 0.473215083, 0.618969579, -3.16111683, -1.05280202, 0.228259548, -0.541552, 0.408140297, 0.184015647},
};

TEST(WaveletTransformTest, ForwardMatchesPyWaveletsAndInverseRestores)
{
    const int picks[10] = {0, 1, 2, 3, 5, 9, 17, 33, 47, 63};
    const std::vector<float> x = DwtTestSignal(64);
    for (int type = 0; type < kWaveletTypes; ++type) {
        CWaveletTransform w;
        w.Set(type);
        std::vector<float> c = x;
        w.Transform(c.data(), 64, 1);
        for (int j = 0; j < 10; ++j)
            EXPECT_NEAR(c[std::size_t(picks[j])], kPywtForward[type][j], 2e-5) << WaveletNames[type] << " coefficient " << picks[j];
        // Orthonormal: the energy is kept (float sums, relative 1e-6).
        EXPECT_NEAR(SumOfSquares(c), SumOfSquares(x), 1e-6 * SumOfSquares(x)) << WaveletNames[type];
        w.Transform(c.data(), 64, -1);
        for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(c[i], x[i], 1e-5) << WaveletNames[type] << " sample " << i;
    }
}

TEST(WaveletTransformTest, FilterTablesAreOrthonormal)
{
    CWaveletTransform w;
    const int taps[kWaveletTypes] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 68, 6, 12, 18, 24, 30, 4, 6, 8, 10, 12, 14, 16};
    for (int type = 0; type < kWaveletTypes; ++type) {
        w.Set(type);
        ASSERT_EQ(w.GetNumTaps(), taps[type]) << WaveletNames[type];
        double sum = 0, squares = 0, highSum = 0, cross = 0;
        for (int k = 1; k <= w.GetNumTaps(); ++k) {
            sum += w.LowPass(k);
            squares += double(w.LowPass(k)) * w.LowPass(k);
            highSum += w.HighPass(k);
            cross += double(w.LowPass(k)) * w.HighPass(k);
        }
        EXPECT_NEAR(sum, std::sqrt(2.0), 1e-6) << WaveletNames[type];
        EXPECT_NEAR(squares, 1.0, 1e-6) << WaveletNames[type];
        EXPECT_NEAR(highSum, 0.0, 1e-6) << WaveletNames[type];
        EXPECT_NEAR(cross, 0.0, 1e-6) << WaveletNames[type];
    }
    // The quadrature mirror of "Daub - 4": g4 = -h1, g3 = h2, g2 = -h3, g1 = h4.
    w.Set(0);
    EXPECT_FLOAT_EQ(w.HighPass(4), -0.482962906f);
    EXPECT_FLOAT_EQ(w.HighPass(3), 0.836516321f);
    EXPECT_FLOAT_EQ(w.HighPass(2), -0.224143863f);
    EXPECT_FLOAT_EQ(w.HighPass(1), -0.129409522f);
    EXPECT_STREQ(WaveletNames[21], "Sym - 16;");
}

TEST(WaveletTransformTest, RandomDataOfEveryLengthRoundTrips)
{
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int type = 0; type < kWaveletTypes; ++type) {
        CWaveletTransform w;
        w.Set(type);
        for (unsigned n = 4; n <= (1u << 12); n *= 2) {
            std::vector<float> x(n);
            for (float& v : x) v = noise(rng);
            std::vector<float> c = x;
            w.Transform(c.data(), n, 1);
            EXPECT_NEAR(SumOfSquares(c), SumOfSquares(x), 2e-6 * SumOfSquares(x)) << WaveletNames[type] << " n " << n;
            w.Transform(c.data(), n, -1);
            double worst = 0;
            for (unsigned i = 0; i < n; ++i) worst = std::max(worst, double(std::fabs(c[i] - x[i])));
            EXPECT_LT(worst, 2e-5) << WaveletNames[type] << " n " << n;
        }
    }
}

TEST(WaveletTransformTest, ConstantShortAndSelectionCases)
{
    for (int type = 0; type < kWaveletTypes; ++type) {
        // A constant v: details near 0, the two residual coefficients v sqrt(n/2).
        CWaveletTransform w;
        w.Set(type);
        std::vector<float> c(32, 1.5f);
        w.Transform(c.data(), 32, 1);
        EXPECT_NEAR(c[0], 1.5 * 4.0, 1e-5) << WaveletNames[type];
        EXPECT_NEAR(c[1], 1.5 * 4.0, 1e-5) << WaveletNames[type];
        for (std::size_t i = 2; i < c.size(); ++i) EXPECT_NEAR(c[i], 0.0, 1e-5) << WaveletNames[type] << " " << i;
    }
    // n = 4: one step only: (x0..x3) with "Daub - 4" gives smooth h.(x0..x3) at 0 and the wrapped
    // window (x2, x3, x0, x1) at 1.
    CWaveletTransform w;
    float four[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    w.Transform(four, 4, 1);
    const double h[4] = {0.482962906, 0.836516321, 0.224143863, -0.129409522};
    EXPECT_NEAR(four[0], h[0] * 1 + h[1] * 2 + h[2] * 3 + h[3] * 4, 1e-6);
    EXPECT_NEAR(four[1], h[0] * 3 + h[1] * 4 + h[2] * 1 + h[3] * 2, 1e-6);
    EXPECT_NEAR(four[2], h[3] * 1 - h[2] * 2 + h[1] * 3 - h[0] * 4, 1e-6);
    // Below 4 samples nothing changes.
    float two[2] = {1.0f, 2.0f};
    w.Transform(two, 2, 1);
    EXPECT_EQ(two[0], 1.0f);
    EXPECT_EQ(two[1], 2.0f);
    // "Daub - 68" on 8 samples wraps many times and still restores them.
    w.Set(9);
    std::vector<float> x = DwtTestSignal(8), c = x;
    w.Transform(c.data(), 8, 1);
    EXPECT_NEAR(SumOfSquares(c), SumOfSquares(x), 1e-5);
    w.Transform(c.data(), 8, -1);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(c[i], x[i], 1e-5);
    // "Sym - 4" and "Daub - 4", "Sym - 6" and "Daub - 6" are the same filters.
    CWaveletTransform a, b;
    for (auto [sym, daub] : {std::pair{15, 0}, std::pair{16, 1}}) {
        a.Set(sym);
        b.Set(daub);
        std::vector<float> ca = DwtTestSignal(16), cb = ca;
        a.Transform(ca.data(), 16, 1);
        b.Transform(cb.data(), 16, 1);
        EXPECT_EQ(ca, cb);
    }
    // An unknown type keeps the set selected before and says so in the trace only.
    CScriptedHost host;
    w.Set(5);
    w.Set(22);
    EXPECT_EQ(w.GetType(), 5);
    EXPECT_EQ(w.GetNumTaps(), 14);
    w.Set(-1);
    EXPECT_EQ(w.GetType(), 5);
    ASSERT_EQ(host.traces.size(), 2u);
    EXPECT_EQ(host.traces[0], "Unimplemented wavelet in CWaveletTransforms::Set\n");
    EXPECT_TRUE(host.messages.empty());
}

TEST(WaveletTransformTest, DoublePathReconstructsTo1e10)
{
    // The same PyWavelets coefficients (9 significant digits) from the double taps, which hold the
    // published filters to double precision; forward and inverse of random data of every length
    // restore it to 1e-10 with every set (orthonormal to about 1e-12).
    const int picks[10] = {0, 1, 2, 3, 5, 9, 17, 33, 47, 63};
    // The reference was computed on the signal in double.
    std::vector<double> xd(64);
    for (int i = 0; i < 64; ++i) xd[std::size_t(i)] = std::sin(0.37 * i) + 0.4 * std::cos(2.1 * i) + 0.05 * (i % 7);
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int type = 0; type < kWaveletTypes; ++type) {
        CWaveletTransform w;
        w.Set(type);
        double squares = 0;
        for (int k = 1; k <= w.GetNumTaps(); ++k) {
            squares += w.LowPassDouble(k) * w.LowPassDouble(k);
            EXPECT_EQ(float(w.LowPassDouble(k)), w.LowPass(k));
        }
        EXPECT_NEAR(squares, 1.0, 1e-11) << WaveletNames[type];
        std::vector<double> c = xd;
        w.Transform(c.data(), 64, 1);
        for (int j = 0; j < 10; ++j)
            EXPECT_NEAR(c[std::size_t(picks[j])], kPywtForward[type][j], 1e-8) << WaveletNames[type] << " " << picks[j];
        for (unsigned n = 4; n <= (1u << 12); n *= 2) {
            std::vector<double> x(n);
            for (double& v : x) v = noise(rng);
            std::vector<double> y = x;
            w.Transform(y.data(), n, 1);
            w.Transform(y.data(), n, -1);
            double worst = 0;
            for (unsigned i = 0; i < n; ++i) worst = std::max(worst, std::fabs(y[i] - x[i]));
            EXPECT_LT(worst, 1e-10) << WaveletNames[type] << " n " << n;
        }
    }
}

TEST(WaveletTransformTest, TiledTransformsGiveTheWholeArraysResultsBitForBit)
{
    // The tiled forward of zero-padded samples and the tiled inverse (with a map applied as the
    // coefficients are read, and only the outputs kept worked out) against Transform on the whole
    // array, to the last bit: every filter set, one and four tiled levels, blocks that fill the
    // length, end just short of it or fill a little over half.
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    const auto halve = [](std::size_t index, double* v, std::size_t count) {
        for (std::size_t i = index < 2 ? 2 - index : 0; i < count; ++i) v[i] *= 0.5;
    };
    for (int type = 0; type < kWaveletTypes; ++type) {
        CWaveletTransform w;
        w.Set(type);
        for (unsigned N : {2048u, 8192u}) {
            for (std::size_t n : {std::size_t(N), std::size_t(N) - 5, std::size_t(N) / 2 + 3}) {
                std::vector<float> x(n);
                for (float& v : x) v = noise(rng);
                const double divisor = n == N ? 1.0 : std::sqrt(double(N));
                std::vector<double> whole(N, 0.0), tiled(N, -1.0);
                for (std::size_t i = 0; i < n; ++i) whole[i] = double(x[i]) / divisor;
                w.Transform(whole.data(), N, 1);
                double reached = 0;
                w.ForwardPadded(x, divisor, N, tiled.data(), [&](double f) { reached = f; });
                EXPECT_EQ(std::memcmp(whole.data(), tiled.data(), N * sizeof(double)), 0)
                    << WaveletNames[type] << " forward " << N << " " << n;
                EXPECT_EQ(reached, 1.0);

                std::vector<double> back = whole;
                halve(0, back.data(), N);
                w.Transform(back.data(), N, -1);
                for (double& v : back) v *= 3.0;
                std::vector<int> reads(N, 0);
                const CWaveletTransform::CoefficientMap counted = [&](std::size_t index, double* v, std::size_t count) {
                    for (std::size_t i = 0; i < count; ++i) ++reads[index + i];
                    halve(index, v, count);
                };
                std::vector<double> y(n, -1.0);
                w.InversePadded(whole.data(), N, std::span<double>(y), 3.0, counted);
                EXPECT_EQ(std::memcmp(back.data(), y.data(), n * sizeof(double)), 0)
                    << WaveletNames[type] << " inverse " << N << " " << n;
                EXPECT_LE(*std::max_element(reads.begin(), reads.end()), 1) << WaveletNames[type];
                std::vector<float> yf(n);
                w.InversePadded(whole.data(), N, std::span<float>(yf), 3.0, halve);
                for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(yf[i], float(back[i])) << WaveletNames[type] << " " << i;
            }
        }
    }
}
