#include "view/ViewEventEdits.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "view/MouseHitTests.h"

const char* const kInsertCursorsSwapped =
    "You have set the end-time cursor earlier than the start-time cursor; please swap them round";
const char* const kInsertNoSamples = "You did not include any sample points between the cursors. Ignoring.";
const char* const kInsertBoxNoSamples = "You did not include any sample points within your drag box. Ignoring.";

namespace {

// Channel chan when it is a channel and index one of its events, else null.
CEventChan* ViewEditChannel(CDataDoc& doc, int chan, int index)
{
    if (chan < 0 || chan >= kMaxEventChans)
        return nullptr;
    CEventChan* ch = doc.GetEventChan(chan);
    return index >= 0 && index < ch->GetNumEvents() ? ch : nullptr;
}

}   // namespace

SCursorEventSpan CursorEventSpan(double t0, double t1, double sampleInterval)
{
    SCursorEventSpan r;
    if (t0 > t1) {
        r.message = kInsertCursorsSwapped;
        return r;
    }
    if (!(sampleInterval > 0.0) || !std::isfinite(t0) || !std::isfinite(t1)) {
        r.message = kInsertNoSamples;
        return r;
    }
    const double a = std::ceil(t0 / sampleInterval), b = std::ceil(t1 / sampleInterval);
    if (a < -2.0e9 || b > 2.0e9 || b <= a) {
        r.message = kInsertNoSamples;
        return r;
    }
    r.ok = true;
    r.s0 = int(a);
    r.s1 = int(b);
    return r;
}

bool InsertViewEvent(CDataDoc& doc, int chan, int parentTrace, int s0, int s1)
{
    if (chan < 0 || chan >= kMaxEventChans)
        return false;
    CEventChan* ch = doc.GetEventChan(chan);
    if (ch->IsLocked())
        return false;
    doc.SetEventChanParent(chan, parentTrace);
    ch->SetEdited(1);
    return ch->AddEvent(std::make_unique<CEventSK>(s0, s1, 0.0f, 0, COLORREF(0)));
}

std::string InsertFromCursorsHistory(int chan, double t0, double t1)
{
    return StrFormat("Insert event into channel %s from cursors: on time = %lf, off time = %lf\r\n",
                        EventChanName(chan).c_str(), t0, t1);
}

std::string ContextDeleteEvent(CDataDoc& doc, int chan, int index)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch || !ch->DeleteEvent(index))
        return "";
    ch->SetEdited(1);
    return StrFormat("Context menu delete event %d, channel %s\r\n", index + 1, EventChanName(chan).c_str());
}

std::string ContextEditLabel(CDataDoc& doc, int chan, int index, const std::string& label)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch)
        return "";
    ch->GetEvent(index)->SetLabel(label);
    return StrFormat("Context menu add label %s to event %d, channel %s\r\n", label.c_str(), index + 1,
                        EventChanName(chan).c_str());
}

std::string ContextAddTag(CDataDoc& doc, int chan, int index, const std::string& label)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch)
        return "";
    ch->SetEventLabelAndTag(index, label, 1);
    return StrFormat("Context menu add tag %s to event %d, channel %s\r\n", label.c_str(), index + 1,
                        EventChanName(chan).c_str());
}

std::string ContextDelTag(CDataDoc& doc, int chan, int index)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch)
        return "";
    ch->ClearTag(index);
    return StrFormat("Context menu delete tag from event %d, channel %s\r\n", index + 1,
                        EventChanName(chan).c_str());
}

std::string ContextSetEventColour(CDataDoc& doc, int chan, int index, COLORREF colour)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch)
        return "";
    ch->SetEventColour(index, colour);
    return StrFormat("Context menu set colour of event %d, channel %s\r\n", index + 1,
                        EventChanName(chan).c_str());
}

std::string ContextMergeEvents(CDataDoc& doc, int chan, int index)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    // The lock is asked before the earlier event is extended, so a refusal changes nothing.
    if (!ch || index < 1 || ch->IsLocked())
        return "";
    const int end = ch->GetEventEnd(index);
    if (!ch->DeleteEvent(index))
        return "";
    ch->SetEventEnd(index - 1, std::max(end, ch->GetEventEnd(index - 1)));
    ch->SetEdited(1);
    return StrFormat("Context menu merge events %d, channel %s\r\n", index + 1, EventChanName(chan).c_str());
}

