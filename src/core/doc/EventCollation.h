#pragma once
// Event parameter collation: the value of one event-measure code (doc/EventMeasures.h) for every
// event of an event block, appended to a vector. Undefined values are NaN so that the output stays
// aligned with the events. Two-channel codes relate each channel-1 event to channel 2 (phase,
// latency, counts); "Distrib count" counts channel-1 events per time bin.
#include <functional>
#include <utility>
#include <vector>

#include "doc/EventBlock.h"

class CDataDoc;

// Codes 13-27, 39-47, 50 and 51 read the block's trace.
bool IsEvParamTraceBased(int code);
// Codes 28-36 and 49 relate channel 1 to channel 2.
bool IsEvParamTwoChan(int code);

void CollateEventData(int code, const CEventBlock& block, std::vector<float>& out);

// The measures 42-47 come from analysis windows while they are open: the window installs the value
// of event idx of chan for its codes and removes it (an empty function) when it closes; without one
// the values are NaN.
using EventWindowMeasure = std::function<float(int code, int chan, int idx)>;
void SetEventWindowMeasure(int code, EventWindowMeasure measure);

// Phase of each channel-1 event in the channel-2 cycle around it; with withPeriod the cycle's
// duration (ms) goes to period.
void CalcPhaseInCycles(const CEventBlock& block, std::vector<float>* period, std::vector<float>& phase,
                       bool withPeriod);
// Latency (ms) of each channel-1 event from the latest channel-2 event at or before it.
void CalcPhaseNear(const CEventBlock& block, std::vector<float>* period, std::vector<float>& latency, bool withPeriod);
// Signed latency from the nearest channel-2 event and the duration of the cycle it falls in.
void CalcLatencyNearWithCycle(const CEventBlock& block, std::vector<float>& period, std::vector<float>& latency);
void CalcLatencyFromNearest(const CEventBlock& block, std::vector<float>& out);
void CalcLatencyFromPaired(const CEventBlock& block, std::vector<float>& out);
void CountEventsInEventBlock(const CEventBlock& block, std::vector<float>& out);
void CountEventsFromEventBlock(const CEventBlock& block, std::vector<float>& out);
// Channel-1 events per bin of binWidth ms, each block's bins from its start (a remainder shorter
// than a bin is not counted). A bin shorter than one sample adds nothing.
void CalcEventDistrib(const CEventBlock& block, std::vector<float>& out, float binWidth);

// (count, last) of chan2's events lying inside event idx of chan, searched from index from.
std::pair<int, int> CountEventsInEvent(const CDataDoc& doc, int chan, int idx, int chan2, int from);
// (count, other) of chan2's events from event idx of chan to its next event.
std::pair<int, int> CountEventsFromEvent(const CDataDoc& doc, int chan, int idx, int chan2, int from);
