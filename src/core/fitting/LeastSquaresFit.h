#pragma once
// Weighted non-linear least squares by damped Gauss-Newton steps with forward-difference
// derivatives, for the exponential time-constant fits and the equation fit of a trace (the general
// XY curve fit has its own iteration, GeneralCurveFit.h, and shares SFitState).
//
// One iteration (FitIteration) builds the normal equations at the current parameters, solves them by
// Gauss-Jordan elimination with partial pivoting and moves the parameters a fraction ("step size") of
// the way. The fit (RunLeastSquaresFit) repeats that until three iterations (not necessarily in a
// row) change every parameter by less than the criterion, the iteration limit is reached or the
// caller stops it. A singular system, a value that is not finite or a model error is a failed fit:
// the parameters go back to where the fit started.
//
// The report (MakeFitReport) describes the parameters where the fit ended, with their standard errors
// and covariances from the normal equations at those parameters.
#include <array>
#include <functional>
#include <string>
#include <vector>

// The model at time or x value t for the parameters p (as many as the fit has). It may throw; the
// exception's text then ends the fit as its error.
using FitModelFn = std::function<double(double t, const double* p)>;

// The values fitted: y(i) at t(i) = t0 + i dt, or at the given x values.
struct SFitData {
    const float* y = nullptr;
    const double* yd = nullptr;   // double values instead of y (outside XY data)
    const double* x = nullptr;    // null: t(i) = t0 + i dt
    int n = 0;
    double t0 = 0.0;
    double dt = 1.0;
    double sigma = 1.0;   // the data's standard deviation; every value has weight 1 / sigma^2

    double T(int i) const { return x ? x[i] : t0 + double(i) * dt; }
    double Y(int i) const { return yd ? yd[i] : double(y[i]); }
};

// What a fit keeps between its iterations and shows.
struct SFitState {
    static constexpr int kMaxParams = 8;
    std::array<double, kMaxParams*(kMaxParams + 1)> cov{};   // covariance, (i, j) at i (np + 1) + j, i <= j
    double meanOfFit = 0.0;                                  // weighted mean of the fitted values of the last iteration
    bool hasMean = false;   // false after a reset: r^2 is then taken about the data's mean
    double rms = -1.0;      // -1: no fit yet
    double pValue = -1.0;   // goodness of fit Q(df / 2, SSQ / 2); -1 unavailable
    double r2 = 0.0;
    double ssq = 0.0;   // weighted residual sum of squares
    int iterDone = 0;
    double deltaPct = 0.0;
    std::string report;

    void Reset() { *this = SFitState(); }
};

// The fit's error texts.
extern const char* const kFitNotANumberText;   // string 22
extern const char* const kFitSingularText;
extern const char* const kFitTooFewPointsText;

// One iteration at p (np values): false, with error set, when the normal equations are singular, a
// value is not finite or the model threw; p is then unchanged. Otherwise p has moved by step times
// the Gauss-Newton step and state holds the RMS, r^2, p value, covariance and mean of fit as they
// were at the parameters before the move.
bool FitIteration(const FitModelFn& model, const SFitData& data, std::vector<double>& p, double step, SFitState& state,
                  std::string& error);

enum class EFitResult { Converged, MaxIterations, Stopped, Failed };

struct SFitControl {
    int maxIter = 100;
    double convergencePct = 0.01;
    double step = 1.0;
    // Extra checks of a new parameter vector (for instance a time constant above 0); false fails the
    // fit with kFitNotANumberText.
    std::function<bool(const std::vector<double>&)> acceptable;
    // Called after each iteration that did not fail (iteration number from 1); returning true stops
    // the fit (Escape, Cancel).
    std::function<bool(int iteration)> afterIteration;
    // false: the statistics at the result without the report's text (a scan of many fits).
    bool report = true;
};

struct SFitOutcome {
    EFitResult result = EFitResult::Failed;
    std::string error;   // for a failed fit
};

// The whole fit: p holds the start and, unless the fit failed, the result (after a failure it is the
// start again and state is reset). state.report is the report at the result.
SFitOutcome RunLeastSquaresFit(const FitModelFn& model, const SFitData& data, std::vector<double>& p,
                               const SFitControl& control, SFitState& state);

// Sets state's RMS, r^2, p value and covariance at p (without moving p) and returns the report:
// the correlation, RMS and degrees of freedom, the parameters with standard errors and t
// probabilities, the covariance matrix with error correlations, and the table of the fitted values
// with their standard errors and 95 % limits. False (error set) as for FitIteration.
// With text false only the statistics are set.
bool MakeFitReport(const FitModelFn& model, const SFitData& data, const std::vector<double>& p, SFitState& state,
                   std::string& error, bool text = true);

// n ln(SSR / n) + k ln n with the unweighted residual sum of squares over the data.
double BayesInformationCriterion(double ssr, int n, int k);