std::string ContextMoveEvent(CDataDoc& doc, int chan, int index, int dest)
{
    CEventChan* src = ViewEditChannel(doc, chan, index);
    if (!src || dest < 0 || dest >= kMaxEventChans || dest == chan)
        return "";
    CEventChan* dst = doc.GetEventChan(dest);
    // Both locks first: the copy and the deletion happen together or not at all.
    if (src->IsLocked() || dst->IsLocked())
        return "";
    auto copy = std::make_unique<CEventSK>(*src->GetEvent(index));
    if (!dst->AddEvent(std::move(copy)))
        return "";
    src->DeleteEvent(index);
    src->SetEdited(1);
    dst->SetEdited(1);
    return StrFormat("Context menu move event %d channel %s to channel %s\r\n", index + 1,
                        EventChanName(chan).c_str(), EventChanName(dest).c_str());
}

std::string DeleteEventChannel(CDataDoc& doc, int chan)
{
    if (chan < 0 || chan >= kMaxEventChans || !doc.GetEventChan(chan)->Reset())
        return "";
    return StrFormat("Delete event channel: %s\r\n", EventChanName(chan).c_str());
}

std::string DeleteEventChanQuestion(int chan, int numChansInUse)
{
    if (numChansInUse == 26 && chan >= 0 && chan < 26)
        return StrFormat("Are you sure you want to delete event channel %c?", char('a' + chan));
    return StrFormat("Are you sure you want to delete event channel %d?", chan + 1);
}

std::vector<double> DistributedEventChanPositions(int n, float dataAreaFraction)
{
    std::vector<double> pos;
    if (n <= 0)
        return pos;
    const float step = std::fabs(dataAreaFraction - 1.0f) < 1e-7f ? 1.0f / float(n + 1)
                                                                   : (1.0f - dataAreaFraction) / float(n + 1);
    for (int k = 0; k < n; ++k)
        pos.push_back(double(step * float(k + 1)));
    return pos;
}

int DistributeEventChans(CDataDoc& doc, int numChans, float dataAreaFraction)
{
    std::vector<int> shown;
    for (int c = 0; c < std::min(numChans, kMaxEventChans); ++c)
        if (doc.GetNumEvents(c) > 0 && doc.IsEventChanShown(c))
            shown.push_back(c);
    const std::vector<double> pos = DistributedEventChanPositions(int(shown.size()), dataAreaFraction);
    for (std::size_t k = 0; k < shown.size(); ++k)
        doc.SetEventChanDisplayPos(shown[k], pos[k]);
    return int(shown.size());
}

std::string EventWaveformsText(CDataDoc& doc, int start, int end)
{
    const int traces = doc.GetNumTraces();
    std::string text = "time\t";
    for (int t = 0; t < traces; ++t)
        text += StrFormat("Tr %d\t", t + 1);
    text += "\r\n";
    start = std::max(start, 0);
    end = traces > 0 ? std::min(end, doc.GetNumSamples(0)) : start;
    doc.SetReadPosition(start);
    for (int s = start; s < end; ++s) {
        text += StrFormat("%.2lf\t", doc.SampleToTime(s));
        for (int t = 0; t < traces; ++t)
            text += StrFormat("%.3f\t", double(doc.GetSampleValue(t, s)));
        text += "\r\n";
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Edits with the mouse

SSampleSpan ClickEventSpan(int clickSample, float widthMs, double sampleInterval, bool centred)
{
    const double wd = sampleInterval > 0.0 ? std::round(double(widthMs) / sampleInterval) : 0.0;
    const int w = int(std::clamp(wd, 0.0, 1.0e9));
    SSampleSpan span;
    span.start = centred ? std::max(clickSample - w / 2, 0) : std::max(clickSample, 0);
    span.end = span.start + std::max(w, 1);
    return span;
}

std::string MouseInsertFixed(CDataDoc& doc, int chan, int parentTrace, const SSampleSpan& span, float widthMs)
{
    if (!InsertViewEvent(doc, chan, parentTrace, span.start, span.end))
        return "";
    return StrFormat("Mouse add fixed-width (%f ms) event to channel %s\r\n", double(widthMs),
                     EventChanName(chan).c_str());
}

std::string MouseInsertBox(CDataDoc& doc, int chan, int parentTrace, double t0, double t1)
{
    const SCursorEventSpan span = CursorEventSpan(std::min(t0, t1), std::max(t0, t1), doc.GetSampleInterval());
    if (!span.ok) {
        Host().MessageBox(kInsertBoxNoSamples, MB_ICONEXCLAMATION);
        return "";
    }
    if (!InsertViewEvent(doc, chan, parentTrace, span.s0, span.s1))
        return "";
    return StrFormat("Mouse add variable-width (%f ms) event to channel %s\r\n",
                     (span.s1 - span.s0) * doc.GetSampleInterval(), EventChanName(chan).c_str());
}

std::string MouseDeleteEvent(CDataDoc& doc, int chan, int index)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch || !ch->DeleteEvent(index))
        return "";
    ch->SetEdited(1);
    return StrFormat("Mouse del event %d in channel %s\r\n", index, EventChanName(chan).c_str());
}

