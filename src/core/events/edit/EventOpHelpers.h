#pragma once
// The shape every event operation follows: the result is built in a temporary channel, then the
// destination is emptied and takes the result, the document is marked modified, its views are told,
// and the operation's report goes into the history. A destination that refuses (locked) is left as it
// was and nothing enters the history.
#include <memory>
#include <utility>
#include <vector>

#include "doc/EventChan.h"

class CDataDoc;
class CEventBaseSettings;

// A temporary channel of the document: with paramsFrom's parameters (no events), or the defaults.
std::unique_ptr<CEventChan> NewResultChan(CDataDoc& doc, const CEventChan* paramsFrom);
// The destination's texts from the settings: label and description.
void TakeDestTexts(CEventChan& result, const CEventBaseSettings& s);
// Empties the destination, gives it the result (moved: result is spent), tells the document and its
// views and appends the settings' report to the history. False, nothing changed, when the
// destination does not exist or refuses.
bool WriteResultToDest(CDataDoc& doc, const CEventBaseSettings& s, CEventChan& result);
// The same for any channel and history text.
bool WriteResultToChan(CDataDoc& doc, int chan, CEventChan& result, const std::string& history);

// A channel's events as (start, end) intervals, in list order.
using CIntervals = std::vector<std::pair<int, int>>;
CIntervals GetIntervals(const CEventChan& chan);
// Overlapping and touching intervals joined (a start at or before the current end joins), as
// CEventChan::MergeOverlapping(1, 1, INT_MAX) joins events; the input is ordered by start.
CIntervals MergeIntervals(const CIntervals& in);
// New plain events (value 0, no label, tag 0, colour 0) for the intervals, added to chan in order.
void AddPlainEvents(CEventChan& chan, const CIntervals& intervals);
