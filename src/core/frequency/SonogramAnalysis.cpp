#include "frequency/SonogramAnalysis.h"

#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "frequency/PowerAccumulator.h"
#include "platform/Host.h"

const char* const kSonogramNotEnoughData = "There are not enough selected data for sonogram analysis. Abandoning.";

long long CSonogramAnalysis::GetTotalSamples() const
{
    const long long l = GetSegmentLength(), s = GetStep();
    return (long long)m_nTimeBins * m_nAverage * s + l - s;
}

int CSonogramAnalysis::CountTimeBins(float end, double sampleInterval) const
{
    const float si = float(sampleInterval);
    const int l = GetSegmentLength(), s = GetStep();
    const float block = float(m_nAverage * s) * si;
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
    const int l = GetSegmentLength();
    const double si = doc.GetSampleInterval();
    m_FreqRes = float(1000.0 / si / l);
    const int s = GetStep();
    const long long m = GetTotalSamples();
    const float duration = float(m) * doc.GetSampleIntervalF();
    m_EndTime = m_StartTime + duration;
    m_TimeBinDur = duration / float(std::max(m_nTimeBins, 1));
    m_Nyquist = 500.0 / si;
    m_nRows = m_nFreqBins + 1;
    m_nColumns = m_nTimeBins;
    m_Matrix.assign(std::size_t(m_nRows) * std::size_t(m_nColumns), 0.0f);
    m_BandFreqs.resize(std::size_t(m_nRows));
    for (int f = 0; f < m_nRows; ++f) m_BandFreqs[std::size_t(f)] = float((1000.0 / si) * f * 0.5 / m_nFreqBins);
    doc.SetReadPosition(doc.TimeToSample(m_StartTime));
    const CFFTWindow window(l, m_nWindowType);
    for (int t = 0; t < m_nTimeBins; ++t) {
        int a = m_nAverage;
        const std::vector<double> p = SegmentSpectrum(doc, m_nTrace, m_nFreqBins, window, a, m_nOverlap, nullptr);
        doc.SetReadPosition(doc.GetReadPosition() - (l - s));
        for (int f = 0; f < m_nRows; ++f)
            m_Matrix[std::size_t(f) * std::size_t(m_nColumns) + std::size_t(t)] = float(p[std::size_t(f)]);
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
    return float(std::log10(v > 1e-14f ? double(v) : 1e-14));
}

float CSonogramAnalysis::SmoothedValue(int band, int column, bool logDisplay) const
{
    const float v = DisplayValue(band, column, logDisplay);
    if (column < 1 || column > m_nColumns - 2 || band < 1 || band > m_nFreqBins - 2) return v;
    return (v + DisplayValue(band - 1, column, logDisplay) + DisplayValue(band + 1, column, logDisplay) +
            DisplayValue(band, column - 1, logDisplay) + DisplayValue(band, column + 1, logDisplay)) /
           5.0f;
}

int CSonogramAnalysis::NearestBandIndex(double f) const
{
    const std::vector<float>& b = m_BandFreqs;
    if (b.empty() || f < b.front()) return 0;
    if (f > b.back()) return int(b.size()) - 1;
    const auto it =
        std::lower_bound(b.begin(), b.end(), float(f), [](float x, float v) { return double(x) < double(v); });
    const int i = int(it - b.begin());
    if (i == 0) return 0;
    return std::fabs(b[std::size_t(i)] - f) <= std::fabs(f - b[std::size_t(i - 1)]) ? i : i - 1;
}

void CSonogramAnalysis::DisplayRange(int b0, int b1, bool logDisplay, float& lo, float& hi) const
{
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
    for (int f = b1 - 1; f >= b0 && f >= 0; --f) {
        text += StrFormat("%f\t\t", double(f * m_FreqRes));
        for (int t = 0; t < m_nColumns; ++t)
            text +=
                StrFormat("%f\t", double(smooth ? SmoothedValue(f, t, logDisplay) : DisplayValue(f, t, logDisplay)));
        text += "\n";
    }
    return text;
}
