/*
 * Builds tapers and averages one-sided power spectra of equal-length segments. SegmentSpectrum
 * slides along the document's samples and hands each segment to a CPowerSpectrumSum, which weights
 * it by a CFFTWindow, transforms it in a work buffer and adds the powers to a running sum. Finish
 * only divides by the count, so more segments may be added afterwards. The walk starts at the
 * document's read position and moves it on, so that position must be set beforehand.
 */
#include "frequency/PowerAccumulator.h"

#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "numerics/Fft.h"
#include "platform/Host.h"

const char* const CFFTWindow::kTypeNames[8] = {"Rectangle", "Hamming", "Bartlett", "Blackman",
                                               "Blackman-Harris", "Welch", "Hann", "Tukey 0.5"};

CFFTWindow::CFFTWindow(int n, int type) : m_Length(n), m_Values(std::size_t(std::max(n, 0)), 0.0)
{
    const double twoPi = 8.0 * std::atan(1.0);
    const double pi = twoPi / 2.0;
    const double d = n > 1 ? double(n - 1) : 1.0;
    const int taper = int(n * 0.5 / 2.0);   // a Tukey window tapering a quarter of the points at each end
    for (int i = 0; i < n; ++i) {
        const double x = twoPi * i / d;
        double w = 0.0;
        switch (type) {
        case kRectangle: w = 1.0; break;
        case kHamming: w = 0.54 - 0.46 * std::cos(x); break;
        case kBartlett: w = 1.0 - std::fabs(2.0 * i / d - 1.0); break;
        case kBlackman: w = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x); break;
        case kBlackmanHarris:
            w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
            break;
        case kWelch: w = 1.0 - (2.0 * i / d - 1.0) * (2.0 * i / d - 1.0); break;
        case kHann: w = 0.5 * (1.0 - std::cos(x)); break;
        case kTukey: {
            const double a = 0.5;
            // With n = 64, taper is 16: the weight rises from 0 at i = 0, is 1 for i = 16 .. 47
            // and falls from i = 48 on, where the argument 3 pi - 4 pi + pi = 0 still gives 1.
            if (i < taper) w = 0.5 * (1.0 + std::cos(twoPi * i / (a * n) - pi));
            else if (i < n - taper) w = 1.0;
            else w = 0.5 * (1.0 + std::cos(twoPi * i / (a * n) - twoPi / a + pi));
            break;
        }
        default: w = 0.0; break;
        }
        m_Values[std::size_t(i)] = w;
    }
}

double CFFTWindow::Value(int i, int n) const
{
    // The caller states the length it works with, so a taper made for another segment size is
    // refused instead of being applied out of step. i itself must lie in 0 .. n - 1.
    if (n != m_Length) throw CSpectrumError("incorrect n for this FFT window");
    return m_Values[std::size_t(i)];
}

// The initialisers run before the test in the body, so the clamps keep a negative m from becoming
// a huge unsigned size before it is refused.
CPowerSpectrumSum::CPowerSpectrumSum(int m)
    : m_M(m), m_N(2 * m), m_Sum(std::size_t(std::max(m + 1, 1)), 0.0), m_Work(std::size_t(std::max(2 * m, 0)), 0.0),
      m_Power(std::size_t(std::max(m + 1, 1)), 0.0)
{
    // Zero would pass the power-of-two test yet leaves nothing to transform.
    if (m <= 0 || (m & (m - 1)) != 0) throw CSpectrumError("m must be power of 2");
}

