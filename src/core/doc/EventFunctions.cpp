/*
 * Computes values from a channel's events and from the trace samples inside them, and edits events
 * in place. The trace statistics share one path: ReadEvent resolves the trace and copies the
 * event's samples, a numeric helper reduces them, and the GetChannel routines repeat the per-event
 * call for the whole channel. A missing trace or event shows in the result, for example as an SD
 * or lag of -1. Merging and cropping refuse a locked channel and delete only after they have
 * settled which events go.
 */
#include "doc/EventFunctions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "doc/EventChans.h"
#include "doc/EventStats.h"
#include "doc/SampleReader.h"
#include "doc/TraceSearch.h"
#include "numerics/SignalHelpers.h"
#include "platform/GdiTypes.h"

namespace {

// The trace to read: -1 means the channel's parent; -1 again (or no such trace) means none.
int ResolveTrace(const ISampleReader& doc, const CEventChan& chan, int trace)
{
    if (trace == -1)
        trace = chan.GetParentTrace();
    return trace >= 0 && trace < doc.GetNumTraces() ? trace : -1;
}

// The event's samples of the trace; false without a trace or event.
bool ReadEvent(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::vector<float>& out)
{
    // Cleared before the checks, so a failure leaves out empty. An event of no length returns true
    // with an empty out, which is why callers that need a sample also test for empty.
    out.clear();
    trace = ResolveTrace(doc, chan, trace);
    const CEventSK* e = chan.GetEvent(idx);
    if (trace < 0 || !e)
        return false;
    const int n = std::max(e->GetDuration(), 0);
    out.resize(std::size_t(n));
    doc.ReadSamples(trace, e->GetStart(), n, out.data());
    return true;
}

// A real SD can't be negative, so -1 marks that there is no value; the 0 beside it means nothing
// on its own.
constexpr std::pair<double, double> kNoTrace{0.0, -1.0};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Event times

std::vector<CEventSK*> GetEventsInRange(const CEventChan& chan, int startPos, int endPos, int from)
{
    std::vector<CEventSK*> out;
    const int first = chan.FindEventAtOrAfter(startPos, from);
    if (first < 0)
        return out;
    const int last = chan.FindLastEventEndingBy(endPos, first);
    for (int i = first; i <= last; ++i)
        out.push_back(chan.GetEvent(i));
    return out;
}

void GetEventIntervalStats(const std::vector<CEventSK*>& events, double& mean, double& sd)
{
    if (events.size() < 2) {
        mean = 0.0;
        sd = -1.0;
        return;
    }
    std::vector<int> intervals;
    // Intervals run from start to start, so n events give n - 1 of them: starts 100, 150 and 230
    // give 50 and 80, with mean 65.
    for (std::size_t i = 1; i < events.size(); ++i)
        intervals.push_back(WrapSub(events[i]->GetStart(), events[i - 1]->GetStart()));
    MeanAndSD(intervals.data(), int(intervals.size()), mean, sd);
}

void GetEventDurationStats(const std::vector<CEventSK*>& events, double& mean, double& sd)
{
    if (events.empty()) {
        mean = 0.0;
        sd = -1.0;
        return;
    }
    std::vector<int> durations;
    for (const CEventSK* e : events)
        durations.push_back(e->GetDuration());
    MeanAndSD(durations.data(), int(durations.size()), mean, sd);
}

std::vector<int> GetEventDurationQuartiles(const CEventChan& chan)
{
    std::vector<int> durations;
    for (int i = 0; i < chan.GetNumEvents(); ++i)
        durations.push_back(chan.GetEventDuration(i));
    return Quartiles(durations);
}

// ---------------------------------------------------------------------------------------------------
// A trace inside one event

void GetEventSamplesVector(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::vector<float>& out)
{
    ReadEvent(doc, chan, idx, trace, out);
}

void GetEventSamplesFloat(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::valarray<float>& out)
{
    std::vector<float> v;
    // On failure out keeps its old content, unlike the vector variant, which empties it.
    if (ReadEvent(doc, chan, idx, trace, v))
        out = std::valarray<float>(v.data(), v.size());
}

void GetEventSamplesDouble(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::valarray<double>& out)
{
    std::vector<float> v;
    if (!ReadEvent(doc, chan, idx, trace, v))
        return;
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = v[i];
}

std::pair<double, double> GetEventTraceMeanSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> v;
    if (!ReadEvent(doc, chan, idx, trace, v) || v.empty())
        return kNoTrace;
    double mean, sd;
    MeanAndSD(v, mean, sd);
    return {mean, sd};
}

double GetEventTraceSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    return GetEventTraceMeanSD(doc, chan, idx, trace).second;
}

std::pair<double, double> GetEventTraceMedianRobustSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::valarray<double> v;
    GetEventSamplesDouble(doc, chan, idx, trace, v);
    // GetEventSamplesDouble doesn't report failure, so the conditions under which ReadEvent fails
    // are tested again here.
    if (ResolveTrace(doc, chan, trace) < 0 || !chan.GetEvent(idx))
        return kNoTrace;
    double median = 0.0;
    const double s = RobustSD(v, median);
    return {median, s};
}

double GetEventTraceRobustSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    return GetEventTraceMedianRobustSD(doc, chan, idx, trace).second;
}

double GetEventTraceMedian(ISampleReader& doc, const CEventChan& chan, int idx, int trace)
{
    std::vector<float> v;
    if (!ReadEvent(doc, chan, idx, trace, v) || v.empty())
        return 0.0;
    return Median(v);
}

std::pair<float, int> GetEventAutoRhythm(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags)
{
    std::valarray<double> v;
    // Lag -1 marks a missing trace or event, which index 0 alone could not tell.
    if (ResolveTrace(doc, chan, trace) < 0 || !chan.GetEvent(idx))
        return {0.0f, -1};
    GetEventSamplesDouble(doc, chan, idx, trace, v);
    std::valarray<float> acf(lags > 0 ? std::size_t(lags) : 0);
    std::string message;
    return numerics::RhythmIndex(v, acf, message, false, nullptr);
}

float GetEventAutoRhythmIdx(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags)
{
    return GetEventAutoRhythm(doc, chan, idx, trace, lags).first;
}

int GetEventAutoRhythmLag(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags)
{
    return GetEventAutoRhythm(doc, chan, idx, trace, lags).second;
}

double GetEventAutoRhythmPeriod(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags)
{
    // Lag 50 at an interval of 0.5 gives 25. The failure lag of -1 comes through as minus one
    // interval, so test for a negative value rather than for -1.
    return GetEventAutoRhythmLag(doc, chan, idx, trace, lags) * doc.GetSampleInterval();
}

// ---------------------------------------------------------------------------------------------------
// One value per event

void GetChannelAutoRhythm(ISampleReader& doc, const CEventChan& chan, int trace, int lags, std::vector<float>& indices,
                          std::vector<int>& lagsOut)
{
    indices.clear();
    lagsOut.clear();
    // Without a trace both lists stay empty; otherwise they hold one entry per event, in event
    // order, so an index in them is an event index.
    if (ResolveTrace(doc, chan, trace) < 0)
        return;
    for (int i = 0; i < chan.GetNumEvents(); ++i) {
        const auto r = GetEventAutoRhythm(doc, chan, i, trace, lags);
        indices.push_back(r.first);
        lagsOut.push_back(r.second);
    }
}

void GetChannelTraceMeanSD(ISampleReader& doc, const CEventChan& chan, int trace, std::vector<float>& means,
                           std::vector<float>& sds)
{
    means.clear();
    sds.clear();
    if (ResolveTrace(doc, chan, trace) < 0)
        return;
    for (int i = 0; i < chan.GetNumEvents(); ++i) {
        const auto r = GetEventTraceMeanSD(doc, chan, i, trace);
        means.push_back(float(r.first));
        sds.push_back(float(r.second));
    }
}

