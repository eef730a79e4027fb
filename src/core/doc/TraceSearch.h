#pragma once
// Searches of one trace through the document's samples: turning points, the trough after a peak and
// its mirror images, the windows of smallest and largest sum or spread, areas and octaves.
// The data document forwards its members of the same names to these. Positions are sample indices.
#include <utility>
#include <vector>

class ISampleReader;
class IProgress;

using TurningPoints = std::vector<std::pair<int, float>>;   // (position, value)

// Peaks and troughs from start to end (-1: the trace's end). A flat top or bottom counts at its
// middle. With confirm, every 250,000 peaks ask whether to go on; with progress, the bar moves every
// 100,000 samples and Cancel stops. Either way what was found is kept.
void FindPeaksAndTroughs(ISampleReader& doc, int trace, TurningPoints& peaks, TurningPoints& troughs, int start,
                         int end, bool confirm, IProgress* progress);
// From pos: up while samples do not fall, then down until one rises: the trough's first lowest
// sample, or -1 when the trace ends first. maxSeen and minSeen get the extremes read.
int FindTroughAfterPeak(ISampleReader& doc, int pos, int trace, float* maxSeen, float* minSeen);
// The same walking backwards from pos (pos >= 2); -1 when the start of the data comes first.
int FindTroughBeforePeak(ISampleReader& doc, int pos, int trace, float* maxSeen, float* minSeen);
// From pos: down while samples do not rise, then up until one falls: the peak's first highest
// sample and its value, or -1.
int FindPeakAfterTrough(ISampleReader& doc, int pos, int trace, float* value);
// Starts of the width-sample windows with the smallest and the largest sum (or, with variance,
// sum of squared deviations from the window mean) over count samples from start (-1: to the end).
// The first window wins ties. (-1, -1) when cancelled or when no window fits.
void FindExtremeWindows(ISampleReader& doc, std::pair<int, int>& out, int trace, int width, int start, int count,
                        IProgress* progress, bool variance);
// Area of (sample - base) over round((end - start) / dt) samples from the start time's sample, x dt.
float GetTraceAreaRelative(ISampleReader& doc, double startTime, double endTime, int trace, float base);
// Where the running sum of |sample| over [start, end) reaches half its total.
int FindHalfAreaPosition(ISampleReader& doc, int start, int end, int trace);
// The largest k with 2^k <= round((end - start) / dt) + 1.
int GetNumOctaves(const ISampleReader& doc, double startTime, double endTime);
