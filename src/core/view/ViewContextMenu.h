#pragma once
// The main trace view's context menu as a pure function of what lies under the point: the fixed
// head (annotation, marker, copy), then the groups whose test holds, each opened by a separator.
// The view gathers the hits (its hit tests at the point) and shows the items this returns.
#include <string>
#include <vector>

#include "platform/Geometry.h"

class CEventChanSet;

// The view's context commands (the ids of the menu items the view appends at run time).
enum EViewContextCmd : int {
    kCtxAddAnnotation = 32948,
    kCtxAddMarker = 32935,
    kCtxCopyTimeValue = 33553,
    kCtxDelHorzScaleBar = 33354,
    kCtxEventChanProps = 33193,
    kCtxHideEventChan = 33194,
    kCtxDelEventChan = 32965,
    kCtxCopyEvChanBinary = 33502,
    kCtxCopyEvChanText = 33537,
    kCtxDelOneEvent = 32964,
    kCtxListEventWaveforms = 33376,
    kCtxMoveEvent = 33449,
    kCtxDelEventTag = 32967,
    kCtxAddEventTag = 32966,
    kCtxEditEventLabel = 33710,
    kCtxSetEventColour = 33480,
    kCtxEditSingleEvents = 33483,
    kCtxMergeEvents = 33108,
    kCtxDelTrace = 33368,
    kCtxFormatTrace = 32811,
    kCtxDelVertCursor = 32969,
    kCtxDelHorzCursor = 32970,
    kCtxUnhideEvents = 33197,
};

// What the event strips and lines hold at the point.
enum class EContextEventPart { None, ChannelLine, Event, Gap };

struct SContextHit {
    bool inDrawArea = false;
    bool horzScaleBar = false;
    EContextEventPart eventPart = EContextEventPart::None;
    bool eventTagged = false;   // with eventPart Event
    bool trace = false;
    bool vertCursor = false;
    bool horzCursor = false;
    bool hiddenEventsShown = false;   // a channel of the document is hidden and events are shown
};

// One item: id 0 is a separator.
struct SContextItem {
    int id = 0;
    std::string text;
    bool operator==(const SContextItem&) const = default;
};

// The items in menu order; empty when no menu appears (the point outside the data area).
std::vector<SContextItem> BuildViewContextMenu(const SContextHit& hit);

// The status-bar text of a context command, "" for those without one.
std::string ViewContextStatusText(int id);

// The event part at a point of the event strips: channels below numChans that hold events and are
// shown, in order; a channel whose strip (the rows line - 10 < y < line) holds y is searched at
// sample s for the first event that ends at or after s: the event itself when it starts at or before
// s (Event), else the gap before it, which counts only between two events (Gap, index = the event
// after the gap); a point past a channel's last event goes on to the next channels. When no strip
// holds y, a channel's line within hitMargin gives ChannelLine. chan and index are set for every
// part but None (index -1 for a line).
EContextEventPart ContextEventPartAt(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y, int s,
                                     int hitMargin, int& chan, int& index);
