#include "filters/EnergyFilters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "doc/DataDoc.h"
#include "filters/LocalEnergySettings.h"
#include "filters/Smoothers.h"
#include "numerics/Rounding.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"

// ---------------------------------------------------------------------------------------------------
// k-Teager energy operator

CTeagerFilter::CTeagerFilter(int k) : m_K(std::size_t(std::max(0, k))), m_Window(2 * m_K + 1) {}

void CTeagerFilter::Reset() { m_Pushed = 0; }

void CTeagerFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The buffer grows with the samples: a k-window longer than the run takes no more memory.
        if (m_Pushed < m_Window && m_Buffer.size() <= m_Pushed) m_Buffer.push_back(0.0f);
        m_Buffer[m_Pushed % m_Window] = x[i];
        ++m_Pushed;
        if (m_Pushed <= m_K) continue;
        // Position p has its right neighbour now.
        const std::size_t p = m_Pushed - 1 - m_K;
        const float c = At(p), right = At(p + m_K);
        const float left = p >= m_K ? At(p - m_K) : right;
        out.Put(c * c - left * right);
    }
}

void CTeagerFilter::Finish(CFilterSink& out)
{
    const std::size_t first = m_Pushed > m_K ? m_Pushed - m_K : 0;
    for (std::size_t p = first; p < m_Pushed; ++p) {
        const float c = At(p);
        const float left = p >= m_K ? At(p - m_K) : c;   // no neighbour at all: 0
        out.Put(c * c - left * left);
    }
}

// ---------------------------------------------------------------------------------------------------
// Rolling variance

CRollingVarianceFilter::CRollingVarianceFilter(int halfWindow)
    : m_Half(std::size_t(std::max(0, halfWindow))), m_Window(2 * m_Half + 1)
{
}

void CRollingVarianceFilter::Reset()
{
    m_Buffer.clear();   // grown again with the samples: a window longer than the run takes no more memory
    m_Next = m_Pushed = 0;
    m_Sum = m_Last = 0.0f;
}

void CRollingVarianceFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float v = x[i];
        if (m_Pushed < m_Window) {
            m_Buffer.push_back(v);
            ++m_Pushed;
            if (m_Pushed < m_Window) continue;
            // The first window: its unbiased variance for the first h + 1 outputs.
            m_Last = float(numerics::MeanAndVariance(std::span<const float>(m_Buffer)).variance);
            for (std::size_t j = 0; j <= m_Half; ++j) out.Put(m_Last);
            m_Sum = 0.0f;
            for (float b : m_Buffer) m_Sum += b;
            continue;
        }
        m_Sum -= m_Buffer[m_Next];
        m_Buffer[m_Next] = v;
        m_Sum += v;
        if (++m_Next == m_Window) m_Next = 0;
        ++m_Pushed;
        const float mean = m_Sum / float(m_Window);
        float squares = 0.0f;
        for (std::size_t j = 0; j < m_Window; ++j) {
            const float d = m_Buffer[(m_Next + j) % m_Window] - mean;
            squares += d * d;
        }
        m_Last = squares / float(m_Window);
        out.Put(m_Last);
    }
}

void CRollingVarianceFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Window) {
        // Shorter than the window: the unbiased variance of the whole run (0 for one sample).
        const float v =
            float(numerics::MeanAndVariance(std::span<const float>(m_Buffer.data(), m_Buffer.size())).variance);
        for (std::size_t j = 0; j < m_Pushed; ++j) out.Put(v);
        return;
    }
    for (std::size_t j = 0; j < m_Half; ++j) out.Put(m_Last);
}

// ---------------------------------------------------------------------------------------------------
// The block routine

bool LocalEnergyTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CLocalEnergySettings& s,
                               std::valarray<float> input, std::valarray<float>& output)
{
    const double dt = t.GetSampleInterval();
    const float dtF = t.GetDoc().GetSampleIntervalF();
    const int iterations = s.m_Iterations;
    // The windows, as 64-bit counts (a time far beyond the data keeps its true size), are checked
    // against the block before any filter is made: a window the data cannot fill is refused with the
    // true numbers, and nothing is allocated for it. A preview keeps showing the raw data.
    const auto refuse = [&](const char* what, std::int64_t window) {
        if (!ar) output = input;
        Host().MessageBox(
            StrFormat("The %s (%lld samples) is longer than the data (%d samples).", what, (long long)window, n),
            MB_ICONEXCLAMATION);
        return false;
    };
    // The post-smoothing half window: the float quotient truncated.
    const std::int64_t smoothHalf = std::max<std::int64_t>(0, numerics::TruncToCount(double(s.m_HalfWindowTime / dtF)));
    const bool smooths = smoothHalf > 0 && iterations > 0;
    if (smooths && 2 * smoothHalf + 1 > n) return refuse("smoothing window", 2 * smoothHalf + 1);
    const std::int64_t energyHalf = std::max(0, s.m_EnergyHalfWindow);
    std::vector<std::unique_ptr<CStreamFilter>> filters;
    switch (s.m_EnergyFunction) {
    case CLocalEnergySettings::kVariance:
        // A window longer than the block has the block's variance throughout.
        filters.push_back(std::make_unique<CRollingVarianceFilter>(int(energyHalf)));
        break;
    case CLocalEnergySettings::kPower: {
        // The squares averaged over the smoothing window (rounded), as many times as the smoothing.
        const std::int64_t powerHalf =
            std::max<std::int64_t>(0, numerics::RoundToCount(double(s.m_HalfWindowTime) / dt));
        if (iterations > 0 && 2 * powerHalf + 1 > n) return refuse("smoothing window", 2 * powerHalf + 1);
        filters.push_back(std::make_unique<CSquareFilter>());
        for (int i = 0; i < iterations; ++i) filters.push_back(std::make_unique<CMovingAverageFilter>(int(powerHalf)));
        break;
    }
    default:
        if (2 * energyHalf + 1 > n) return refuse("k-window", 2 * energyHalf + 1);
        filters.push_back(std::make_unique<CTeagerFilter>(int(energyHalf)));
        break;
    }
    if (smooths)
        for (int i = 0; i < iterations; ++i) filters.push_back(std::make_unique<CMovingAverageFilter>(int(smoothHalf)));
    std::vector<CStreamFilter*> passes;
    for (auto& f : filters) passes.push_back(f.get());
    return t.RunFilterPasses(trace, ar, n, input, output, passes);
}
