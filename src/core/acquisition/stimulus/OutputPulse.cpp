// COutputPulse: samples, values, the sequence steps and the stored record.
#include "acquisition/stimulus/OutputPulse.h"

#include <cstdint>

#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

// GetSequencePulse reads both limits at each call, so a change affects the next stepped pulse.
float g_fDACOutMax = 10.0f;
float g_fDACOutMin = -10.0f;

// The sample members start at zero here, so ValueAt gives 0 for any sample until ToSamples has
// run. A new parameter must be added both here and in the assignment.
COutputPulse::COutputPulse(const COutputPulse& o)
    : m_fDelay(o.m_fDelay), m_fRampOn(o.m_fRampOn), m_fRampOff(o.m_fRampOff), m_fPlateau(o.m_fPlateau),
      m_fAmplitude(o.m_fAmplitude), m_nCycleCount(o.m_nCycleCount), m_nEndMode(o.m_nEndMode),
      m_fDelayStep(o.m_fDelayStep), m_fRampOnStep(o.m_fRampOnStep), m_fPlateauStep(o.m_fPlateauStep),
      m_fRampOffStep(o.m_fRampOffStep), m_fAmplitudeStep(o.m_fAmplitudeStep), m_bSequenced(o.m_bSequenced)
{}

// Unlike the copy constructor, this leaves the target's earlier sample members standing; they
// describe the old pulse until ToSamples runs.
COutputPulse& COutputPulse::operator=(const COutputPulse& o)
{
    m_fDelay = o.m_fDelay;
    m_fRampOn = o.m_fRampOn;
    m_fRampOff = o.m_fRampOff;
    m_fPlateau = o.m_fPlateau;
    m_fAmplitude = o.m_fAmplitude;
    m_nCycleCount = o.m_nCycleCount;
    m_nEndMode = o.m_nEndMode;
    m_fDelayStep = o.m_fDelayStep;
    m_fRampOnStep = o.m_fRampOnStep;
    m_fPlateauStep = o.m_fPlateauStep;
    m_fRampOffStep = o.m_fRampOffStep;
    m_fAmplitudeStep = o.m_fAmplitudeStep;
    m_bSequenced = o.m_bSequenced;
    return *this;
}

// Each part is rounded by itself and the boundaries are sums of the rounded parts, so the parts
// join without gap or overlap. At rate 10, delay 1, ramps 0.26, plateau 2 and amplitude 6 give
// start 10, boundaries 13 and 33, end 36 and slopes of 2. Call it again after changing a
// parameter.
void COutputPulse::ToSamples(float rate)
{
    using numerics::RoundFloatToInt;
    m_nRampOnSamples = RoundFloatToInt(m_fRampOn * rate);
    m_nPlateauSamples = RoundFloatToInt(m_fPlateau * rate);
    m_nRampOffSamples = RoundFloatToInt(m_fRampOff * rate);
    m_nStartSample = RoundFloatToInt(m_fDelay * rate);
    m_nRampOnEnd = m_nStartSample + m_nRampOnSamples;
    m_nPlateauEnd = m_nRampOnEnd + m_nPlateauSamples;
    m_nEndSample = m_nPlateauEnd + m_nRampOffSamples;
    m_fRiseSlope = m_nRampOnSamples > 0 ? m_fAmplitude / float(m_nRampOnSamples) : 0.0f;
    m_fFallSlope = m_nRampOffSamples > 0 ? m_fAmplitude / float(m_nRampOffSamples) : 0.0f;
}

// The end sample is exclusive. In the example at ToSamples, samples 10 to 12 give 0, 2, 4, samples
// 13 to 32 give 6, and samples 33 to 35 give 6, 4, 2.
float COutputPulse::ValueAt(int s) const
{
    if (s < m_nStartSample || s >= m_nEndSample) return 0.0f;
    if (s < m_nRampOnEnd) return float(s - m_nStartSample) * m_fRiseSlope;
    if (s < m_nPlateauEnd) return m_fAmplitude;
    return m_fAmplitude - float(s - m_nPlateauEnd) * m_fFallSlope;
}

