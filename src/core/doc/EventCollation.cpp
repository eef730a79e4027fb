/*
 * Turns a measure code into one float per channel-1 event of a block and appends the values to the
 * caller's vector. CollateEventData dispatches: two-channel codes go to the phase, latency and
 * count routines, while single-channel ones pass through CollateOne event by event, with the
 * samples read beforehand for codes 13-27. Codes 42-47 call functions that SetEventWindowMeasure
 * keeps in static slots. Except for the paired latency, the two-channel routines move a cursor
 * forward through channel 2 and never back, so they rely on events in ascending time order.
 */
#include "doc/EventCollation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/DataDoc.h"
#include "doc/EventFunctions.h"
#include "doc/EventMeasures.h"
#include "numerics/Statistics.h"

namespace {

constexpr float kCollateNaN = std::numeric_limits<float>::quiet_NaN();

float CollateTime(const CDataDoc& doc, int samples)
{
    return doc.SampleToTimeF(float(samples));
}

// The installed measure of code 42-47 (an empty one for other codes).
EventWindowMeasure& WindowMeasureSlot(int code)
{
    // Static, so an installed measure outlives the call. The result is a writable reference: a
    // caller that assigns through it must check the code first, or it would fill the shared empty
    // entry.
    static EventWindowMeasure slots[6];
    static EventWindowMeasure none;
    return code >= 42 && code <= 47 ? slots[code - 42] : none;
}

// The value of a per-event code for event i of block b; v holds its samples for trace-based codes.
float CollateOne(int code, const CEventBlock& block, const cEventBlockEntry& b, int i, const std::vector<float>& v)
{
    CDataDoc& doc = *block.m_pDoc;
    const int s = block.Start1(b, i), e = block.End1(b, i);
    const bool last = i + 1 >= b.count1;
    const int next = last ? 0 : block.Start1(b, i + 1);
    const double dt = doc.GetSampleInterval();
    const std::size_t n = v.size();
    // Combined minimum and maximum search: the smallest at its first, the largest at its last occurrence.
    auto extremes = [&v]() {
        // Needs at least one sample. Samples 1, 3, 3, 1 give positions 0 and 2. A flat event of n
        // samples gives 0 and n - 1, so codes 14 and 15 then report n - 1 samples of time, not 0.
        std::size_t iMin = 0, iMax = 0;
        for (std::size_t k = 1; k < v.size(); ++k) {
            if (v[k] < v[iMin]) iMin = k;
            if (v[k] >= v[iMax]) iMax = k;
        }
        return std::pair<std::size_t, std::size_t>(iMin, iMax);
    };
    switch (code) {
    case 2: return float(b.first1 + i + 1);
    case 4: return CollateTime(doc, s);
    case 5: return float(doc.SampleToElapsedTime(s));
    case 6: return CollateTime(doc, e - s);
    case 7: return last ? kCollateNaN : CollateTime(doc, next - e);
    case 8: return last ? kCollateNaN : 1000.0f / CollateTime(doc, next - s);
    case 10: return last ? kCollateNaN : CollateTime(doc, next - s);
    case 11: return last ? kCollateNaN : float(e - s) / float(next - s);
    case 12: return doc.GetEventChan(block.m_Chan1)->GetEvent(b.first1 + i)->GetValue();
    default: break;
    }
    // Codes 13-17 index into v and so need a sample. The sums below also run on an empty v: codes
    // 18 and 26 then divide 0 by 0 and give NaN, while 23 and 27 give 0.
    if (code >= 13 && code <= 17 && n == 0) return kCollateNaN;
    switch (code) {
    case 13: {
        const auto [lo, hi] = extremes();
        return v[hi] - v[lo];
    }
    case 14: {
        const auto [lo, hi] = extremes();
        return CollateTime(doc, std::abs(int(hi) - int(lo)));
    }
    case 15: {
        const auto [lo, hi] = extremes();
        return CollateTime(doc, int(hi) - int(lo));
    }
    case 16: return v[extremes().second];
    case 17: return v[extremes().first];
    case 18: {
        float sum = 0.0f;
        for (float x : v) sum += x;
        return sum / float(n);
    }
    case 19: return float(numerics::MeanAndVariance(std::span<const float>(v)).SD());
    case 20: return float(numerics::MedianOf(std::span<const float>(v)));
    case 21: return float(numerics::MedianAndMAD(std::span<const float>(v)).spread);
    case 22: return float(numerics::MedianAndRobustSD(std::span<const float>(v)).spread);
    case 23: {
        double sum = 0.0;
        for (float x : v) sum += x;
        return float(sum * dt);
    }
    case 24: return GetAreaReBase(v, dt);
    case 25: return GetSlopeOf(v, dt);
    case 26:
    case 27: {
        double sum = 0.0;
        for (float x : v) sum += double(x) * x;
        return code == 26 ? float(std::sqrt(sum / double(n))) : float(sum * dt);
    }
    case 39:
    case 40:
    case 41: {
        const CEventChan& c = *doc.GetEventChan(block.m_Chan1);
        return c.HasExtraValues() ? c.GetExtraValue(b.first1 + i, code - 39) : 0.0f;
    }
    case 50: return GetEventAutoRhythmIdx(doc, *doc.GetEventChan(block.m_Chan1), b.first1 + i, block.m_Trace, 0);
    case 51:
        return float(GetEventAutoRhythmPeriod(doc, *doc.GetEventChan(block.m_Chan1), b.first1 + i, block.m_Trace, 0));
    default: {   // 42-47: values of the analysis windows that are open
        const EventWindowMeasure& m = WindowMeasureSlot(code);
        return m ? m(code, block.m_Chan1, b.first1 + i) : kCollateNaN;
    }
    }
}

bool CollateAppendsNothing(int code)
{
    return code == 0 || code == 1 || code == 3 || code == 9 || code == 37 || code == 38 || code == 48 || code < 0 ||
           code >= kEvParamCount;
}

// The nearest channel-2 event to position s1, walking forward from k while the distance does not
// grow (of two equally near events, the later).
int NearestFrom(const CEventBlock& block, const cEventBlockEntry& b, int k, int s1)
{
    // The difference is taken in 64 bits so that it can't overflow. The walk stops at the first
    // growth and k never moves back, so both the channel-2 starts and the s1 of successive calls
    // must ascend. Starts 10, 20, 30, 40 with s1 = 25 have distances 15, 5, 5, 15 and lead to
    // index 2.
    auto dist = [&](int j) { return std::llabs(std::int64_t(s1) - block.Start2(b, j)); };
    while (k + 1 < b.count2 && dist(k + 1) <= dist(k)) ++k;
    return k;
}

}   // namespace

