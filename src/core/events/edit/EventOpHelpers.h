#pragma once
// The shape every event operation follows: the result is built in a temporary channel, then the
// destination is emptied and takes the result, the document is marked modified, its views are told,
// and the operation's report goes into the history. A destination that refuses (locked) is left as it
// was and nothing enters the history.
#include <memory>
#include <utility>
#include <vector>

#include "doc/EventChan.h"
#include "doc/EventIntervals.h"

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
// A typed time or interval (ms) as samples, rounded and held within int: a value beyond every
// recording stays beyond it (rather than wrapping round to a large negative count).
int TimeToSampleHeld(const CDataDoc& doc, double ms);
