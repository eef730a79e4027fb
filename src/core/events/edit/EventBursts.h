#pragma once
// Burst finding over an event block: Poisson surprise (sub-runs of short intervals whose event count
// is improbable for a Poisson train of the block's mean rate), rank surprise (sub-runs whose interval
// ranks sum improbably low) and runs of samples above a level. Each replaces the destination's events
// and records in the channel how it was made.
#include <functional>
#include <vector>

class CDataDoc;
class CEventBlock;

// Detection types the finders give their destination.
enum : int { kDetectThreshold = 4, kDetectPoissonSurprise = 5, kDetectRankSurprise = 6, kDetectManualBurst = 7 };

// Bursts with P <= 10^-S among runs of intervals shorter than maxInterval (ms) holding at least
// minEvents events; each burst's value is -log10 P.
void FindBurstsPoissonSurprise(CDataDoc& doc, const CEventBlock& block, int dest, float S, float maxInterval,
                               int minEvents);
// The bursts of one run of short intervals (samples) starting at event first of srcChan. cancelled,
// when given, is asked now and then during the search (the work grows with the square of the run):
// false when it said stop.
bool SelectPoissonSurpriseBursts(CDataDoc& doc, int srcChan, int dest, int first, const std::vector<int>& intervals,
                                 double rate, double pMax, int minEvents,
                                 const std::function<bool()>& cancelled = nullptr);
// Bursts whose rank surprise exceeds S among runs of intervals up to limit samples.
void FindBurstsRankSurprise(CDataDoc& doc, const CEventBlock& block, int dest, float S, int limit);
// Probability that q ranks drawn uniformly from 1..N sum to at most u (exact below q = 30, normal
// from 30 on).
double RankSumProbability(int u, int q, int N);
// Runs of samples of trace strictly above level, as events of value -1.
void FindThresholdEvents(CDataDoc& doc, int trace, int dest, float level);
