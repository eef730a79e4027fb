#pragma once
// Event channels as intervals of samples, and the set operations on them that event logic, merging
// and the transforms share: union, intersection and exclusive or of channels (overlapping and
// touching events of each operand merged first), clipping to a range.
//
// Results of the combining walks are new events (value 0, no label, tag 0), except that the union
// keeps the colour of an event of the union formed by a single event, and the exclusive or colours
// its events after the operand event holding their start. Events added after one operand has run out
// are copies of the other's events.
#include <utility>
#include <vector>

class CDataDoc;
class CEventChan;

// A channel's events as (start, end) intervals, in list order.
using CIntervals = std::vector<std::pair<int, int>>;
CIntervals GetIntervals(const CEventChan& chan);
// Overlapping and touching intervals joined (a start at or before the current end joins), as
// CEventChan::MergeOverlapping(1, 1, INT_MAX) joins events; the input is ordered by start.
CIntervals MergeIntervals(const CIntervals& in);
// New plain events (value 0, no label, tag 0, colour 0) for the intervals, added to chan in order.
void AddPlainEvents(CEventChan& chan, const CIntervals& intervals);
// The overlaps of two ordered, merged interval lists; intervals that only touch give nothing.
CIntervals IntersectIntervals(const CIntervals& a, const CIntervals& b);

// One new event in out for each overlap of an event of a with an event of b (both merged and
// ordered); events that only touch give nothing.
void IntersectEventChans(const CEventChan& a, const CEventChan& b, CEventChan& out);
// out (empty at first) receives the union of the listed channels of doc.
void UnionEventChans(CDataDoc& doc, CEventChan& out, const std::vector<int>& chans);
// out (empty at first) receives the exclusive or (odd parity) of the listed channels of doc.
void XorEventChans(CDataDoc& doc, CEventChan& out, const std::vector<int>& chans);
// Events (ordered, merged) limited to start .. end: those starting after end go and the last one is
// cut at end; those ending at or before start go and the first one is raised to start.
void ClipEventChanToRange(CIntervals& events, int start, int end);
