/*
 * Turns a stretch of one trace into a matrix of averaged band powers and serves the values drawn
 * and exported from it. ResetAnalysis picks settings that fit the stretch and calls CalcSonogram,
 * which sizes the matrix, derives the time and frequency scales and fills the columns through one
 * CPowerSpectrumSum. The reading methods rely on that state, so CalcSonogram must run after a
 * change of settings and before they are used.
 */
#include "frequency/SonogramAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "doc/DataDoc.h"
#include "frequency/PowerAccumulator.h"
#include "platform/Host.h"

const char* const kSonogramNotEnoughData = "There are not enough selected data for sonogram analysis. Abandoning.";

long long CSonogramAnalysis::GetTotalSamples() const
{
    // The first of the T A segments needs L samples and each later one adds S: T = 10, A = 4, L =
    // 128 and S = 64 give 40 * 64 + 64 = 2624. The leading cast makes the whole product 64-bit.
    const long long l = GetSegmentLength(), s = GetStep();
    return (long long)m_nTimeBins * m_nAverage * s + l - s;
}

int CSonogramAnalysis::CountTimeBins(float end, double sampleInterval) const
{
    const float si = float(sampleInterval);
    const int l = GetSegmentLength(), s = GetStep();
    const float block = float(m_nAverage * s) * si;
    // t is the time at which bin n ends, and a bin counts only when end lies beyond it. From 0 at
    // 1 ms per sample, with A = 4, L = 128 and S = 64, bins end at 320, 576 and 832 ms, so an end
    // of 600 gives 2.
    float t = m_StartTime + block + float(l - s) * si;
    for (int n = 1; n <= 100000; ++n) {
        if (end <= t) return n - 1;
        t += block;
    }
    Host().MessageBox("The number of averages has got ridiculous. Reduce specified end time (or contact author).",
                      MB_OK);
    return 1999;
}

