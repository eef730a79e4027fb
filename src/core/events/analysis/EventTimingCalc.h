#pragma once
// Timing analyses between event channels, on start samples in channel order:
// - the stimulus-response latency raster: each response assigned to the last stimulus whose window
//   (its start plus an offset) began at or before it;
// - the correlation index of an ordered pair (events of one channel inside merged windows around the
//   events of another, against chance, with a Yates-corrected chi-squared test) and the spike time
//   tiling coefficient of a pair;
// - the latencies from base events to the nearest event of other channels, and the pixel counts of
//   their heat plot.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/GdiTypes.h"

class CEventBlock;

// ---- Stimulus-response raster ----

struct SStimRespMark {
    int m_Event = 0;          // the response event's index in its channel
    float m_Latency = 0.0f;   // ms after its stimulus
};

// One row per stimulus. offset: the raster's x minimum in samples (usually 0 or negative); dt: the
// sample interval in ms. Responses before the first window are left out; the last window has no end.
std::vector<std::vector<SStimRespMark>> StimResponseRows(std::span<const int> stim, std::span<const int> resp,
                                                         std::int64_t offset, double dt);

// The trial row of a click at data y on a raster of nStim rows, or -1 when y lies outside the rows
// (above the plot a click converts to row nStim, which has no stimulus).
int StimRespClickRow(double y, int nStim);

// ---- Correlation index and STTC ----

// Merged windows [s + w0, s + w1] around the events first..last of starts (inclusive sample limits;
// the first clipped at 0). Empty when first < 0 or last < first. Limits in 64 bits: a window typed
// far beyond the recording (offsets saturated as numerics::RoundToCount does) cannot wrap.
using CEventWindow = std::pair<long long, long long>;
std::vector<CEventWindow> EventWindows(std::span<const int> starts, int first, int last, long long w0, long long w1);
// Samples covered by the windows (each counted end - start + 1).
long long WindowsCovered(const std::vector<CEventWindow>& windows);
// How many of starts (every event of the channel) lie inside some window.
int CountInsideWindows(std::span<const int> starts, const std::vector<CEventWindow>& windows);

// One channel as the correlation analyses see it: every start, the range of its events inside the
// analysis window and its name.
struct SCorrelChan {
    std::span<const int> m_Starts;
    int m_First = -1, m_Last = -2;
    std::string m_Name;
    int NumInRange() const { return m_First < 0 || m_Last < m_First ? 0 : m_Last - m_First + 1; }
};

struct SCorrelIndex {
    bool m_Valid = false;
    double m_Index = 0.0, m_P = 1.0;
};
// The index line of (reference, other) after the two names, "\r\n" included. length: the analysis
// window in samples; window [w0, w1] in samples.
std::string CorrelIndexLine(const SCorrelChan& ref, const SCorrelChan& other, int length, long long w0, long long w1,
                            SCorrelIndex* result = nullptr);
// The STTC of (a, b) with half-window d samples; false when either covers nothing ("No events").
bool SpikeTimeTilingCoefficient(const SCorrelChan& a, const SCorrelChan& b, int length, long long d, double& sttc);
// The whole result text: method 0 the index lines of every ordered pair, 1 the STTC table.
std::string CorrelIdxText(const std::vector<SCorrelChan>& chans, int method, int length, long long w0, long long w1);

// ---- Multi-channel latency ----

// The latencies of each dependent channel for the region's channel-1 (base) events, in region order:
// start of the nearest event of that channel in the same block minus start of the base event (ms).
// Returns the first dependent channel with a block that holds base events but none of its own (its
// latencies would be undefined: out is then emptied), else -1.
int MultiChanLatencies(const CEventBlock& region, const std::vector<int>& dependents,
                       std::vector<std::vector<float>>& out);
// The channel indices of the region's base events, in region order.
std::vector<int> RegionBaseEvents(const CEventBlock& region);
// The autoscaled axis: always contains -1 to 1 ms.
std::pair<double, double> LatencyAutoRange(const std::vector<std::vector<float>>& latencies);
// The time axis scale in pixels per ms, or 0 when earliest and latest give no finite scale.
double LatencyAxisScale(double earliest, double latest, int left, int right);

// The counted marks of the heat plot: the key (x pixel, row offset) with its count; the displayed
// count and the largest count of a key hit more than once (0 when none is).
struct SLatencyHeat {
    std::map<std::pair<int, int>, int> m_Counts;
    int m_nDisplayed = 0;
    int m_nMaxCount = 0;
};
SLatencyHeat CountLatencyPixels(const std::vector<std::vector<float>>& latencies, const std::vector<int>& rowOffsets,
                                int numBase, double earliest, double scale, int left, int right);
// The heat value of a mark: (count - 1) / (maxCount - 1).
float LatencyHeatValue(int count, int maxCount);
// Blue at 0 and below, green at 1/3, yellow at 2/3, red at 1 and above, linear between.
COLORREF LatencyHeatColour(float v);
// The latency histogram of one dependent channel over its first numBase values: bins equal bins from
// earliest to latest (latest itself in the last bin); values outside, NaN, or with no finite bin
// width count nowhere.
std::vector<int> LatencyHistogram(const std::vector<float>& latencies, int numBase, double earliest, double latest,
                                  int bins);
// The principal-component scores of latency sets (numBase values each): one component per set,
// largest variance first, of the centred sets; each component's sign makes its largest loading
// (in magnitude) positive. Empty with fewer than 2 base events or no set.
std::vector<std::vector<float>> LatencyPrincipalComponents(const std::vector<const std::vector<float>*>& sets,
                                                           int numBase);
// The text export: a header of channel names, one line of latencies per base event, a final line end.
std::string LatencyText(const std::vector<int>& chans, const std::vector<std::vector<float>>& latencies, int numBase);
