// Welch power, cross-spectrum and coherence of the accumulator against scipy.signal on real
// recordings, their scaling rules, errors and edge cases; the spectrum dialog's resolution rules and
// critical coherence level.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/DataDoc.h"
#include "formats/FormatRegistry.h"
#include "frequency/PowerAccumulator.h"
#include "frequency/SpectrumAccumulator.h"
#include "support/Fixtures.h"
#include "support/ScriptedHost.h"

namespace {

std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CSpectrumError& e) {
        return e.what();
    }
    return {};
}

std::vector<double> Sine(int n, double amplitude, double cyclesPerSample, double offset = 0.0)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = offset + amplitude * std::sin(2 * std::numbers::pi * cyclesPerSample * i);
    return x;
}

void ExpectRelative(const std::vector<double>& got, const int* bins, const double* want, int count, double tol)
{
    for (int i = 0; i < count; ++i) EXPECT_NEAR(got.at(std::size_t(bins[i])) / want[i], 1.0, tol) << "bin " << bins[i];
}

}   // namespace

TEST(SpectrumAccumulatorModes, ScalingOfConstantsSinesAndDensity)
{
    const int n = 8, l = 16;
    // Rectangle, power scaling: a constant v gives v^2 at 0 Hz; amplitude a on bin k gives a^2 / 2.
    CSpectrumAccumulator constant(n, 1000.0, 0, 0, 0);
    EXPECT_TRUE(constant.GetResult().empty());
    constant.AddSegment(std::vector<double>(l, 3.0), std::vector<double>(l, 3.0));
    std::vector<double> p = constant.GetResult();
    ASSERT_EQ(p.size(), 9u);
    EXPECT_NEAR(p[0], 9.0, 1e-12);
    for (int k = 1; k <= n; ++k) EXPECT_NEAR(p[std::size_t(k)], 0.0, 1e-12);

    const std::vector<double> sine = Sine(l, 2.0, 3.0 / l);
    CSpectrumAccumulator power(n, 1000.0, 0, 0, 0), density(n, 1000.0, 0, 1, 0);
    power.AddSegment(sine, sine);
    density.AddSegment(sine, sine);
    p = power.GetResult();
    const std::vector<double> d = density.GetResult();
    EXPECT_NEAR(p[3], 2.0, 1e-12);
    // Density = power x L / sample rate, bin by bin.
    for (int k = 0; k <= n; ++k) EXPECT_NEAR(d[std::size_t(k)], p[std::size_t(k)] * l / 1000.0, 1e-12) << k;

    // An unknown window code is the rectangle.
    CSpectrumAccumulator unknown(n, 1000.0, 0, 0, 42);
    unknown.AddSegment(sine, sine);
    EXPECT_NEAR(unknown.GetResult()[3], 2.0, 1e-12);
}

TEST(SpectrumAccumulatorModes, CoherenceAndCrossSpectrumEdgeCases)
{
    const int n = 16, l = 32;
    const std::vector<double> a = Sine(l, 1.0, 0.11, 0.3), b = Sine(l, 0.5, 0.27, -0.2), c = Sine(l, 2.0, 0.05);
    // A stream with itself: coherence 1; one segment of any two streams: 1 too.
    CSpectrumAccumulator self(n, 100.0, 2, 0, 1), single(n, 100.0, 2, 0, 1);
    self.AddSegment(a, a);
    self.AddSegment(b, b);
    single.AddSegment(a, b);
    for (double v : self.GetResult()) EXPECT_NEAR(v, 1.0, 1e-9);
    for (double v : single.GetResult()) EXPECT_NEAR(v, 1.0, 1e-9);
    // The cross-spectrum of a stream with itself is its power spectrum.
    CSpectrumAccumulator cross(n, 100.0, 1, 1, 6), power(n, 100.0, 0, 1, 6);
    for (const auto* x : {&a, &b, &c}) {
        cross.AddSegment(*x, *x);
        power.AddSegment(*x, *x);
    }
    const std::vector<double> xc = cross.GetResult(), pw = power.GetResult();
    for (int k = 0; k <= n; ++k)
        EXPECT_NEAR(xc[std::size_t(k)], pw[std::size_t(k)], 1e-12 * (1 + pw[std::size_t(k)])) << k;
    // Where a stream has no power, coherence is 0 / 0.
    CSpectrumAccumulator zero(n, 100.0, 2, 0, 0);
    zero.AddSegment(a, std::vector<double>(l, 0.0));
    EXPECT_TRUE(std::isnan(zero.GetResult()[3]));
}

TEST(SpectrumAccumulatorModes, Errors)
{
    EXPECT_EQ(Message([] { CSpectrumAccumulator a(48, 1.0, 0, 0, 0); }), "nFreqBins must be power of 2");
    CSpectrumAccumulator acc(4, 1.0, 1, 0, 0);
    EXPECT_EQ(Message([&] { acc.AddSegment(std::vector<double>(8, 1.0), std::vector<double>(7, 1.0)); }),
              "wrong size data segment");
    EXPECT_EQ(acc.GetSegmentsAdded(), 0);
    EXPECT_TRUE(acc.GetResult().empty());
}

