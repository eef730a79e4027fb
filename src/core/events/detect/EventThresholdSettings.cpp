/*
 * Stores, loads and describes the choices of threshold detection. Serialize handles one block that
 * follows the base class's block, and later versions add their fields at its end, so reads must
 * keep the order of the writes. Loading ends by dropping the statistics flags, since the levels
 * and their source may have changed. GetLogHeader turns the same fields into history text and
 * leaves out the levels that the chosen direction does not use.
 */
#include "events/detect/EventThresholdSettings.h"

#include <cstdint>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "events/detect/ThresholdDetection.h"
#include "platform/Archive.h"
#include "platform/Host.h"

CEventThresholdSettings::CEventThresholdSettings()
{
    m_BatchName = "Threshold";
    m_HasSource = false;
    m_HasParentTrace = true;
    m_NeedParentTrace = true;
}

// With equal levels IsStillOn gives the same answer as IsOnset, so there is no hysteresis: an
// onset of 20 with an offset of 15 becomes 20 and 20. The limit values are left alone.
void CEventThresholdSettings::ApplyOffEqualsOn()
{
    if (!m_bOffEqualsOn) return;
    m_fOffPos = m_fOnPos;
    m_fOffNeg = m_fOnNeg;
    m_fMultOff = m_fMultOn;
    m_fPctOff = m_fPctOn;
}

void CEventThresholdSettings::Serialize(CArchive& ar)
{
    CEventWndBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The leading 3 is the block version. A new field belongs after m_bOnlyClear, with a
        // higher version here and a matching version test in the reading half; put elsewhere, it
        // would shift every later field of older files.
        ar << std::int32_t(3) << m_fOnPos << m_fOffPos << m_fLimitPos << m_fOnNeg << m_fOffNeg << m_fLimitNeg
           << std::int32_t(m_nThreshSource) << std::int32_t(m_nStatsSource) << m_dStatsStart << m_dStatsEnd
           << std::int32_t(m_nTagChan);
        ar.WriteString(m_strTag);
        ar << m_fMinOff << m_fMinOn << m_fMaxOn << std::int32_t(m_nDirection) << std::int32_t(m_nLimitMode)
           << std::int32_t(m_bApplyLimit) << m_fMultOn << m_fMultOff << m_fMultLimit << m_fPctOn << m_fPctOff
           << m_fPctLimit << std::int32_t(m_bOffEqualsOn) << m_fWindowDur << std::int32_t(m_bOnlyClear);
        return;
    }
    // A mismatch flagged by the base class stops the load before any field below is overwritten.
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    const char* const levels[] = {"the positive on level", "the positive off level", "the positive limit",
                                  "the negative on level", "the negative off level", "the negative limit"};
    int k = 0;
    // The pointers follow the order of the writes, and k pairs each one with its name in levels.
    for (float* level : {&m_fOnPos, &m_fOffPos, &m_fLimitPos, &m_fOnNeg, &m_fOffNeg, &m_fLimitNeg})
        *level = ar.GetFinite<float>(levels[k++]);
    // Choices out of their range fall back to their defaults rather than select nothing.
    const auto choice = [&ar](int hi, int fallback) {
        // The number is consumed even when it is rejected, so the next field is still read from
        // its own place. hi is the last enumerator: a stored direction of 7 becomes kPositive.
        const int v = ar.Get<std::int32_t>();
        return v >= 0 && v <= hi ? v : fallback;
    };
    m_nThreshSource = choice(kPercentile, kUserValue);
    m_nStatsSource = choice(kStatsLeastActive, kStatsUserTime);
    m_dStatsStart = ar.GetFinite<double>("the statistics' start");
    m_dStatsEnd = ar.GetFinite<double>("the statistics' end");
    const int tagChan = ar.Get<std::int32_t>();
    // A channel out of range leaves the one already set.
    if (tagChan >= 0 && tagChan < kMaxEventChans) m_nTagChan = tagChan;
    m_strTag = ar.ReadString();
    m_fMinOff = ar.GetFinite<float>("the shortest time off");
    m_fMinOn = ar.GetFinite<float>("the shortest time on");
    m_fMaxOn = ar.GetFinite<float>("the longest time on");
    m_nDirection = choice(kBoth, kPositive);
    m_nLimitMode = choice(kMustCross, kMustNotCross);
    m_bApplyLimit = ar.Get<std::int32_t>() != 0;
    const char* const factors[] = {"the on multiplier", "the off multiplier", "the limit multiplier",
                                   "the on percentile", "the off percentile", "the limit percentile"};
    k = 0;
    for (float* v : {&m_fMultOn, &m_fMultOff, &m_fMultLimit, &m_fPctOn, &m_fPctOff, &m_fPctLimit})
        *v = ar.GetFinite<float>(factors[k++]);
    m_bOffEqualsOn = ar.Get<std::int32_t>() != 0;
    // Version 1 blocks end before this field and version 2 blocks before the next; the object then
    // keeps the values it had.
    if (version > 1) m_fWindowDur = ar.GetFinite<float>("the least-active window");
    if (version > 2) m_bOnlyClear = ar.Get<std::int32_t>() != 0;
    // Statistics computed under the earlier settings must not pass for those of the loaded ones.
    InvalidateStats();
}