void SetEventWindowMeasure(int code, EventWindowMeasure measure)
{
    if (code >= 42 && code <= 47) WindowMeasureSlot(code) = std::move(measure);
}

bool IsEvParamTraceBased(int code)
{
    return (code >= 13 && code <= 27) || (code >= 39 && code <= 47) || code == 50 || code == 51;
}

bool IsEvParamTwoChan(int code)
{
    return (code >= 28 && code <= 36) || code == 49;
}

void CollateEventData(int code, const CEventBlock& block, std::vector<float>& out)
{
    if (!block.m_pDoc || CollateAppendsNothing(code)) return;
    const bool traceBased = code >= 13 && code <= 27;   // these read the event's samples here
    if (IsEvParamTraceBased(code) && block.m_Trace < 0) return;
    if (IsEvParamTwoChan(code)) {
        switch (code) {
        case 28:
        case 29: {
            // out may already hold values from earlier calls; only those appended from here on may
            // be shifted.
            const std::size_t from = out.size();
            CalcPhaseInCycles(block, nullptr, out, false);
            // Moves phases above half a cycle to the negative side: 0.75 becomes -0.25 and 0.5
            // stays. NaN fails the comparison and is kept.
            if (code == 29)
                for (std::size_t k = from; k < out.size(); ++k)
                    if (out[k] > 0.5f) out[k] -= 1.0f;
            return;
        }
        case 31: CalcPhaseNear(block, nullptr, out, false); return;
        case 32: CalcLatencyFromNearest(block, out); return;
        case 33: CalcLatencyFromPaired(block, out); return;
        case 35: CountEventsInEventBlock(block, out); return;
        case 36: CountEventsFromEventBlock(block, out); return;
        default: return;   // 30, 34, 49: their analyses compute them
        }
    }
    std::vector<float> v;
    for (const cEventBlockEntry& b : block.m_Blocks) {
        if (b.count1 < 1) continue;
        if (b.count1 == 1 && (code == 7 || code == 8 || code == 10 || code == 11)) {
            out.push_back(kCollateNaN);
            continue;
        }
        for (int i = 0; i < b.count1; ++i) {
            v.clear();
            if (traceBased) {
                const int s = block.Start1(b, i);
                // The end position is exclusive, so end - start is the sample count; an inverted
                // event counts as empty instead of turning into a huge unsigned size.
                v.resize(std::size_t(std::max(0, block.End1(b, i) - s)));
                block.m_pDoc->ReadSamples(block.m_Trace, s, int(v.size()), v.data());
            }
            out.push_back(CollateOne(code, block, b, i, v));
        }
    }
}

