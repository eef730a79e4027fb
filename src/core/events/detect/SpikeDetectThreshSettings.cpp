#include "events/detect/SpikeDetectThreshSettings.h"

#include <cstdint>

#include "platform/Archive.h"

CSpikeDetectThreshSettings::CSpikeDetectThreshSettings()
{
    m_BatchName = "Spike detect threshold";
    m_Iterations = 1;
    m_HalfWindowTime = 1.0f;
}

float CSpikeDetectThreshSettings::PostFilterTimeConstant() const
{
    const float pi = 3.14159265358979f;
    return 1000.0f / (pi * 2.0f * m_fCutOff);
}

void CSpikeDetectThreshSettings::Serialize(CArchive& ar)
{
    CTransformTraceWindowSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_fRobustSD << m_fMedian << m_fSD << m_fMean << m_fPctLow << m_fPctHigh << m_fUpper
           << m_fLower << m_fRefrac << m_fSpikeWnd << std::int32_t(m_nDetectType) << std::int32_t(m_nThreshSource)
           << std::int32_t(m_nDirection) << m_fMult << m_fAlpha << std::int32_t(m_bPostFilter) << m_fCutOff
           << std::int32_t(m_nTransform) << m_fChartStart << m_fChartDur;
        ar.WriteString(m_strChanLabel);
        ar.WriteString(m_strChanDescr);
        ar << std::int32_t(m_Trace) << std::int32_t(m_EventChan);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();   // level version: never compared
    for (float* f : {&m_fRobustSD, &m_fMedian, &m_fSD, &m_fMean, &m_fPctLow, &m_fPctHigh, &m_fUpper, &m_fLower,
                     &m_fRefrac, &m_fSpikeWnd})
        *f = ar.Get<float>();
    m_nDetectType = ar.Get<std::int32_t>();
    m_nThreshSource = ar.Get<std::int32_t>();
    m_nDirection = ar.Get<std::int32_t>();
    m_fMult = ar.Get<float>();
    m_fAlpha = ar.Get<float>();
    m_bPostFilter = ar.Get<std::int32_t>();
    m_fCutOff = ar.Get<float>();
    m_nTransform = ar.Get<std::int32_t>();
    m_fChartStart = ar.Get<float>();
    m_fChartDur = ar.Get<float>();
    m_strChanLabel = ar.ReadString();
    m_strChanDescr = ar.ReadString();
    m_Trace = ar.Get<std::int32_t>();
    m_EventChan = ar.Get<std::int32_t>();
}

bool CSpikeDetectThreshSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
