#pragma once
// Work on many event channels at once: the channel map's moves, copies, colouring and visibility, the
// re-order of a channel list into consecutive channels, the colouring of events by time ranges, and
// the switch of the lettered mode around the map.
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CDataDoc;

extern const char* const kReorderEmptyText;
extern const char* const kReorderPastEndText;
extern const char* const kMapNoSourceText;
extern const char* const kMapNoTargetText;
extern const char* const kMapOverlapText;
extern const char* const kMapNoColourListText;
extern const char* const kMapModeNoteText;

// The map's list text: one-based numbers with runs of two or more as "first-last", each item followed
// by one blank except an item that reaches channel 999, which ends the text.
std::string FormatEventMapList(const std::vector<int>& indices);
// Whether row r of the map (0: channels 1-99, r: r x 100 to r x 100 + 99) holds channel index i.
inline int EventMapRowOf(int index) { return (index + 1) / 100; }
// The first and last channel index of row r.
inline int EventMapRowFirst(int row) { return row == 0 ? 0 : row * 100 - 1; }
inline int EventMapRowLast(int row) { return row == 0 ? 98 : row * 100 + 98; }

// Targets of a move or copy: the sources (ascending indices) placed from target start t, compacted
// (t, t+1, ...) or keeping their gaps (t + a_k - a_0). Empty when t is -1 or there are no sources.
std::vector<int> EventMapTargets(const std::vector<int>& sources, int targetStart, bool compact);
// Whether every target lies below index 999 and holds no events.
bool EventMapTargetsFree(const CDataDoc& doc, const std::vector<int>& targets);
// Move (or copy) the sources to the targets; false after the warning of an empty source list, a
// missing target or an occupied or out-of-range target (nothing changed). Writes the history entry.
bool MoveCopyEventChans(CDataDoc& doc, const std::vector<int>& sources, int targetStart, bool compact, bool move);
// Base colour of the listed channels; false after the warning of an empty list.
bool SetEventChansColour(CDataDoc& doc, const std::vector<int>& chans, COLORREF colour);

// Copies the listed channels, in list order, into start, start + 1, ...; false after the warning of
// an empty list or of a run that would pass channel 999 (nothing changed). Marks the document
// modified.
bool ReorderEventChans(CDataDoc& doc, const std::vector<int>& list, int start);

// Colours the events of chan in [t1, t2) ms: from the first event starting at or after t1 while the
// events end before t2. Returns the number coloured.
int ColourEventsInTimeRange(CDataDoc& doc, int chan, double t1, double t2, COLORREF colour);
// "Set colours from time": mode 0 typed times, 1 each event of the marker channel, 2 the view's
// window (viewStart, viewEnd; -1 without a view). Marks the document modified and tells its views.
struct cEventColourFromTime {
    int target = 0;
    int marker = 0;
    int mode = 0;
    float first = 0.0f, last = 100.0f;
    double viewStart = -1.0, viewEnd = -1.0;
    COLORREF colour = 0;
};
int SetEventColoursFromTime(CDataDoc& doc, const cEventColourFromTime& s);

// Whether the lettered mode may come back after the map: no channel above the 26th holds events.
bool EventChansFitLetters(const CDataDoc& doc);