namespace {

// The walk of the phase routines: per block with channel-1 events, NaN for every event when
// channel 2 has fewer than minCount2 events; else NaN before the first channel-2 event, then for
// each event k = the last channel-2 event at or before it (searched forward) and put(value(s1, k));
// at the last channel-2 event the walk stops (when stopAtLast) and the rest get NaN.
template <typename Put, typename Value>
void CollateCycleWalk(const CEventBlock& block, int minCount2, bool stopAtLast, Put put, Value value)
{
    // Example for CalcPhaseInCycles with channel-2 starts 100 and 200 and channel-1 starts 50, 125
    // and 250: 50 lies before the first cycle and gets NaN, 125 gets phase 0.25, and 250 finds k
    // at the last event and gets NaN.
    for (const cEventBlockEntry& b : block.m_Blocks) {
        if (b.count1 < 1) continue;
        int i = 0;
        if (b.count2 >= minCount2) {
            for (; i < b.count1 && block.Start1(b, i) < block.Start2(b, 0); ++i) put(kCollateNaN, kCollateNaN);
            int k = 0;
            for (; i < b.count1; ++i) {
                const int s1 = block.Start1(b, i);
                while (k + 1 < b.count2 && block.Start2(b, k + 1) <= s1) ++k;
                // A caller whose value() reads event k + 1 depends on this stop. The break leaves
                // i on the current event, so the loop below gives NaN to it and to the rest.
                if (stopAtLast && k == b.count2 - 1) break;
                const auto [v, period] = value(b, s1, k);
                put(v, period);
            }
        }
        for (; i < b.count1; ++i) put(kCollateNaN, kCollateNaN);
    }
}

}   // namespace

void CalcPhaseInCycles(const CEventBlock& block, std::vector<float>* period, std::vector<float>& phase, bool withPeriod)
{
    const CDataDoc& doc = *block.m_pDoc;
    CollateCycleWalk(
        block, 2, true,
        [&](float p, float per) {
            phase.push_back(p);
            if (withPeriod && period) period->push_back(per);
        },
        [&](const cEventBlockEntry& b, int s1, int k) {
            // With ascending starts the walk ensures c0 <= s1 < c1, so the divisor is positive and
            // the phase runs from 0 towards 1.
            const int c0 = block.Start2(b, k), c1 = block.Start2(b, k + 1);
            return std::pair<float, float>(float(s1 - c0) / float(c1 - c0), CollateTime(doc, c1 - c0));
        });
}

