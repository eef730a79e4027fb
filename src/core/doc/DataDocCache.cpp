// CDataDoc: the read position, the 32,768-sample block cache and its refill, single and block reads,
// and the statistics over a run of samples.
#include <algorithm>
#include <climits>
#include <cstring>

#include "doc/DataDoc.h"
#include "doc/RangeHeaps.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Median (mean of the two middle values for an even count); reorders the values.
double MedianInPlace(std::vector<float>& v)
{
    const std::size_t n = v.size(), mid = n / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
    const double upper = v[mid];
    if (n % 2) return upper;
    const double lower = *std::max_element(v.begin(), v.begin() + std::ptrdiff_t(mid));
    return (lower + upper) / 2.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Position and refill

void CDataDoc::SetReadPosition(int p)
{
    m_ReadPosition = p;
    if (InData(p) && !InBlock(p)) FillCacheBlock();
}

void CDataDoc::AdvanceReadPosition(int n)
{
    SetReadPosition(int(std::clamp<std::int64_t>(std::int64_t(m_ReadPosition) + n, INT_MIN, INT_MAX)));
}

void CDataDoc::InvalidateCache() { m_BlockStart = std::numeric_limits<int>::min(); }

void CDataDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range)) return;
    EndCacheBlock();
}

bool CDataDoc::BeginCacheBlock(cBlockRange& range, ERowFill fill)
{
    const int p = m_ReadPosition;
    if (!InData(p)) return false;
    m_SampleCache.Resize(m_NumTraces, kCacheBlockSize);
    if (m_HasGaps) m_ValidCache.Resize(m_NumTraces, kCacheBlockSize);
    m_BlockStart = p;
    range.start = p;
    range.count = int(std::min<std::int64_t>(kCacheBlockSize, std::int64_t(m_NumSamples) - p));
    // Zeroing only what the format leaves alone spares a second pass over every row.
    const int written = fill == ERowFill::kAll && !m_HasGaps ? range.count : 0;
    for (int t = 0; t < m_NumTraces; ++t) std::fill_n(m_SampleCache[t] + written, kCacheBlockSize - written, 0.0f);
    if (m_HasGaps)
        for (int t = 0; t < m_NumTraces; ++t) {
            bool* row = m_ValidCache[t];
            std::fill_n(row, kCacheBlockSize, false);
            for (const cValidPiece& piece : GetValidPieces(t, p, range.count))
                std::fill_n(row + piece.column, piece.length, true);
        }
    return true;
}

void CDataDoc::ClearCacheRows()
{
    const int rows = std::min(m_NumTraces, m_SampleCache.GetNumRows());
    for (int t = 0; t < rows; ++t) std::fill_n(m_SampleCache[t], kCacheBlockSize, 0.0f);
}

std::vector<CDataDoc::cValidPiece> CDataDoc::GetValidPieces(int t, int from, int count) const
{
    std::vector<cValidPiece> pieces;
    const std::int64_t to = std::int64_t(from) + count;
    std::int64_t runStart = 0, validBefore = 0;
    const CSegmentList& runs = m_Segments[t];
    for (std::size_t i = 0; i < runs.size() && runStart < to; ++i) {
        const std::int64_t len = std::max(0, runs[i]), runEnd = runStart + len;
        if (i % 2 == 0) {
            const std::int64_t lo = std::max<std::int64_t>(runStart, from), hi = std::min(runEnd, to);
            if (hi > lo) pieces.push_back({int(lo - from), validBefore + (lo - runStart), int(hi - lo)});
            validBefore += len;
        }
        runStart = runEnd;
    }
    return pieces;
}

void CDataDoc::ApplyGainsToCache()
{
    const int rows = std::min(m_NumTraces, m_SampleCache.GetNumRows());
    for (int t = 0; t < rows; ++t) {
        const double gain = m_Gains[t];
        if (gain == 1.0) continue;   // a NaN gain is not 1.0 and divides too
        float* row = m_SampleCache[t];
        for (int c = 0; c < kCacheBlockSize; ++c) row[c] = float(double(row[c]) / gain);
    }
}

bool CDataDoc::EnsureBlock(int p)
{
    if (!InBlock(p) || (m_HasGaps && m_ValidCache.GetNumRows() < m_NumTraces)) {
        m_ReadPosition = p;   // the refill starts its block at the read position
        FillCacheBlock();
    }
    // A format whose refill did not take the position (it should) reads as gap.
    return InBlock(p) && m_SampleCache.GetNumRows() >= m_NumTraces &&
           (!m_HasGaps || m_ValidCache.GetNumRows() >= m_NumTraces);
}

// ---------------------------------------------------------------------------------------------------
// Single reads

float CDataDoc::GetSampleSlow(int t, bool* valid)
{
    const int p = m_ReadPosition;
    float v = 0.0f;
    bool ok = false;
    if (!InData(p)) {
        v = kNaN;
    } else if (!m_NoData && EnsureBlock(p)) {
        const int col = p - m_BlockStart;
        v = m_SampleCache[t][col];
        ok = !m_HasGaps || m_ValidCache[t][col];
    }
    if (valid) *valid = ok;
    AdvanceReadPosition(1);
    return v;
}

