/*
 * Averages windowed segments into a power spectrum, the modulus of a cross spectrum or a
 * coherence, with helpers for segment counts, a significance level and a text table.
 * CalcRegionSpectrum slides along one or two traces and passes each segment to AddSegment, which
 * keeps running sums that GetResult turns into one value per bin. GetResult belongs once, after
 * the last segment, because it divides the cross sums in place.
 */
#include "frequency/SpectrumAccumulator.h"

#include <algorithm>
#include <boost/math/distributions/fisher_f.hpp>
#include <cmath>
#include <string>

#include "doc/DataDoc.h"
#include "frequency/PowerAccumulator.h"
#include "numerics/Fft.h"
#include "platform/Host.h"

namespace {

// The packed forward transform of a segment of at least two points.
void ForwardReal(std::vector<double>& x)
{
    if (x.size() >= 4) {
        numerics::RealFFT(x, 1);
    } else if (x.size() == 2) {   // the sum and difference are the whole transform
        const double a = x[0], b = x[1];
        x[0] = a + b;
        x[1] = a - b;
    }
}

}   // namespace

CSpectrumAccumulator::CSpectrumAccumulator(int nFreqBins, double sampleRate, int mode, int density, int windowCode)
    : m_SampleRate(sampleRate), m_nFreqBins(nFreqBins), m_nLength(2 * std::max(nFreqBins, 0)), m_nMode(mode),
      m_bDensity(density)
{
    if ((nFreqBins & (nFreqBins - 1)) != 0 || nFreqBins < 0) throw CSpectrumError("nFreqBins must be power of 2");
    m_SegA.assign(std::size_t(m_nLength), 0.0);
    m_SegB.assign(std::size_t(m_nLength), 0.0);
    m_Cross.assign(std::size_t(m_nLength), 0.0);
    // CFFTWindow fills the taper with zeros for a code it does not know; m_S2 would then be 0 and
    // the scale in AddSegment a division by zero.
    const int code = windowCode >= 0 && windowCode <= CFFTWindow::kTukey ? windowCode : CFFTWindow::kRectangle;
    const CFFTWindow window(m_nLength, code);
    m_Window.resize(std::size_t(m_nLength));
    for (int i = 0; i < m_nLength; ++i) m_Window[std::size_t(i)] = window.Value(i, m_nLength);
    for (double w : m_Window) m_S2 += w * w;
}

std::vector<double> CSpectrumAccumulator::PowerFromFFT(const std::vector<double>& f, double scale) const
{
    const int n = m_nFreqBins;
    std::vector<double> p(std::size_t(n + 1), 0.0);
    if (n == 0) return p;
    p[0] = 0.5 * scale * Sqr(f[0]);
    for (int k = 1; k < n; ++k)
        p[std::size_t(k)] = scale * (Sqr(f[std::size_t(2 * k)]) + Sqr(f[std::size_t(2 * k + 1)]));
    p[std::size_t(n)] = 0.5 * scale * Sqr(f[1]);
    return p;
}

void CSpectrumAccumulator::AddPower(std::vector<double>& sum, const std::vector<double>& f, double scale) const
{
    const int n = m_nFreqBins;
    // Only the first call grows the vector; later ones keep the sums. It comes before the early
    // return so that GetResult finds its one bin even when there are no frequency bins.
    sum.resize(std::size_t(n + 1), 0.0);
    if (n == 0) return;
    sum[0] += 0.5 * scale * Sqr(f[0]);
    for (int k = 1; k < n; ++k)
        sum[std::size_t(k)] += scale * (Sqr(f[std::size_t(2 * k)]) + Sqr(f[std::size_t(2 * k + 1)]));
    sum[std::size_t(n)] += 0.5 * scale * Sqr(f[1]);
}