template <typename T>
void CPowerSpectrumSum::AddSegment(std::span<const T> segment, const CFFTWindow& window)
{
    if (int(segment.size()) != m_N) throw CSpectrumError("wrong size data segment");
    // A taper of another length throws here, before the sum changes.
    if (window.GetLength() != m_N) (void)window.Value(0, m_N);
    double s2 = 0.0;
    for (int i = 0; i < m_N; ++i) {
        const double w = window.Value(i, m_N);
        m_Work[std::size_t(i)] = w * double(segment[std::size_t(i)]);
        s2 += w * w;
    }
    // Dividing by the summed squared weights makes up for the power the taper removes, and the 2
    // folds in the negative frequencies. Two values of 3 under a rectangle give s2 = 2 and scale
    // 0.5; their sum is 6, so bin 0 gets 0.5 * 0.5 * 36 = 9, the mean square.
    const double scale = 2.0 / (double(m_N) * s2);
    if (m_N >= 4) {
        numerics::RealFFT(m_Work, 1);
    } else {   // two points: their sum and difference are the whole transform
        const double a = m_Work[0], b = m_Work[1];
        m_Work[0] = a + b;
        m_Work[1] = a - b;
    }
    // The packed transform holds the zero-frequency term in element 0 and the Nyquist term in
    // element 1. Neither has a mirror image, hence the halved scale here and for bin m.
    m_Power[0] = 0.5 * scale * m_Work[0] * m_Work[0];
    for (int k = 1; k < m_M; ++k) {
        const double re = m_Work[std::size_t(2 * k)], im = m_Work[std::size_t(2 * k + 1)];
        m_Power[std::size_t(k)] = scale * (re * re + im * im);
    }
    m_Power[std::size_t(m_M)] = 0.5 * scale * m_Work[1] * m_Work[1];
    for (int k = 0; k <= m_M; ++k) m_Sum[std::size_t(k)] += m_Power[std::size_t(k)];
    ++m_Count;
}

void CPowerSpectrumSum::Add(std::span<const double> segment, const CFFTWindow& window)
{
    AddSegment(segment, window);
}
void CPowerSpectrumSum::Add(std::span<const float> segment, const CFFTWindow& window)
{
    AddSegment(segment, window);
}

void CPowerSpectrumSum::Restart()
{
    std::fill(m_Sum.begin(), m_Sum.end(), 0.0);
    m_Count = 0;
}

std::vector<double> CPowerSpectrumSum::Finish() const
{
    std::vector<double> out(std::size_t(m_M + 1), 0.0);
    if (m_Count == 0) return out;
    for (int k = 0; k <= m_M; ++k) out[std::size_t(k)] = m_Sum[std::size_t(k)] / m_Count;
    return out;
}

std::vector<double> SegmentSpectrum(CDataDoc& doc, int trace, int m, int windowType, int& segments, int overlap,
                                    IProgress* progress)
{
    return SegmentSpectrum(doc, trace, m, CFFTWindow(2 * m, windowType), segments, overlap, progress);
}

std::vector<double> SegmentSpectrum(CDataDoc& doc, int trace, int m, const CFFTWindow& window, int& segments,
                                    int overlap, IProgress* progress)
{
    const int n = 2 * m;
    CPowerSpectrumSum acc(m);
    const unsigned shift = unsigned(n) >> (unsigned(overlap) % 32u);
    // Each segment is the last n samples read: a window sliding along a buffer that is compacted when
    // it runs out, so that every sample is read once and in runs.
    const std::size_t cap = std::size_t(n) * 8;
    std::vector<float> buf(cap);
    std::size_t end = 0;
    for (int k = 0; k < segments; ++k) {
        const int r = k == 0 ? n : int(shift);
        // With n = 128 and a shift of 64 the buffer holds 1024: once it is full, the last 64
        // samples move to the front and the next 64 complete a segment.
        if (end + std::size_t(r) > cap) {
            const std::size_t keep = std::size_t(n - r);
            std::copy(buf.begin() + std::ptrdiff_t(end - keep), buf.begin() + std::ptrdiff_t(end), buf.begin());
            end = keep;
        }
        doc.GetNextSamples(trace, r, buf.data() + end);
        end += std::size_t(r);
        acc.Add(std::span<const float>(buf.data() + (end - std::size_t(n)), std::size_t(n)), window);
        if (progress && k % 100 == 0) {
            progress->SetPos(k);
            // Segment k is already in the sum: a cancel at k = 100 returns the mean of 101 spectra
            // and sets segments to 100.
            if (progress->Cancelled()) {
                segments = k;
                break;
            }
        }
    }
    return acc.Finish();
}