float CDataDoc::GetSampleValidAt(int t, int p, bool* valid)
{
    const int saved = m_ReadPosition;
    SetReadPosition(p);
    const float v = GetSampleValid(t, valid);
    SetReadPosition(saved);
    return v;
}

float CDataDoc::GetSampleValue(int t, int p)
{
    bool valid;
    return GetSampleValidAt(t, p, &valid);
}

// ---------------------------------------------------------------------------------------------------
// All traces at once

int CDataDoc::GetNextSampleAllTraces(float* values)
{
    const int p = m_ReadPosition;
    int result;
    if (!InData(p)) {
        std::fill_n(values, m_NumTraces, kNaN);
        result = 0;
    } else if (m_NoData) {
        values[0] = 0.0f;
        result = 1;
    } else {
        const bool cached = EnsureBlock(p);
        for (int t = 0; t < m_NumTraces; ++t) values[t] = cached ? m_SampleCache[t][p - m_BlockStart] : 0.0f;
        result = m_NumTraces;
    }
    AdvanceReadPosition(1);
    return result;
}

bool CDataDoc::GetAllTracesAtPosition(float* values, bool* valid)
{
    const int p = m_ReadPosition;
    bool all = false;
    if (!InData(p)) {
        std::fill_n(values, m_NumTraces, kNaN);
        std::fill_n(valid, m_NumTraces, false);
    } else if (m_NoData) {
        values[0] = 0.0f;
        valid[0] = false;
    } else if (!EnsureBlock(p)) {
        std::fill_n(values, m_NumTraces, 0.0f);
        std::fill_n(valid, m_NumTraces, false);
    } else {
        const int col = p - m_BlockStart;
        all = true;
        for (int t = 0; t < m_NumTraces; ++t) {
            values[t] = m_SampleCache[t][col];
            valid[t] = !m_HasGaps || m_ValidCache[t][col];
            all = all && valid[t];
        }
    }
    AdvanceReadPosition(1);
    return all;
}

bool CDataDoc::GetValidFlagsAtPosition(bool* valid)
{
    const int p = m_ReadPosition;
    if (!InData(p) || m_NoData) {
        std::fill_n(valid, m_NumTraces, false);
        return false;
    }
    if (!m_HasGaps) {
        std::fill_n(valid, m_NumTraces, true);
        return true;
    }
    if (!EnsureBlock(p)) {
        std::fill_n(valid, m_NumTraces, false);
        return false;
    }
    bool all = true;
    for (int t = 0; t < m_NumTraces; ++t) {
        valid[t] = m_ValidCache[t][p - m_BlockStart];
        all = all && valid[t];
    }
    return all;
}

// ---------------------------------------------------------------------------------------------------
// Block reads

void CDataDoc::GetNextSamples(int t, int count, float* out)
{
    while (count > 0) {
        const int p = m_ReadPosition;
        if (InData(p) && !m_NoData && InBlock(p)) {
            // Copy what this block holds at once.
            const int col = p - m_BlockStart;
            const int n = int(std::min<std::int64_t>(
                {std::int64_t(count), std::int64_t(kCacheBlockSize) - col, std::int64_t(m_NumSamples) - p}));
            std::memcpy(out, m_SampleCache[t] + col, std::size_t(n) * sizeof(float));
            out += n;
            count -= n;
            AdvanceReadPosition(n);
        } else {
            *out++ = GetSampleSlow(t, nullptr);
            --count;
        }
    }
}

std::valarray<float> CDataDoc::GetNextSamplesArray(int t, int count)
{
    std::valarray<float> v(std::size_t(std::max(0, count)));
    GetNextSamplesValarray(v, t);
    return v;
}

std::valarray<float> CDataDoc::GetValidDataFromFileBuf(int t, int start, int count)
{
    if (count > kCacheBlockSize) {
        Host().MessageBox("WARNING: internal error. CDataDoc::GetValidDataFromFileBuf attempting to read more then "
                          "bufferSize data points. Contact the author.",
                          MB_OK | MB_ICONSTOP);
        return std::valarray<float>(0.0f, 1);
    }
    if (!InData(start)) return std::valarray<float>(kNaN, 1);
    count = std::max(0, count);
    m_ReadPosition = start;
    FillCacheBlock();
    if (!EnsureBlock(start) || m_BlockStart != start) return std::valarray<float>(kNaN, 1);
    const float* row = m_SampleCache[t];
    if (!m_HasGaps) return std::valarray<float>(row, std::size_t(count));
    const bool* ok = m_ValidCache[t];
    std::vector<float> kept;
    kept.reserve(std::size_t(count));
    for (int c = 0; c < count; ++c)
        if (ok[c]) kept.push_back(row[c]);
    return std::valarray<float>(kept.data(), kept.size());
}