std::string MouseAddTag(CDataDoc& doc, int chan, int index, const std::string& label)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch)
        return "";
    ch->SetEventLabelAndTag(index, label, 1);
    ch->SetEdited(1);
    return StrFormat("Mouse add tag to event %d in channel %s\r\n", index, EventChanName(chan).c_str());
}

std::string MouseDeleteTag(CDataDoc& doc, int chan, int index)
{
    CEventChan* ch = ViewEditChannel(doc, chan, index);
    if (!ch)
        return "";
    ch->ClearTag(index);
    ch->SetEdited(1);
    return StrFormat("Mouse delete tag from event %d in channel %s\r\n", index, EventChanName(chan).c_str());
}

std::string MouseDeleteChannelAt(CDataDoc& doc, int numChans, const CRect& drawArea, int y)
{
    for (int c = 0; c < std::min(numChans, kMaxEventChans); ++c) {
        if (doc.GetNumEvents(c) <= 0)
            continue;
        if (std::abs(y - EventChanYIn(drawArea, doc.GetEventChanDisplayPos(c))) >= 4)
            continue;
        if (!doc.GetEventChan(c)->Reset())
            return "";
        return StrFormat("Mouse delete event channel %s\r\n", EventChanName(c).c_str());
    }
    return "";
}

SEventBandSelection SelectEventsInBand(const CEventChanSet& chans, int numChans, const CRect& drawArea, int top,
                                       int bottom, double lo, double hi, bool byTime, double sampleInterval)
{
    SEventBandSelection sel;
    for (int c = 0; c < std::min(numChans, CEventChanSet::kNumEventChans); ++c) {
        if (chans.GetNumEvents(c) <= 0 || !chans.IsEventChanShown(c))
            continue;
        const int line = EventChanYIn(drawArea, chans.GetEventChanDisplayPos(c));
        if (line < top || line > bottom)
            continue;
        const CEventChan& ch = chans.GetEventChan(c);
        for (int i = 0; i < ch.GetNumEvents(); ++i) {
            double s = ch.GetEventStart(i), e = ch.GetEventEnd(i);
            if (byTime) {
                s *= sampleInterval;
                e *= sampleInterval;
            }
            if (s >= lo && e <= hi)
                sel.events.push_back(i);
        }
        if (!sel.events.empty()) {
            sel.chan = c;
            return sel;
        }
    }
    return sel;
}

namespace {

// The selection's channel when it is whole and the channel not locked (the lock shows its message).
CEventChan* ViewBandChannel(CDataDoc& doc, const SEventBandSelection& sel)
{
    if (sel.Empty() || sel.chan < 0 || sel.chan >= kMaxEventChans)
        return nullptr;
    CEventChan* ch = doc.GetEventChan(sel.chan);
    for (const int i : sel.events)
        if (i < 0 || i >= ch->GetNumEvents())
            return nullptr;
    return ch->IsLocked() ? nullptr : ch;
}

}   // namespace

std::string MouseGroupDelete(CDataDoc& doc, const SEventBandSelection& sel)
{
    CEventChan* ch = ViewBandChannel(doc, sel);
    if (!ch)
        return "";
    for (auto it = sel.events.rbegin(); it != sel.events.rend(); ++it)
        ch->DeleteEvent(*it);
    ch->SetEdited(1);
    return StrFormat("Mouse group delete events %d to %d in channel %s\r\n", sel.events.front() + 1,
                     sel.events.back() + 1, EventChanName(sel.chan).c_str());
}

