/*
 * Builds a rhythm channel by merging and dropping source events, by finding Poisson-surprise
 * bursts, or by locating hills in a trace. The threshold search works on its own list of sample
 * pairs and only reads the document; the chosen thresholds are applied separately by the
 * merge-drop filter. Trimming compares dest with source in repeated passes, measuring the gaps
 * afresh for each one. The hill class keeps its turning points between calls, and later steps rely
 * on each peak i lying between troughs i and i + 1.
 */
#include "events/analysis/RhythmSources.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventChan.h"
#include "doc/TraceSearch.h"
#include "events/detect/HillDetection.h"
#include "events/edit/EventBursts.h"
#include "events/edit/EventTimeFilterSettings.h"
#include "numerics/Rounding.h"

const char* const kRhythmEstPeriodText = "The estimated period must be greater than 0.";

namespace {

// Takes a copy because nth_element reorders it. Afterwards everything before mid is no larger than
// v[mid], so for an even count the largest of that half is the other middle value: 4, 1, 3, 2
// gives (2 + 3) / 2 = 2.5.
double RhythmMedianOf(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
    const double hi = v[mid];
    if (v.size() % 2) return hi;
    const double lo = *std::max_element(v.begin(), v.begin() + std::ptrdiff_t(mid));
    return (lo + hi) / 2.0;
}

// The last source event starting at or before pos (-1 when none).
int RhythmLastStartingBy(const CDataDoc& doc, int chan, int pos)
{
    const int after = doc.FindEventAtOrAfter(chan, pos + 1, 0);
    // If no event starts after pos, the last one is the answer; on an empty channel that works out
    // as -1.
    return after < 0 ? doc.GetNumEvents(chan) - 1 : after - 1;
}

}   // namespace

bool RhythmMergeDrop(CDataDoc& doc, int source, int dest, float minOff, float minOn, bool trim, int fitOutlierMad)
{
    CEventTimeFilterSettings s;
    s.m_SourceChan = source;
    s.m_DestChan = dest;
    s.m_MinOffTime = minOff;
    s.m_MinOnTime = minOn;
    // Leaves the on-time without an upper limit.
    s.m_MaxOnTime = FLT_MAX;
    if (!TimeFilterEvents(doc, s)) return false;
    if (trim)
        while (RhythmTrimBurstEdges(doc, source, dest, fitOutlierMad)) {}
    return true;
}

int RhythmGapStats(const CDataDoc& doc, int source, int dest, double& median, double& mad)
{
    std::vector<double> gaps;
    const int count = doc.GetNumEvents(source);
    for (int i = 0; i < doc.GetNumEvents(dest); ++i) {
        const int s = doc.GetEventStart(dest, i), e = doc.GetEventEnd(dest, i);
        // Starting after the burst's first event makes each gap counted one between two events of
        // the same burst. The walk stops at the first source event that ends beyond the burst.
        for (int j = doc.FindEventAfter(source, s, 0); j >= 0 && j < count && doc.GetEventEnd(source, j) <= e; ++j)
            if (j > 0) gaps.push_back(double(doc.GetEventStart(source, j) - doc.GetEventEnd(source, j - 1)));
    }
    median = RhythmMedianOf(gaps);
    // Overwrites the gaps with their deviations, so the median has to be taken first. Gaps 10, 12
    // and 30 have median 12, deviations 2, 0 and 18, and a spread of 2.
    for (double& g : gaps) g = std::fabs(g - median);
    mad = RhythmMedianOf(gaps);
    return int(gaps.size());
}

