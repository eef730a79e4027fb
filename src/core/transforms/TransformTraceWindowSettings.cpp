#include "transforms/TransformTraceWindowSettings.h"

#include <cstdint>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CTransformTraceWindowSettings::CTransformTraceWindowSettings()
{
    m_BatchName = "base, not for use";
}

void CTransformTraceWindowSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_HalfWindowTime << std::int32_t(m_Iterations);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_HalfWindowTime = ar.GetFinite<float>("the half-window time");
    m_Iterations = ar.GetInRange<std::int32_t>("the iteration count", 0, kMaxIterations);
}

std::string CTransformTraceWindowSettings::GetWindowLogText() const
{
    return StrFormat("Half window time %f\r\n", double(m_HalfWindowTime)) +
           StrFormat("Iterations %d\r\n", m_Iterations);
}

std::string CTransformTraceWindowSettings::GetLogHeader() const
{
    return CTransformTraceSettings::GetLogHeader() + GetWindowLogText();
}

void CTransformTraceWindowSettings::AppendParamText()
{
    m_Description += StrFormat("Half window: samples %d, time %f\r\n", GetHalfWindowSamples(), double(m_HalfWindowTime));
    if (m_HasIterations) m_Description += StrFormat("Iterations %d\r\n", m_Iterations);
}

bool CTransformTraceWindowSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == "CTransformTraceWindowDlg" || CTransformTraceSettings::IsKindOf(dialogClass);
}

int CTransformTraceWindowSettings::HalfWindowSamples(float halfWindowTime, float sampleInterval)
{
    return numerics::CountToInt(HalfWindowCount(halfWindowTime, sampleInterval));
}

std::int64_t CTransformTraceWindowSettings::HalfWindowCount(float halfWindowTime, float sampleInterval)
{
    return numerics::RoundToCount(double(halfWindowTime / sampleInterval));
}

std::int64_t CTransformTraceWindowSettings::GetHalfWindowCount() const
{
    const float interval = m_pDoc ? m_pDoc->GetSampleIntervalF() : m_SampleInterval;
    return HalfWindowCount(m_HalfWindowTime, interval);
}

int CTransformTraceWindowSettings::GetHalfWindowSamples() const
{
    const float interval = m_pDoc ? m_pDoc->GetSampleIntervalF() : m_SampleInterval;
    return HalfWindowSamples(m_HalfWindowTime, interval);
}

int CTransformTraceWindowSettings::GetFullWindowSamples() const
{
    return numerics::CountToInt(2 * GetHalfWindowCount() + 1);
}