void CalcPhaseNear(const CEventBlock& block, std::vector<float>* period, std::vector<float>& latency, bool withPeriod)
{
    const CDataDoc& doc = *block.m_pDoc;
    // A period needs a complete cycle, so two channel-2 events are required and the walk stops at
    // the last one. Without it one event is enough, and channel-1 events after the last channel-2
    // event still get a latency.
    CollateCycleWalk(
        block, withPeriod ? 2 : 1, withPeriod,
        [&](float l, float per) {
            latency.push_back(l);
            if (withPeriod && period) period->push_back(per);
        },
        [&](const cEventBlockEntry& b, int s1, int k) {
            const int c0 = block.Start2(b, k);
            const float per = k + 1 < b.count2 ? CollateTime(doc, block.Start2(b, k + 1) - c0) : kCollateNaN;
            return std::pair<float, float>(CollateTime(doc, s1 - c0), per);
        });
}

void CalcLatencyNearWithCycle(const CEventBlock& block, std::vector<float>& period, std::vector<float>& latency)
{
    const CDataDoc& doc = *block.m_pDoc;
    for (const cEventBlockEntry& b : block.m_Blocks) {
        int k = 0;
        for (int i = 0; i < b.count1; ++i) {
            if (b.count2 < 2) {
                latency.push_back(kCollateNaN);
                period.push_back(kCollateNaN);
                continue;
            }
            const int s1 = block.Start1(b, i);
            k = NearestFrom(block, b, k, s1);
            const float d = CollateTime(doc, s1 - block.Start2(b, k));
            // The sign tells on which side of the nearest event the channel-1 event lies, and so
            // which cycle it is in. In samples, with channel-2 starts 100, 200 and 320, start 190
            // gives -10 and the cycle 100-200, start 210 gives 10 and the cycle 200-320.
            if (d < 0.0f && k > 0) {
                latency.push_back(d);
                period.push_back(CollateTime(doc, block.Start2(b, k) - block.Start2(b, k - 1)));
            } else if (d >= 0.0f && k + 1 < b.count2) {
                latency.push_back(d);
                period.push_back(CollateTime(doc, block.Start2(b, k + 1) - block.Start2(b, k)));
            } else {
                // Before the first channel-2 event, or from the last one on, no cycle encloses the
                // event; the latency is then dropped along with the period.
                latency.push_back(kCollateNaN);
                period.push_back(kCollateNaN);
            }
        }
    }
}

void CalcLatencyFromNearest(const CEventBlock& block, std::vector<float>& out)
{
    const CDataDoc& doc = *block.m_pDoc;
    for (const cEventBlockEntry& b : block.m_Blocks) {
        int k = 0;
        for (int i = 0; i < b.count1; ++i) {
            if (b.count2 == 0) {
                out.push_back(kCollateNaN);
                continue;
            }
            const int s1 = block.Start1(b, i);
            k = NearestFrom(block, b, k, s1);
            out.push_back(CollateTime(doc, s1 - block.Start2(b, k)));
        }
    }
}

void CalcLatencyFromPaired(const CEventBlock& block, std::vector<float>& out)
{
    const CDataDoc& doc = *block.m_pDoc;
    for (const cEventBlockEntry& b : block.m_Blocks)
        for (int i = 0; i < b.count1; ++i)
            out.push_back(i < b.count2 ? CollateTime(doc, block.Start1(b, i) - block.Start2(b, i)) : kCollateNaN);
}

