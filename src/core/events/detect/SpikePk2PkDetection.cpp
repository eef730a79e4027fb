/*
 * Finds spikes as swings larger than a threshold inside a sliding window and writes them as events
 * to one channel. The threshold comes first, from the settings or from TraceMAD, then a single
 * pass over the trace in blocks collects the events. The channel is changed only after that pass,
 * so an invalid or locked destination leaves it untouched.
 */
#include "events/detect/SpikePk2PkDetection.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "events/detect/ThresholdDetection.h"
#include "platform/Host.h"

// Takes the median twice, first of the samples and then of their distances from it. For 1, 2, 3,
// 10 the median is 2.5, the distances are 1.5, 0.5, 0.5, 7.5, and the result is 1. An empty trace
// gives 0.
double TraceMAD(CDataDoc& doc, int trace)
{
    const int n = std::min(doc.GetNumSamples(trace), kThresholdStatsMaxSamples);
    std::vector<float> v(std::size_t(std::max(0, n)));
    doc.ReadSamples(trace, 0, int(v.size()), v.data());
    if (v.empty()) return 0.0;
    const auto median = [](std::vector<float>& x) {
        const std::size_t h = x.size() / 2;
        // Everything before position h is now no larger than x[h], so for an even count the lower
        // middle value is the maximum of that first part.
        std::nth_element(x.begin(), x.begin() + std::ptrdiff_t(h), x.end());
        const double hi = x[h];
        if (x.size() % 2) return hi;
        return (double(*std::max_element(x.begin(), x.begin() + std::ptrdiff_t(h))) + hi) / 2.0;
    };
    const double m = median(v);
    for (float& x : v) x = float(std::fabs(double(x) - m));
    return median(v);
}

int DetectSpikesPk2Pk(CDataDoc& doc, const cSpikePk2PkSettings& s)
{
    if (s.m_Trace < 0 || s.m_Trace >= doc.GetNumTraces() || s.m_DestChan < 0 || s.m_DestChan >= kMaxEventChans)
        return -1;
    CEventChan& chan = *doc.GetEventChan(s.m_DestChan);
    if (chan.IsLocked()) return -1;
    const double threshold =
        s.m_nSource == cSpikePk2PkSettings::kMAD ? s.m_nMult * TraceMAD(doc, s.m_Trace) : double(s.m_fThreshold);
    // At least one sample, so that neighbouring samples can still form a swing when the duration
    // comes to less than a sample.
    const int w = std::max(1, doc.TimeToSample(s.m_fDurationWindow));
    const int refractory = std::max(0, doc.TimeToSample(s.m_fRefractory));
    const int n = doc.GetNumSamples(s.m_Trace);
    // The extremes of the last w + 1 samples in two monotonic queues of (index, value).
    std::deque<std::pair<int, float>> hi, lo;
    std::vector<std::unique_ptr<CEventSK>> events;
    std::vector<float> buf(65536);
    int next = 0;   // the first sample the search may use
    for (int start = 0; start < n; start += int(buf.size())) {
        const int count = std::min(n - start, int(buf.size()));
        doc.ReadSamples(s.m_Trace, start, count, buf.data());
        for (int k = 0; k < count; ++k) {
            const int i = start + k;
            if (i < next) continue;
            const float v = buf[std::size_t(k)];
            // A NaN compares false with everything and would break the order of the queues.
            if (std::isnan(v)) continue;
            while (!hi.empty() && hi.back().second <= v) hi.pop_back();
            while (!lo.empty() && lo.back().second >= v) lo.pop_back();
            hi.emplace_back(i, v);
            lo.emplace_back(i, v);
            while (hi.front().first < i - w) hi.pop_front();
            while (lo.front().first < i - w) lo.pop_front();
            if (double(hi.front().second) - double(lo.front().second) > threshold) {
                const int a = std::min(hi.front().first, lo.front().first),
                          b = std::max(hi.front().first, lo.front().first);
                events.push_back(std::make_unique<CEventSK>(a, b + 1, 0.0f, 0, 0));
                // With extremes at 10 and 12 and a refractory period of 2 samples, the event is 10
                // to 13 and the search resumes at 15. The queues are emptied so that no later
                // swing is measured from a sample before that point.
                next = b + 1 + refractory;
                hi.clear();
                lo.clear();
            }
        }
    }
    // Counted here because the move below gives the events away.
    const int found = int(events.size());
    chan.DeleteAllEvents();
    chan.SetParentTrace(s.m_Trace);
    chan.AddEvents(std::move(events));
    chan.SetName(s.m_Description);
    chan.SetDescription(s.m_Label);
    doc.AppendHistory(
        MakeLogStartText() + "Spikes by peak-to-peak difference\r\n" +
        StrFormat("Trace: %d\r\nDestination event channel: %s\r\n", s.m_Trace + 1,
                  EventChanName(s.m_DestChan).c_str()) +
        StrFormat("Threshold: %f (%s)\r\nDuration window: %f\r\nRefractory period: %f\r\n\r\n", threshold,
                  s.m_nSource == cSpikePk2PkSettings::kMAD ? StrFormat("MAD x %d", s.m_nMult).c_str() : "user",
                  s.m_fDurationWindow, s.m_fRefractory));
    doc.OnEventChansChanged();
    return found;
}
