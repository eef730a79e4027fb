#include "view/ViewJumps.h"

#include <algorithm>
#include <vector>

#include "doc/DataDoc.h"

int g_NavEventChan = -1;

namespace {

bool PassesKind(const CEventSK& ev, int kind)
{
    switch (kind) {
    case kJumpTaggedEvent: return ev.GetTag() != 0;
    case kJumpLabelledEvent: return ev.HasLabel();
    default: return true;
    }
}

// The channels a search covers, clipped to the document's channels.
void ChannelRange(int chan, int numChans, int& first, int& last)
{
    if (chan >= 0) {
        first = chan;
        last = std::min(chan, kMaxEventChans - 1);
    } else {
        first = 0;
        last = std::min(numChans, kMaxEventChans) - 1;
    }
}

std::vector<double> AnnotationTimes(const CDataDoc& doc, const std::function<bool(int)>& traceVisible)
{
    std::vector<double> times;
    const int traces = std::min(doc.GetNumTraces(), kMaxTraces);
    for (int t = 0; t < traces; ++t) {
        if (traceVisible && !traceVisible(t))
            continue;
        for (int i = 0; i < doc.GetNumTraceAnnotations(t); ++i)
            times.push_back(doc.GetTraceAnnotation(t, i)->m_Time);
    }
    std::sort(times.begin(), times.end());
    return times;
}

}   // namespace

namespace {

// next: per channel the first event in list order that passes the filter and starts after the
// sample of t + 0.001 ms, the earliest of those; otherwise the last one starting before the sample
// of t - 0.001 ms, the latest of those.
double SearchEvents(const CDataDoc& doc, double t, int kind, int chan, int numChans, bool next)
{
    const int p = doc.TimeToSample(next ? t + 0.001 : t - 0.001);
    int first = 0, last = -1;
    ChannelRange(chan, numChans, first, last);
    bool found = false;
    int best = 0;
    for (int c = first; c <= last; ++c) {
        const CEventChan& ch = *doc.GetEventChan(c);
        const int n = ch.GetNumEvents();
        for (int k = 0; k < n; ++k) {
            const CEventSK& ev = *ch.GetEvent(next ? k : n - 1 - k);
            const int start = ev.GetStart();
            if ((next ? start > p : start < p) && PassesKind(ev, kind)) {
                if (!found || (next ? start < best : start > best))
                    best = start;
                found = true;
                break;
            }
        }
    }
    return found ? doc.SampleToTime(best) : -1.0;
}

}   // namespace

double GetTimeOfNextTypeEvent(const CDataDoc& doc, double t, int kind, int chan, int numChans)
{
    return SearchEvents(doc, t, kind, chan, numChans, true);
}

double GetTimeOfPrevTypeEvent(const CDataDoc& doc, double t, int kind, int chan, int numChans)
{
    return SearchEvents(doc, t, kind, chan, numChans, false);
}

double GetNextMarkerTime(const CDataDoc& doc, double t)
{
    for (int i = 0; i < doc.GetNumMarkers(); ++i)
        if (doc.GetMarker(i)->m_Time > t + 0.01)
            return doc.GetMarker(i)->m_Time;
    return -1.0;
}

double GetPrevMarkerTime(const CDataDoc& doc, double t)
{
    for (int i = doc.GetNumMarkers() - 1; i >= 0; --i)
        if (doc.GetMarker(i)->m_Time < t - 0.01)
            return doc.GetMarker(i)->m_Time;
    return -1.0;
}

double GetNextAnnotationTime(const CDataDoc& doc, double t, const std::function<bool(int)>& traceVisible)
{
    for (double a : AnnotationTimes(doc, traceVisible))
        if (a > t)
            return a;
    return -1.0;
}

double GetPrevAnnotationTime(const CDataDoc& doc, double t, const std::function<bool(int)>& traceVisible)
{
    const std::vector<double> times = AnnotationTimes(doc, traceVisible);
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (*it < t)
            return *it;
    return -1.0;
}

std::optional<double> JumpStart(double found, const cJumpWindow& win)
{
    if (found < 0.0)
        return std::nullopt;
    const double t = win.focus ? found : found - win.Width() / 2.0;
    return std::max(t, 0.0);
}

namespace {

double Search(const CDataDoc& doc, double from, const cJumpQuery& q)
{
    switch (q.target) {
    case kJumpMarker:
        return q.next ? GetNextMarkerTime(doc, from) : GetPrevMarkerTime(doc, from);
    case kJumpAnnotation:
        return q.next ? GetNextAnnotationTime(doc, from, q.traceVisible)
                      : GetPrevAnnotationTime(doc, from, q.traceVisible);
    default:
        return q.next ? GetTimeOfNextTypeEvent(doc, from, q.kind, q.chan, q.numChans)
                      : GetTimeOfPrevTypeEvent(doc, from, q.kind, q.chan, q.numChans);
    }
}

}   // namespace

double FindJumpItem(const CDataDoc& doc, const cJumpWindow& win, const cJumpQuery& q)
{
    return Search(doc, win.FocusTime(), q);
}

std::optional<double> FindJumpStart(const CDataDoc& doc, const cJumpWindow& win, const cJumpQuery& q)
{
    double from = win.FocusTime();
    if (q.target == kJumpAnnotation) {
        const double half = doc.GetSampleInterval() / 2.0;
        from += q.next ? half : -half;
    }
    return JumpStart(Search(doc, from, q), win);
}

double CentredStartFor(double eventTime, double width)
{
    return std::max(eventTime - width / 2.0, 0.0);
}