bool RhythmTrimBurstEdges(CDataDoc& doc, int source, int dest, int fitOutlierMad)
{
    double median = 0.0, mad = 0.0;
    if (RhythmGapStats(doc, source, dest, median, mad) == 0) return false;   // no inner gap to judge by
    // One threshold serves the whole pass. With median 12, spread 2 and a multiple of 6 it is 24,
    // so an edge gap of 30 is cut and one of 12 stays.
    const int threshold = numerics::RoundToInt(fitOutlierMad * mad + median);
    const int count = doc.GetNumEvents(source);
    CEventChan& d = *doc.GetEventChan(dest);
    bool changed = false;
    for (int i = 0; i < d.GetNumEvents(); ++i) {
        int j = doc.FindEventAtOrAfter(source, d.GetEventStart(i), 0);
        // Stops once source event j also ends the burst, so the last remaining event is never cut
        // away.
        while (j >= 0 && j + 1 < count && d.GetEventEnd(i) != doc.GetEventEnd(source, j)) {
            // The first ordinary gap ends the trimming; a long gap further inside the burst is
            // left alone.
            if (doc.GetEventStart(source, j + 1) - doc.GetEventEnd(source, j) < threshold) break;
            if (!d.SetEventStart(i, doc.GetEventStart(source, j + 1))) return false;
            changed = true;
            ++j;
        }
    }
    for (int i = d.GetNumEvents() - 1; i >= 0; --i) {
        int j = RhythmLastStartingBy(doc, source, d.GetEventEnd(i));
        // The mirror of the loop above: the end moves back one source event at a time until event
        // j is the one that starts the burst.
        while (j >= 1 && d.GetEventStart(i) != doc.GetEventStart(source, j)) {
            if (doc.GetEventStart(source, j) - doc.GetEventEnd(source, j - 1) < threshold) break;
            if (!d.SetEventEnd(i, doc.GetEventEnd(source, j - 1))) return false;
            changed = true;
            --j;
        }
    }
    if (changed) doc.OnEventChansChanged();
    return changed;
}

int RhythmMergeStep(int threshold, RhythmPairs& list, int& minDur)
{
    RhythmPairs out;
    int smallestGap = INT_MAX;
    minDur = INT_MAX;
    const auto write = [&](int s, int e) {
        out.emplace_back(s, e);
        minDur = std::min(minDur, e - s);
    };
    if (list.size() > 1) {
        int cur = list[0].first;
        for (std::size_t k = 1; k < list.size(); ++k) {
            // With threshold 5, the events (0,10), (12,20), (30,40) have gaps 2 and 10. They
            // become (0,20) and (30,40); the return value is 10 and minDur is 10.
            const int gap = list[k].first - list[k - 1].second;
            if (gap >= threshold) {
                write(cur, list[k - 1].second);
                smallestGap = std::min(smallestGap, gap);
                cur = list[k].first;
            }
            // No later gap closes the final burst, so it is written when the list runs out.
            if (k + 1 == list.size()) write(cur, list[k].second);
        }
    }
    list = std::move(out);
    return smallestGap;
}

// The caller uses the returned duration plus one as its next threshold, which is the smallest that
// removes anything more.
int RhythmDropStep(int threshold, RhythmPairs& list)
{
    RhythmPairs out;
    int shortest = INT_MAX;
    for (const auto& e : list)
        if (e.second - e.first >= threshold) {
            out.push_back(e);
            shortest = std::min(shortest, e.second - e.first);
        }
    list = std::move(out);
    return shortest;
}

std::pair<int, int> RhythmBurstCountRange(float span, float estPeriod)
{
    // A period of 0 would divide by zero: no burst count follows from it.
    if (!(estPeriod > 0.0f)) return {0, 0};
    // The true period may be between half and twice the estimate: a span of 10000 ms and an
    // estimate of 500 ms allow 10 to 40 bursts. On a short span the floor of 6 can exceed the
    // maximum, and then the search scores no candidate.
    return {std::max(6, numerics::RoundFloatToInt(span / (estPeriod * 2.0f))),
            numerics::RoundFloatToInt(span / (estPeriod / 2.0f))};
}

