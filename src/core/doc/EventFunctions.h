#pragma once
// Functions that turn an event channel, and where needed a trace of the document, into numbers:
// event times and durations with their statistics, samples of a trace inside an event and their
// spread, the autocorrelation rhythm inside an event, per-event arrays and colour classes; and a few
// edits of a channel. A trace of -1 means the channel's parent trace; without a trace the per-event
// trace functions give (0.0, -1.0) and the rhythm (0.0, -1). No messages.
#include <utility>
#include <valarray>
#include <vector>

#include "doc/EventChan.h"

class ISampleReader;

// ---- Event times ----
// From the first event at or after index from whose start is at or after startPos, up to the last
// of the run after it whose ends are all at or before endPos; empty when none starts there.
std::vector<CEventSK*> GetEventsInRange(const CEventChan& chan, int startPos, int endPos, int from);
void GetEventIntervalStats(const std::vector<CEventSK*>& events, double& mean, double& sd);   // samples
void GetEventDurationStats(const std::vector<CEventSK*>& events, double& mean, double& sd);
std::vector<int> GetEventDurationQuartiles(const CEventChan& chan);

// ---- A trace inside one event ----
void GetEventSamplesFloat(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::valarray<float>& out);
void GetEventSamplesDouble(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::valarray<double>& out);
void GetEventSamplesVector(ISampleReader& doc, const CEventChan& chan, int idx, int trace, std::vector<float>& out);
std::pair<double, double> GetEventTraceMeanSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace);
double GetEventTraceSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace);
std::pair<double, double> GetEventTraceMedianRobustSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace);
double GetEventTraceRobustSD(ISampleReader& doc, const CEventChan& chan, int idx, int trace);
double GetEventTraceMedian(ISampleReader& doc, const CEventChan& chan, int idx, int trace);
// (rhythm index, lag in samples) of the autocorrelation of the event's samples up to lags lags
// (0 or less: a third of the samples); (0, -1) without trough and peak, (-1, -1) when it cannot be
// computed.
std::pair<float, int> GetEventAutoRhythm(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags);
float GetEventAutoRhythmIdx(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags);
int GetEventAutoRhythmLag(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags);
double GetEventAutoRhythmPeriod(ISampleReader& doc, const CEventChan& chan, int idx, int trace, int lags);   // ms

// ---- One value per event, in list order ----
void GetChannelAutoRhythm(ISampleReader& doc, const CEventChan& chan, int trace, int lags, std::vector<float>& indices,
                          std::vector<int>& lagsOut);
void GetChannelTraceMeanSD(ISampleReader& doc, const CEventChan& chan, int trace, std::vector<float>& means,
                           std::vector<float>& sds);
void GetChannelTraceMedianRobustSD(ISampleReader& doc, const CEventChan& chan, int trace, std::vector<float>& medians,
                                   std::vector<float>& sds);
void GetChannelTraceMedians(ISampleReader& doc, const CEventChan& chan, int trace, std::vector<float>& medians);
// Durations in ms ("On Dur") and stored values ("Variable"); out has room for every event. Return
// the event count.
int GetEventDurArray(const ISampleReader& doc, const CEventChan& chan, float* out);
int GetEventVariableArray(const CEventChan& chan, float* out);

// ---- Channel edits (false when the channel is locked) ----
// From the last event down: an event starting at or before the end of the one before is folded
// into it (which takes its end).
bool MergeOverlappingEvents(CEventChan& chan);
// Events after endPos deleted, the last one cut at endPos; events ending at or before startPos
// deleted, the first one cut at startPos. Positions are not shifted.
bool CropEventChannel(CEventChan& chan, int startPos, int endPos);
// One event per valid run of a run list (valid, gap, valid, ...).
bool AddEventsForValidRuns(CEventChan& chan, const std::vector<int>& runs);
// Moves the event's edges to percentages of the rise from the trough before it to its peak and of
// the fall to the trough after it. False, the event unchanged, when a turning point or a level is
// not found.
bool AdjustEventToPeakLevels(CEventSK& ev, ISampleReader& doc, int trace, float startPercent, float endPercent);
// Class number of each event's colour: the standard colours present, in table order, then the
// other colours in order of first appearance.
std::vector<int> GetEventColourClasses(const CEventChan& chan);
