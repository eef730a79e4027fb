/*
 * Turns a region setting into sample ranges, then lists the events of a channel that lie wholly
 * inside them. BuildAnalysisRegions gives the ranges in samples, and GatherRegionEvents runs each
 * one through EventsWhollyInRegion for two channels. An empty region list is a normal result and
 * leads to empty event lists.
 */
#include "graphs/AnalysisRegion.h"

#include <algorithm>
#include <cstdint>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"

const char* const kAnalysisRegionModeNames[4] = {"Whole file", "Visible screen", "User time", "Gate channel"};

// A time as samples plus extra, saturated at the int range: a start or duration far past the recording
// stays far past it instead of wrapping to no region at all.
static int RegionSamples(const CDataDoc& doc, double ms, int extra = 0)
{
    return numerics::CountToInt(numerics::RoundToCount(ms / doc.GetSampleInterval()) + extra);
}

std::vector<SAnalysisRegion> BuildAnalysisRegions(const CDataDoc& doc, const SAnalysisRegionSettings& s,
                                                  double viewStart, double viewEnd)
{
    std::vector<SAnalysisRegion> regions;
    switch (s.mode) {
    case kRegionVisible:
        if (viewStart < 0.0 && viewEnd < 0.0) break;   // no view: nothing is shown
        regions.push_back({std::max(0, RegionSamples(doc, viewStart)), RegionSamples(doc, viewEnd - viewStart, 1)});
        break;
    case kRegionUserTime: regions.push_back({RegionSamples(doc, s.start), RegionSamples(doc, s.dur, 1)}); break;
    case kRegionGate:
        if (s.gateChan < 0 || s.gateChan >= kMaxEventChans) break;
        for (int i = 0; i < doc.GetNumEvents(s.gateChan); ++i) {
            const int a = doc.GetEventStart(s.gateChan, i);
            // One region per gate event, in event order; the length is end minus start, so first +
            // length lands on the gate's own end.
            regions.push_back({a, doc.GetEventEnd(s.gateChan, i) - a});
        }
        break;
    default:
        regions.push_back({0, doc.GetNumSamples(0)});
        break;
    }
    return regions;
}

std::vector<int> EventsWhollyInRegion(const CDataDoc& doc, int chan, const SAnalysisRegion& region)
{
    std::vector<int> out;
    if (chan < 0 || chan >= kMaxEventChans) return out;
    // Summed in 64 bits, because a start or length saturated near the int limit would overflow an
    // int.
    const std::int64_t end = std::int64_t(region.first) + region.length;
    const int n = doc.GetNumEvents(chan);
    // The events are in start order: the first event at or after the region's start, then on
    // until one starts after its end.
    int lo = 0, hi = n;
    // With starts 5, 20, 40 and first 20, the search ends at index 1; lo == n means no event
    // starts late enough.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (doc.GetEventStart(chan, mid) < region.first) lo = mid + 1;
        else hi = mid;
    }
    for (int i = lo; i < n; ++i) {
        if (doc.GetEventStart(chan, i) > end) break;
        // An event that ends too late is skipped without stopping, since a later, shorter one may
        // still fit.
        if (doc.GetEventEnd(chan, i) <= end) out.push_back(i);
    }
    return out;
}

static void AnalRgnGatherChan(const CDataDoc& doc, const std::vector<SAnalysisRegion>& regions, int chan,
                              std::vector<int>& all, std::vector<std::vector<int>>& per)
{
    all.clear();
    // One list per region even when chan is negative, so per[r] always matches regions[r].
    per.assign(regions.size(), {});
    if (chan < 0) return;
    if (chan < kMaxEventChans) all.reserve(std::size_t(doc.GetNumEvents(chan)));
    for (std::size_t r = 0; r < regions.size(); ++r) {
        per[r] = EventsWhollyInRegion(doc, chan, regions[r]);
        // An event inside two overlapping regions is entered twice.
        all.insert(all.end(), per[r].begin(), per[r].end());
    }
}

void GatherRegionEvents(const CDataDoc& doc, const std::vector<SAnalysisRegion>& regions, int chan1, int chan2,
                        SRegionEvents& out)
{
    AnalRgnGatherChan(doc, regions, chan1, out.evIdx1, out.rgnEvIdx1);
    AnalRgnGatherChan(doc, regions, chan2, out.evIdx2, out.rgnEvIdx2);
}

// The start is held at 0: t = 3 with width 10 gives 0, not -2.
double CentredViewStart(double t, double width)
{
    const double s = t - width / 2.0;
    return s < 0.0 ? 0.0 : s;
}
