#pragma once
// The work of threshold detection (CEventThresholdSettings): the statistics the levels may come from,
// the scan of a trace by the threshold rule, and the detection that writes one channel per trace.
//
// A trace is read once, in runs straight from its file where the format allows; with "Apply to all"
// every trace is scanned in one pass over the recording, each block read once for all traces.
#include <utility>
#include <vector>

class CDataDoc;
class CEventChan;
class CEventThresholdSettings;
class CSettingsRegistry;

// The most samples the statistics take.
constexpr int kThresholdStatsMaxSamples = 2000000;

// The visible window (ms) of the document's active main view, else the display times it stored.
std::pair<double, double> GetVisibleTimeRange(const CDataDoc& doc);

// The statistics stretch of trace by the statistics source (m_nStatsFirst, m_nStatsCount); clears
// the computed flags first. The tagged-event fallbacks are told in a message box, or in batch mode
// in the process-error text; interactive use then also switches the source to user time.
void FindStatsRegion(CDataDoc& doc, CEventThresholdSettings& s, int trace);
// The statistics of the stretch and the six levels from them (nothing for typed levels).
void CalcThresholds(CDataDoc& doc, CEventThresholdSettings& s, int trace);

// The threshold rule over a run of samples: onsets, offsets and the limit test, events as
// [start, end) sample pairs. The sample that ends an event is not tested for a new onset.
class CThresholdScan {
public:
    explicit CThresholdScan(const CEventThresholdSettings& s);
    // The levels of s as they are now (they may differ per trace).
    void TakeLevels(const CEventThresholdSettings& s);
    // n samples from sample index first.
    void Feed(const float* x, int n, int first);
    // Closes an event still open at end (under the same acceptance test).
    void Finish(int end);
    std::vector<std::pair<int, int>> m_Events;

private:
    float m_OnPos, m_OffPos, m_LimitPos, m_OnNeg, m_OffNeg, m_LimitNeg;
    bool m_Pos, m_Neg, m_ApplyLimit, m_MustCross;
    bool m_InEvent = false, m_Crossed = false;
    int m_Onset = 0;
};

// Detection of trace into chan over the samples [region.first, region.second): statistics (for
// another trace than the one computed last, or in batch mode), the scan, then the channel emptied
// (all of it, or with "Only clear" the events touching the region), typed 4 and given the events,
// merged and filtered by duration. With last the history text is appended to the document. The
// channel must not be locked (the caller checks). False when the user cancelled the scan (nothing
// changed then).
bool DetectThresholdInTrace(CDataDoc& doc, CEventThresholdSettings& s, int trace, CEventChan& chan,
                            std::pair<int, int> region, bool last);
// The detection entry of the event-operation runner: one trace into the destination, or with "Apply
// to all" trace t into channel destination + t. Refused (false, one message) when a channel it would
// write is locked, or when the channels would run past the last one. The region is the settings'
// analysis region in doc.
bool AnalyseThreshold(CDataDoc& doc, CEventThresholdSettings& s);

// The texts the detection shows.
extern const char* const kThresholdTooManyStatsText;   // "... > %d samples. Truncating to %d samples."
extern const char* const kThresholdChannelsPastEndText;

void RegisterEventThresholdClasses(CSettingsRegistry& registry);
