#pragma once
// CEventThresholdSettings: threshold detection. The stretches of a trace beyond a level become events:
// six levels (onset, offset and limit for positive- and negative-going signals), an onset direction,
// a limit that events must or must not cross, a minimum gap (shorter gaps are merged) and minimum and
// maximum durations. The levels are typed, or come from statistics of a stretch of the trace: mean
// +/- a multiple of the standard deviation, median +/- a multiple of the robust standard deviation, or
// percentiles. The statistics state (stretch, values and the cached percentile levels) is kept here
// too, so that a dialog and a batch run compute levels alike.
//
// Settings-file block, after the analysis region: i32 version 3, 6 x f32 levels (on, off, limit +ve;
// on, off, limit -ve), i32 level source, i32 statistics source, f64 statistics start and end (ms),
// i32 tagged-event channel, string tag, f32 minimum off, minimum on and maximum on (ms), i32
// direction, i32 limit rule, i32 apply limit, 3 x f32 multipliers, 3 x f32 percentiles, i32 off = on,
// f32 least-active window (version 2 on), i32 only clear (version 3 on). "Apply to all" is not stored.
#include <array>
#include <string>
#include <utility>

#include "events/detect/EventWndBaseSettings.h"

class CDataDoc;

class CEventThresholdSettings : public CEventWndBaseSettings {
public:
    enum EThreshSource : int { kUserValue = 0, kMeanSD = 1, kMedianRobustSD = 2, kPercentile = 3 };
    enum EStatsSource : int {
        kStatsWholeFile = 0,
        kStatsVisible = 1,
        kStatsUserTime = 2,
        kStatsTagged = 3,
        kStatsLeastActive = 4
    };
    enum EDirection : int { kPositive = 0, kNegative = 1, kBoth = 2 };
    enum ELimitMode : int { kMustNotCross = 0, kMustCross = 1 };
    // The computed-statistics flags.
    enum EStatsDone : int { kNormalDone = 0, kRobustDone, kPctOnDone, kPctOffDone, kPctLimitDone };

    CEventThresholdSettings();
    std::string GetRuntimeClassName() const override { return "CEventThreshold"; }
    void Serialize(CArchive& ar) override;
    // The history text of the detection in m_pLogDoc (the document last analysed).
    std::string GetLogHeader() const override;

    // The rule, for one sample value (comparisons strict: a value equal to a level is not beyond it).
    bool IsOnset(float v) const
    {
        return (m_nDirection != kNegative && v > m_fOnPos) || (m_nDirection != kPositive && v < m_fOnNeg);
    }
    bool IsStillOn(float v) const
    {
        return (m_nDirection != kNegative && v > m_fOffPos) || (m_nDirection != kPositive && v < m_fOffNeg);
    }
    bool IsBeyondLimit(float v) const
    {
        return (m_nDirection != kNegative && v > m_fLimitPos) || (m_nDirection != kPositive && v < m_fLimitNeg);
    }
    bool AcceptEvent(bool crossed) const { return !m_bApplyLimit || int(crossed) == m_nLimitMode; }
    // With "Off = On", the offset level, multiplier and percentile follow the onset ones.
    void ApplyOffEqualsOn();

    // Statistics (see EventThreshold.h for the routines that fill them).
    void InvalidateStats() { m_bStatsDone.fill(false); }

    float m_fOnPos = 0.0f, m_fOffPos = 0.0f, m_fLimitPos = 0.0f;
    float m_fOnNeg = 0.0f, m_fOffNeg = 0.0f, m_fLimitNeg = 0.0f;
    int m_nThreshSource = kUserValue;
    int m_nStatsSource = kStatsUserTime;
    double m_dStatsStart = 0.0, m_dStatsEnd = 10.0;                  // ms
    float m_fMinOff = 0.0f, m_fMinOn = 0.0f, m_fMaxOn = 100000.0f;   // ms
    int m_nDirection = kPositive;
    int m_nLimitMode = kMustNotCross;
    int m_bApplyLimit = 0;
    float m_fMultOn = 5.0f, m_fMultOff = 5.0f, m_fMultLimit = 6.0f;
    float m_fPctOn = 5.0f, m_fPctOff = 5.0f, m_fPctLimit = 5.0f;
    int m_bOffEqualsOn = 1;
    std::string m_strTag = "Min";
    int m_nTagChan = 0;
    int m_bAllTraces = 0;
    float m_fWindowDur = 10.0f;   // ms, least-active window
    int m_bOnlyClear = 0;

    // Statistics state.
    int m_nStatsFirst = 0;
    int m_nStatsCount = 0;
    int m_nStatsTrace = -1;   // the trace the statistics were computed for
    double m_dMean = -1.0, m_dSD = -1.0;
    double m_dMedian = -1.0, m_dRobustSD = -1.0;
    std::pair<float, float> m_pairPctOn{0.0f, 0.0f}, m_pairPctOff{0.0f, 0.0f}, m_pairPctLimit{0.0f, 0.0f};
    std::array<bool, 5> m_bStatsDone{};
    float m_fLeastActiveStart = 0.0f;   // ms

    // The document whose detection the history text describes.
    const CDataDoc* m_pLogDoc = nullptr;
};
