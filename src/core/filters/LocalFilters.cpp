#include "filters/LocalFilters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "doc/DataDoc.h"
#include "filters/IntegrateSettings.h"
#include "filters/RemoveLocalDCSettings.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"

// ---------------------------------------------------------------------------------------------------
// Local DC

CLocalDCFilter::CLocalDCFilter(int halfWindow)
    : m_Half(std::size_t(std::max(0, halfWindow))), m_Window(2 * m_Half + 1), m_Buffer(m_Window)
{
}

void CLocalDCFilter::Reset()
{
    m_Next = m_Pushed = 0;
    m_Sum = 0.0;
}

void CLocalDCFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t k = 0; k < count; ++k) {
        if (m_Pushed >= m_Window) m_Sum -= double(m_Buffer[m_Next]);   // the oldest leaves
        m_Buffer[m_Next] = x[k];
        m_Sum += double(x[k]);
        if (++m_Next == m_Window) m_Next = 0;
        ++m_Pushed;
        if (m_Pushed <= m_Half) continue;
        // Sample pushed - 1 - h is the centre; its window is the last min(pushed, W) samples.
        const std::size_t inWindow = std::min(m_Pushed, m_Window);
        const float centre = m_Buffer[(m_Next + m_Window - 1 - m_Half) % m_Window];
        out.Put(float(double(centre) - m_Sum / double(inWindow)));
    }
}

void CLocalDCFilter::Finish(CFilterSink& out)
{
    if (m_Pushed <= m_Window) throw std::logic_error("The local DC window was run over no more samples than it holds.");
    // The last h samples: their windows lose the oldest value one at a time.
    std::size_t oldest = m_Next, inWindow = m_Window;
    for (std::size_t j = 0; j < m_Half; ++j) {
        m_Sum -= double(m_Buffer[oldest]);
        oldest = (oldest + 1) % m_Window;
        --inWindow;
        const float centre = m_Buffer[(m_Next + m_Half + 1 + j) % m_Window];
        out.Put(float(double(centre) - m_Sum / double(inWindow)));
    }
}

bool RemoveLocalDCTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CRemoveLocalDCSettings& s,
                                 std::valarray<float> input, std::valarray<float>& output)
{
    const int h = s.GetHalfWindowSamples();
    if (std::int64_t(n) > 2 * std::int64_t(h) + 1) {
        CLocalDCFilter filter(h);
        CStreamFilter* passes[] = {&filter};
        return t.RunFilterPasses(trace, ar, n, input, output, passes);
    }
    // A run not longer than the window loses its overall mean.
    if (ar) t.ReadTraceSamples(input, trace, n);
    float sum = 0.0f;
    for (float v : input) sum += v;
    const float mean = sum / float(n);
    output = input - mean;
    if (ar) ar->Write(&output[0], std::size_t(n) * sizeof(float));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Integrate

namespace {

// The whole sample intervals in ms: a quotient within rounding of a whole number is that number
// (0.3 / 0.1 is 2.9999999999999996 in binary, and an interval may be held in single precision).
double WholeIntervals(double ms, double sampleInterval)
{
    const double q = ms / sampleInterval, whole = std::round(q);
    return std::fabs(q - whole) <= 1e-6 * std::max(1.0, whole) ? whole : std::trunc(q);
}

}   // namespace

CIntegrateFilter::CIntegrateFilter(const CIntegrateSettings& s, double sampleInterval)
    : m_Mode(s.m_Mode), m_ResetType(s.m_ResetType), m_Scaling(s.m_Scaling), m_ResetTime(s.m_ResetTime),
      m_ResetValue(s.m_ResetValue), m_Interval(sampleInterval),
      m_Bin(std::size_t(std::max(1.0, WholeIntervals(s.m_BinWidth, sampleInterval))))
{
}

float CIntegrateFilter::ScaleIntegral(double sum, int scaling, double sampleInterval)
{
    if (scaling == 1) return float(sum * sampleInterval);
    if (scaling == 2) return float(sum * sampleInterval / 1000.0);
    return float(sum);
}

void CIntegrateFilter::Reset()
{
    m_Sum = m_Elapsed = 0.0;
    m_InBin = 0;
}

void CIntegrateFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t k = 0; k < count; ++k) {
        const double v = double(x[k]);
        if (m_Mode == CIntegrateSettings::kBinned) {
            m_Sum += v;
            if (++m_InBin == m_Bin) {
                const float y = ScaleIntegral(m_Sum, m_Scaling, m_Interval);
                for (std::size_t j = 0; j < m_Bin; ++j) out.Put(y);
                m_Sum = 0.0;
                m_InBin = 0;
            }
            continue;
        }
        m_Sum += v;
        if (m_ResetType == CIntegrateSettings::kResetAfterTime) {
            // The time since the restart as a count of intervals, so that rounding neither adds up
            // nor makes a whole number of intervals exceed a reset time it equals.
            m_Elapsed += 1.0;
            if (m_Elapsed * m_Interval > m_ResetTime * (1.0 + 1e-6)) {
                m_Sum = v;
                m_Elapsed = 0.0;
            }
        } else if (m_ResetType == CIntegrateSettings::kResetAfterValue && std::fabs(m_Sum) > std::fabs(m_ResetValue)) {
            m_Sum = v;
        }
        out.Put(ScaleIntegral(m_Sum, m_Scaling, m_Interval));
    }
}

void CIntegrateFilter::Finish(CFilterSink& out)
{
    if (m_Mode != CIntegrateSettings::kBinned || m_InBin == 0) return;
    const float y = ScaleIntegral(m_Sum, m_Scaling, m_Interval);   // the last, partial bin
    for (std::size_t j = 0; j < m_InBin; ++j) out.Put(y);
}

bool IntegrateTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CIntegrateSettings& s,
                             std::valarray<float> input, std::valarray<float>& output)
{
    CIntegrateFilter filter(s, t.GetSampleInterval());
    CStreamFilter* passes[] = {&filter};
    return t.RunFilterPasses(trace, ar, n, input, output, passes);
}