void GetChannelTraceMedianRobustSD(ISampleReader& doc, const CEventChan& chan, int trace, std::vector<float>& medians,
                                   std::vector<float>& sds)
{
    medians.clear();
    sds.clear();
    if (ResolveTrace(doc, chan, trace) < 0)
        return;
    for (int i = 0; i < chan.GetNumEvents(); ++i) {
        const auto r = GetEventTraceMedianRobustSD(doc, chan, i, trace);
        medians.push_back(float(r.first));
        sds.push_back(float(r.second));
    }
}

void GetChannelTraceMedians(ISampleReader& doc, const CEventChan& chan, int trace, std::vector<float>& medians)
{
    medians.clear();
    if (ResolveTrace(doc, chan, trace) < 0)
        return;
    for (int i = 0; i < chan.GetNumEvents(); ++i)
        medians.push_back(float(GetEventTraceMedian(doc, chan, i, trace)));
}

// The caller must provide room for GetNumEvents() floats; the return value is the number written.
int GetEventDurArray(const ISampleReader& doc, const CEventChan& chan, float* out)
{
    for (int i = 0; i < chan.GetNumEvents(); ++i)
        out[i] = float(chan.GetEventDuration(i) * doc.GetSampleInterval());
    return chan.GetNumEvents();
}

int GetEventVariableArray(const CEventChan& chan, float* out)
{
    for (int i = 0; i < chan.GetNumEvents(); ++i)
        out[i] = chan.GetEvent(i)->GetValue();
    return chan.GetNumEvents();
}

// ---------------------------------------------------------------------------------------------------
// Channel edits

bool MergeOverlappingEvents(CEventChan& chan)
{
    if (chan.IsLocked())
        return false;
    std::vector<char> gone(std::size_t(chan.GetNumEvents()), 0);
    // Runs backwards so that a chain collapses into its first event: with 0-10, 8-20 and 20-30,
    // the second grows to 8-30 and then the first to 0-30. Touching events merge too.
    for (int i = chan.GetNumEvents() - 1; i >= 1; --i) {
        CEventSK& prev = *chan.GetEvent(i - 1);
        const CEventSK& cur = *chan.GetEvent(i);
        if (cur.GetStart() <= prev.GetEnd()) {
            prev.SetEnd(cur.GetEnd());
            gone[std::size_t(i)] = 1;
        }
    }
    // Deletion waits until the loop is done, because removing events earlier would shift the
    // indices that gone refers to.
    return chan.DeleteEventsWhere([&](int i, const CEventSK&) { return gone[std::size_t(i)] != 0; });
}

bool CropEventChannel(CEventChan& chan, int startPos, int endPos)
{
    // A locked channel is left as it is (one refusal) rather than cut part way.
    if (chan.IsLocked())
        return false;
    const int n = chan.GetNumEvents();
    int keepLast = -1;
    // Finds the last event that starts by endPos and trims only that one; later ones are deleted
    // below. Cropping 50-100, 90-120, 180-250 and 300-310 to 100-200 leaves 100-120 and 180-200.
    for (int i = n - 1; i >= 0; --i) {
        CEventSK& e = *chan.GetEvent(i);
        if (e.GetStart() <= endPos) {
            if (e.GetEnd() > endPos)
                e.SetEnd(endPos);
            keepLast = i;
            break;
        }
    }
    // The default for nothing left: with keepFirst beyond keepLast the deletion below matches
    // every event.
    int keepFirst = keepLast + 1;
    for (int i = 0; i <= keepLast; ++i) {
        if (chan.GetEvent(i)->GetEnd() > startPos) {
            keepFirst = i;
            break;
        }
    }
    chan.DeleteEventsWhere([&](int i, const CEventSK&) { return i < keepFirst || i > keepLast; });
    // Must follow the deletion, as only then is event 0 the first one kept.
    if (chan.GetNumEvents() > 0 && chan.GetEvent(0)->GetStart() <= startPos)
        chan.GetEvent(0)->SetStart(startPos);
    return true;
}

