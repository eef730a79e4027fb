// Autocorrelation and rhythm index, FFT interpolation, window functions, FIR and narrow-band
// design, against hand-computed values, direct sums and the designs' frequency responses.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "numerics/Fft.h"
#include "numerics/SignalHelpers.h"
#include "numerics/TroughAndPeak.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

namespace {

// Equal arguments give equal data, so runs are repeatable. The mean of 3 is well away from zero,
// which makes centred and raw autocorrelation differ clearly.
std::valarray<double> RandomData(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(3.0, 2.0);
    std::valarray<double> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// Frequency response of b / (1 - a1 z^-1 - a2 z^-2) at w (radians per sample).
std::complex<double> NarrowBandResponse(const double b[3], const double a[3], double w)
{
    // z1 is a delay of one sample and z2 of two. The a terms are subtracted in the denominator
    // because the filter adds a[1] and a[2] times its past outputs.
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
    return (b[0] + b[1] * z1 + b[2] * z2) / (1.0 - a[1] * z1 - a[2] * z2);
}

// Sums the taps, each turned by its delay of n samples. At w = 0 this is the plain sum of the
// taps, the gain for a constant input.
std::complex<double> FirResponse(const std::vector<double>& taps, double w)
{
    std::complex<double> h = 0;
    for (size_t n = 0; n < taps.size(); ++n)
        h += taps[n] * std::polar(1.0, -w * n);
    return h;
}

}  // namespace

TEST(AutoCorrelation, NotEnoughDataAndZeroVariance)
{
    std::string message;
    // Both limits are tested from either side: 19 values are too few where 20 will do, and 4 lags
    // are too few where 5 will do.
    std::valarray<double> data19 = RandomData(19, 1), data20 = RandomData(20, 1);
    std::valarray<float> acf(5);
    EXPECT_FALSE(AutoCorrelation(data19, acf, message, false, nullptr));
    EXPECT_EQ(message, "Not enough data: cannot calculate autocovariance.");
    std::valarray<float> acf4(4);
    // Cleared so that the text left by the previous call cannot satisfy the next check.
    message.clear();
    EXPECT_FALSE(AutoCorrelation(data20, acf4, message, false, nullptr));
    EXPECT_EQ(message, "Not enough data: cannot calculate autocovariance.");
    EXPECT_TRUE(AutoCorrelation(data20, acf, message, false, nullptr));

    // valarray takes the value first and the count second: thirty values of 4.0.
    std::valarray<double> flat(4.0, 30);
    EXPECT_FALSE(AutoCorrelation(flat, acf, message, false, nullptr));
    EXPECT_EQ(message, "Data have zero variance: cannot calculate autocovariance.");
    // Raw mode divides by the mean square and not by the variance, so it takes zeros to make its
    // divisor vanish.
    std::valarray<double> zeros(0.0, 30);
    message.clear();
    EXPECT_FALSE(AutoCorrelation(zeros, acf, message, true, nullptr));
    EXPECT_EQ(message, "Data have zero variance: cannot calculate autocovariance.");
}

TEST(AutoCorrelation, AlternatingSeriesLagOne)
{
    for (size_t n : {20u, 64u, 100u}) {
        std::valarray<double> data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = i % 2 ? -1.0 : 1.0;
        std::valarray<float> acf(5);
        std::string message;
        ASSERT_TRUE(AutoCorrelation(data, acf, message, false, nullptr));
        // For even n the mean is 0 and the squares sum to n. Lag 1 has n - 1 products of -1, and
        // the divisor is n times the sample variance, n * n / (n - 1). For n = 20 this gives -19 *
        // 19 / 400 = -0.9025 at lag 1 and 18 * 19 / 400 = 0.855 at lag 2.
        const double nn = static_cast<double>(n);
        EXPECT_NEAR(acf[0], -(nn - 1) / nn * (nn - 1) / nn, 1e-6);
        EXPECT_NEAR(acf[1], (nn - 2) / nn * (nn - 1) / nn, 1e-6);   // n - 2 products +1
    }
}

TEST(AutoCorrelation, MatchesDirectDefinitionInBothModes)
{
    const auto original = RandomData(500, 2);
    for (bool raw : {false, true}) {
        // A new copy for each mode, because normal mode overwrites its input.
        std::valarray<double> data = original;
        std::valarray<float> acf(40);
        std::string message;
        ASSERT_TRUE(AutoCorrelation(data, acf, message, raw, nullptr));
        const size_t n = original.size();
        double mean = original.sum() / n, ss = 0, sq = 0;
        for (double x : original)
            ss += (x - mean) * (x - mean), sq += x * x;
        // Lag 0 is not stored, so lag k is found at acf[k - 1].
        for (size_t lag = 1; lag <= acf.size(); ++lag) {
            // Raw mode divides by the number of products, n - lag, times the mean square. Normal
            // mode uses one divisor for all lags, so long lags, with fewer products, are drawn
            // towards zero.
            double s = 0;
            for (size_t i = 0; i + lag < n; ++i)
                s += raw ? original[i] * original[i + lag] : (original[i] - mean) * (original[i + lag] - mean);
            // Normal mode: n times the sample variance is the sum of squared deviations times n/(n-1).
            const double ref = raw ? s / ((n - lag) * sq / n) : s / (ss * n / (n - 1));
            EXPECT_NEAR(acf[lag - 1], ref, 1e-6) << "lag " << lag << " raw " << raw;
        }
        if (raw) {
            EXPECT_EQ(data[0], original[0]);                  // raw mode leaves the data
        } else {
            EXPECT_NEAR(data[0], original[0] - mean, 1e-12);  // normal mode centres it in place
        }
    }
}

TEST(AutoCorrelation, ProgressAndCancel)
{
    CScriptedHost host;
    auto data = RandomData(100, 3);
    std::valarray<float> acf(10);
    std::string message;
    {
        // The inner block ends this progress display before its texts are examined and before a
        // second one is begun.
        auto progress = Host().BeginProgress("Autocorrelation", true);
        ASSERT_TRUE(AutoCorrelation(data, acf, message, false, progress.get()));
    }
    ASSERT_FALSE(host.progressTexts.empty());
    EXPECT_EQ(host.progressTexts.back(), "Calculating auto-correlation coefficients\n10 lags\nlags done 10");
    // Progress is polled once per lag, ten times here.
    EXPECT_EQ(host.progressPolls, 10);

    host.cancelAfterPolls = 3;
    // Counting starts again from zero, so that the cancel falls inside the second run, before its
    // ten lags are done.
    host.progressPolls = 0;
    auto progress = Host().BeginProgress("Autocorrelation", true);
    EXPECT_FALSE(AutoCorrelation(data, acf, message, false, progress.get()));
    EXPECT_EQ(message, "User cancelled.");
}

TEST(TroughAndPeak, Cases)
{
    // Values, then the expected indices, -1 for not found. In the first row the values fall to 0.2
    // at index 2, then rise to 0.6 at index 4 before 0.3. In {3, 1, 2} the low value is at index n
    // - 2, where the search for a trough gives up.
    struct Case { std::vector<float> a; int trough, peak; } cases[] = {
        {{1, 0.5f, 0.2f, 0.4f, 0.6f, 0.3f}, 2, 4},
        {{1, 0.5f, 0.2f, 0.4f, 0.6f, 0.7f}, 2, -1},   // rises to the end: no peak
        {{1, 0.8f, 0.6f, 0.4f, 0.2f}, -1, -1},        // reaches n - 2 still falling: no trough
        {{0.1f, 0.3f, 0.2f, 0.25f, 0.5f, 0.1f}, 2, 4},   // an initial rise is walked over
        {{1, 2}, -1, -1},
        {{3, 1, 2}, -1, -1},
    };
    for (const auto& c : cases) {
        const auto [t, p] = FindFirstTroughAndPeak(c.a.data(), static_cast<unsigned>(c.a.size()));
        EXPECT_EQ(t, c.trough);
        EXPECT_EQ(p, c.peak);
    }
}

TEST(RhythmIndex, SineHasItsPeriod)
{
    const size_t n = 600;
    // 600 samples hold 15 full periods. The autocorrelation is lowest at half a period, lag 20,
    // and peaks again at lag 40.
    const double period = 40.0;
    std::valarray<double> data(n);
    for (size_t i = 0; i < n; ++i)
        data[i] = std::sin(2 * M_PI * i / period);
    std::valarray<float> acf;   // sized to n / 3 lags
    std::string message;
    const auto [index, lag] = RhythmIndex(data, acf, message, false, nullptr);
    EXPECT_EQ(acf.size(), n / 3);
    EXPECT_EQ(lag, 40);
    // The index is half the height from trough to peak; lags 20 and 40 are stored at 19 and 39.
    EXPECT_NEAR(index, (acf[39] - acf[19]) / 2, 1e-7);
    // A sine does not reach 1, since later lags sum fewer products: about (560 / 600 + 580 / 600)
    // / 2 = 0.95.
    EXPECT_GT(index, 0.8f);

    std::valarray<double> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<double>(i);
    std::valarray<float> acf2;
    const auto none = RhythmIndex(ramp, acf2, message, false, nullptr);
    // The ramp's autocorrelation still falls at the last of the 33 lags, so there is no trough.
    // Index 0 with lag -1 means that no rhythm was found.
    EXPECT_EQ(none, (std::pair<float, int>{0.0f, -1}));

    std::valarray<double> few(10);
    std::valarray<float> acf3(5);
    // Ten values are too few for the autocorrelation; an index of -1 sets this failure apart from
    // the 0 of data without a rhythm.
    EXPECT_EQ(RhythmIndex(few, acf3, message, false, nullptr), (std::pair<float, int>{-1.0f, -1}));
}

TEST(InterpolateFFT, ReferenceCases)
{
    CScriptedHost host;
    const std::valarray<float> constant(2.5f, 8);
    // A constant has nothing but a zero-frequency term, so any error in scaling the longer inverse
    // transform would show as a wrong level.
    const auto c4 = InterpolateFFT(constant, 4);
    ASSERT_EQ(c4.size(), 32u);
    for (float v : c4)
        EXPECT_NEAR(v, 2.5f, 1e-6);

    const std::valarray<float> in{0, 1, 0, -1, 0, 1, 0, -1};
    // A multiplier that is not a power of 2 gives back the input at its old length, with a trace
    // line and no exception.
    const auto same = InterpolateFFT(in, 3);
    ASSERT_EQ(same.size(), in.size());
    EXPECT_TRUE(std::equal(std::begin(in), std::end(in), std::begin(same)));
    ASSERT_EQ(host.traces.size(), 1u);
    EXPECT_EQ(host.traces[0], "can only InterpolateFFT with a multiplier power of 2\n");

    // The input is a sine with a period of 4 samples, so the new points halfway between samples
    // are 0 or 1 neighbours' sine of 45 degrees, plus or minus 0.7071.
    const auto twice = InterpolateFFT(in, 2);
    ASSERT_EQ(twice.size(), 16u);
    const float s = 0.70710678f;
    const float expected[] = {0, s, 1, s, 0, -s, -1, -s, 0, s, 1, s, 0, -s, -1, -s};
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(twice[i], expected[i], 1e-6) << i;
}

TEST(InterpolateFFT, MatchesTrigonometricInterpolation)
{
    std::mt19937 rng(61);
    std::uniform_real_distribution<float> d(-1, 1);
    for (size_t len : {8u, 12u, 16u})
        for (unsigned m : {2u, 4u, 8u}) {
            std::valarray<float> in(len);
            for (auto& v : in)
                v = d(rng);
            const auto out = InterpolateFFT(in, m);
            ASSERT_EQ(out.size(), len * m);
            // Direct DFT of the zero-padded input, evaluated between the samples; the Nyquist
            // term is split evenly between +N/2 and -N/2, which makes it a cosine.
            size_t N = 2;
            // Pads to the next power of two: 8 and 16 stay as they are, 12 becomes 16. The result
            // still covers just the original length, 12 * m values.
            while (N < len)
                N *= 2;
            // Terms up to N / 2 suffice, since for real input the upper half of the spectrum
            // mirrors the lower as complex conjugates.
            std::vector<std::complex<double>> X(N / 2 + 1);
            for (size_t k = 0; k <= N / 2; ++k)
                for (size_t j = 0; j < len; ++j)
                    X[k] += static_cast<double>(in[j]) * std::polar(1.0, -2 * M_PI * j * k / N);
            for (size_t i = 0; i < out.size(); ++i) {
                // Position in units of input samples: with m = 2, output 3 lies at 1.5.
                const double t = static_cast<double>(i) / m;
                double v = X[0].real() + X[N / 2].real() * std::cos(M_PI * t);
                // The factor 2 adds the mirrored conjugate term; the zero-frequency and Nyquist
                // terms have no separate mirror and are counted once above.
                for (size_t k = 1; k < N / 2; ++k)
                    v += 2 * (X[k] * std::polar(1.0, 2 * M_PI * k * t / N)).real();
                EXPECT_NEAR(out[i], v / N, 1e-5) << len << " x" << m << " at " << i;
                if (i % m == 0) {
                    EXPECT_NEAR(out[i], in[i / m], 1e-5);   // original samples come back
                }
            }
        }
}

TEST(WindowFunction, KnownCoefficients)
{
    // numpy.hamming, numpy.bartlett, numpy.blackman, scipy.signal.windows.blackmanharris
    // (sym=True) and numpy.hanning formulas for 8 points, evaluated by hand in Python; Welch is
    // 1 - ((n - 3.5) / 3.5)^2. Each row gives the window's type number in the double form and in the
    // single-precision form (-1: not offered there).
    struct Case { int type, floatType; double w[8]; } cases[] = {
        {1, 1, {0.08, 0.2531946911, 0.6423596296, 0.9544456792, 0.9544456792, 0.6423596296, 0.2531946911, 0.08}},
        {2, -1, {0, 0.2857142857, 0.5714285714, 0.8571428571, 0.8571428571, 0.5714285714, 0.2857142857, 0}},
        {3, 4, {0, 0.0904534244, 0.4591829575, 0.9203636181, 0.9203636181, 0.4591829575, 0.0904534244, 0}},
        {4, 5, {0.00006, 0.0333917235, 0.3328335043, 0.8893697722, 0.8893697722, 0.3328335043, 0.0333917235, 0.00006}},
        {5, -1, {0, 0.4897959184, 0.8163265306, 0.9795918367, 0.9795918367, 0.8163265306, 0.4897959184, 0}},
        {6, 2, {0, 0.1882550991, 0.6112604670, 0.9504844340, 0.9504844340, 0.6112604670, 0.1882550991, 0}},
        {7, -1, {0, 0.5, 1, 1, 1, 1, 1, 0.5}},   // the Tukey taper stops short of 0 at the right
        {0, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
        {9, -1, {1, 1, 1, 1, 1, 1, 1, 1}},
        {-1, 3, {0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25}},   // Bartlett centred on n / 2 = 4
        {-1, 6, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A type of -1 skips that form, so one row can serve a window that just one of the two
        // functions offers.
        if (c.type >= 0) {
            const auto w = WindowFunction(8, c.type);
            ASSERT_EQ(w.size(), 8u);
            for (int i = 0; i < 8; ++i)
                EXPECT_NEAR(w[i], c.w[i], c.type == 5 ? 1e-7 : 1e-10) << "type " << c.type << " i " << i;
        }
        if (c.floatType >= 0) {
            const auto w = WindowFunctionFloat(8, c.floatType);
            ASSERT_EQ(w.size(), 8u);
            for (int i = 0; i < 8; ++i)
                EXPECT_NEAR(w[i], c.w[i], 2e-7) << "float type " << c.floatType << " i " << i;
        }
    }
    // At 16 points the taper takes 4 steps, 0.5 * (1 - cos(pi * i / 4)), against 2 steps at 8
    // points. The right side mirrors indices 1 to 3, so the last value is 0.146 and not 0.
    const auto tukey = WindowFunction(16, 7);
    const double t16[] = {0, 0.1464466094, 0.5, 0.8535533906, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.8535533906, 0.5, 0.1464466094};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(tukey[i], t16[i], 1e-10) << i;
    // Zero points is accepted and gives an empty window, not an exception.
    EXPECT_TRUE(WindowFunction(0, 1).empty());
    // A length of 1 is refused along with 6 and 100, although it is 2 to the power 0.
    for (unsigned n : {6u, 1u, 100u}) {
        try {
            WindowFunction(n, 1);
            FAIL() << n;
        } catch (const CFourierError& e) {
            EXPECT_STREQ(e.what(), "nFreqBins must be power of 2");
        }
    }
}

TEST(DesignBandFIR, KnownCoefficients)
{
    // Reference taps: the ideal band-pass response (1/pi) * integral of cos(w k) over 50..200 Hz at
    // 1 kHz, by Simpson's rule in Python, times numpy.blackman(9), numpy.hanning(11)[1:-1] and
    // numpy.kaiser(9, 5) (I0 by its series) evaluated by hand; band-stop: 1 - h at the centre, -h
    // elsewhere.
    struct Case { int bandStop; unsigned window; double taps[9]; } cases[] = {
        {0, 0, {0, -0.009847741102, 0, 0.158089193552, 0.3, 0.158089193552, 0, -0.009847741102, 0}},
        {0, 1, {-0.014454104337, -0.051203679210, 0, 0.184852164854, 0.3, 0.184852164854, 0, -0.051203679210, -0.014454104337}},
        {0, 2, {-0.005556756901, -0.034167897129, 0, 0.177394520405, 0.3, 0.177394520405, 0, -0.034167897129, -0.005556756901}},
        {1, 0, {0, 0.009847741102, 0, -0.158089193552, 0.7, -0.158089193552, 0, 0.009847741102, 0}},
    };
    // The centre tap of the band-pass is the share of the band, 2 * (200 - 50) / 1000 = 0.3, and
    // that of the band-stop 1 - 0.3 = 0.7. Taps 2 and 6 vanish because sin(0.8 pi) equals sin(0.2
    // pi) two samples from the centre.
    for (const auto& c : cases) {
        double taps[9];
        // The upper band edge comes before the lower one. Order 8 writes 9 taps, so the array must
        // hold order + 1 values.
        DesignBandFIR(1000.0, 200.0f, 50.0f, taps, 8, c.bandStop, c.window, 5.0f);
        for (int n = 0; n < 9; ++n)
            EXPECT_NEAR(taps[n], c.taps[n], c.window == 2 ? 5e-7 : 1e-8)   // Kaiser: square root in float
                << "window " << c.window << " stop " << c.bandStop << " n " << n;
    }
}

TEST(DesignBandFIR, ResponseOfALongFilter)
{
    const int order = 200;
    std::vector<double> bp(order + 1), bs(order + 1);
    DesignBandFIR(1000.0, 200.0f, 100.0f, bp.data(), order, 0, 0, 0.0f);
    DesignBandFIR(1000.0, 200.0f, 100.0f, bs.data(), order, 1, 0, 0.0f);
    // Converts Hz to radians per sample at 1 kHz: 150 Hz becomes 0.3 pi.
    auto w = [](double hz) { return 2 * M_PI * hz / 1000.0; };
    // 150 Hz is the middle of the band from 100 to 200 Hz; 0 and 350 Hz lie far outside. The
    // band-stop must do the reverse at the same three frequencies.
    EXPECT_NEAR(std::abs(FirResponse(bp, w(150))), 1.0, 1e-3);
    EXPECT_LT(std::abs(FirResponse(bp, w(0))), 1e-3);
    EXPECT_LT(std::abs(FirResponse(bp, w(350))), 1e-3);
    EXPECT_LT(std::abs(FirResponse(bs, w(150))), 1e-3);
    EXPECT_NEAR(std::abs(FirResponse(bs, w(0))), 1.0, 1e-3);
    EXPECT_NEAR(std::abs(FirResponse(bs, w(350))), 1.0, 1e-3);
    // Odd order with the Kaiser window: every tap finite.
    std::vector<double> odd(8);
    // Order 7 gives 8 taps, whose middle falls between taps 3 and 4, so no tap sits at the centre
    // of the window.
    DesignBandFIR(1000.0, 200.0f, 50.0f, odd.data(), 7, 0, 2, 5.0f);
    for (double t : odd)
        EXPECT_TRUE(std::isfinite(t));
}

TEST(DesignNarrowBand, NotchAndBandPassAtTheCentreFrequency)
{
    double b[3], a[3];
    // Frequencies are fractions of the sampling rate: 50 Hz is 0.05 and the width 0.0003 is 0.3
    // Hz. The last argument selects the notch; false gives the band-pass.
    DesignNarrowBand(50.0f / 1000.0f, 0.0003f, b, a, true);   // hum filter at 50 Hz, 1 kHz sampling
    // The pole radius is 1 - 3 * 0.0003 = 0.9991, and a[2] holds minus its square, because
    // feedback terms are added.
    EXPECT_NEAR(-a[2], 0.9991 * 0.9991, 1e-7);                 // R = 0.9991
    EXPECT_EQ(a[0], 1.0);
    // Uses the same rounded float as the design. The exact 0.05 is about 7e-10 away, and this
    // notch is so narrow that its response there would be roughly 5e-6, above the limit of 1e-6.
    const double w0 = 2 * M_PI * static_cast<double>(50.0f / 1000.0f);
    EXPECT_LT(std::abs(NarrowBandResponse(b, a, w0)), 1e-6);
    EXPECT_NEAR(std::abs(NarrowBandResponse(b, a, 0.0)), 1.0, 1e-6);            // DC passes
    EXPECT_NEAR(std::abs(NarrowBandResponse(b, a, 2 * M_PI * 0.2)), 1.0, 1e-3);   // far away passes

    // Run the filter on a sine at the centre frequency: after the transient the output vanishes.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, peak = 0;
    for (int n = 0; n < 60000; ++n) {
        const double x = std::sin(w0 * n);
        // Past outputs are added with a[1] and a[2], the sign convention that NarrowBandResponse
        // assumes.
        const double y = b[0] * x + b[1] * x1 + b[2] * x2 + a[1] * y1 + a[2] * y2;
        // The older value is moved first; the other order would leave the newest sample in both
        // places.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        // The transient fades as 0.9991 to the power n, which is below 1e-21 by step 55000. The
        // 5000 steps left cover 250 periods of 20 samples, enough to catch the peak.
        if (n >= 55000)
            peak = std::max(peak, std::abs(y));
    }
    EXPECT_LT(peak, 1e-3);

    double bb[3], ab[3];
    // The band-pass form does the opposite of the notch: full gain at the centre and none for a
    // constant input.
    DesignNarrowBand(0.1f, 0.01f, bb, ab, false);
    EXPECT_NEAR(std::abs(NarrowBandResponse(bb, ab, 2 * M_PI * static_cast<double>(0.1f))), 1.0, 1e-6);
    EXPECT_LT(std::abs(NarrowBandResponse(bb, ab, 0.0)), 1e-6);
}
