/*
 * Works on whole event channels given as lists of zero-based indices: copying or moving them,
 * recolouring them, or gathering them into consecutive channels, and also colours single events by
 * time. MoveCopyEventChans gets its destinations from EventMapTargets and has EventMapTargetsFree
 * check them before it writes. The channel operations test the whole request first, so a refusal
 * shows its message and changes nothing. After the work OnEventChansChanged is called once; the
 * map's edits also add a history entry, while re-ordering and colouring by time do not.
 */
#include "events/edit/EventChanMap.h"

#include <algorithm>
#include <memory>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Host.h"

const char* const kReorderEmptyText = "No event channels selected for re-ordering";
const char* const kReorderPastEndText =
    "The re-ordered channels would pass the last event channel (999). Choose an earlier start channel or fewer channels.";
const char* const kMapNoSourceText = "Select source channels before trying to Copy or Move.";
const char* const kMapNoTargetText = "Select start of destination range before trying to Copy or Move.";
// Covers two refusals, because EventMapTargetsFree gives one answer for an occupied target and for
// one out of range.
const char* const kMapOverlapText =
    "There is overlap between the source and destination ranges (or out of space). Abandoning.";
const char* const kMapNoColourListText = "Select the channels you want to colour first.";
const char* const kMapModeNoteText =
    "Note: you are currently running in 26-channel mode for events (see File: General options).\n"
    "The Map dialog operates in 999-channel mode.\n"
    "If you use the dialog to activate channels with IDs higher than 26 this mode will be maintained when you exit "
    "the dialog.";

// Expects ascending indices; j runs to the end of each consecutive stretch. For example 0, 1, 2, 5
// gives "1-3 6 " with the trailing blank, and an empty list gives an empty text.
std::string FormatEventMapList(const std::vector<int>& indices)
{
    std::string out;
    std::size_t i = 0;
    while (i < indices.size()) {
        std::size_t j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1) ++j;
        out += std::to_string(indices[i] + 1);
        if (j > i) out += "-" + std::to_string(indices[j] + 1);
        if (indices[j] >= kMaxEventChans - 1) break;   // channel 999 ends the text
        out += ' ';
        i = j + 1;
    }
    return out;
}

// The result runs parallel to sources, and the first source is the anchor for the gaps. With
// sources 2, 3, 7 and start 10 the targets are 10, 11, 12 compacted, or 10, 11, 15 with gaps kept.
std::vector<int> EventMapTargets(const std::vector<int>& sources, int targetStart, bool compact)
{
    std::vector<int> targets;
    if (targetStart < 0 || sources.empty()) return targets;
    for (std::size_t k = 0; k < sources.size(); ++k)
        targets.push_back(compact ? targetStart + int(k) : targetStart + (sources[k] - sources[0]));
    return targets;
}

// The range test comes before GetNumEvents, so an index outside the channels never reaches the
// document. A source holding events counts as occupied too: moving indices 2 and 3 to start at 3
// is refused if 3 holds events. An empty list passes, so callers must rule it out themselves.
bool EventMapTargetsFree(const CDataDoc& doc, const std::vector<int>& targets)
{
    return std::all_of(targets.begin(), targets.end(),
                       [&doc](int t) { return t >= 0 && t < kMaxEventChans && doc.GetNumEvents(t) == 0; });
}