// Reads runs as alternating valid and invalid lengths, beginning with a valid one that may be 0:
// 100, 20, 50 gives events 0-100 and 120-170, while 0, 20, 50 gives just 20-70. A trailing invalid
// run without a partner is ignored.
bool AddEventsForValidRuns(CEventChan& chan, const std::vector<int>& runs)
{
    std::vector<std::unique_ptr<CEventSK>> events;
    if (runs.size() == 1) {
        events.push_back(std::make_unique<CEventSK>(0, runs[0], 0.0f, 0, 0));
    } else if (!runs.empty()) {
        if (runs[0] > 0)
            events.push_back(std::make_unique<CEventSK>(0, runs[0], 0.0f, 0, 0));
        long long pos = runs[0];
        for (std::size_t k = 1; k + 1 < runs.size(); k += 2) {
            const long long start = pos + runs[k];
            const long long end = start + runs[k + 1];
            events.push_back(std::make_unique<CEventSK>(int(start), int(end), 0.0f, 0, 0));
            pos = end;
        }
    }
    return chan.AddEvents(std::move(events));
}

bool AdjustEventToPeakLevels(CEventSK& ev, ISampleReader& doc, int trace, float startPercent, float endPercent)
{
    float maxA, valueA, maxB, valueB, valueP = 0.0f;
    const int a = FindTroughAfterPeak(doc, ev.GetStart(), trace, &maxA, &valueA);
    const int b = FindTroughBeforePeak(doc, ev.GetStart() + 1, trace, &maxB, &valueB);
    if (a < 0 || b < 0)
        return false;
    const int p = FindPeakAfterTrough(doc, b, trace, &valueP);
    if (p < 0)
        return false;
    const int n = doc.GetNumSamples(trace);
    int newStart;
    if (std::fabs(startPercent) < 1e-7f) {
        newStart = b;
    } else if (std::fabs(startPercent - 100.0f) < 1e-7f) {
        newStart = p;
    } else {
        // Level on the rising side between trough b (0 percent) and peak p (100 percent): values
        // 10 and 50 at 25 percent give 20. The new start is the sample just before the first one
        // that reaches the level, at the earliest b.
        const float level = valueB + (valueP - valueB) * startPercent / 100.0f;
        int k = b + 1;
        while (k < n && doc.ReadSample(trace, k) < level)
            ++k;
        if (k >= n)
            return false;
        newStart = k - 1;
    }
    int newEnd;
    if (std::fabs(endPercent) < 1e-7f) {
        // Ends are exclusive, so the + 1 keeps the trough sample itself inside the event.
        newEnd = a + 1;
    } else if (std::fabs(endPercent - 100.0f) < 1e-7f) {
        newEnd = p + 1;
    } else {
        // The falling side uses its own trough value, as the two troughs can differ in height. The
        // first sample at or below the level still belongs to the event.
        const float level = valueA + (valueP - valueA) * endPercent / 100.0f;
        int k = p + 1;
        while (k < n && doc.ReadSample(trace, k) > level)
            ++k;
        if (k >= n)
            return false;
        newEnd = k + 1;
    }
    // Written only after both searches have succeeded, so a false return leaves the event
    // unchanged.
    ev.SetStart(newStart);
    ev.SetEnd(newEnd);
    return true;
}

std::vector<int> GetEventColourClasses(const CEventChan& chan)
{
    std::map<COLORREF, int> cls;
    int next = 0;
    // Standard colours come first, in table order and only if in use, which leaves no gaps in the
    // numbers; the next loop numbers the others by first appearance. If the table began with red,
    // green, then events green, blue, red would give classes 1, 2, 0.
    for (COLORREF c : StandardEventColours)
        if (chan.CountEventsWithColour(c) > 0 && !cls.count(c))
            cls[c] = next++;
    for (int i = 0; i < chan.GetNumEvents(); ++i)
        if (!cls.count(chan.GetEventColour(i)))
            cls[chan.GetEventColour(i)] = next++;
    std::vector<int> out;
    out.reserve(std::size_t(chan.GetNumEvents()));
    for (int i = 0; i < chan.GetNumEvents(); ++i)
        out.push_back(cls[chan.GetEventColour(i)]);
    return out;
}
