#pragma once
// The computations of the event parameter histogram: the values of one event measure over an
// analysis region (one per event, or the lags of the auto- and cross-correlograms and the
// peri-stimulus time histogram), their binning with the statistics text, the histogram of event
// counts in time bins, the expected count per bin with its 99 % Poisson limits, the PSTH bootstrap,
// and the colouring of events by the classes that histogram cursors mark. Times are ms.
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graphs/HistData.h"

class IProgress;

class CEventBlock;
class CEventChan;

// Measure codes with a meaning of their own here.
enum EEventHistCode : int {
    kEvHistFreqInBin = 9,
    kEvHistInterval = 10,
    kEvHistPhaseIn = 28,
    kEvHistPhaseNear = 29,
    kEvHistPsth = 30,
    kEvHistCountIn = 35,
    kEvHistCountFrom = 36,
    kEvHistCountInBin = 37,
    kEvHistDistrib = 38,
    kEvHistAutoCorr = 48,
    kEvHistCrossCorr = 49,
};

// Codes 9 and 37: a histogram over continuous time.
bool IsEventTimeBinCode(int code);

// ---- Counts in time bins (codes 9, 37) over the first block of the region ----
struct SEventTimeBinHist {
    std::vector<float> counts;   // events per bin (per second for code 9)
    int nBins = 0;
    int binSamples = 0;
    double binWidth = 0.0;
    double start = 0.0, end = 0.0;
    int numEvents = 0;   // channel-1 events of the block
    std::string stats;
};
// nBins and binWidth are the window's; with binWidthSet the width decides (at least 10 samples, at
// most 250 bins), else the count does (never less than one sample a bin: a region of fewer samples
// than bins gets one bin per sample). False for a block shorter than 50 samples; minDuration then
// holds the shortest duration (ms).
bool CalcEventTimeBinHist(const CEventBlock& block, int code, int nBins, double binWidth, bool binWidthSet,
                          SEventTimeBinHist& out, double& minDuration);

// ---- Lags ----
// Auto-correlogram (code 48): lags from xmin (inclusive) over xmax - xmin of every channel-1 event
// to the others of its block, never a zero lag. Cross-correlogram (code 49): channel-1 events
// about the channel-2 events of each block, a target at its reference's sample giving 0.
std::vector<float> CalcEventCorrelLags(const CEventBlock& block, int code, double xmin, double xmax);

struct SEventPsth {
    std::vector<float> latencies;
    int negLatencies = 0;
    std::vector<float> binMean, binSD;   // counts per stimulus in each of the nBins bins
    double minStimInterval = std::numeric_limits<double>::infinity();
};
// The PSTH of channel 1 (responses) about channel 2 (stimuli), each response counted for at most
// one stimulus (the first whose window holds it).
SEventPsth CalcEventPsth(const CEventBlock& block, double xmin, double xmax, int nBins);

// ---- Binning the values of a value histogram ----
struct SEventValueHistInput {
    int code = kEvHistInterval;
    int nBins = 50;
    bool autoX = true;
    double xmin = 0.0, xmax = 1.0;   // used without autoX
    bool logData = false;
};
struct SEventValueHist {
    CHistData bins;
    double xmin = 0.0, xmax = 1.0;
    int nBins = 0;
    double binWidth = 0.0;
    int nValues = 0;                   // values that were numbers
    bool droppedNonPositive = false;   // with logs, values <= 0 were dropped
    std::vector<float> values;         // the values inside the histogram (logs with logData)
    std::string stats;
};
// NaN values are dropped; the x range follows the data with autoX (then the measure's own limits);
// count measures (35, 36, 38) get bins of whole counts; the values outside [xmin, xmax) are dropped
// from out.values after binning; the statistics text follows the measure (circular for 28 and 29).
SEventValueHist CalcEventValueHist(std::vector<float> values, const SEventValueHistInput& in);
// The measure's x limits on a range: (xmin, xmax) after the rules of the measure.
std::pair<double, double> EventHistXLimits(int code, double xmin, double xmax);

// ---- Expected level ----
struct SEventHistExpected {
    double expected = 0.0, lower = 0.0, upper = 0.0;
};
// Expected counts per bin of width binWidth if channel 1 were unrelated to the reference events
// (codes 30, 48, 49), with the 0.5 % and 99.5 % Poisson quantiles. preStimRate >= 0 replaces the
// region's channel-1 rate (events per ms).
SEventHistExpected CalcEventHistExpected(int code, const CEventBlock& block, double binWidth,
                                         double preStimRate = -1.0);
// The pre-stimulus response rate of a PSTH: negLatencies / (-xmin x stimuli); -1 when xmin >= 0.
double EventPsthPreStimRate(const CEventBlock& block, int negLatencies, double xmin);
// "Analysis dur: ..." of the correlograms and the PSTH.
std::string EventHistCorrelStatsText(int code, const CEventBlock& block, int count, const SEventHistExpected& e);

struct SEventBootstrap {
    int runs = 0;
    double mean = 0.0;
    int lower = 0, upper = 0;
    bool cancelled = false;   // the user stopped it (the rest is as for no runs)
};
// Bootstrap of the PSTH: runs surrogate response trains built from each block's own inter-response
// intervals drawn with replacement; the limits bound the whole histogram (entry runs / 200 of the
// sorted run minima, entry runs - runs / 200 of the sorted maxima, the last one for fewer than 200
// runs). A block with one response keeps it. No runs: all 0. progress (optional) is polled for
// Cancel by elapsed time.
SEventBootstrap EventPsthBootstrap(const CEventBlock& block, double xmin, double xmax, int nBins, int runs,
                                   std::mt19937& engine, IProgress* progress = nullptr);
std::string EventBootstrapText(const SEventBootstrap& b, bool twoDecimals);

// ---- Partition by histogram cursors ----
// Colours each event of the region by the class of its value: class k is the first boundary above
// the value (n for none, NaN included), colour ClusterColour(k). values are the region's collated
// values in region order (the block maps them to their events); boundaries sorted here.
// Returns the number of events coloured.
int ColourEventsByBoundaries(CEventChan& chan, const CEventBlock& block, const std::vector<float>& values,
                             std::vector<double> boundaries);
// The history lines of that colouring (after the log start).
std::string EventPartitionHistory(int chan, int code, int chan2, std::vector<double> boundaries);
