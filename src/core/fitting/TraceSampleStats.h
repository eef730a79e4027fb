#pragma once
// Statistics of the sample values of traces over a region of a recording: the region as runs of
// sample positions, the valid samples in it read block by block (gap samples never count), and the
// report lines of the trace statistics (count, mean, S.D., maximum, minimum, median and median
// absolute deviation). Counts below kTraceStatsStreamCount are measured exactly in memory; larger
// ones stream through the data twice in constant memory, the median and MAD estimated by the
// P-square algorithm.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CDataDoc;
class IProgress;

// Sample positions [first, last) of one piece of a region.
using CSampleRun = std::pair<int, int>;

// Regions: 0 whole file, 1 a window given in ms (visible screen), 2 a user time window (ms), 3 the
// events of a gate channel.
struct STraceRegion {
    int m_Region = 0;
    double m_StartMs = 0.0;
    double m_EndMs = 0.0;
    int m_GateChan = 0;
};

// A time in ms at sample interval dt as the sample at or before it (after it), in whole intervals,
// not clamped. A time within a millionth of an interval of a sample is on it, also when the decimal
// typed is not exact in binary (2.3 ms / 0.1 ms is 22.999..., 5 ms / 0.1 ms leaves a remainder).
double SampleAtOrBefore(double ms, double dt);
double SampleAtOrAfter(double ms, double dt);

// The runs of the region: whole file [0, samples of trace 0); a time window [trunc(start / dt),
// trunc(end / dt)) clamped to the data; a gate channel one run per event.
std::vector<CSampleRun> TraceStatsRuns(const CDataDoc& doc, const STraceRegion& region);
// Valid samples of trace t in the runs.
long long CountValidSamplesInRuns(const CDataDoc& doc, int t, const std::vector<CSampleRun>& runs);
// Calls take(values, count) for the valid samples of trace t in the runs, in order, in blocks of at
// most 32,768 values; stops early (returning false) when take returns false.
bool ForEachValidBlock(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs,
                       const std::function<bool(const float*, int)>& take);

inline constexpr long long kTraceStatsStreamCount = 5000000;

struct STraceStatsValues {
    long long m_Count = 0;
    double m_Mean = 0.0, m_SD = 0.0, m_Max = 0.0, m_Min = 0.0, m_Median = 0.0, m_MAD = 0.0;
    bool m_bStreamed = false;   // measured by the two-pass streaming path
};

// Exact: mean and S.D. (divisor n - 1, 0 for one sample) in double from the two-pass kernel, the
// median (mean of the two middle values for an even count) and the MAD without a scale factor.
STraceStatsValues MeasureInMemory(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, long long count);
// Streaming: pass 1 mean and variance combined block by block in double (no cancellation on offset
// data), extremes and the P-square median; pass 2 the P-square median of |x - median|. Progress
// texts "Pass 1 of 2: trace %d" and "Pass 2 of 2: trace %d" (traceNumber, 1-based), 0 to 100 per
// cent, polled by elapsed time. False when the user cancelled.
bool MeasureTwoPass(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, long long count, int traceNumber,
                    IProgress* progress, STraceStatsValues& out);

// "ID\tDur (%s)\tcount\tMean\tS.D.\tMax\tMin\tMedian\tMAD\r\n", unit 0 "ms", 1 "s", 2 "min".
std::string TraceStatsHeader(int timeUnits);
// One report line for trace t (0-based; the line shows t + 1): the duration of the counted samples
// in the unit, the count, then the six statistics, or only "\r\n" without samples, or
// "Interrupted\r\n" when cancelled. The streaming path is taken from kTraceStatsStreamCount samples.
std::string MeasureTraceLine(CDataDoc& doc, int t, const STraceRegion& region, int timeUnits, IProgress* progress);