std::string CEventThresholdSettings::GetLogHeader() const
{
    // This may be null; the visible times are then printed as 0.
    const CDataDoc* doc = m_pLogDoc;
    std::string s = CBatchBaseSettings::GetLogHeader() + GetRegionLogText(doc);
    if (m_bAllTraces)
        s += "Analysed all traces, events start at channel: " + EventChanName(m_DestChan) + "\r\n";
    else
        s += StrFormat("Analysed trace: %d\r\n", m_ParentTrace + 1) +
             "Destination event channel: " + EventChanName(m_DestChan) + "\r\n";
    s += "Threshold source: ";
    switch (m_nThreshSource) {
    case kUserValue: s += "direct value\r\n"; break;
    case kMeanSD:
    case kMedianRobustSD:
        s += m_nThreshSource == kMeanSD ? "mean +/- s.d. * mult\r\n" : "median +/- robust s.d. * mult\r\n";
        s += StrFormat("\tmult: on %f, off %f, limit %f\r\n", m_fMultOn, m_fMultOff, m_fMultLimit);
        break;
    default:
        s += "value percentile\r\n" +
             StrFormat("\tpercentile: on %f, off %f, limit %f\r\n", m_fPctOn, m_fPctOff, m_fPctLimit);
        break;
    }
    s += "Threshold parameters\r\n";
    if (m_nDirection != kNegative) {
        s += StrFormat("\tOn +ve %f, Off +ve %f", m_fOnPos, m_fOffPos);
        if (m_bApplyLimit) s += StrFormat(", Limit +ve %f", m_fLimitPos);
        s += "\r\n";
    }
    if (m_nDirection != kPositive) {
        s += StrFormat("\tOn -ve %f, Off -ve %f", m_fOnNeg, m_fOffNeg);
        if (m_bApplyLimit) s += StrFormat(", Limit -ve %f", m_fLimitNeg);
        s += "\r\n";
    }
    s += m_bApplyLimit
             ? std::string("Limit logic used: ") + (m_nLimitMode == kMustCross ? "Must cross" : "Must not cross")
             : std::string("Limit logic not used");
    s += "\r\n";
    s += std::string("Onset direction: ") +
         (m_nDirection == kPositive   ? "+ve"
          : m_nDirection == kNegative ? "-ve"
                                      : "+/-ve") +
         "\r\n";
    // Typed levels do not depend on statistics, so this section is written for computed levels
    // alone.
    if (m_nThreshSource != kUserValue) {
        s += "Stats calculated from: ";
        const std::pair<double, double> visible = doc ? GetVisibleTimeRange(*doc) : std::pair{0.0, 0.0};
        const std::string visibleLine =
            StrFormat("\tstart time = %lf, end time = %lf\r\n", visible.first, visible.second);
        switch (m_nStatsSource) {
        case kStatsWholeFile: s += "whole file\r\n"; break;
        case kStatsVisible: s += "visible view\r\n" + visibleLine; break;
        case kStatsUserTime:
            s += "user-set times; " + StrFormat("on-time = %lf, off-time = %lf\r\n", m_dStatsStart, m_dStatsEnd);
            break;
        case kStatsTagged: s += "1st event in chan " + EventChanLabel(m_nTagChan) + "\r\n"; break;
        default:
            // The quietest stretch is looked for within the visible data, so the visible times are
            // logged here too.
            s += StrFormat("most inactive %f ms region of visible data trace\r\n", m_fWindowDur) + visibleLine;
            break;
        }
    }
    s += "Time filter:\r\n" + StrFormat("\tminimum off time: %f\r\n", m_fMinOff) +
         StrFormat("\tminimum on time: %f\r\n", m_fMinOn) + StrFormat("\tmaximum on time: %f\r\n", m_fMaxOn) + "\r\n";
    return s;
}
