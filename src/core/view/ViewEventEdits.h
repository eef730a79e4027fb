#pragma once
// The event edits of the main trace view on its document: insertion from two cursor times, the
// single-event edits of the context menu (delete, label, tag, colour, merge, move), hiding and
// showing channels and the even distribution of the channel lines. Each returns the history line
// the view appends; a change that a locked channel refuses is refused whole: the lock's message is
// shown once, nothing changes and the history line is empty.
#include <string>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/Geometry.h"

class CDataDoc;

// Two cursor times (ms) turned into whole samples: s0 = ceil(t0 / dt), s1 = ceil(t1 / dt).
struct SCursorEventSpan {
    bool ok = false;
    int s0 = 0;
    int s1 = 0;
    std::string message;   // why not, when !ok
};
SCursorEventSpan CursorEventSpan(double t0, double t1, double sampleInterval);

// The texts of the refusals of an insertion.
extern const char* const kInsertCursorsSwapped;
extern const char* const kInsertNoSamples;
extern const char* const kInsertBoxNoSamples;

// An empty event s0..s1 into channel chan (parent trace set, edited by hand). False, with the lock's
// message and nothing changed, on a locked channel.
bool InsertViewEvent(CDataDoc& doc, int chan, int parentTrace, int s0, int s1);
// "Insert event into channel %s from cursors: on time = %lf, off time = %lf\r\n".
std::string InsertFromCursorsHistory(int chan, double t0, double t1);

// Context-menu edits of event index of channel chan. The result is the history line, "" when
// nothing changed (a locked channel, an index that no longer exists).
std::string ContextDeleteEvent(CDataDoc& doc, int chan, int index);
std::string ContextEditLabel(CDataDoc& doc, int chan, int index, const std::string& label);
std::string ContextAddTag(CDataDoc& doc, int chan, int index, const std::string& label);
std::string ContextDelTag(CDataDoc& doc, int chan, int index);
std::string ContextSetEventColour(CDataDoc& doc, int chan, int index, COLORREF colour);
// The event before the gap (index - 1) takes the end of event index, which is then deleted.
std::string ContextMergeEvents(CDataDoc& doc, int chan, int index);
// A copy of the event into dest, then the source event deleted; refused whole when either
// channel is locked or dest is the source channel.
std::string ContextMoveEvent(CDataDoc& doc, int chan, int index, int dest);
// Resets channel chan (refused when locked): "Delete event channel: %s\r\n", or "" when refused.
std::string DeleteEventChannel(CDataDoc& doc, int chan);
// The question of the context menu's channel deletion, by letter with 26 channels in use.
std::string DeleteEventChanQuestion(int chan, int numChansInUse);

// Even distribution of n shown channels: step 1 / (n + 1), or (1 - dataAreaFraction) / (n + 1) when
// the data area is below 100 %, in float arithmetic; the k-th channel gets (k + 1) x step.
std::vector<double> DistributedEventChanPositions(int n, float dataAreaFraction);
// Applies it to the channels below numChans that are shown and hold events; their count.
int DistributeEventChans(CDataDoc& doc, int numChans, float dataAreaFraction);

// The samples of every trace from start up to, not including, end: "time\t", "Tr %d\t" per trace,
// "\r\n"; then per sample "%.2lf\t" with its time and "%.3f\t" per trace, "\r\n".
std::string EventWaveformsText(CDataDoc& doc, int start, int end);

// ---- Edits with the mouse -------------------------------------------------------------------------
class CEventChanSet;

// The event of a click in the fixed-width insertion modes: w = round(widthMs / dt) samples from the
// click's sample, or centred on it (start moved back by w / 2, not below 0); at least one sample.
struct SSampleSpan {
    int start = 0;
    int end = 0;
};
SSampleSpan ClickEventSpan(int clickSample, float widthMs, double sampleInterval, bool centred);
// A click event into chan: "Mouse add fixed-width (%f ms) event to channel %s\r\n", "" when refused.
std::string MouseInsertFixed(CDataDoc& doc, int chan, int parentTrace, const SSampleSpan& span, float widthMs);
// A drawn box from time t0 to t1 (ms): the span's samples round up; when it holds no sample the
// message kInsertBoxNoSamples is shown and nothing is added. "Mouse add variable-width (%f ms) event
// to channel %s\r\n" with the event's duration in ms.
std::string MouseInsertBox(CDataDoc& doc, int chan, int parentTrace, double t0, double t1);
// The single-event clicks (zero-based index in the history).
std::string MouseDeleteEvent(CDataDoc& doc, int chan, int index);
std::string MouseAddTag(CDataDoc& doc, int chan, int index, const std::string& label);
std::string MouseDeleteTag(CDataDoc& doc, int chan, int index);
// The first channel below numChans holding events whose line is within 4 rows of y (shown or not)
// is emptied: "Mouse delete event channel %s\r\n"; "" when none is there or it is locked.
std::string MouseDeleteChannelAt(CDataDoc& doc, int numChans, const CRect& drawArea, int y);

// The events a band selects: the first channel below numChans that holds events, is shown, has its
// line within rows top..bottom (inclusive) and holds events wholly inside lo..hi; those events in
// index order. Bounds are samples (start >= lo, end <= hi) or, byTime, ms (start and end times).
struct SEventBandSelection {
    int chan = -1;
    std::vector<int> events;
    bool Empty() const { return events.empty(); }
};
SEventBandSelection SelectEventsInBand(const CEventChanSet& chans, int numChans, const CRect& drawArea, int top,
                                       int bottom, double lo, double hi, bool byTime, double sampleInterval);
// Group edits of a selection; refused whole on a locked channel.
// "Mouse group delete events %d to %d in channel %s\r\n" (one-based).
std::string MouseGroupDelete(CDataDoc& doc, const SEventBandSelection& sel);
// The first event takes the last one's end, the others go: "Mouse merge events in channel %s, from %d
// to %d\r\n" (a single event stays as it was and is still logged).
std::string MouseGroupMerge(CDataDoc& doc, const SEventBandSelection& sel);
// Copies into dest, then deletes the selection: "Mouse group move events %d to %d from channel %s to
// channel %s\r\n". A move into the source channel changes nothing ("").
std::string MouseGroupMove(CDataDoc& doc, const SEventBandSelection& sel, int dest);

// ---- Whole-channel deletions of the Event edit menu -----------------------------------------------
// Every one of the 999 channels reset (locked ones show the lock's message and stay): "Delete all
// events in all channels\r\n", or "" when nothing changed.
std::string DeleteAllEvents(CDataDoc& doc);
// Tagged (or untagged) events deleted from every channel below numChans: "Delete all tagged events\r\n"
// ("Delete all non-tagged events\r\n"), or "" when nothing changed.
std::string DeleteEventsByTag(CDataDoc& doc, int numChans, bool tagged);
// Tags cleared in every channel below numChans, the lock not asked: "Delete all event tags\r\n".
std::string ClearAllEventTags(CDataDoc& doc, int numChans);
// Labels cleared likewise (no history line).
void ClearAllEventLabels(CDataDoc& doc, int numChans);
// Whether a channel below numChans holds a tagged (labelled) event.
bool HasTaggedEvent(const CDataDoc& doc, int numChans);
bool HasLabelledEvent(const CDataDoc& doc, int numChans);