int COutputPulse::SequenceMultiplier(int i) const
{
    const int count = m_nCycleCount;
    const int last = count - 1;
    // A cycle of fewer than two acquisitions takes no step (and divides by nothing).
    if (count < 2 || i <= 0) return 0;
    // With a cycle of 5 (last = 4), repetition 7 gives 4 for stick, 2 for recycle, 1 for both
    // reverse modes and 0 for reset. At 9 the reverse modes part: 0 for stick, 1 for recycle.
    switch (m_nEndMode) {
    case eSeqStick: return i < last ? i : last;
    case eSeqRecycle: return i % count;
    case eSeqReverseStick: return i >= 2 * last ? 0 : i > last ? 2 * last - i : i;
    case eSeqReverseRecycle: {
        const int r = i % (2 * last);
        return r <= last ? r : 2 * last - r;
    }
    case eSeqResetStick: return i > last ? 0 : i;
    default: return 0;
    }
}

COutputPulse COutputPulse::GetSequencePulse(int i) const
{
    // Steps are applied to this pulse's base values, not to the previous repetition, so
    // repetitions can be asked for in any order. The result keeps its steps and needs ToSamples
    // before ValueAt.
    COutputPulse p(*this);
    if (i == 0 || !m_bSequenced) return p;
    const int k = SequenceMultiplier(i);
    Host().Trace(StrFormat("In GetSequencePulse(); iMult = %d\n", k));
    if (k == 0) return p;
    const float f = float(k);
    auto stepped = [f](float v, float step) {
        const float r = v + f * step;
        return r < 0.0f ? 0.0f : r;
    };
    p.m_fDelay = stepped(m_fDelay, m_fDelayStep);
    p.m_fRampOn = stepped(m_fRampOn, m_fRampOnStep);
    p.m_fRampOff = stepped(m_fRampOff, m_fRampOffStep);
    p.m_fPlateau = stepped(m_fPlateau, m_fPlateauStep);
    float a = m_fAmplitude + f * m_fAmplitudeStep;
    // Only stepped amplitudes are limited: 8 V with a step of 1 and multiplier 4 would be 12 and
    // becomes 10 at the default range.
    if (a > g_fDACOutMax) a = g_fDACOutMax;
    if (a < g_fDACOutMin) a = g_fDACOutMin;
    p.m_fAmplitude = a;
    return p;
}

void COutputPulse::Write(CArchive& ar) const
{
    // The order is the file format and must match Read; note that the falling ramp precedes the
    // plateau, unlike the member order of the steps.
    ar << m_fDelay << m_fRampOn << m_fRampOff << m_fPlateau << m_fAmplitude;
    ar << m_fDelayStep << m_fRampOnStep << m_fRampOffStep << m_fPlateauStep << m_fAmplitudeStep;
    ar << std::int32_t(m_nCycleCount) << std::int32_t(m_nEndMode);
}

void COutputPulse::Read(CArchive& ar)
{
    std::int32_t count = 0, mode = 0;
    ar >> m_fDelay >> m_fRampOn >> m_fRampOff >> m_fPlateau >> m_fAmplitude;
    ar >> m_fDelayStep >> m_fRampOnStep >> m_fRampOffStep >> m_fPlateauStep >> m_fAmplitudeStep;
    ar >> count >> mode;
    m_nCycleCount = count;
    m_nEndMode = mode;
    // The flag is not in the record, so it is derived from the steps just read.
    UpdateSequenced();
}

void COutputPulse::UpdateSequenced()
{
    m_bSequenced = !(m_fDelayStep == 0.0f && m_fRampOnStep == 0.0f && m_fPlateauStep == 0.0f &&
                     m_fRampOffStep == 0.0f && m_fAmplitudeStep == 0.0f);
}

void COutputPulse::ClearSequence()
{
    // The cycle count and end mode are kept; without steps they have no effect.
    m_fDelayStep = m_fRampOnStep = m_fPlateauStep = m_fRampOffStep = m_fAmplitudeStep = 0.0f;
    m_bSequenced = false;
}
