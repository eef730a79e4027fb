/*
 * Computes derivatives of sampled data by differences between neighbours or by wider stencils.
 * Both filters carry their state from one Process call to the next, so block boundaries do not
 * affect the values, and Finish supplies the outputs still owed at the end. Each run therefore
 * needs Reset, Process and Finish in that order, and gives as many outputs as inputs.
 * DerivativeTransformBlock picks the filter or passes the work to the Savitzky-Golay routine.
 */
#include "filters/Derivatives.h"

#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "filters/DerivsSettings.h"
#include "filters/SmoothBlocks.h"
#include "numerics/Rounding.h"
#include "transforms/DataTransform.h"

// The weights give the slope of a straight line exactly: 0, 1, 2, 3, 4 with dt = 1 yields (0 - 8 +
// 24 - 4) / 12 = 1.
float FirstDerivativeO4(const float* b, float dt) { return (b[0] - 8.0f * b[1] + 8.0f * b[3] - b[4]) / (12.0f * dt); }

// Takes dt already squared, as the third derivative takes it cubed; the caller's scale must match
// the order.
float SecondDerivativeO4(const float* b, float dt2)
{
    return (-b[0] + 16.0f * b[1] - 30.0f * b[2] + 16.0f * b[3] - b[4]) / (12.0f * dt2);
}

float ThirdDerivativeO4(const float* b, float dt3)
{
    return (b[0] - 8.0f * b[1] + 13.0f * b[2] - 13.0f * b[4] + 8.0f * b[5] - b[6]) / (8.0f * dt3);
}

// ---------------------------------------------------------------------------------------------------

CAdjacentDiffFilter::CAdjacentDiffFilter(bool post, float dt) : m_Post(post), m_Rate(1.0f / dt) {}

void CAdjacentDiffFilter::Reset()
{
    m_Pushed = 0;
    m_Previous = m_Last = 0.0f;
}

// For 1, 3, 6 with dt = 1, pre gives 2, 2, 3 and post gives 2, 3, 3, the final 3 coming from
// Finish.
void CAdjacentDiffFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i, ++m_Pushed) {
        if (m_Pushed > 0) {
            m_Last = (x[i] - m_Previous) * m_Rate;
            if (m_Pushed == 1 && !m_Post) out.Put(m_Last);   // pre: the first difference twice
            out.Put(m_Last);
        }
        m_Previous = x[i];
    }
}

void CAdjacentDiffFilter::Finish(CFilterSink& out)
{
    if (m_Pushed == 1)
        out.Put(0.0f);
    else if (m_Pushed > 1 && m_Post)
        out.Put(m_Last);   // post: the last difference twice
}

// ---------------------------------------------------------------------------------------------------

CStencilDerivativeFilter::CStencilDerivativeFilter(int order, float dt)
    : m_Order(std::clamp(order, 1, 3)), m_Width(m_Order == 3 ? 7 : 5), m_Half(m_Order == 3 ? 3 : 2),
      m_Scale(m_Order == 1 ? dt : m_Order == 2 ? dt * dt : dt * dt * dt), m_Buffer(m_Width)
{
}

// The buffer needs no clearing, because a zero count makes Process overwrite it from the first
// slot.
void CStencilDerivativeFilter::Reset()
{
    m_Pushed = 0;
    m_Last = 0.0f;
}

float CStencilDerivativeFilter::Value() const
{
    if (m_Order == 1) return FirstDerivativeO4(m_Buffer.data(), m_Scale);
    if (m_Order == 2) return SecondDerivativeO4(m_Buffer.data(), m_Scale);
    return ThirdDerivativeO4(m_Buffer.data(), m_Scale);
}

void CStencilDerivativeFilter::Process(const float* x, std::size_t count, CFilterSink& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (m_Pushed < m_Width) {
            m_Buffer[m_Pushed++] = x[i];
            if (m_Pushed < m_Width) continue;
            m_Last = Value();
            // The first full window pays for the samples held back so far: with 5 points it gives
            // three outputs, for samples 0, 1 and 2. Finish adds the last two, so the total
            // matches the input.
            for (std::size_t j = 0; j <= m_Half; ++j) out.Put(m_Last);
            continue;
        }
        std::copy(m_Buffer.begin() + 1, m_Buffer.end(), m_Buffer.begin());
        m_Buffer.back() = x[i];
        ++m_Pushed;
        m_Last = Value();
        out.Put(m_Last);
    }
}

void CStencilDerivativeFilter::Finish(CFilterSink& out)
{
    if (m_Pushed < m_Width) {
        for (std::size_t j = 0; j < m_Pushed; ++j) out.Put(0.0f);
        return;
    }
    for (std::size_t j = 0; j < m_Half; ++j) out.Put(m_Last);
}

// ---------------------------------------------------------------------------------------------------

bool DerivativeTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CDerivsSettings& s,
                              std::valarray<float> input, std::valarray<float>& output)
{
    const float dt = t.GetDoc().GetSampleIntervalF();
    if (s.m_Type >= CDerivsSettings::kFirst && s.m_Method == CDerivsSettings::kSavitzkyGolay) {
        // Converts the half window from time to a number of samples.
        const std::int64_t m = numerics::RoundToCount(double(s.m_HalfWindowTime / dt));
        return SavitzkyGolayTransformBlock(t, trace, ar, n, m, s.m_PolyDegree, s.m_Type - 1, input, output);
    }
    std::unique_ptr<CStreamFilter> filter;
    if (s.m_Type == CDerivsSettings::kAdjacentPre || s.m_Type == CDerivsSettings::kAdjacentPost)
        filter = std::make_unique<CAdjacentDiffFilter>(s.m_Type == CDerivsSettings::kAdjacentPost, dt);
    else
        filter = std::make_unique<CStencilDerivativeFilter>(std::clamp(s.m_Type - 1, 1, 3), dt);
    CStreamFilter* passes[] = {filter.get()};
    return t.RunFilterPasses(trace, ar, n, input, output, passes);
}

// x and y must be different vectors, since y is cleared before x is read. For 0, 1, 4, 9, 16 with
// dt = 1 the result is 1, 3, 4, 5, 7.
void FivePointDerivative(const std::vector<float>& x, std::vector<float>& y, float dt)
{
    const std::size_t n = x.size();
    y.assign(n, 0.0f);
    if (n >= 5) {
        CStencilDerivativeFilter filter(1, dt);
        filter.Apply(x, y);
    }
    // The two samples at each end: first differences.
    if (n >= 2) {
        y[0] = (x[1] - x[0]) / dt;
        y[n - 1] = (x[n - 1] - x[n - 2]) / dt;
    }
    if (n >= 3) {
        y[1] = (x[2] - x[1]) / dt;
        // With three samples this is the same slot as y[1], and the difference written here is the
        // one that stays.
        y[n - 2] = (x[n - 2] - x[n - 3]) / dt;
    }
}