void CSpectrumAccumulator::AddSegment(std::span<const double> a, std::span<const double> b)
{
    if (int(a.size()) != m_nLength || int(b.size()) != m_nLength) throw CSpectrumError("wrong size data segment");
    // Counted after the size test, so a refused segment leaves the average as it was.
    ++m_nAdded;
    const bool two = m_nMode == kCrossSpectrum || m_nMode == kCoherence;
    for (std::size_t i = 0; i < std::size_t(m_nLength); ++i) {
        m_SegA[i] = m_Window[i] * a[i];
        if (two) m_SegB[i] = m_Window[i] * b[i];
    }
    // Density divides by the sampling rate instead of the length, which gives power per unit of
    // frequency: with 128 points at 1000 Hz, a bin power of 1 becomes 128 / 1000 = 0.128, that is
    // 1 over the bin width of 7.8125 Hz.
    const double d = m_bDensity ? m_SampleRate : double(m_nLength);
    const double scale = 2.0 / (d * m_S2);
    ForwardReal(m_SegA);
    if (!two) {
        AddPower(m_PowerA, m_SegA, scale);
        return;
    }
    ForwardReal(m_SegB);
    const std::vector<double>& xa = m_SegA;
    const std::vector<double>& xb = m_SegB;
    m_Cross[0] += 0.5 * scale * xa[0] * xb[0];
    if (m_nLength > 1) m_Cross[1] += 0.5 * scale * xa[1] * xb[1];
    for (std::size_t k = 2; k + 1 < std::size_t(m_nLength); k += 2) {
        // The minus sign takes the conjugate of b, so the pair accumulates a times conj(b). For a
        // = b = 1 + 2i the real part is 1 + 4 = 5 and the imaginary part -2 + 2 = 0.
        const double p = xa[k], q = xa[k + 1], r = xb[k], s = -xb[k + 1];
        m_Cross[k] += scale * (p * r - q * s);
        m_Cross[k + 1] += scale * (p * s + q * r);
    }
    if (m_nMode == kCoherence) {
        AddPower(m_PowerA, m_SegA, scale);
        AddPower(m_PowerB, m_SegB, scale);
    }
}

std::vector<double> CSpectrumAccumulator::GetResult()
{
    if (m_nAdded == 0) return {};
    const double n = m_nAdded;
    const int bins = m_nFreqBins;
    std::vector<double> out(std::size_t(bins + 1), 0.0);
    if (m_nMode != kCrossSpectrum && m_nMode != kCoherence) {
        for (int k = 0; k <= bins; ++k) out[std::size_t(k)] = m_PowerA[std::size_t(k)] / n;
        return out;
    }
    for (double& v : m_Cross) v /= n;
    // The end values are the averaged DC and Nyquist products; as moduli they sit with the others.
    out[0] = std::fabs(m_Cross[0]);
    // The modulus is taken after averaging, so phase counts: two segments whose products are 1 and
    // -1 average to 0, not 1.
    for (int k = 1; k < bins; ++k)
        out[std::size_t(k)] = std::sqrt(Sqr(m_Cross[std::size_t(2 * k)]) + Sqr(m_Cross[std::size_t(2 * k + 1)]));
    if (bins > 0) out[std::size_t(bins)] = std::fabs(m_Cross[1]);
    if (m_nMode == kCoherence) {
        for (int k = 0; k <= bins; ++k) {
            const double pa = m_PowerA[std::size_t(k)] / n, pb = m_PowerB[std::size_t(k)] / n;
            // The scale cancels between the cross and power terms. A single segment gives 1
            // wherever both traces have power, so the value is informative only over several
            // segments.
            out[std::size_t(k)] = Sqr(out[std::size_t(k)]) / (pa * pb);
        }
    }
    return out;
}

int NumSpectrumSegments(int n, int power, int overlap)
{
    const int l = 1 << (power + 1);
    const int s = l >> overlap;
    if (n < l || s <= 0) return 0;
    // 1000 samples at power 6 and overlap 1 have l = 128 and s = 64: 936 / 64 truncates to 14
    // segments.
    return (n - l + s) / s;
}

int ChooseInitialSpectrumPower(int n, int overlap)
{
    if (NumSpectrumSegments(n, 6, overlap) == 0) return -1;
    // The count falls as p grows, so the first p with fewer than 4 segments ends the search. At
    // overlap 1, 1000 samples give 6 segments at p = 7 and 2 at p = 8, hence 7; 200 samples have
    // only 2 at p = 6 but still get 6.
    for (int p = 7; p <= 15; ++p)
        if (NumSpectrumSegments(n, p, overlap) < 4) return p - 1;
    return 16;
}

