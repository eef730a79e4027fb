#pragma once
// The three ways the rhythm helper makes its rhythm channel: a merge-drop filter of a source
// channel's events (with a search for the minimum off- and on-times that fit the trend lines best and
// trimming of outlying events at burst edges), Poisson-surprise bursts of a source channel, and the
// hills of a data trace (relative to each hill's height, or above one absolute level).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "doc/TraceSearch.h"
#include "events/analysis/RhythmModel.h"

class CDataDoc;

extern const char* const kRhythmEstPeriodText;

// ---- Merge-drop ----
// Source events merged across gaps shorter than minOff (ms), bursts shorter than minOn (ms) dropped,
// into dest; with trim, outlying events are then cut from burst edges until nothing changes. False
// when the filter refused (empty source, locked destination).
bool RhythmMergeDrop(CDataDoc& doc, int source, int dest, float minOff, float minOn, bool trim, int fitOutlierMad);
// Gaps (samples) between the source events inside each burst of dest: their count, median and
// unscaled median absolute deviation (0 and 0 without gaps).
int RhythmGapStats(const CDataDoc& doc, int source, int dest, double& median, double& mad);
// One trimming pass over dest's bursts; true when a burst changed.
bool RhythmTrimBurstEdges(CDataDoc& doc, int source, int dest, int fitOutlierMad);
// Merges events of list separated by less than threshold samples (in place); returns the smallest
// gap left unmerged (INT_MAX when none) and the shortest merged duration in minDur.
int RhythmMergeStep(int threshold, RhythmPairs& list, int& minDur);
// Keeps the events of at least threshold samples; returns the shortest kept (INT_MAX when none).
int RhythmDropStep(int threshold, RhythmPairs& list);
// The (nMin, nMax) burst counts a period estimate (ms) allows over span (ms); (0, 0) when the
// estimate is not positive.
std::pair<int, int> RhythmBurstCountRange(float span, float estPeriod);
// The (merge, drop) thresholds in samples whose bursts fit the trend lines best; cancelled() is asked
// once per merge step (true: stop, the result is then not set). False when cancelled or refused.
bool RhythmSearchMergeDrop(const CDataDoc& doc, int source, float estPeriod, const cRhythmSettings& s,
                           std::pair<int, int>& best, const std::function<bool(int merge)>& cancelled = nullptr);

// ---- Poisson surprise ----
// The start-to-start intervals (samples) of chan's events.
std::vector<int> RhythmSourceIntervals(const CDataDoc& doc, int chan);
// The interval at fraction q (0 .. 1) of the sorted intervals: index floor(m q), the largest for
// q = 1; 0 without intervals.
int RhythmIntervalQuantile(std::vector<int> intervals, double q);
// Bursts of source over samples [first, last) into dest; a maxInterval (ms) of 0 copies the source.
void RhythmPoissonBursts(CDataDoc& doc, int source, int dest, int first, int last, float surprise, double maxInterval);

// ---- Hill-valley ----
class CRhythmHills {
public:
    // The trace's alternating troughs and peaks (every peak between two troughs), found again when
    // stale. False when there is no peak.
    bool FindHills(CDataDoc& doc, int trace);
    // One pass merging hills whose rise or fall is below threshold into their neighbour.
    void MergeMolehills(float threshold);
    // One event per hill from where it rises past up % of its rise to where it falls past down % of
    // its fall (value 0), into dest (already reset).
    std::vector<std::pair<int, int>> RelHillEvents(CDataDoc& doc, int trace, float up, float down) const;
    // The full analysis into dest: relative (type 10) or absolute (type 4) hills. False when the trace
    // has no peak (dest untouched).
    bool Analyse(CDataDoc& doc, int trace, int dest, bool relative, float up, float down, float molehill,
                 float absThresh);
    // Histogram values: rise then fall of each hill (relative), or each peak's value (absolute).
    std::vector<float> Heights(bool relative) const;
    void Clear()
    {
        m_Peaks.clear();
        m_Troughs.clear();
        m_bRecalc = true;
    }

    TurningPoints m_Peaks, m_Troughs;
    bool m_bRecalc = true;
};
inline constexpr int kRhythmHillValleyType = 10;
