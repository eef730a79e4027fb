/*
 * Finds stretches where a trace lies beyond its limits and writes them as events to an event
 * channel. Init sets the limits and must run before a search, as it also turns the dead time into
 * samples. Detect empties the channel, scans either the given samples or the document in chunks,
 * and adds what was found. Both routes share one scan state, so they follow the same rules.
 */
#include "filters/ThresholdEventDetector.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"

void ThresholdEventDetector::Init(int mode, float upper, float lower, float deadTimeMs)
{
    m_Mode = mode;
    m_Upper = upper;
    m_Lower = lower;
    // Fixed at the sample interval of this moment; without a document the milliseconds count as
    // samples. At 0.5 ms, 10 ms become 20 samples.
    m_DeadTime = SamplesOf(deadTimeMs, m_pDoc ? m_pDoc->GetSampleInterval() : 1.0);
}

int ThresholdEventDetector::SamplesOf(double ms, double interval)
{
    const double samples = ms / interval;
    return samples >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : numerics::RoundToInt(samples);
}

// A value equal to a limit is not beyond it, and an unknown mode finds nothing.
bool ThresholdEventDetector::IsBeyond(float value) const
{
    switch (m_Mode) {
    case 0: return value > m_Upper || value < m_Lower;
    case 1: return value > m_Upper;
    case 2: return value < m_Lower;
    default: return false;
    }
}

namespace {

// The scan's state between chunks of samples.
struct SThresholdScan {
    // The first excursion is always accepted: the reference starts dead time + 1 before start
    // (64-bit, so that a large dead time cannot wrap).
    SThresholdScan(const ThresholdEventDetector& d, int start) : detector(d), last((long long)start - ((long long)d.m_DeadTime + 1)) {}
    const ThresholdEventDetector& detector;
    long long last;   // onset of the last accepted excursion
    bool inside = false;
    int onset = 0;
    std::vector<std::pair<int, int>> found;

    // The state outlives the call, so an excursion crossing a chunk border stays one excursion.
    // Chunks must follow each other without gaps, position being the index of x[0].
    void Feed(const float* x, int position, int n)
    {
        for (int i = 0; i < n; ++i) {
            const bool beyond = detector.IsBeyond(x[i]);
            if (!inside && beyond) {
                onset = position + i;
                inside = true;
            } else if (inside && !beyond) {
                inside = false;
                // Dead time runs from the last accepted onset; a rejected one does not extend it.
                // With dead time 20 and onsets 100, 115, 125, the second is dropped (15) and the
                // third kept (25).
                if (onset - last > detector.m_DeadTime) {
                    last = onset;
                    found.emplace_back(onset, position + i);
                }
            }
        }
    }
    // An excursion still open at the end of the data is closed at end, one past the last sample,
    // under the same dead-time rule.
    void Finish(int end)
    {
        if (inside && onset - last > detector.m_DeadTime) found.emplace_back(onset, end);
    }
};

}  // namespace

std::vector<std::pair<int, int>> ThresholdEventDetector::FindExcursions(const float* x, int start, int count) const
{
    SThresholdScan scan(*this, start);
    if (count <= 0) return {};
    scan.Feed(x, start, count);
    scan.Finish(start + count);
    return scan.found;
}

int ThresholdEventDetector::Detect(const std::vector<float>& samples, int trace, int channel, int start, int count,
                                   const std::string& label, const std::string& description)
{
    CDataDoc& doc = *m_pDoc;
    CEventChan& chan = *doc.GetEventChan(channel);
    if (!chan.Reset()) return 0;   // locked: it has said so
    chan.SetType(4);
    doc.SetEventChanParent(channel, trace);
    doc.SetEventChanName(channel, label);
    doc.SetEventChanDescription(channel, description);
    chan.SetEdited(0);
    doc.SetModifiedFlag(true);   // the channel was emptied and renamed even when nothing is found
    // samples[0] belongs to position start, and count may not run past the vector. The size is
    // capped at INT_MAX before the cast.
    if (!samples.empty()) count = std::min(count, int(std::min<std::size_t>(samples.size(), INT_MAX)));
    if (count <= 0) return 0;

    std::vector<std::pair<int, int>> found;
    if (!samples.empty()) {
        found = FindExcursions(samples.data(), start, count);
    } else {
        // From the document, a chunk at a time.
        SThresholdScan scan(*this, start);
        constexpr int kChunk = 65536;
        std::vector<float> chunk(std::size_t(std::min(count, kChunk)));
        doc.SetReadPosition(start);
        for (int done = 0; done < count;) {
            const int n = std::min(kChunk, count - done);
            for (int i = 0; i < n; ++i) chunk[std::size_t(i)] = doc.GetSample(trace);
            scan.Feed(chunk.data(), start + done, n);
            done += n;
        }
        scan.Finish(start + count);
        found = std::move(scan.found);
    }
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(found.size());
    for (const auto& [onset, end] : found) events.push_back(std::make_unique<CEventSK>(onset, end, -1.0f, 0, 0));
    if (!chan.AddEvents(std::move(events))) return 0;
    doc.SetModifiedFlag(true);
    return int(found.size());
}