void CDataDoc::ReadSamples(int trace, int start, int count, float* out)
{
    SetReadPosition(start);
    GetNextSamples(trace, count, out);
}

// ---------------------------------------------------------------------------------------------------
// Statistics over a run

void CDataDoc::GetSegmentMeanSD(int t, int start, int count, double& mean, double& sd)
{
    std::vector<float> v(std::size_t(std::max(0, count)));
    ReadSamples(t, start, int(v.size()), v.data());
    if (v.empty()) {
        mean = std::numeric_limits<double>::quiet_NaN();
        sd = 0.0;
        return;
    }
    double sum = 0.0;
    for (float x : v) sum += x;
    mean = sum / double(v.size());
    if (v.size() < 2) {
        sd = 0.0;
        return;
    }
    double sd1 = 0.0, sd2 = 0.0;
    for (float x : v) {
        const double d = x - mean;
        sd1 += d;
        sd2 += d * d;
    }
    sd = std::sqrt(std::max(0.0, (sd2 - sd1 * sd1 / double(v.size())) / double(v.size() - 1)));
}

void CDataDoc::GetSegmentMedianRobustSD(int t, int start, int count, double& median, double& robustSD)
{
    std::vector<float> v(std::size_t(std::max(0, count)));
    ReadSamples(t, start, int(v.size()), v.data());
    if (v.empty()) {
        median = std::numeric_limits<double>::quiet_NaN();
        robustSD = 0.0;
        return;
    }
    median = MedianInPlace(v);
    // Median absolute deviation / 0.6745; where that vanishes, the mean absolute deviation / 0.8.
    std::vector<float> dev(v.size());
    double meanAbs = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        dev[i] = float(std::fabs(v[i] - median));
        meanAbs += dev[i];
    }
    robustSD = MedianInPlace(dev) / 0.6745;
    if (robustSD < 1e-20) robustSD = meanAbs / double(v.size()) / 0.8;
}

std::pair<float, float> CDataDoc::GetSegmentExtremeLevels(int t, int start, int count, float lowFraction,
                                                          float highFraction)
{
    if (count <= 0) return {kNaN, kNaN};
    const auto rank = [count](float fraction) {
        return std::clamp(numerics::RoundToInt(double(count) * fraction), 1, count);
    };
    // The k1 smallest and the k2 largest in bounded heaps: one pass, k1 + k2 floats.
    CRangeHeaps heaps(rank(lowFraction), rank(highFraction));
    SetReadPosition(start);
    for (int i = 0; i < count; ++i) heaps.Add(GetSample(t));
    return {heaps.GetLow(), heaps.GetHigh()};
}

float CDataDoc::GetMeanSDAtTime(float start, float duration, int t, float& sd, int& count)
{
    const int first = TimeToSample(start);
    count = duration > 0.0f ? std::max(1, numerics::RoundToInt(double(duration) / m_SampleInterval) + 1) : 1;
    std::vector<float> v(static_cast<std::size_t>(count));
    ReadSamples(t, first, count, v.data());
    double sum = 0.0;
    for (float x : v) sum += x;
    const double mean = sum / count;
    SetReadPosition(count >= 2 ? first + count : first);
    if (count >= 2) {
        double ss = 0.0;
        for (float x : v) ss += (x - mean) * (x - mean);
        sd = float(std::sqrt(ss / (count - 1)));
    } else {
        sd = 0.0f;
    }
    return float(mean);
}

std::pair<float, float> CDataDoc::GetMeanSDInWindow(int start, int count, int t)
{
    SetReadPosition(start);
    // Welford's running mean and sum of squared deviations.
    double mean = 0.0, m2 = 0.0;
    for (int i = 0; i < count; ++i) {
        const double x = GetSample(t), d = x - mean;
        mean += d / (i + 1);
        m2 += d * (x - mean);
    }
    if (count <= 0) return {kNaN, 0.0f};
    return {float(mean), count < 2 ? 0.0f : float(std::sqrt(m2 / (count - 1)))};
}

void CDataDoc::FindExtremesInTimeRange(double from, double to, double& max, double& min, double& maxTime,
                                       double& minTime, int t)
{
    SetReadPosition(TimeToSample(from));
    const float first = GetSample(t);
    float mx = first, mn = first;
    std::int64_t maxIdx = 0, minIdx = 0;
    const double span = std::trunc((to - from) / m_SampleInterval);
    const std::int64_t n = span > 0.0 ? std::int64_t(std::min(span, double(INT_MAX))) : 0;
    for (std::int64_t j = 1; j <= n; ++j) {
        const float v = GetSample(t);
        if (v > mx) { mx = v; maxIdx = j; }
        if (v < mn) { mn = v; minIdx = j; }
    }
    max = mx;
    min = mn;
    maxTime = double(maxIdx) * m_SampleInterval + from;
    minTime = double(minIdx) * m_SampleInterval + from;
}
