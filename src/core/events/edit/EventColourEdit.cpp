/*
 * Edits the events of a channel picked out by exact colour (delete, crop, copy to another channel,
 * recolour), and sets event tags and labels. Crop and copy build the new events as separate
 * objects before the old ones are deleted, so the new list never depends on events already gone.
 * If the channel refuses the change they return false before anything is marked, announced or
 * logged. Successful colour edits finish in ColourEditDone, whereas the tag functions only
 * announce the change and write no history.
 */
#include "events/edit/EventColourEdit.h"

#include <memory>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"

const char* const kColourCopySameChanText = "You cannot copy events to the same channel as the source.";

namespace {

// The entries passed in already end with a line break, so the one added here leaves a blank line
// after each. Call it only once the edit has succeeded, since it both tells the document and logs.
void ColourEditDone(CDataDoc& doc, const std::string& entry)
{
    doc.OnEventChansChanged();
    doc.AppendHistory(MakeLogStartText() + entry + "\r\n");
}

// Returns copies owned by the caller, in channel order, so they outlive a DeleteAllEvents on the
// channel they came from.
std::vector<std::unique_ptr<CEventSK>> CopiesWithColour(const CEventChan& ch, COLORREF colour)
{
    std::vector<std::unique_ptr<CEventSK>> out;
    for (int i = 0; i < ch.GetNumEvents(); ++i)
        if (ch.GetEventColour(i) == colour) out.push_back(std::make_unique<CEventSK>(*ch.GetEvent(i)));
    return out;
}

}  // namespace

bool DeleteEventsWithColour(CDataDoc& doc, int chan, COLORREF colour)
{
    CEventChan& ch = *doc.GetEventChan(chan);
    if (!ch.DeleteEventsWhere([colour](int, const CEventSK& e) { return e.GetColour() == colour; })) return false;
    ch.SetEdited(1);
    ColourEditDone(doc, StrFormat("Delete events from channel %s using colours\r\n", EventChanName(chan).c_str()));
    return true;
}

bool CropEventsToColour(CDataDoc& doc, int chan, COLORREF colour)
{
    CEventChan& ch = *doc.GetEventChan(chan);
    // Must come before the deletion, which destroys the originals. If no event has the colour, the
    // channel ends up empty.
    auto kept = CopiesWithColour(ch, colour);
    if (!ch.DeleteAllEvents()) return false;
    ch.AddEvents(std::move(kept));
    ch.SetEdited(1);
    ColourEditDone(doc, StrFormat("Crop events from channel %s using colours\r\n", EventChanName(chan).c_str()));
    return true;
}

bool CopyEventsWithColour(CDataDoc& doc, int chan, COLORREF colour, int dest)
{
    if (dest == chan) {
        Host().MessageBox(kColourCopySameChanText, MB_OK | MB_ICONSTOP);
        return false;
    }
    CEventChan& src = *doc.GetEventChan(chan);
    CEventChan& d = *doc.GetEventChan(dest);
    auto copies = CopiesWithColour(src, colour);
    // An empty destination takes over the source's parameters along with the events; one that
    // already holds events keeps its own.
    if (d.GetNumEvents() == 0) {
        if (!d.CopyParamsFrom(src)) return false;
        d.AddEvents(std::move(copies));
    } else {
        // Both lists in order of start; an event that overlaps one of the other list joins it.
        std::vector<std::unique_ptr<CEventSK>> merged;
        std::size_t i = 0, j = 0;
        const int n1 = d.GetNumEvents();
        // Each pass takes the earlier event of the two lists, or one from each when they meet;
        // once one list runs out, the rest of the other follows.
        while (int(i) < n1 || j < copies.size()) {
            if (j >= copies.size()) {
                merged.push_back(std::make_unique<CEventSK>(*d.GetEvent(int(i++))));
            } else if (int(i) >= n1) {
                merged.push_back(std::move(copies[j++]));
            } else {
                const CEventSK& a = *d.GetEvent(int(i));
                const CEventSK& b = *copies[j];
                // The comparison is strict, so events that merely touch are joined: 100-200 and
                // 200-250 become 100-250.
                if (a.GetEnd() < b.GetStart()) {
                    merged.push_back(std::make_unique<CEventSK>(a));
                    ++i;
                } else if (b.GetEnd() < a.GetStart()) {
                    merged.push_back(std::move(copies[j++]));
                } else {
                    // Only the span comes from the two events; the joined one starts with value 0
                    // and inherits neither colour nor label.
                    merged.push_back(std::make_unique<CEventSK>(std::min(a.GetStart(), b.GetStart()),
                                                                std::max(a.GetEnd(), b.GetEnd()), 0.0f, 0, 0));
                    ++i;
                    ++j;
                }
            }
        }
        // The merge read the destination's events through references into the channel, so they can
        // be deleted only now that merged holds its own copies.
        if (!d.DeleteAllEvents()) return false;
        d.AddEvents(std::move(merged));
    }
    d.SetEdited(1);
    ColourEditDone(doc, StrFormat("Copy events from channel %s to channel %s using colours\r\n",
                                  EventChanName(chan).c_str(), EventChanName(dest).c_str()));
    return true;
}

// Recolours in place and does not set the edited mark, unlike the other colour edits. The history
// entry is written and true returned even when no event had the colour.
bool ChangeEventColour(CDataDoc& doc, int chan, COLORREF colour, COLORREF newColour)
{
    CEventChan& ch = *doc.GetEventChan(chan);
    for (int i = 0; i < ch.GetNumEvents(); ++i)
        if (ch.GetEventColour(i) == colour) ch.SetEventColour(i, newColour);
    ColourEditDone(doc, StrFormat("Change colour of events in channel %s using colours\r\n", EventChanName(chan).c_str()));
    return true;
}

// Writes the history entry only; no channel is touched here.
void AddPartitionByColourHistory(CDataDoc& doc, int chan)
{
    doc.AppendHistory(MakeLogStartText() +
                      StrFormat("Partition event channel %s using colours\r\n\r\n", EventChanName(chan).c_str()));
}

// Compares the wanted state with the event's own and returns early when nothing differs, so the
// views are told only of real changes. An event with tag 3 and label "a", written as ticked with
// "b", keeps tag 3 and gets the new label. When unticked, the label passed in is ignored. An index
// without an event is ignored.
void WriteEventTag(CDataDoc& doc, int chan, int idx, int tagged, const std::string& label)
{
    CEventSK* ev = doc.GetEventChan(chan)->GetEvent(idx);
    if (!ev) return;
    // Visiting an event changes nothing by itself: a tag above 1 stays while shown ticked, and an
    // untagged event keeps a label of its own while shown unticked.
    const bool wasTagged = ev->IsTagged();
    if (tagged && wasTagged) {
        if (ev->GetLabel() == label) return;
        ev->SetLabel(label);
    } else if (tagged) {
        ev->SetTag(1);
        ev->SetLabel(label);
    } else if (wasTagged) {
        ev->SetTag(0);
        ev->SetLabel(std::string());   // untagging clears the label
    } else {
        return;
    }
    doc.OnEventChansChanged();
}

// Sets each tag to 1 whatever it was, so higher tags are lost here, unlike in WriteEventTag;
// labels stay as they are.
void TagAllEvents(CDataDoc& doc, int chan)
{
    CEventChan& ch = *doc.GetEventChan(chan);
    for (int i = 0; i < ch.GetNumEvents(); ++i) ch.GetEvent(i)->SetTag(1);
    doc.OnEventChansChanged();
}