bool RhythmSearchMergeDrop(const CDataDoc& doc, int source, float estPeriod, const cRhythmSettings& s,
                           std::pair<int, int>& best, const std::function<bool(int merge)>& cancelled)
{
    const int count = doc.GetNumEvents(source);
    if (count == 0 || !(estPeriod > 0.0f)) return false;
    const float span = float(doc.GetEventStartTime(source, count - 1)) - float(doc.GetEventStartTime(source, 0));
    const auto [nMin, nMax] = RhythmBurstCountRange(span, estPeriod);
    const auto [largestGap, smallestGap] = doc.GetEventGapRange(source);
    (void)largestGap;
    RhythmPairs list;
    for (int i = 0; i < count; ++i) list.emplace_back(doc.GetEventStart(source, i), doc.GetEventEnd(source, i));
    float bestScore = FLT_MAX;
    best = {0, 0};
    const auto inRange = [&](const RhythmPairs& l) { return l.size() <= std::size_t(nMax); };
    // One above the smallest gap is the first threshold that merges anything. The 64-bit type lets
    // INT_MAX, meaning no gap is left, be raised by one without overflow and end the loop.
    long long merge = (smallestGap == INT_MAX ? 0LL : smallestGap) + 1;
    while (merge < INT_MAX) {
        if (cancelled && cancelled(int(merge))) return false;
        int minDur = 0;
        // The list is merged further in place. Merging leaves the remaining gaps as they were, so
        // the result equals merging the original events at this threshold.
        const int next = RhythmMergeStep(int(merge), list, minDur);
        // Higher thresholds can only lower the count, so nothing after this point can qualify.
        if (list.size() < std::size_t(nMin)) break;
        const int usedMerge = int(merge);
        merge = (long long)next + 1;
        if (inRange(list)) {
            const float score = CRhythmModel::CalcFitMeasure(list, s);
            // The strict comparison keeps the earlier, smaller thresholds on a tie, and a NaN
            // score never wins.
            if (bestScore > score) {
                bestScore = score;
                best = {usedMerge, 0};
            }
        }
        // Drops are tried on a copy, because the next merge step needs the short bursts back.
        RhythmPairs copy = list;
        long long drop = (long long)minDur + 1;
        while (drop < INT_MAX) {
            const int nextDrop = RhythmDropStep(int(drop), copy);
            const int usedDrop = int(drop);
            drop = (long long)nextDrop + 1;
            if (copy.size() < std::size_t(nMin)) break;
            // Still too many bursts to score, but a higher drop threshold may bring the count into
            // range.
            if (!inRange(copy)) continue;
            const float score = CRhythmModel::CalcFitMeasure(copy, s);
            if (bestScore > score) {
                bestScore = score;
                best = {usedMerge, usedDrop};
            }
        }
    }
    // Also reached when no candidate was scored; best is then still (0, 0).
    return true;
}

std::vector<int> RhythmSourceIntervals(const CDataDoc& doc, int chan)
{
    std::vector<int> v;
    for (int i = 1; i < doc.GetNumEvents(chan); ++i)
        v.push_back(doc.GetEventStart(chan, i) - doc.GetEventStart(chan, i - 1));
    return v;
}

int RhythmIntervalQuantile(std::vector<int> intervals, double q)
{
    if (intervals.empty()) return 0;
    // floor(m x q) is m itself at q = 1: the largest interval is the 100th percentile.
    const std::size_t k = std::min(intervals.size() - 1, std::size_t(std::floor(double(intervals.size()) * q)));
    std::nth_element(intervals.begin(), intervals.begin() + std::ptrdiff_t(k), intervals.end());
    return intervals[k];
}

void RhythmPoissonBursts(CDataDoc& doc, int source, int dest, int first, int last, float surprise, double maxInterval)
{
    // Without an interval limit there is nothing to group by, so each source event becomes a
    // rhythm event.
    if (maxInterval == 0.0) {
        CEventChan& d = *doc.GetEventChan(dest);
        if (!d.Reset() || !doc.CopyEvents(source, dest)) return;
        doc.OnEventChansChanged();
        return;
    }
    CEventBlock block;
    block.SetBlocks(doc, source, 998, doc.GetEventChanParentTrace(source), {{first, last - first}});
    FindBurstsPoissonSurprise(doc, block, dest, surprise, float(maxInterval), 2);
}

bool CRhythmHills::FindHills(CDataDoc& doc, int trace)
{
    // The trace is not compared with the one searched before, so Clear must come before a switch
    // to another trace.
    if (m_bRecalc) {
        // The whole trace, its last sample included: a trough on the second-last sample still counts.
        FindPeaksAndTroughs(doc, trace, m_Peaks, m_Troughs, 0, -1, true, nullptr);
        // A peak ahead of the first trough or behind the last has only one flank. Removing both
        // kinds leaves one more trough than peaks.
        if (!m_Peaks.empty() && !m_Troughs.empty() && m_Peaks.front().first < m_Troughs.front().first)
            m_Peaks.erase(m_Peaks.begin());
        if (!m_Peaks.empty() && !m_Troughs.empty() && m_Peaks.back().first > m_Troughs.back().first) m_Peaks.pop_back();
        m_bRecalc = false;
    }
    return !m_Peaks.empty() && m_Troughs.size() == m_Peaks.size() + 1;
}

