/*
 * Edits one event of a channel in place, or adds a new one. ApplySingleEventTiming works out the
 * new start and end in local variables, and changes the event only when every check of the chosen
 * mode and the lock test have passed. The timing, tag and colour edits finish in SingleEventDone,
 * which notifies the document and then adds a history entry. AddSingleEvent notifies the document
 * but writes no history.
 */
#include "events/edit/SingleEventEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventFunctions.h"
#include "doc/EventMeasures.h"
#include "events/edit/EventOpHelpers.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

const char* const kSingleEventTimesText =
    "Event start and end times must not be negative, and end time must be greater than start time.";
const char* const kSingleEventCursorsText = "You need at least 2 vertical cursors displayed.";
const char* const kSingleEventCursorsCloseText = "The cursors are too close: you need different on/off times";
const char* const kSingleEventParentText =
    "For this operation the event channel needs a parent trace and it doesn't have one.";
const char* const kSingleEventBracketRangeText =
    "Enter bracket parameters as percentage of trough-to-peak height (0-100).";
const char* const kSingleEventNoPeakText = "No peak found within event. No change.";
const char* const kSingleEventPointFracText = "Enter point location as fraction (0-1) of existing width.";

namespace {

// Always returns false, so a caller can show the message and refuse in one return statement.
bool SingleEventWarn(const char* text)
{
    Host().MessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The new (start, end) of modes 0, 2 and 3: refused when negative or not increasing.
bool SingleEventTimesValid(int s, int e) { return s >= 0 && e >= 0 && e > s; }

void SingleEventDone(CDataDoc& doc, const std::string& history)
{
    doc.OnEventChansChanged();
    doc.AppendHistory(history);
}

}  // namespace

// Returns the first sample at which the running sum of absolute values reaches half the total. For
// 1, 1, 4, 2 the total is 8 and the sums run 1, 2, 6, so the result is start + 2. A range shorter
// than two samples gives its start.
int FindCentreOfGravity(CDataDoc& doc, int trace, int start, int end)
{
    if (end - start < 2) return start;
    double total = 0.0;
    std::vector<double> abs;
    abs.reserve(std::size_t(end - start));
    for (int p = start; p < end; ++p) {
        const float v = doc.GetSampleValue(trace, p);
        // A NaN or infinite sample counts as 0, since it would otherwise spoil the total and every
        // comparison with it.
        const double a = std::isfinite(v) ? std::fabs(double(v)) : 0.0;
        abs.push_back(a);
        total += a;
    }
    double sum = 0.0;
    for (int k = 0; k < int(abs.size()); ++k) {
        sum += abs[std::size_t(k)];
        // When all values are 0 the test is 0 >= 0, which holds at the first sample and returns
        // start.
        if (sum >= total / 2.0) return start + k;
    }
    return start;
}

bool ApplySingleEventTiming(CDataDoc& doc, int chan, int idx, const cSingleEventTiming& t)
{
    CEventChan& ch = *doc.GetEventChan(chan);
    CEventSK* ev = ch.GetEvent(idx);
    if (!ev) return false;
    // The old length d is the unit for the relative mode and for the point fraction.
    const int s = ev->GetStart(), e = ev->GetEnd(), d = e - s;
    const float p1 = t.startParam, p2 = t.endParam;
    const int parent = ch.GetParentTrace();
    const bool hasParent = parent >= 0 && parent < doc.GetNumTraces();
    int ns = s, ne = e;
    std::string line;
    switch (t.mode) {
    case kTimingAbsolute:
        ns = doc.TimeToSample(p1);
        ne = doc.TimeToSample(p2);
        if (!SingleEventTimesValid(ns, ne)) return SingleEventWarn(kSingleEventTimesText);
        line = StrFormat("Absolute time: on = %f, off = %f\r\n", double(p1), double(p2));
        break;
    case kTimingCursors: {
        if (t.cursorTimes.size() < 2) return SingleEventWarn(kSingleEventCursorsText);
        const int c0 = doc.TimeToSample(t.cursorTimes[0]), c1 = doc.TimeToSample(t.cursorTimes[1]);
        // Compared in samples, not in ms: two cursors at different times can still fall on the
        // same sample, which would leave an event of no length.
        if (c0 == c1) return SingleEventWarn(kSingleEventCursorsCloseText);
        // The first two cursors may be in either order; the earlier one becomes the start.
        ns = std::min(c0, c1);
        ne = std::max(c0, c1);
        line = StrFormat("Time from cursors: on = %f, off = %f\r\n", std::min(t.cursorTimes[0], t.cursorTimes[1]),
                         std::max(t.cursorTimes[0], t.cursorTimes[1]));
        break;
    }
    case kTimingAdjust:
        // Both parameters are signed shifts in ms, each applied to its own edge.
        ns = s + doc.TimeToSample(p1);
        ne = e + doc.TimeToSample(p2);
        if (!SingleEventTimesValid(ns, ne)) return SingleEventWarn(kSingleEventTimesText);
        line = StrFormat("Absolute time adjust: on = %f, off = %f\r\n", doc.SampleToTime(ns), doc.SampleToTime(ne));
        break;
    case kTimingRelative:
        // Each edge moves by a fraction of the old length. An event from 100 to 200 with 0.1 and
        // -0.2 becomes 110 to 180.
        ns = s + numerics::RoundFloatToInt(float(d) * p1);
        ne = e + numerics::RoundFloatToInt(float(d) * p2);
        if (!SingleEventTimesValid(ns, ne)) return SingleEventWarn(kSingleEventTimesText);
        line = StrFormat("Relative time adjust: on = %f, off = %f\r\n", doc.SampleToTime(ns), doc.SampleToTime(ne));
        break;
    case kTimingBracket: {
        if (!hasParent) return SingleEventWarn(kSingleEventParentText);
        // Written as a negated range test so that NaN, which fails every comparison, is refused as
        // well.
        if (!(p1 >= 0.0f && p1 <= 100.0f && p2 >= 0.0f && p2 <= 100.0f))
            return SingleEventWarn(kSingleEventBracketRangeText);
        // The adjustment runs on a copy, so the real event keeps its times when no peak is found.
        CEventSK copy(*ev);
        if (!AdjustEventToPeakLevels(copy, doc, parent, p1, p2)) return SingleEventWarn(kSingleEventNoPeakText);
        ns = copy.GetStart();
        ne = copy.GetEnd();
        line = StrFormat("Bracket parent data peak: on = %f, off = %f\r\n", doc.SampleToTime(ns), doc.SampleToTime(ne));
        break;
    }
    case kTimingPoint:
        if (t.peakChoice == kPeakRelative) {
            if (!(p1 >= 0.0f && p1 <= 1.0f)) return SingleEventWarn(kSingleEventPointFracText);
            // Fraction 0.25 of an event from 100 to 200 places the point at 125. The parent trace
            // is not needed for this choice.
            ns = s + numerics::RoundFloatToInt(float(d) * p1);
            line = StrFormat("Point process from fraction %f: on = %f\r\n", double(p1), doc.SampleToTime(ns));
        } else {
            if (!hasParent) return SingleEventWarn(kSingleEventParentText);
            if (t.peakChoice == kPeakCentreOfGravity) {
                ns = FindCentreOfGravity(doc, parent, s, e);
                line = StrFormat("Point process from centre-of-gravity of parent trace %d: on = %f\r\n", parent,
                                 doc.SampleToTime(ns));
            } else {
                float value = 0.0f;
                ns = FindExtremeInRange(doc, s, e, parent, t.peakChoice == kPeakMax ? 0 : 1, &value);
                // No comparable sample in the event (only invalid ones): nothing to place the point on.
                if (ns < 0) return SingleEventWarn(kSingleEventNoPeakText);
                line = StrFormat(t.peakChoice == kPeakMax ? "Point process from maximum of parent trace %d: on = %f\r\n"
                                                          : "Point process from minimum of parent trace %d: on = %f\r\n",
                                 parent, doc.SampleToTime(ns));
            }
        }
        // A point is stored as an event one sample long, because the end must lie after the start.
        ne = ns + 1;
        break;
    default: return false;
    }
    // A locked channel keeps its events (its order could not be restored after the change).
    if (ch.IsLocked()) return false;
    ev->SetStart(ns);
    ev->SetEnd(ne);
    ch.SortEvents();   // every mode can move the start past a neighbour
    ch.SetEdited(1);
    // The sort may have given the event another place, so idx + 1 in the history is its number
    // before the edit.
    SingleEventDone(doc, MakeLogStartText() +
                             StrFormat("Edit single event: apply timing to event %d, channel %s\r\n", idx + 1,
                                       EventChanName(chan).c_str()) +
                             line + "\r\n");
    return true;
}

bool ApplySingleEventTag(CDataDoc& doc, int chan, int idx, int tag, const std::string& label)
{
    CEventSK* ev = doc.GetEventChan(chan)->GetEvent(idx);
    if (!ev) return false;
    ev->SetLabel(label);
    // Any non-zero tag is stored as 1. Neither label nor tag affects the start times, so no sort
    // follows.
    ev->SetTag(tag ? 1 : 0);
    SingleEventDone(doc, MakeLogStartText() + StrFormat("Edit single event: apply tag to event %d, channel %s\r\n\r\n",
                                                        idx + 1, EventChanName(chan).c_str()));
    return true;
}

bool ApplySingleEventColour(CDataDoc& doc, int chan, int idx, COLORREF colour)
{
    CEventSK* ev = doc.GetEventChan(chan)->GetEvent(idx);
    if (!ev) return false;
    ev->SetColour(colour);
    SingleEventDone(doc, MakeLogStartText() + StrFormat("Edit single event: apply colour to event %d, channel %s\r\n\r\n",
                                                        idx + 1, EventChanName(chan).c_str()));
    return true;
}

bool AddSingleEvent(CDataDoc& doc, const cNewSingleEvent& n)
{
    if (n.chan < 0 || n.chan >= kMaxEventChans) return false;
    // Times beyond what a sample index holds stay at its end, the event at least one sample long.
    const int start = std::min(TimeToSampleHeld(doc, n.onTime), INT_MAX - 1);
    // Added in double, so a short duration is not lost to float rounding when the onset is late.
    const int end = TimeToSampleHeld(doc, double(n.onTime) + double(n.duration));
    // A duration of zero or less still gives one sample: start 500 with duration 0 ends at 501.
    auto ev = std::make_unique<CEventSK>(start, std::max(end, start + 1), n.value, n.tag, n.colour);
    ev->SetLabel(n.label);
    CEventChan& ch = *doc.GetEventChan(n.chan);
    // When the channel refuses the event, it is not marked as edited and the document is not
    // notified.
    if (!ch.AddEvent(std::move(ev))) return false;
    ch.SetEdited(1);
    doc.OnEventChansChanged();
    return true;
}