bool CSonogramAnalysis::ResetAnalysis(CDataDoc& doc, double start, double end)
{
    m_SliceTime = 0.0f;
    m_nAverage = 4;
    m_nBinExponent = 6;
    m_nFreqBins = 64;
    m_StartTime = float(start);
    const double si = doc.GetSampleInterval();
    int t = CountTimeBins(float(end), si);
    // Averaging is given up first, frequency resolution only once A is 1. At 1 ms per sample and
    // overlap 1, a 150 ms stretch gets one bin at A = 1, N = 64; a 100 ms stretch goes on to N =
    // 32 and gets 2 bins.
    while (t == 0 && m_nAverage > 1) {
        --m_nAverage;
        t = CountTimeBins(float(end), si);
    }
    while (t == 0 && m_nBinExponent > 3) {
        --m_nBinExponent;
        m_nFreqBins = 1 << m_nBinExponent;
        t = CountTimeBins(float(end), si);
    }
    if (t <= 0) {
        Host().MessageBox(kSonogramNotEnoughData, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_nTimeBins = t;
    CalcSonogram(doc);
    return true;
}

void CSonogramAnalysis::CalcSonogram(CDataDoc& doc)
{
    // The matrix first. The old one goes before the new one is taken (both may be large); when memory
    // cannot hold the new one (std::bad_alloc) the analysis is left empty, with no columns.
    const std::size_t rows = std::size_t(m_nFreqBins) + 1, columns = std::size_t(std::max(m_nTimeBins, 0));
    const std::size_t bytes = std::max<std::size_t>(rows * columns, 1) * sizeof(float);
    std::unique_ptr<CPagePrefault> prefault;
    // A block that is already large enough is reused, so m_Matrix may be larger than the current
    // matrix; m_nRows and m_nColumns tell which part is valid.
    if (m_Matrix.Size() < bytes) {
        m_Matrix = CPageMemory();
        m_nRows = m_nColumns = 0;
        // More than the machine holds is refused as such, whether or not the system would map it.
        if (ExceedsPhysicalMemory(double(bytes))) throw std::bad_alloc();
        m_Matrix = CPageMemory(bytes, CPageMemory::EContent::kAny);
        prefault = std::make_unique<CPagePrefault>(m_Matrix.Data(), bytes);
    }
    const int l = GetSegmentLength();
    const double si = doc.GetSampleInterval();
    m_FreqRes = float(1000.0 / si / l);
    const int s = GetStep();
    const long long m = GetTotalSamples();
    const float duration = float(m) * doc.GetSampleIntervalF();
    m_EndTime = m_StartTime + duration;
    m_TimeBinDur = duration / float(std::max(m_nTimeBins, 1));
    m_Nyquist = 500.0 / si;
    m_nRows = int(rows);
    m_nColumns = int(columns);
    float* matrix = static_cast<float*>(m_Matrix.Data());
    m_BandFreqs.resize(rows);
    for (int f = 0; f < m_nRows; ++f) m_BandFreqs[std::size_t(f)] = float((1000.0 / si) * f * 0.5 / m_nFreqBins);
    doc.SetReadPosition(doc.TimeToSample(m_StartTime));
    const int average = m_nAverage;
    if (average <= 0) {   // no segment in a bin: every power 0
        std::fill(matrix, matrix + rows * columns, 0.0f);
        return;
    }
    // Bin t averages segments tA .. tA + A - 1, each starting S samples after the one before: one walk
    // along the trace reads every sample once, in long runs, into a buffer the segments slide over.
    const CFFTWindow window(l, m_nWindowType);
    CPowerSpectrumSum sum(m_nFreqBins);
    // At a refill fewer than l samples are left over, so a buffer of l + run has room for at least
    // run more.
    const std::size_t run = std::max<std::size_t>(std::size_t(l) * 4, std::size_t(1) << 16);
    std::vector<float> buffer(std::size_t(l) + run);
    std::size_t begin = 0, end = 0;   // the samples read and not yet passed: [begin, end)
    long long left = m;               // the samples still to read
    // The span returned is valid only until the next call, which may move the buffer's contents.
    // Limiting each read by left stops the reading exactly where the last segment ends.
    const auto nextSegment = [&](bool first) {
        if (!first) begin += std::size_t(s);
        if (end - begin < std::size_t(l)) {
            std::copy(buffer.begin() + std::ptrdiff_t(begin), buffer.begin() + std::ptrdiff_t(end), buffer.begin());
            end -= begin;
            begin = 0;
            const long long read = std::min(left, (long long)(buffer.size() - end));
            doc.GetNextSamples(m_nTrace, int(read), buffer.data() + end);
            end += std::size_t(read);
            left -= read;
        }
        return std::span<const float>(buffer.data() + begin, std::size_t(l));
    };
    for (std::size_t t = 0; t < columns; ++t) {
        sum.Restart();
        for (int a = 0; a < average; ++a) sum.Add(nextSegment(t == 0 && a == 0), window);
        float* column = matrix + t * rows;
        for (std::size_t f = 0; f < rows; ++f) column[f] = float(sum.Average(int(f)));
    }
}

int CSonogramAnalysis::GetSliceTimeBin() const
{
    const double span = double(m_EndTime) - double(m_StartTime);
    if (span <= 0.0) return 0;
    const int bin = int(m_nTimeBins * (double(m_SliceTime) - m_StartTime) / span);
    return std::clamp(bin, 0, std::max(m_nTimeBins - 1, 0));
}

float CSonogramAnalysis::DisplayValue(int band, int column, bool logDisplay) const
{
    const float v = Power(band, column);
    if (!logDisplay) return v;
    // Zero and NaN fail the comparison and take the floor, which keeps log10 from giving minus
    // infinity or NaN.
    return float(std::log10(v > 1e-14f ? double(v) : 1e-14));
}

float CSonogramAnalysis::SmoothedValue(int band, int column, bool logDisplay) const
{
    const float v = DisplayValue(band, column, logDisplay);
    if (column < 1 || column > m_nColumns - 2 || band < 1 || band > m_nFreqBins - 2) return v;
    // With logDisplay the mean is taken over logarithms, not powers: a cell of power 1 among four
    // neighbours of 0.01 gives (0 - 8) / 5 = -1.6.
    return (v + DisplayValue(band - 1, column, logDisplay) + DisplayValue(band + 1, column, logDisplay) +
            DisplayValue(band, column - 1, logDisplay) + DisplayValue(band, column + 1, logDisplay)) /
           5.0f;
}

float CSonogramAnalysis::DrawnSmoothedValue(int band, int column, bool logDisplay) const
{
    const bool edge = column == 0 || column == m_nColumns - 1;
    if (!edge || band < 1 || band > m_nFreqBins - 2) return SmoothedValue(band, column, logDisplay);
    return (DisplayValue(band - 1, column, logDisplay) + DisplayValue(band, column, logDisplay) +
            DisplayValue(band + 1, column, logDisplay)) /
           3.0f;
}

int CSonogramAnalysis::NearestBandIndex(double f) const
{
    const std::vector<float>& b = m_BandFreqs;
    if (b.empty() || f < b.front()) return 0;
    if (f > b.back()) return int(b.size()) - 1;
    const auto it =
        std::lower_bound(b.begin(), b.end(), float(f), [](float x, float v) { return double(x) < double(v); });
    // The search cannot reach the end: f is at most the last band, itself a float, so rounding f
    // to float cannot pass it. With bands 7.8125 Hz apart, f = 12 finds band 2 (15.625), which is
    // 3.625 away against 4.1875 for band 1, so 2 is returned.
    const int i = int(it - b.begin());
    if (i == 0) return 0;
    return std::fabs(b[std::size_t(i)] - f) <= std::fabs(f - b[std::size_t(i - 1)]) ? i : i - 1;
}

void CSonogramAnalysis::DisplayRange(int b0, int b1, bool logDisplay, float& lo, float& hi) const
{
    // The limits start crossed, so a range without cells leaves lo above hi. Here b1 is included
    // and both ends are clamped to the matrix.
    lo = 3.4028235e38f;
    hi = -3.4028235e38f;
    for (int t = 0; t < m_nColumns; ++t)
        for (int f = std::max(b0, 0); f <= std::min(b1, m_nRows - 1); ++f) {
            const float v = DisplayValue(f, t, logDisplay);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
}

std::string CSonogramAnalysis::GetDataAsText(int b0, int b1, bool logDisplay, bool smooth) const
{
    std::string text = "\ttime\t";
    for (int t = 0; t < m_nColumns; ++t) text += StrFormat("%f\t", double(t * m_TimeBinDur));
    text += "\nfreq\n";
    // Rows run from the highest band down, and b1 is excluded, so it may be at most GetRows(). The
    // times in the heading count from the start of the analysis, not from the start of the data.
    for (int f = b1 - 1; f >= b0 && f >= 0; --f) {
        text += StrFormat("%f\t\t", double(f * m_FreqRes));
        for (int t = 0; t < m_nColumns; ++t)
            text +=
                StrFormat("%f\t", double(smooth ? SmoothedValue(f, t, logDisplay) : DisplayValue(f, t, logDisplay)));
        text += "\n";
    }
    return text;
}