void CountEventsInEventBlock(const CEventBlock& block, std::vector<float>& out)
{
    for (const cEventBlockEntry& b : block.m_Blocks) {
        int cursor = 0;
        for (int i = 0; i < b.count1; ++i) {
            const int s1 = block.Start1(b, i), e1 = block.End1(b, i);
            int count = 0;
            // The cursor passes a channel-2 event once, counted or not. For events 10-20 and 30-40
            // and channel-2 events 5-12, 14-18, 19-25 and 32-35 the counts are 1 and 1: 19-25 ends
            // too late for the first event and starts too early for the second.
            for (; cursor < b.count2 && block.End2(b, cursor) <= e1; ++cursor)
                if (block.Start2(b, cursor) >= s1) ++count;
            out.push_back(float(count));
        }
    }
}

void CountEventsFromEventBlock(const CEventBlock& block, std::vector<float>& out)
{
    for (const cEventBlockEntry& b : block.m_Blocks) {
        int cursor = 0;
        for (int i = 0; i < b.count1; ++i) {
            const int s1 = block.Start1(b, i);
            // The block's last event has no next start, so a practically unbounded limit lets it
            // take the remaining channel-2 events. Starts 10 and 30 against 5, 12, 30 and 50 give
            // 1 and 2: 5 lies before the first event, and 30 belongs to the second.
            const int limit = i + 1 < b.count1 ? block.Start1(b, i + 1) : 2147483646;
            int count = 0;
            for (; cursor < b.count2 && block.Start2(b, cursor) < limit; ++cursor)
                if (block.Start2(b, cursor) >= s1) ++count;
            out.push_back(float(count));
        }
    }
}

void CalcEventDistrib(const CEventBlock& block, std::vector<float>& out, float binWidth)
{
    // Truncated to whole samples, so the real bin can be shorter than asked: 10 ms at an interval
    // of 0.75 ms makes 13 samples, or 9.75 ms.
    const int bin = int(binWidth / block.m_pDoc->GetSampleInterval());
    if (bin < 1) return;
    for (const cEventBlockEntry& b : block.m_Blocks) {
        const int bins = b.length / bin;
        int cursor = 0;
        for (int k = 0; k < bins; ++k) {
            const int lo = b.start + k * bin, hi = lo + bin;
            while (cursor < b.count1 && block.Start1(b, cursor) < lo) ++cursor;
            int count = 0;
            while (cursor < b.count1 && block.Start1(b, cursor) < hi) {
                ++count;
                ++cursor;
            }
            out.push_back(float(count));
        }
    }
}

std::pair<int, int> CountEventsInEvent(const CDataDoc& doc, int chan, int idx, int chan2, int from)
{
    const CEventChan& c2 = *doc.GetEventChan(chan2);
    const int s = doc.GetEventStart(chan, idx), e = doc.GetEventEnd(chan, idx);
    const int first = c2.FindEventAtOrAfter(s, from);
    if (first < 0) return {0, 0};
    // Starts one before first, so that an empty run leaves last < first. The walk ends at the
    // first event that ends after e.
    int last = first - 1;
    while (last + 1 < c2.GetNumEvents() && c2.GetEventEnd(last + 1) <= e) ++last;
    return last >= first ? std::pair<int, int>(last - first + 1, last) : std::pair<int, int>(0, 0);
}

std::pair<int, int> CountEventsFromEvent(const CDataDoc& doc, int chan, int idx, int chan2, int from)
{
    const CEventChan& c2 = *doc.GetEventChan(chan2);
    const int s = doc.GetEventStart(chan, idx);
    const int first = c2.FindEventAtOrAfter(s, from);
    if (first < 0) return {0, 0};
    // Behind the channel's last event everything from first on counts. The second value is 0 here;
    // below it is the last counted index, or first when nothing was counted, so read it together
    // with the count.
    if (idx + 1 >= doc.GetNumEvents(chan)) return {c2.GetNumEvents() - first, 0};
    const int nextStart = doc.GetEventStart(chan, idx + 1);
    int last = first - 1;
    while (last + 1 < c2.GetNumEvents() && c2.GetEventEnd(last + 1) < nextStart) ++last;
    return last >= first ? std::pair<int, int>(last - first + 1, last) : std::pair<int, int>(0, first);
}
