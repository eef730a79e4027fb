#pragma once
// The amplitude histogram of one trace: the region as sample runs, the store of the region's valid
// values (capped), the histogram and the mean and S.D. streamed from the document block by block (so
// memory does not grow with the sample count beyond the bins), and the mixture of one to four normal
// distributions laid over it: its curve in counts per bin, its proportions rule, its fit by maximum
// likelihood to the bin counts and its goodness-of-fit figures.
#include <cstddef>
#include <string>
#include <valarray>
#include <vector>

#include "fitting/TraceSampleStats.h"

class CDataDoc;

extern const char* const
    kTraceValueEndTruncated;   // "The specified end time is after the end of the file: truncating."

// Runs of the amplitude histogram's region (0 whole file, 1 visible screen, 2 user time, 3 gate
// channel). For a time window the first sample is the next one at or after the start and the last the
// one at or before the end (included); an end past the data is truncated with the message above.
std::vector<CSampleRun> TraceValueRuns(const CDataDoc& doc, const STraceRegion& region);

// Fills values with the valid samples of trace t in the runs, at most maxCount of them; false when
// some were left out.
bool LoadTraceValues(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, std::size_t maxCount,
                     std::vector<float>& values);

// A histogram of values over [xmin, xmax) in bins of equal width, and the moments of every value.
struct STraceValueHist {
    int m_nBins = 50;
    double m_XMin = 0.0, m_XMax = 1.0;
    std::valarray<float> m_Counts;
    int m_nAbove = 0, m_nBelow = 0, m_nInRange = 0;
    long long m_nValues = 0;
    double m_Mean = 0.0, m_SD = 0.0;
    double BinWidth() const { return (m_XMax - m_XMin) / m_nBins; }
};

// The x range of autoscaled data with extremes mn, mx: the histogram's rule (maximum widened by
// |max| / 500 and rounded up, minimum rounded down to 3 significant digits, 1 added to an empty range).
void TraceValueRange(double mn, double mx, double& xmin, double& xmax);
// Bins values (NaN skipped). A value equal to the x maximum counts in the last bin when the range was
// autoscaled over these data (a largest value of 0, which the widening cannot move above it), else
// above; the moments are the two-pass kernel's.
void BinTraceValues(const std::vector<float>& values, bool autoX, STraceValueHist& hist);
// The same for every valid sample of trace t in the runs, read in blocks of at most 32,768: with
// autoX a first pass finds the extremes; the moments are combined block by block in double.
void BinTraceValuesStreamed(CDataDoc& doc, int t, const std::vector<CSampleRun>& runs, bool autoX,
                            STraceValueHist& hist);

// ---- Points for clustering ----
// The cluster engine keeps a posterior for every row and sub-class (20 doubles a row): clustering
// millions of values directly would need gigabytes. The values are stood for by at most
// kClusterPoints points at the quantiles (i + 0.5) / m of their distribution, which keep its shape.
constexpr int kClusterPoints = 10000;
// From the histogram's bins (the in-range counts, uniform within a bin): m points, or one per counted
// value when there are fewer; none without counts.
std::vector<double> ClusterPointsFromHistogram(const STraceValueHist& hist, int m = kClusterPoints);
// From the values themselves: all of them when there are at most m, else m quantiles of their order.
std::vector<double> ClusterPointsFromValues(std::vector<double> values, int m = kClusterPoints);

// ---- The normal mixture ----
struct SNormalMixture {
    int m_n = 1;
    double m_p[4] = {1.0, 0.0, 0.0, 0.0};
    double m_m[4] = {0.0, 0.0, 0.0, 0.0};
    double m_s[4] = {1.0, 1.0, 1.0, 1.0};
    bool m_bEqualSD = true;
};

// For i = 0 .. n - 2: p[i] at least 1e-5, cut to what is left of 1; the last takes the rest.
void NormaliseProportions(SNormalMixture& mix);
// With equal S.D.s every active component takes s[0].
void ApplyEqualSDs(SNormalMixture& mix);
// Equal S.D.s: m[0], p[0], ..., m[n-1], p[n-1], s[0]; else m[i], s[i], p[i] per component.
std::vector<double> PackParams(const SNormalMixture& mix);
// Means and S.D.s back; proportions divided by their sum.
void UnpackParams(SNormalMixture& mix, const std::vector<double>& p);
// 500 points x[j] = xmin + j (xmax - xmin) / 499; y the mixture density in counts per bin (in-range
// count x bin width). A component with p <= 0 adds nothing; an S.D. of exactly 0 becomes 1.
void MixtureCurve(SNormalMixture& mix, const STraceValueHist& hist, std::valarray<float>& x, std::valarray<float>& y);
// -LL, -(LL - saturated LL) and BIC of the bin counts under the mixture.
struct SMixtureFigures {
    double m_NegLL = 0.0, m_NegRelLL = 0.0, m_BIC = 0.0;
};
SMixtureFigures MixtureFigures(const SNormalMixture& mix, const STraceValueHist& hist);
// Maximum likelihood fit to the bin counts by Powell's method (fractional tolerance 3e-8) from the
// current parameters; throws CNumericError when the minimiser gives up.
void FitMixture(SNormalMixture& mix, const STraceValueHist& hist);
