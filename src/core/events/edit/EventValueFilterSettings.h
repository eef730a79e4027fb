#pragma once
// Event value filter: keeps the events of the source channel whose measure (an event-measure code,
// computed on the source's parent trace) lies above a lower limit, below an upper limit, or between
// the two; comparisons are strict. The limits are typed, or derived from the source events' measures
// (percentiles, mean +/- S.D. x multiplier, median +/- robust S.D. x multiplier) or from the
// measures of two labelled events of a tag channel times the multipliers.
#include <string>
#include <vector>

#include "events/edit/EventBaseSettings.h"

class CEventValueFilterSettings : public CEventBaseSettings {
public:
    enum ELimitSource : int { kUserValue = 0, kPercentile = 1, kMeanSD = 2, kMedianRobustSD = 3, kTaggedEvent = 4 };
    enum ELimitType : int { kMin = 0, kMax = 1, kMinAndMax = 2 };

    CEventValueFilterSettings();
    std::string GetRuntimeClassName() const override { return "CEventValueFilter"; }
    // The base block, then i32 1, i32 measure, f32 minimum, f32 maximum, i32 limit source, i32 limit
    // type, f32 minimum and maximum multipliers, f32 lower and upper percentiles, i32 tag channel,
    // string minimum tag, string maximum tag.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    // The measures offered, in order.
    static const std::vector<int>& OfferedMeasures();

    // The statistics the derived limits need (nothing for typed limits). Problems (a tag channel
    // without events, a missing tag) go to the process-error text; the typed limits then stand.
    bool CalcLimitStats(CDataDoc& doc);
    // The derived limits into m_Min and m_Max (both, whatever the limit type).
    void UpdateLimits();
    bool PassesLimits(float value) const;
    // The operation: the destination receives the passing events of the source, in order, with the
    // source's parameters; the source takes the parent trace first.
    bool RunFilter(CDataDoc& doc);

    int m_TagChan = -1;
    std::string m_MinTag = "Min";
    std::string m_MaxTag = "Max";
    float m_TaggedMin = 0.0f;
    float m_TaggedMax = 0.0f;
    int m_Measure = 13;   // "P2P amp"
    float m_Min = 0.0f;
    float m_Max = 3.4028235e38f;
    int m_LimitSource = kUserValue;
    int m_LimitType = kMin;
    float m_MinMult = 4.0f;
    float m_MaxMult = 4.0f;
    float m_LowerPercentile = 5.0f;
    float m_UpperPercentile = 5.0f;   // from the top: 5 is the 95th percentile
    // Statistics of the source events' measure.
    float m_Mean = 0.0f, m_Median = 0.0f, m_SD = 0.0f, m_RobustSD = 0.0f;
    float m_LowerValue = 0.0f, m_UpperValue = 0.0f;

private:
    // False when the derived limits cannot be had for this run (the typed ones stand).
    bool m_HaveStats = false;
};