TEST(SpectrumAccumulatorModes, EegPowerCrossSpectrumAndCoherenceMatchScipy)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(skmtest::FixturesDir() + "/edf/short_psg.edf");
    ASSERT_TRUE(doc);
    ASSERT_NEAR(doc->GetSampleRateHz(), 100.0, 1e-9);
    // Traces "EEG Fpz-Cz" and "EEG Pz-Oz", samples 0 .. 2999 as float32; symmetric Hamming of 128
    // (scipy.signal.windows.hamming(128, sym=True)), noverlap 64, detrend=False, scaling='density'.
    // Reference: scipy 1.10.1 signal.welch, abs(signal.csd), signal.coherence.
    const int bins[] = {0, 1, 5, 10, 33, 63, 64};
    const double welch[] = {459.5237877,  651.1235702,  61.85904857, 4.005780257,
                            0.5519486172, 0.5643819477, 0.2968714035};
    const double csd[] = {47.28825535,   72.71705613, 1.036973964,  0.3332468087,
                          0.06196378031, 0.033561447, 0.01977668606};
    const double coherence[] = {0.3274770418,  0.3468077916,  0.01709618957, 0.03296801336,
                                0.07278759311, 0.01790228472, 0.0175681082};
    SSpectrumRegion r;
    r.traceA = 0;
    r.traceB = 1;
    r.nFreqBins = 64;
    r.windowCode = 1;
    r.overlap = 1;
    r.segments = NumSpectrumSegments(3000, 6, 1);
    ASSERT_EQ(r.segments, 45);
    int added = 0;
    struct {
        int mode, density;
        const double* want;
        double powerFactor;   // power scaling = density x rate / L
    } cases[] = {{0, 1, welch, 1.0}, {0, 0, welch, 100.0 / 128}, {1, 1, csd, 1.0}, {2, 0, coherence, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.density);
        r.mode = c.mode;
        r.density = c.density;
        const std::vector<double> p = CalcRegionSpectrum(*doc, r, 100.0, added);
        EXPECT_EQ(added, 45);
        std::vector<double> want(c.want, c.want + 7);
        for (double& w : want) w *= c.powerFactor;
        ExpectRelative(p, bins, want.data(), 7, 1e-6);
    }
}

TEST(SpectrumAccumulatorModes, AbfPowerDensityMatchesScipy)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(skmtest::FixturesDir() + "/abf/File_axon_2.abf");
    ASSERT_TRUE(doc);
    // Samples 0 .. 19999 (mV, float32) at 1 kHz; symmetric Hann of 512, noverlap 384 (75 %),
    // detrend=False, scaling='density'. Reference: scipy 1.10.1 signal.welch.
    const int bins[] = {0, 1, 2, 10, 100, 255, 256};
    const double welch[] = {1036.16476,      521.1440398,     0.00735388951,  0.0001549477577,
                            5.281066753e-07, 3.040587479e-07, 1.720343763e-07};
    SSpectrumRegion r;
    r.nFreqBins = 256;
    r.windowCode = 6;
    r.overlap = 2;
    r.density = 1;
    r.segments = NumSpectrumSegments(20000, 8, 2);
    int added = 0;
    const std::vector<double> p = CalcRegionSpectrum(*doc, r, 1000.0, added);
    EXPECT_EQ(added, 153);
    ExpectRelative(p, bins, welch, 7, 1e-6);
}

TEST(SpectrumDialogRules, ResolutionSegmentsAndCriticalLevel)
{
    // K = (n - L + S) / S, 0 when less than one segment fits.
    struct {
        int n, power, overlap, k;
    } segments[] = {{128, 6, 1, 1},    {127, 6, 1, 0},  {10000, 10, 1, 8},
                    {10000, 11, 1, 3}, {100, 10, 3, 0}, {4096, 6, 0, 32}};
    for (const auto& c : segments)
        EXPECT_EQ(NumSpectrumSegments(c.n, c.power, c.overlap), c.k) << c.n << " " << c.power;
    EXPECT_EQ(ChooseInitialSpectrumPower(10000, 1), 10);   // 1024 bins: K 8; 2048 bins: K 3
    EXPECT_EQ(ChooseInitialSpectrumPower(128, 1), 6);
    EXPECT_EQ(ChooseInitialSpectrumPower(127, 1), -1);
    EXPECT_EQ(ChooseInitialSpectrumPower(1 << 24, 1), 16);
    // 1 - P^(2 / (K - 2)) for K = 10: 0.527 at 0.05, 0.684 at 0.01.
    EXPECT_NEAR(CriticalCoherence(10, 0.05), 1 - std::pow(0.05, 2.0 / 8), 1e-9);
    EXPECT_NEAR(CriticalCoherence(10, 0.01), 0.684, 5e-4);
    EXPECT_EQ(SpectrumTableText({0.0, 12.5}, {4.0, 0.5}, false),
              "Bin\tHz\tPower (mean sq amp)\r\n  0\t0.00\t4\r\n  1\t12.50\t0.5\r\n");
}