bool MoveCopyEventChans(CDataDoc& doc, const std::vector<int>& sources, int targetStart, bool compact, bool move)
{
    if (sources.empty()) {
        Host().MessageBox(kMapNoSourceText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::vector<int> targets = EventMapTargets(sources, targetStart, compact);
    // The sources are known not to be empty here, so no targets means that the start is negative.
    if (targets.empty()) {
        Host().MessageBox(kMapNoTargetText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!EventMapTargetsFree(doc, targets)) {
        Host().MessageBox(kMapOverlapText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    for (std::size_t k = 0; k < sources.size(); ++k) doc.GetEventChan(targets[k])->Copy(*doc.GetEventChan(sources[k]));
    if (move)
        for (int s : sources) doc.GetEventChan(s)->Reset();
    doc.OnEventChansChanged();
    doc.AppendHistory(MakeLogStartText() +
                      (move ? "Move event channels using Map edit facility: " : "Copy event channels using Map edit facility: ") +
                      (compact ? "compacting" : "not compacting") + "\r\n\r\n");
    return true;
}

bool SetEventChansColour(CDataDoc& doc, const std::vector<int>& chans, COLORREF colour)
{
    if (chans.empty()) {
        Host().MessageBox(kMapNoColourListText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    for (int c : chans) doc.GetEventChan(c)->SetColour(colour);
    doc.OnEventChansChanged();
    doc.AppendHistory(MakeLogStartText() + "Changed colour of event channels using Map edit facility\r\n\r\n");
    return true;
}

bool ReorderEventChans(CDataDoc& doc, const std::vector<int>& list, int start)
{
    if (list.empty()) {
        Host().MessageBox(kReorderEmptyText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The sum is one past the last index written, so with 999 channels a start of 997 takes two
    // channels but not three.
    if (start < 0 || start + int(list.size()) > kMaxEventChans) {
        Host().MessageBox(kReorderPastEndText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The destination range may include listed channels, so all are copied aside before the first
    // write. With list 1, 0 and start 0, copying directly would overwrite channel 0 before it was
    // read and leave both channels with the contents of 1.
    std::vector<std::unique_ptr<CEventChan>> scratch;
    scratch.reserve(list.size());
    for (int c : list) {
        auto copy = std::make_unique<CEventChan>();
        copy->SetDocument(&doc);
        copy->Copy(*doc.GetEventChan(c));
        scratch.push_back(std::move(copy));
    }
    for (std::size_t k = 0; k < scratch.size(); ++k) {
        CEventChan& dest = *doc.GetEventChan(start + int(k));
        if (dest.Reset()) dest.Copy(*scratch[k]);   // a locked channel has said so; the others go on
    }
    doc.OnEventChansChanged();   // marks the document modified: its channels changed
    return true;
}

// Events must lie wholly inside the range. For 10 to 50 ms and events at 5-12, 20-30 and 45-55,
// only the second is coloured. The walk stops at the first event that ends at or after t2, and a
// negative index from the search means nothing to colour. Views are not told here; that is left to
// the caller.
int ColourEventsInTimeRange(CDataDoc& doc, int chan, double t1, double t2, COLORREF colour)
{
    CEventChan& ch = *doc.GetEventChan(chan);
    int i = ch.FindEventAtOrAfter(TimeToSampleHeld(doc, t1), 0);
    int n = 0;
    for (; i >= 0 && i < ch.GetNumEvents() && doc.SampleToTime(ch.GetEventEnd(i)) < t2; ++i, ++n)
        ch.SetEventColour(i, colour);
    return n;
}

int SetEventColoursFromTime(CDataDoc& doc, const cEventColourFromTime& s)
{
    int n = 0;
    if (s.mode == 0) {
        n = ColourEventsInTimeRange(doc, s.target, s.first, s.last, s.colour);
    } else if (s.mode == 1) {
        const CEventChan& m = *doc.GetEventChan(s.marker);
        // The count adds up over the marker events, so a target event inside two overlapping
        // markers is counted twice.
        for (int i = 0; i < m.GetNumEvents(); ++i)
            n += ColourEventsInTimeRange(doc, s.target, float(doc.SampleToTime(m.GetEventStart(i))),
                                         float(doc.SampleToTime(m.GetEventEnd(i))), s.colour);
    } else {
        n = ColourEventsInTimeRange(doc, s.target, s.viewStart, s.viewEnd, s.colour);
    }
    doc.OnEventChansChanged();
    return n;
}

bool EventChansFitLetters(const CDataDoc& doc)
{
    // Index 26 is the 27th channel, the first one the 26-channel mode cannot show.
    for (int c = 26; c < kMaxEventChans; ++c)
        if (doc.GetNumEvents(c) > 0) return false;
    return true;
}
