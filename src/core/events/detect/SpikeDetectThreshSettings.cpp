/*
 * Holds the defaults of the threshold spike detection, saves and loads them, and derives the post
 * filter's time constant from its cut-off. Storing and loading share one fixed field order with
 * the base class's part first, so a field added or moved on one side has to change on the other
 * too. Thresholds, times and selectors are checked as they are read.
 */
#include "events/detect/SpikeDetectThreshSettings.h"

#include <cstdint>

#include "platform/Archive.h"

CSpikeDetectThreshSettings::CSpikeDetectThreshSettings()
{
    m_BatchName = "Spike detect threshold";
    m_Iterations = 1;
    m_HalfWindowTime = 1.0f;
}

// At the default 10 Hz this gives 1000 / 62.83, about 15.9 ms. The cut-off must not be 0, which
// would divide by zero; the transform block checks for that before it calls.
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
    // With the flag set nothing of this level is read, and its members keep the values they had.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();   // level version: never compared
    // The statistics are what the window last found (not values the detection takes as they are).
    for (float* f : {&m_fRobustSD, &m_fMedian, &m_fSD, &m_fMean, &m_fPctLow, &m_fPctHigh}) *f = ar.Get<float>();
    m_fUpper = ar.GetFinite<float>("the upper threshold");
    m_fLower = ar.GetFinite<float>("the lower threshold");
    m_fRefrac = ar.GetFinite<float>("the refractory time");
    m_fSpikeWnd = ar.GetFinite<float>("the spike window");
    m_nDetectType = ar.GetInRange<std::int32_t>("the detection type", 0, 1);
    m_nThreshSource = ar.GetInRange<std::int32_t>("the threshold source", kUser, kPercentile);
    m_nDirection = ar.GetInRange<std::int32_t>("the direction", kBoth, kNegative);
    m_fMult = ar.GetFinite<float>("the S.D. multiplier");
    m_fAlpha = ar.GetFinite<float>("Alpha");
    m_bPostFilter = ar.Get<std::int32_t>();
    m_fCutOff = ar.GetFinite<float>("the post filter's cut-off");
    m_nTransform = ar.GetInRange<std::int32_t>("the transform", kNone, kTeager);
    m_fChartStart = ar.GetFinite<float>("the statistics window's start");
    m_fChartDur = ar.GetFinite<float>("the statistics window's duration");
    m_strChanLabel = ar.ReadString();
    m_strChanDescr = ar.ReadString();
    m_Trace = ar.GetInRange<std::int32_t>("the trace", 0, 127, 1);
    // DetectSpikesByThreshold checks the number again, against kMaxEventChans, before it uses the
    // channel.
    m_EventChan = ar.GetInRange<std::int32_t>("the event channel", 0, 998, 1);
}

bool CSpikeDetectThreshSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