std::vector<double> CalcRegionSpectrum(CDataDoc& doc, const SSpectrumRegion& region, double sampleRate, int& added,
                                       IProgress* progress)
{
    const int l = 2 * region.nFreqBins;
    const int s = std::max(l >> region.overlap, 1);
    const bool two = region.mode != CSpectrumAccumulator::kPower;
    CSpectrumAccumulator acc(region.nFreqBins, sampleRate, region.mode, region.density, region.windowCode);
    // The region is read in long runs (each run of a trace read once, straight from the file where it
    // can be); the segments slide along the buffer, which keeps its last l samples when refilled.
    const long long total = region.segments > 0 ? (long long)(region.segments - 1) * s + l : 0;
    const std::size_t run = std::size_t(std::max(l, 1 << 16));
    std::vector<float> bufA(run + std::size_t(l)), bufB(two ? run + std::size_t(l) : 0);
    std::vector<double> segA(static_cast<std::size_t>(l)), segB(two ? static_cast<std::size_t>(l) : 0u);
    long long bufStart = 0, bufEnd = 0;   // sample offsets from the region's start held in the buffers
    added = 0;
    for (int k = 0; k < region.segments; ++k) {
        const long long first = (long long)k * s, last = first + l;
        if (last > bufEnd) {
            // Keep what the next segments still need, then read the next run.
            const std::size_t keep = std::size_t(bufEnd - first > 0 ? bufEnd - first : 0);
            // keep is always below l, so a full run still fits behind it. With l = 128, s = 64 and
            // a run of 65536, segment 1023 starts at 65472: 64 samples are kept and reading goes
            // on at 65536.
            std::copy(bufA.begin() + std::ptrdiff_t(first - bufStart),
                      bufA.begin() + std::ptrdiff_t(first - bufStart + keep), bufA.begin());
            if (two)
                std::copy(bufB.begin() + std::ptrdiff_t(first - bufStart),
                          bufB.begin() + std::ptrdiff_t(first - bufStart + keep), bufB.begin());
            bufStart = first;
            const long long from = first + (long long)keep;
            const int n = int(std::min<long long>((long long)run, total - from));
            doc.SetReadPosition(int(region.startSample + from));
            doc.GetNextSamples(region.traceA, n, bufA.data() + keep);
            if (two) {
                // Reading trace A has moved the shared read position on, so it is set back to give
                // trace B the same stretch.
                doc.SetReadPosition(int(region.startSample + from));
                doc.GetNextSamples(region.traceB, n, bufB.data() + keep);
            }
            bufEnd = from + n;
        }
        const std::size_t at = std::size_t(first - bufStart);
        for (std::size_t i = 0; i < std::size_t(l); ++i) segA[i] = bufA[at + i];
        if (two)
            for (std::size_t i = 0; i < std::size_t(l); ++i) segB[i] = bufB[at + i];
        // AddSegment checks the size of both inputs in every mode, so a power spectrum passes segA
        // twice.
        acc.AddSegment(segA, two ? std::span<const double>(segB) : std::span<const double>(segA));
        ++added;
        if (progress && k % 100 == 0) {
            progress->SetPos(k);
            if (progress->Cancelled()) break;
        }
    }
    return acc.GetResult();
}

double CriticalCoherence(int segments, double p)
{
    if (segments < 3) return 0.0;
    const double dof = segments - 2;
    const boost::math::fisher_f dist(2.0, dof);
    const double f = boost::math::quantile(dist, 1.0 - p);
    // Converts the F value exceeded with probability p into a coherence. For 10 segments and p =
    // 0.05, dof is 8 and f about 4.46, giving 8.92 / 16.92, about 0.527. Fewer than 3 segments
    // leave no positive dof, hence the early return.
    return 2.0 * f / (dof + 2.0 * f);
}

std::string SpectrumTableText(const std::vector<double>& frequencies, const std::vector<double>& values, bool coherence)
{
    std::string text = coherence ? "Bin\tHz\tCoherence\r\n" : "Bin\tHz\tPower (mean sq amp)\r\n";
    // The shorter list sets the number of rows, so the empty result of an average without segments
    // gives the heading alone.
    for (std::size_t i = 0; i < values.size() && i < frequencies.size(); ++i)
        text += StrFormat("%3d\t%.2lf\t%g\r\n", int(i), frequencies[i], values[i]);
    return text;
}
