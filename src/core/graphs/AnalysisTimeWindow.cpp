/*
 * Turns a window mode and its times in ms into sample bounds, event index bounds or ms. For
 * samples and events the times first pass through AnalWndSample; event bounds then come from
 * linear scans that begin at the channel's first event. The displayed window is handed in with
 * each call, so the answers depend only on the arguments and the three settings. The two event
 * queries share one body and differ only in truncating or rounding.
 */
#include "graphs/AnalysisTimeWindow.h"

#include <algorithm>
#include <cstdint>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"

const char* const kAnalWndStartAfterEnd = "Start time must be before end time";

// Both ends must be negative: a displayed window such as (-5, 20) still counts as a view.
static bool AnalWndNoView(double viewStart, double viewEnd) { return viewStart < 0.0 && viewEnd < 0.0; }

// A time as a sample (rounded or truncated) plus extra, saturated at the int range: a time far past
// the recording stays far past it instead of turning into no sample at all.
static int AnalWndSample(const CDataDoc& doc, double ms, bool rounded, int extra = 0)
{
    const double x = ms / doc.GetSampleInterval();
    // The extra is added before CountToInt narrows the count, so the result with the extra
    // included is held to the int range.
    return numerics::CountToInt((rounded ? numerics::RoundToCount(x) : numerics::TruncToCount(x)) + extra);
}

std::pair<int, int> CAnalWndRange::GetSampleRange(const CDataDoc& doc, double viewStart, double viewEnd) const
{
    int first = 0, end = 0;
    switch (m_nMode) {
    case kWholeFile:
        return {0, doc.GetNumSamples(0)};
    case kVisible:
        if (AnalWndNoView(viewStart, viewEnd)) return {0, 0};
        first = AnalWndSample(doc, viewStart, true);
        // The extra sample makes the end exclusive: at 0.1 ms per sample, 1 to 2 ms gives (10,
        // 21), which is samples 10 to 20.
        end = AnalWndSample(doc, viewEnd, true, 1);
        break;
    case kUserTime:
        first = AnalWndSample(doc, m_fStart, true);
        end = AnalWndSample(doc, m_fEnd, true, 1);
        break;
    default:
        return {-1, -1};
    }
    // The start is clamped first and the end then raised to it, so reversed times or a window
    // before the recording give an empty range. The end may still lie past the last sample.
    first = std::max(first, 0);
    return {first, std::max(end, first)};
}

static int AnalWndFirstAtOrAfter(const CDataDoc& doc, int chan, int pos)
{
    const int n = doc.GetNumEvents(chan);
    for (int i = 0; i < n; ++i)
        if (doc.GetEventStart(chan, i) >= pos) return i;
    return -1;
}

static int AnalWndLastEndingBy(const CDataDoc& doc, int chan, int pos)
{
    const int n = doc.GetNumEvents(chan);
    int last = -1;
    for (int i = 0; i < n; ++i) {
        // One late end hides everything after it: with ends 10, 50, 30 and pos 40 the result is
        // index 0.
        if (doc.GetEventEnd(chan, i) > pos) break;
        last = i;
    }
    return last;
}

static std::pair<int, int> AnalWndEvents(const CAnalWndRange& w, const CDataDoc& doc, int chan, double viewStart,
                                         double viewEnd, bool rounded)
{
    if (chan < 0 || chan >= kMaxEventChans) return {-1, -1};
    auto conv = [&](double ms) { return AnalWndSample(doc, ms, rounded); };
    double a = 0.0, b = 0.0;
    switch (w.m_nMode) {
    case CAnalWndRange::kWholeFile:
        return {0, doc.GetNumEvents(chan) - 1};
    case CAnalWndRange::kVisible:
        // An empty range, for which a loop from first to last runs zero times; a bad channel or
        // mode gives (-1, -1) instead.
        if (AnalWndNoView(viewStart, viewEnd)) return {0, -1};
        a = viewStart;
        b = viewEnd;
        break;
    case CAnalWndRange::kUserTime:
        a = w.m_fStart;
        b = w.m_fEnd;
        break;
    default:
        return {-1, -1};
    }
    // The two ends are searched independently, so they can cross: events 10-20 and 30-40 with a
    // window of 22 to 28 give (1, 0), which is empty.
    return {AnalWndFirstAtOrAfter(doc, chan, conv(a)), AnalWndLastEndingBy(doc, chan, conv(b))};
}

std::pair<int, int> CAnalWndRange::GetEventRange(const CDataDoc& doc, int chan, double viewStart, double viewEnd) const
{
    // At 0.1 ms per sample, 1.96 ms becomes sample 19 here and 20 in GetDocEventRange.
    return AnalWndEvents(*this, doc, chan, viewStart, viewEnd, false);
}

std::pair<int, int> CAnalWndRange::GetDocEventRange(const CDataDoc& doc, int chan, double viewStart,
                                                    double viewEnd) const
{
    return AnalWndEvents(*this, doc, chan, viewStart, viewEnd, true);
}

std::pair<float, float> CAnalWndRange::GetTimeRange(const CDataDoc& doc, double viewStart, double viewEnd) const
{
    switch (m_nMode) {
    case kWholeFile: return {0.0f, float(doc.GetDuration())};
    // Without a view this passes (-1, -1) through, the same pair an unknown mode gives.
    case kVisible: return {float(viewStart), float(viewEnd)};
    case kUserTime: return {m_fStart, m_fEnd};
    default: return {-1.0f, -1.0f};
    }
}

int FindEventAtOrAfterTime(const CDataDoc& doc, int chan, double ms)
{
    if (chan < 0 || chan >= kMaxEventChans) return -1;
    return AnalWndFirstAtOrAfter(doc, chan, AnalWndSample(doc, ms, true));
}

int FindLastEventEndingByTime(const CDataDoc& doc, int chan, double ms)
{
    if (chan < 0 || chan >= kMaxEventChans) return -1;
    return AnalWndLastEndingBy(doc, chan, AnalWndSample(doc, ms, true));
}
