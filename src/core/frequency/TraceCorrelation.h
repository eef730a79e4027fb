#pragma once
// Correlograms of traces: auto-correlation at lags 1 .. L and cross-correlation at lags -L .. L of
// sample runs, their white-noise confidence limits, the Ljung-Box statistic and the analysis window
// the correlation dialogs take their samples from. Sums run in double; long runs are correlated
// through FFT blocks, short ones directly.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

class IProgress;

// Messages of the correlation dialogs.
extern const char* const kCorrRecalculate;      // "Change a parameter to recalculate correlation"
extern const char* const kCorrStartBeforeEnd;   // "The start time must be before the end time."
extern const char* const kCorrWindowTooShort;   // "The analysis window must be at least twice ..."
extern const char* const kCorrBeyondEnd;        // "You have gone beyond the end of the file."
extern const char* const kCorrBadP;             // p outside 0 .. 1

// The analysis window of a correlation: 0 whole file, 1 the displayed window, 2 the user's times.
struct SCorrWindow {
    int first = 0;   // first sample
    int n = 0;       // number of samples
};
// Times in ms and the sample interval; numSamples is the document's length. Returns the message of
// a start not before the end (user times), of a window shorter than 2 maxLag samples or of a first
// sample at or past the end of the data, else empty.
std::string FindCorrWindow(int mode, double viewStart, double viewEnd, double userStart, double userEnd,
                           double sampleInterval, int numSamples, int maxLag, SCorrWindow& window);

// sums[k + L] = sum over t of a[t] b[t + k] for k = -L .. L, over the t where both exist (n values
// each). Direct below about 3e6 products, else by FFT blocks. False when progress was cancelled.
bool LaggedProductSums(const double* a, const double* b, std::size_t n, int L, std::vector<double>& sums,
                       IProgress* progress);

// Auto-correlation at lags 1 .. L (coefs[k - 1] is lag k). type 0: the mean removed, each lag's sum
// divided by n s^2, s^2 the sample variance (divisor n - 1): statsmodels' acf times (n - 1) / n, so
// lag 0 would give (n - 1) / n, just below 1; type 1 (DSP): the mean kept, lag k's sum divided by
// n - k, over the mean square. False with message: "Not enough data: cannot calculate
// autocovariance." (fewer than 20 values or 5 lags), "Data have zero variance: cannot calculate
// autocovariance.", "User cancelled.".
bool TraceAutocorrelation(std::span<const double> x, int L, int type, std::vector<float>& coefs, std::string& message,
                          IProgress* progress);

// Cross-correlation at lags -L .. L: coefs[k + L] = sum_t (x1[t] - m1)(x2[t + k] - m2) / ((n + 1) s1 s2),
// s the standard deviations (divisor n - 1), over the n samples of the window; a trace with itself
// gives (n - 1) / (n + 1) at lag 0, just below 1. A peak at a positive lag k means x2 follows x1 by k
// samples. False with message on zero variance, fewer
// than 2 samples, or cancel ("User cancelled.").
bool TraceCrosscorrelation(std::span<const double> x1, std::span<const double> x2, int L, std::vector<float>& coefs,
                           std::string& message, IProgress* progress);

// Ljung-Box Q = n (n + 2) sum_k r_k^2 / (n - k) over the L coefficients (r[k - 1] is lag k) and
// P(chi-squared with L degrees of freedom >= Q).
struct SLjungBox {
    double q = 0.0;
    double p = 1.0;
};
SLjungBox LjungBox(const float* r, int L, std::size_t n);

// The white-noise limit c z / sqrt(n), z the standard normal quantile at 1 - p / 2. p must lie in
// (0, 1): outside it (where z would be undefined or negative) the result is NaN.
double CorrConfidenceLimit(double p, std::size_t n, double c = 1.0);
// The widening of the cross-correlation limits for traces with lag-1 auto-correlations r1 and r2:
// sqrt((1 + r1 r2) / (1 - r1 r2)).
double CrossCorrCorrection(double r1, double r2);
