// Windowed segment spectra: window values, the accumulator's bins for a constant and a whole-cycle
// sine, its errors, and the averaged spectrum of a trace against scipy.signal.welch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/DataDoc.h"
#include "support/ScriptedHost.h"
#include "frequency/PowerAccumulator.h"

namespace {

// Checks the averaging of windowed segment spectra at two levels: arrays handed straight to
// CPowerSpectrumSum, and SegmentSpectrum reading its segments from a document. A segment of 2m
// samples gives m + 1 bins, from 0 Hz up to Nyquist. CVectorDoc serves a vector as a one-trace
// document, so the tests can check how far the read position moved as well as the spectrum itself.
// SegmentSpectrum starts at the current read position, so the position is set before reading
// begins.
class CVectorDoc : public CDataDoc {
public:
    explicit CVectorDoc(std::vector<float> v) : m_V(std::move(v))
    {
        SetNumTraces(1);
        SetSampleInterval(1.0);
        // The length comes from m_V because v has already been moved from.
        SetTraceSegments(0, {int(m_V.size())});
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        // When no block is granted there is nothing to fill, and EndCacheBlock is not called.
        // Otherwise row index k holds sample r.start + k.
        if (!BeginCacheBlock(r)) return;
        for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = m_V[std::size_t(r.start + k)];
        EndCacheBlock();
    }

private:
    std::vector<float> m_V;
};

std::vector<double> WindowValues(int n, int type)
{
    CFFTWindow w(n, type);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(w.Value(i, n));
    return v;
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol)
{
    // A size mismatch leaves this helper before the loop can index past the shorter vector; the
    // calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

}  // namespace

TEST(FFTWindow, Values)
{
    // Symmetric form, with n - 1 in the divisor: at i = 1, 0.5 (1 - cos(2 pi / 3)) = 0.75, and
    // both ends are 0.
    ExpectNear(WindowValues(4, CFFTWindow::kHann), {0, 0.75, 0.75, 0}, 1e-12);
    const std::vector<double> hamming = WindowValues(8, CFFTWindow::kHamming);
    EXPECT_NEAR(hamming.front(), 0.08, 1e-12);
    EXPECT_NEAR(hamming.back(), 0.08, 1e-12);
    // scipy.signal.get_window(('tukey', 0.5), 8, fftbins=True).
    ExpectNear(WindowValues(8, CFFTWindow::kTukey), {0, 0.5, 1, 1, 1, 1, 1, 0.5}, 1e-12);
    ExpectNear(WindowValues(5, CFFTWindow::kBartlett), {0, 0.5, 1, 0.5, 0}, 1e-12);
    // 1 - ((i - 2) / 2)^2, so i = 1 gives 0.75 where the Bartlett triangle gives 0.5.
    ExpectNear(WindowValues(5, CFFTWindow::kWelch), {0, 0.75, 1, 0.75, 0}, 1e-12);
    // Type code 9 gives 0 at every position instead of throwing; the zero tolerance demands exact
    // zeros.
    ExpectNear(WindowValues(3, 9), {0, 0, 0}, 0.0);
}

TEST(SpectrumAccumulator, ConstantAndWholeCycleSine)
{
    const int m = 8, n = 16;
    CPowerSpectrumSum acc(m);
    const CFFTWindow rect(n, CFFTWindow::kRectangle);
    // With no segment added the average is m + 1 zeros, not 0 / 0.
    EXPECT_EQ(acc.Finish(), std::vector<double>(m + 1, 0.0));
    acc.Add(std::vector<double>(n, 3.0), rect);
    std::vector<double> want(m + 1, 0.0);
    // The mean square of a constant 3, all of it at 0 Hz.
    want[0] = 9.0;
    ExpectNear(acc.Finish(), want, 1e-12);
    // Amplitude 2, three cycles: A^2 / 2 = 2 in bin 3.
    CPowerSpectrumSum sine(m);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[std::size_t(i)] = float(2.0 * std::sin(2.0 * std::numbers::pi * 3.0 * i / n));
    sine.Add(std::span<const float>(x), rect);
    want.assign(m + 1, 0.0);
    want[3] = 2.0;
    // Looser than for the constant because the samples were rounded to float.
    ExpectNear(sine.Finish(), want, 1e-6);
    EXPECT_EQ(sine.GetCount(), 1);
}

TEST(SpectrumAccumulator, Errors)
{
    // Returns an empty string when nothing is thrown, so a missing error fails the comparison.
    auto message = [](auto f) {
        try {
            f();
        } catch (const CSpectrumError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([] { CPowerSpectrumSum a(3); }), "m must be power of 2");
    EXPECT_EQ(message([] { CPowerSpectrumSum a(0); }), "m must be power of 2");
    CPowerSpectrumSum acc(4);
    // m = 4 needs 8 samples. Here the window fits and the data are one short; the next check has
    // the right data and a window of the wrong length.
    EXPECT_EQ(message([&] { acc.Add(std::vector<double>(7, 1.0), CFFTWindow(8, 0)); }), "wrong size data segment");
    EXPECT_EQ(message([&] { acc.Add(std::vector<double>(8, 1.0), CFFTWindow(16, 0)); }), "incorrect n for this FFT window");
    // Neither refused segment was counted.
    EXPECT_EQ(acc.GetCount(), 0);
    EXPECT_EQ(message([] { CFFTWindow(4, 0).Value(0, 8); }), "incorrect n for this FFT window");
}

TEST(SpectrumAccumulator, AveragedSpectrumMatchesWelch)
{
    // x(i) = sin(2 pi 0.1 i) + 0.5 cos(2 pi 0.23 i) + 0.1 ((7919 i mod 13) - 6), 32 + 6 x 16 samples;
    // Hann (symmetric), 32-point segments overlapping by 50 %. Reference: scipy.signal.welch 1.10
    // (fs 1, window numpy.hanning(32), noverlap 16, detrend False, scaling 'density') divided by 32.
    const double welch[17] = {4.844199888e-06, 0.0002500282331, 0.04807260365,  0.3081473112,   0.1656129594,
                              0.05746931161,   0.02078360173,   0.04851494377,  0.03491208573,  0.007101911472,
                              0.01454897798,   0.002780131503,  0.004240841853, 0.002743188133, 0.003632666067,
                              0.006894582406,  0.0008447239533};
    std::vector<float> x(128);
    for (int i = 0; i < 128; ++i)
        x[std::size_t(i)] = float(std::sin(2 * std::numbers::pi * 0.1 * i) + 0.5 * std::cos(2 * std::numbers::pi * 0.23 * i) +
                                  0.1 * (((i * 7919) % 13) - 6));
    CVectorDoc doc(x);
    doc.SetReadPosition(0);
    // A variable because the call writes back the number of segments actually added, as the cancel
    // test shows.
    int segments = 7;
    const std::vector<double> p = SegmentSpectrum(doc, 0, 16, CFFTWindow::kHann, segments, 1, nullptr);
    ASSERT_EQ(p.size(), 17u);
    // Comparing the ratio makes the tolerance relative, which matters as the bins range from about
    // 5e-6 to 0.3.
    for (int k = 0; k <= 16; ++k) EXPECT_NEAR(p[std::size_t(k)] / welch[k], 1.0, 1e-6) << k;
    EXPECT_EQ(doc.GetReadPosition(), 128);
    // No segments: nothing read, zeros.
    doc.SetReadPosition(0);
    segments = 0;
    EXPECT_EQ(SegmentSpectrum(doc, 0, 16, 0, segments, 1, nullptr), std::vector<double>(17, 0.0));
    EXPECT_EQ(doc.GetReadPosition(), 0);
    // m = 4, overlap 1, 3 segments read 8 + 4 + 4 samples.
    segments = 3;
    // No reset is needed first: the call with zero segments left the position at 0.
    SegmentSpectrum(doc, 0, 4, 0, segments, 1, nullptr);
    EXPECT_EQ(doc.GetReadPosition(), 16);
}

TEST(SpectrumAccumulator, CancelKeepsTheSegmentsAdded)
{
    // 1000 segments of 8 samples need only 8000, so running out of data cannot be what stops the
    // loop.
    std::vector<float> x(20000, 1.0f);
    CVectorDoc doc(x);
    doc.SetReadPosition(0);
    CScriptedHost host;
    host.cancelAfterPolls = 3;   // polls at segments 0, 100, 200: Cancel at 200
    auto progress = host.BeginProgress("spectrum", true);
    int segments = 1000;
    SegmentSpectrum(doc, 0, 4, 0, segments, 0, progress.get());
    EXPECT_EQ(segments, 200);
    // Segment 200 had been read when the poll cancelled but was not added: 201 segments read, 200
    // averaged.
    EXPECT_EQ(doc.GetReadPosition(), 8 * 201);
}
