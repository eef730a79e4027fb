#include "view/ViewContextMenu.h"

#include <algorithm>

#include "doc/EventChans.h"
#include "view/MouseHitTests.h"

namespace {

void AddGroup(std::vector<SContextItem>& items, std::initializer_list<SContextItem> group)
{
    items.push_back({});
    items.insert(items.end(), group);
}

const SContextItem kCtxChannelItems[] = {
    {kCtxEventChanProps, "Event channel properties"}, {kCtxHideEventChan, "Hide event channel"},
    {kCtxDelEventChan, "Del event channel"},          {kCtxCopyEvChanBinary, "Copy event channel (binary)"},
    {kCtxCopyEvChanText, "Copy event channel (text)"},
};

}   // namespace

std::vector<SContextItem> BuildViewContextMenu(const SContextHit& hit)
{
    std::vector<SContextItem> items;
    if (!hit.inDrawArea)
        return items;
    items = {{kCtxAddAnnotation, "Add trace annotation"},
             {kCtxAddMarker, "Add user marker"},
             {kCtxCopyTimeValue, "Copy time and voltage"}};
    if (hit.horzScaleBar)
        AddGroup(items, {{kCtxDelHorzScaleBar, "Del horizontal scale bar"}});
    switch (hit.eventPart) {
    case EContextEventPart::ChannelLine:
        items.push_back({});
        items.insert(items.end(), std::begin(kCtxChannelItems), std::end(kCtxChannelItems));
        break;
    case EContextEventPart::Event:
        items.push_back({});
        items.insert(items.end(), std::begin(kCtxChannelItems), std::end(kCtxChannelItems));
        AddGroup(items, {{kCtxDelOneEvent, "Del one event"},
                         {kCtxListEventWaveforms, "List event waveforms"},
                         {kCtxMoveEvent, "Move event"}});
        if (hit.eventTagged)
            items.push_back({kCtxDelEventTag, "Del event tag"});
        else
            items.push_back({kCtxAddEventTag, "Add event tag"});
        items.insert(items.end(), {{kCtxEditEventLabel, "Edit event label"},
                                   {kCtxSetEventColour, "Set event colour"},
                                   {kCtxEditSingleEvents, "Edit properties of single event(s)"}});
        break;
    case EContextEventPart::Gap: AddGroup(items, {{kCtxMergeEvents, "Merge events"}}); break;
    case EContextEventPart::None: break;
    }
    if (hit.trace)
        AddGroup(items, {{kCtxDelTrace, "Del trace"}, {kCtxFormatTrace, "Format trace"}});
    if (hit.vertCursor || hit.horzCursor) {
        items.push_back({});
        if (hit.vertCursor)
            items.push_back({kCtxDelVertCursor, "Del vert cursor"});
        if (hit.horzCursor)
            items.push_back({kCtxDelHorzCursor, "Del horz cursor"});
    }
    if (hit.hiddenEventsShown)
        AddGroup(items, {{kCtxUnhideEvents, "Unhide events"}});
    return items;
}

std::string ViewContextStatusText(int id)
{
    switch (id) {
    case kCtxCopyTimeValue: return "Copy the time and voltage values shown in the status bar to the clipboard";
    case kCtxDelVertCursor: return "Delete this vertical cursor.";
    case kCtxDelHorzCursor: return "Delete this horizontal cursor.";
    case kCtxListEventWaveforms: return "List data values of traces within this event time window";
    case kCtxDelOneEvent: return "Delete this event.";
    case kCtxEditEventLabel: return "Edit the label associated with this event";
    case kCtxAddEventTag: return "Add a tag to this event.";
    case kCtxDelEventTag: return "Delete the tag from this event.";
    case kCtxSetEventColour: return "Set event colour";
    case kCtxMergeEvents: return "Merge the adjacent events in this channel.";
    case kCtxMoveEvent: return "Move this event to another channel";
    case kCtxEventChanProps: return "Show/edit the properties of event channels.";
    case kCtxHideEventChan: return "Hide this event channel. Reveal by clicking \"+\" in top right of view.";
    case kCtxDelEventChan: return "Delete this event channel.";
    case kCtxCopyEvChanBinary: return "Copy event channel to clipboard in Skelmora binary format";
    case kCtxCopyEvChanText: return "Copy event channel to clipboard in text format";
    case kCtxUnhideEvents: return "Show all events.";
    default: return "";
    }
}

EContextEventPart ContextEventPartAt(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y, int s,
                                     int hitMargin, int& chan, int& index)
{
    const int limit = std::clamp(numChans, 0, CEventChanSet::kNumEventChans);
    bool inStrip = false;
    for (int c = 0; c < limit; ++c) {
        if (chans.GetNumEvents(c) <= 0 || !chans.IsEventChanShown(c))
            continue;
        const int line = EventChanYIn(drawArea, chans.GetEventChanDisplayPos(c));
        if (!(line - 10 < y && y < line))
            continue;
        inStrip = true;
        const CEventChan& ch = chans.GetEventChan(c);
        const int n = ch.GetNumEvents();
        int i = 0;
        while (i < n && ch.GetEventEnd(i) < s)
            ++i;
        if (i == n)
            continue;   // past the last event: the next channels
        if (ch.GetEventStart(i) > s && i == 0)
            return EContextEventPart::None;   // before the first event
        chan = c;
        index = i;
        return ch.GetEventStart(i) <= s ? EContextEventPart::Event : EContextEventPart::Gap;
    }
    if (inStrip)
        return EContextEventPart::None;
    const int lineChan = EventChanLineAt(chans, numChans, drawArea, y, hitMargin);
    if (lineChan < 0)
        return EContextEventPart::None;
    chan = lineChan;
    index = -1;
    return EContextEventPart::ChannelLine;
}