std::string MouseGroupMerge(CDataDoc& doc, const SEventBandSelection& sel)
{
    CEventChan* ch = ViewBandChannel(doc, sel);
    if (!ch)
        return "";
    const int first = sel.events.front(), last = sel.events.back();
    if (sel.events.size() > 1) {
        const int end = ch->GetEventEnd(last);
        for (std::size_t k = sel.events.size() - 1; k >= 1; --k)
            ch->DeleteEvent(sel.events[k]);
        ch->SetEventEnd(first, std::max(end, ch->GetEventEnd(first)));
    }
    ch->SetEdited(1);
    return StrFormat("Mouse merge events in channel %s, from %d to %d\r\n", EventChanName(sel.chan).c_str(),
                     first + 1, last + 1);
}

std::string MouseGroupMove(CDataDoc& doc, const SEventBandSelection& sel, int dest)
{
    if (dest == sel.chan || dest < 0 || dest >= kMaxEventChans || sel.Empty())
        return "";
    CEventChan* dst = doc.GetEventChan(dest);
    if (dst->IsLocked())
        return "";
    CEventChan* src = ViewBandChannel(doc, sel);
    if (!src)
        return "";
    std::vector<std::unique_ptr<CEventSK>> copies;
    for (const int i : sel.events)
        copies.push_back(std::make_unique<CEventSK>(*src->GetEvent(i)));
    if (!dst->AddEvents(std::move(copies)))
        return "";
    for (auto it = sel.events.rbegin(); it != sel.events.rend(); ++it)
        src->DeleteEvent(*it);
    src->SetEdited(1);
    dst->SetEdited(1);
    return StrFormat("Mouse group move events %d to %d from channel %s to channel %s\r\n", sel.events.front() + 1,
                     sel.events.back() + 1, EventChanName(sel.chan).c_str(), EventChanName(dest).c_str());
}

// ---------------------------------------------------------------------------------------------------
// Whole-channel deletions

namespace {

int ViewChansInUse(int numChans)
{
    return std::clamp(numChans, 0, kMaxEventChans);
}

int ViewTotalEvents(const CDataDoc& doc)
{
    int n = 0;
    for (int c = 0; c < kMaxEventChans; ++c)
        n += doc.GetNumEvents(c);
    return n;
}

}   // namespace

std::string DeleteAllEvents(CDataDoc& doc)
{
    const int before = ViewTotalEvents(doc);
    doc.ResetAllEventChans();
    return ViewTotalEvents(doc) != before ? "Delete all events in all channels\r\n" : "";
}

std::string DeleteEventsByTag(CDataDoc& doc, int numChans, bool tagged)
{
    const int before = ViewTotalEvents(doc);
    for (int c = 0; c < ViewChansInUse(numChans); ++c) {
        CEventChan* ch = doc.GetEventChan(c);
        if (ch->GetNumEvents() == 0)
            continue;
        if (tagged)
            ch->DeleteTagged();
        else
            ch->DeleteUntagged();
    }
    if (ViewTotalEvents(doc) == before)
        return "";
    return tagged ? "Delete all tagged events\r\n" : "Delete all non-tagged events\r\n";
}

std::string ClearAllEventTags(CDataDoc& doc, int numChans)
{
    for (int c = 0; c < ViewChansInUse(numChans); ++c)
        doc.GetEventChan(c)->ClearAllTags();
    return "Delete all event tags\r\n";
}

void ClearAllEventLabels(CDataDoc& doc, int numChans)
{
    for (int c = 0; c < ViewChansInUse(numChans); ++c)
        doc.GetEventChan(c)->ClearAllLabels();
}

bool HasTaggedEvent(const CDataDoc& doc, int numChans)
{
    for (int c = 0; c < ViewChansInUse(numChans); ++c)
        for (int i = 0; i < doc.GetNumEvents(c); ++i)
            if (doc.GetEventTag(c, i) != 0)
                return true;
    return false;
}

bool HasLabelledEvent(const CDataDoc& doc, int numChans)
{
    for (int c = 0; c < ViewChansInUse(numChans); ++c)
        for (int i = 0; i < doc.GetNumEvents(c); ++i)
            if (!doc.GetEvent(c, i)->GetLabel().empty())
                return true;
    return false;
}