void CRhythmHills::MergeMolehills(float threshold)
{
    // Runs backwards so that erasing does not shift the hills still to be visited. The stored
    // points are changed for good; only a new search brings merged hills back.
    for (int i = int(m_Peaks.size()) - 1; i >= 0; --i) {
        if (std::size_t(i) + 1 >= m_Troughs.size()) continue;
        const float p = m_Peaks[std::size_t(i)].second;
        const float rise = p - m_Troughs[std::size_t(i)].second, fall = p - m_Troughs[std::size_t(i) + 1].second;
        // Troughs 4 and 0 around a peak of 5 give a rise of 1 and a fall of 5. At threshold 2 the
        // peak goes with the trough of 4, so the hill before it now falls to 0. Equal rise and
        // fall match neither branch, and the hill stays.
        if (fall > rise && threshold > rise) {
            m_Peaks.erase(m_Peaks.begin() + i);
            m_Troughs.erase(m_Troughs.begin() + i);
        } else if (rise > fall && threshold > fall) {
            m_Peaks.erase(m_Peaks.begin() + i);
            m_Troughs.erase(m_Troughs.begin() + i + 1);
        }
    }
}

std::vector<std::pair<int, int>> CRhythmHills::RelHillEvents(CDataDoc& doc, int trace, float up, float down) const
{
    std::vector<std::pair<int, int>> events;
    // The test for no troughs keeps the unsigned subtraction from wrapping round.
    const std::size_t hills = std::min(m_Peaks.size(), m_Troughs.empty() ? 0 : m_Troughs.size() - 1);
    for (std::size_t i = 0; i < hills; ++i) {
        const auto [t0, vT0] = m_Troughs[i];
        const auto [p, vP] = m_Peaks[i];
        const auto [t1, vT1] = m_Troughs[i + 1];
        // At 100 % on both sides only the peak sample itself remains.
        if (up == 100.0f && down == 100.0f) {
            events.emplace_back(p, p + 1);
            continue;
        }
        if (up == 0.0f && down == 0.0f) {
            // Ending one sample before the trough keeps this event apart from the next hill's,
            // which starts there.
            events.emplace_back(t0, t1 - 1);
            continue;
        }
        // Each flank uses its own trough: from 2 up to 10, 25 % is 4; from 10 down to 6, 25 % is
        // 7.
        const float startLevel = (vP - vT0) * up / 100.0f + vT0, endLevel = (vP - vT1) * down / 100.0f + vT1;
        // If no sample before the peak reaches the level, the event starts at the peak; likewise
        // the end falls back to the next trough.
        int start = p;
        for (int k = t0 + 1; k < p; ++k)
            if (doc.GetSampleValue(trace, k) >= startLevel) {
                start = k;
                break;
            }
        int end = t1;
        for (int k = p + 1; k < t1; ++k)
            if (doc.GetSampleValue(trace, k) <= endLevel) {
                end = k;
                break;
            }
        events.emplace_back(start, std::max(end, start + 1));
    }
    return events;
}

bool CRhythmHills::Analyse(CDataDoc& doc, int trace, int dest, bool relative, float up, float down, float molehill,
                           float absThresh)
{
    // The search comes before the reset, so a trace without hills leaves dest as it was.
    if (!FindHills(doc, trace)) return false;
    CEventChan& d = *doc.GetEventChan(dest);
    if (!d.Reset()) return false;
    d.SetParentTrace(trace);
    d.SetType(kRhythmHillValleyType);
    if (relative) {
        if (molehill > 0.0f) MergeMolehills(molehill);
        std::vector<std::unique_ptr<CEventSK>> events;
        for (const auto& [s, e] : RelHillEvents(doc, trace, up, down))
            events.push_back(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
        d.AddEvents(std::move(events));
    } else {
        // The level is applied to the trace itself; the stored hills only decided whether to go
        // on.
        FindThresholdEvents(doc, trace, dest, absThresh);
    }
    doc.OnEventChansChanged();
    return true;
}

std::vector<float> CRhythmHills::Heights(bool relative) const
{
    std::vector<float> v;
    // Troughs 1 and 2 around a peak of 5 give 4 and 3 when relative, or the single value 5.
    for (std::size_t i = 0; i < m_Peaks.size() && i + 1 < m_Troughs.size(); ++i) {
        const float p = m_Peaks[i].second;
        if (relative) {
            v.push_back(p - m_Troughs[i].second);
            v.push_back(p - m_Troughs[i + 1].second);
        } else {
            v.push_back(p);
        }
    }
    return v;
}
