#pragma once
// Hill-valley detection (CEventHillAnalysisSettings): the hills of one trace become events. A hill is
// a peak with the troughs on either side; small bumps on a flank (foothills) merge into the larger
// hill, hills too low on either side (molehills) or whose peak stays below an absolute level are
// dropped, and each remaining hill gives an event from where its rising flank crosses a share of its
// height to where its falling flank crosses another; events outside a duration range go last. The
// merge, molehill and absolute thresholds are typed or derived from statistics of the peaks.
//
// Settings-file block, after the analysis region: i32 version 2, f32 up %, down %, merge, molehill,
// absolute level, minimum and maximum duration (ms), merge, molehill and absolute s.d. multiples,
// i32 merge, molehill and absolute use-s.d. flags, measure-from, plus-median and robust (the last two
// from version 2; older files turn both on). Direction and histogram settings are not stored.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "doc/TraceSearch.h"
#include "events/detect/EventWndBaseSettings.h"

class CDataDoc;
class CSettingsRegistry;
class IProgress;
class ISampleReader;

class CEventHillAnalysisSettings : public CEventWndBaseSettings {
public:
    enum EMeasureFrom : int { kCentre = 0, kEdges = 1 };

    CEventHillAnalysisSettings();
    std::string GetRuntimeClassName() const override { return "CEventHillAnalysis"; }
    void Serialize(CArchive& ar) override;
    // The history text of the detection in m_pLogDoc.
    std::string GetLogHeader() const override;
    // The parameter lines appended to the destination's description with "Append params".
    std::string GetParamText() const;
    bool IsAnySDThreshold() const { return m_bMergeUseSD || m_bMolehillUseSD || m_bAbsUseSD; }

    float m_fUpPct = 50.0f, m_fDownPct = 50.0f;
    int m_nMeasureFrom = kCentre;
    float m_fMergeFoothills = 0.0f;
    float m_fExcludeMolehills = 0.0f;
    float m_fAbsThresh = -1000000.0f;
    float m_fMinDur = 0.0f, m_fMaxDur = 10000000.0f;   // ms
    int m_bMergeUseSD = 0, m_bMolehillUseSD = 0, m_bAbsUseSD = 0;
    float m_fMergeSDMult = 5.0f, m_fMolehillSDMult = 5.0f, m_fAbsSDMult = 5.0f;
    int m_bRobust = 1;
    int m_bPlusMedian = 0;
    const CDataDoc* m_pLogDoc = nullptr;
};

// Statistics of the peaks: count, and for the absolute peak heights and the shorter-slope heights
// (peak minus the higher of its two troughs) maximum, minimum, mean, s.d., median, robust s.d.
struct cHillStats {
    enum : int { kMax = 0, kMin, kMean, kSD, kMedian, kRobustSD };
    int count = 0;
    std::array<float, 6> abs{}, slope{};
    bool valid = false;
};

// Peaks and troughs of trace over [first, end) (the last sample only ends the search), trimmed so
// that every peak lies between two troughs: T0 < P0 < T1 < ... < Tn. Returns true when the search
// found peaks and troughs but trimming left no peak (the "no peaks surrounded" case).
bool SearchHillPeaksAndTroughs(ISampleReader& doc, int trace, int first, int end, TurningPoints& peaks,
                               TurningPoints& troughs, IProgress* progress);
// Merged hills: indices of their peaks and of their troughs (one more trough than peaks).
void MergeFoothills(const TurningPoints& peaks, const TurningPoints& troughs, float merge, std::vector<int>& hillPeaks,
                    std::vector<int>& hillTroughs);
// The events [start, end) of the hills in sample positions, durations (ms) of every candidate.
// Stops early (keeping what was made) when progress is cancelled.
std::vector<std::pair<int, int>> MakeHillEvents(ISampleReader& doc, int trace, const CEventHillAnalysisSettings& s,
                                                const TurningPoints& peaks, const TurningPoints& troughs,
                                                const std::vector<int>& hillPeaks, const std::vector<int>& hillTroughs,
                                                std::vector<float>& durations, IProgress* progress);
// Statistics of the peaks of trace over [first, end).
cHillStats CollectPeakStats(ISampleReader& doc, int trace, int first, int end, IProgress* progress);
cHillStats PeakStatsOf(const TurningPoints& peaks, const TurningPoints& troughs);
// The thresholds whose use-s.d. flag is set, from stats.
void ApplySDThresholds(CEventHillAnalysisSettings& s, const cHillStats& stats);

// What the settings give over [first, end) of trace: the search, the merged hills as an outline of
// positions (T0, P0, T1, ..., Tn), the events and the candidate durations.
struct cHillResult {
    TurningPoints peaks, troughs;
    std::vector<int> outline;
    std::vector<std::pair<int, int>> events;
    std::vector<float> durations;
};
cHillResult ComputeHills(ISampleReader& doc, int trace, int first, int end, const CEventHillAnalysisSettings& s);

// The detection run of the event-operation runner: true when the destination was written. A search
// that finds no hill is reported (in the process-error text) and leaves the channel as it was.
bool AnalyseHill(CDataDoc& doc, CEventHillAnalysisSettings& s);

extern const char* const kHillNoPeaksText;   // "There are no peaks surrounded by troughs in the data."
extern const char* const kHillOutOfMemoryText;

void RegisterEventHillClasses(CSettingsRegistry& registry);
