// Make the data within events active or inactive: only the run lists change.
#include <algorithm>
#include <array>
#include <cstdint>

#include "app/Globals.h"
#include "doc/EventChan.h"
#include "doc/FloatDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"
#include "transforms/EventOnlyActiveSettings.h"
#include "transforms/TraceRuns.h"

namespace {
// Writes a new file in which the events of one channel decide which samples of the selected traces
// stay valid, while the sample values are copied unchanged. The events become a sorted list of
// separate half-open intervals, inverted when they are to be made inactive, and are then
// intersected with each selected trace's stored runs. The resulting run lists are given to the
// output document before its header is written, and the same lists then pick the samples to copy,
// so the two must stay in step. The guard releases the output document however the method ends
// after creating it.
struct SActiveOutputGuard {
    CDataTransform& t;
    ~SActiveOutputGuard() { t.ReleaseOutputDoc(); }
};
}  // namespace

bool CDataTransform::MakeEventDataActive(CFile& out, CEventOnlyActiveSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    const int c = settings.m_Channel;
    if (c < 0 || c >= kMaxEventChans) return false;
    std::array<int, 128> selected{};
    for (int t = 0; t < numTraces; ++t) selected[std::size_t(t)] = settings.m_AllTraces ? 1 : 0;
    if (!settings.m_AllTraces)
        for (int t : settings.m_TraceList)
            if (t >= 0 && t < numTraces) selected[std::size_t(t)] = 1;

    // The channel's events cut to the data, overlapping ones merged.
    const std::int64_t n = m_Doc.GetNumSamples(0);
    CIntervalList events;
    const CEventChan& chan = *m_Doc.GetEventChan(c);
    for (int i = 0; i < chan.GetNumEvents(); ++i) {
        const std::int64_t lo = std::max<std::int64_t>(0, chan.GetEventStart(i));
        const std::int64_t hi = std::min<std::int64_t>(n, chan.GetEventEnd(i));
        if (lo < hi) events.emplace_back(lo, hi);
    }
    // Sorting by start lets one pass merge against the last region alone. Touching events join
    // too: 0-10, 10-20 and 15-18 become 0-20, the maximum keeping the longer end.
    std::sort(events.begin(), events.end());
    CIntervalList region;
    for (const auto& e : events) {
        if (!region.empty() && e.first <= region.back().second) region.back().second = std::max(region.back().second, e.second);
        else region.push_back(e);
    }
    if (!settings.m_MakeActive) {
        // The complement within the data.
        CIntervalList outside;
        std::int64_t pos = 0;
        // With n = 100, the regions 10-20 and 50-100 leave 0-10 and 20-50. Without events the
        // whole recording is outside.
        for (const auto& [lo, hi] : region) {
            if (lo > pos) outside.emplace_back(pos, lo);
            pos = hi;
        }
        if (pos < n) outside.emplace_back(pos, n);
        region = outside;
    }

    CFloatDoc& output = MakeOutputDoc();
    SActiveOutputGuard guard{*this};
    bool gaps = false;
    std::vector<std::vector<int>> lists(static_cast<std::size_t>(numTraces));
    for (int t = 0; t < numTraces; ++t) {
        std::vector<int>& list = lists[std::size_t(t)];
        // The intersection can only shrink what is valid, so a stored gap stays a gap even inside
        // an active event.
        list = selected[std::size_t(t)] ? RunsOfIntervals(IntersectIntervals(ValidIntervalsOfRuns(GetStoredRuns(t)), region), n)
                                        : GetStoredRuns(t);
        output.SetTraceSegments(t, list);
        // A list of one entry is a single unbroken run; gaps in unselected traces count as well.
        gaps = gaps || list.size() > 1;
    }
    output.SetHasGaps(gaps ? 1 : 0);

    CArchive ar(out, CArchive::store, 131072);
    output.WriteFloatHeader(ar);
    std::vector<float> buffer(kTransformBlock);
    for (int t = 0; t < numTraces; ++t)
        for (const auto& [lo, hi] : ValidIntervalsOfRuns(lists[std::size_t(t)]))
            for (std::int64_t p = lo; p < hi;) {
                const int k = int(std::min<std::int64_t>(kTransformBlock, hi - p));
                m_Doc.ReadSamples(t, int(p), k, buffer.data());
                ar.Write(buffer.data(), std::size_t(k) * sizeof(float));
                p += k;
            }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}
