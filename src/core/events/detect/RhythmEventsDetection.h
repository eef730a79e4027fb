#pragma once
// Rhythm in events (CEventRhythmDetectSettings): episodes in which the intervals between successive
// events of a source channel are regular. A window of W consecutive intervals slides along the
// analysis region one interval at a time; a window whose coefficient of variation (s.d. / mean) is
// below the maximum is regular, and consecutive regular windows form one episode (detection type
// 12). Optionally short runs of intervals within limits learnt from the episodes are searched for
// between them ("Use interval limits"), and short gaps between episodes are closed ("Merge gaps").
//
// Settings-file block, after the analysis region: i32 version 3, i32 W, f32 maximum CV, f32 allowed
// gap, i32 reset rhythm statistics, i32 minimum cycle count, f32 allowed s.d. multiple, f32 interval
// minimum and maximum (ms), i32 use interval limits, i32 merge gaps. Version 2 holds one more i32
// after the interval limits; version 1 ends after the s.d. multiple.
#include <string>
#include <utility>
#include <vector>

#include "events/detect/EventWndBaseSettings.h"

class CDataDoc;
class CEventChan;
class CSettingsRegistry;

class CEventRhythmDetectSettings : public CEventWndBaseSettings {
public:
    CEventRhythmDetectSettings();
    std::string GetRuntimeClassName() const override { return "CEventRhythmDetect"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    int m_nWindow = 20;
    float m_fMaxCV = 0.25f;
    int m_bUseLimits = 0;
    int m_bResetStats = 0;
    float m_fSDMult = 4.0f;
    int m_nMinCycles = 3;
    float m_fIntervalMax = 100.0f, m_fIntervalMin = 0.0f;   // ms
    int m_bMergeGaps = 0;
    float m_fAllowedGap = 3.0f;   // multiple of the mean interval
    int m_bAutoscale = 1;
    // The limits (samples) of the last run that used interval limits; -1 before any.
    int m_nLimitLower = -1, m_nLimitUpper = -1;
    const CDataDoc* m_pLogDoc = nullptr;
};

// The intervals of the source events that lie in the region: events i0 .. i1, n = i1 - i0 intervals
// (ms), each with the time (ms) of the event that ends it, and the rolling mean and CV of the
// windows of W intervals (n - W of them).
struct cRhythmIntervals {
    int i0 = -1, i1 = -1;
    std::vector<float> intervals, times, mean, cv;
    int Count() const { return int(intervals.size()); }
};
cRhythmIntervals CollectRhythmIntervals(const CDataDoc& doc, int chan, std::pair<int, int> region);
void CalcRollingStats(cRhythmIntervals& r, int window);

// Runs of more than minCycles - 1 successive intervals strictly between lower and upper (samples)
// among the events first .. last of chan; one ending at last needs 4. Added to out.
void FindRunsWithinLimits(const CEventChan& chan, int first, int last, int lower, int upper, int minCycles,
                          CEventChan& out);
// (lower, upper) limits in samples from intervals in samples: median and first quartile by selection,
// s = (median - q1) x 1.4826, upper = trunc(median + k s) + 1, lower = trunc(median - k s). False for
// no intervals.
bool EstimateIntervalLimits(std::vector<int> intervals, float k, int& lower, int& upper);

// The detection of the event-operation runner: true when the destination was written. Problems
// (no source events, too few intervals) go to a message interactively and to the process-error text
// in batch mode; the destination is then left as it was.
bool AnalyseRhythmEvents(CDataDoc& doc, CEventRhythmDetectSettings& s);

extern const char* const kRhythmNoEventsText;
extern const char* const kRhythmTooFewIntervalsText;   // with %d for 2 x W

void RegisterEventRhythmClasses(CSettingsRegistry& registry);
