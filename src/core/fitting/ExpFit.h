#pragma once
// The exponential relaxation models of the time-constant fits (one exponential, two weighted
// exponentials, an error-function rise between a start and an end level, either level optionally
// held), their parameter vectors, the fit over a region of a buffer of samples, and the Bayesian
// information criterion of a fit.
//
// Models (t in ms from the time zero, V0 the start level, Vi the end level, w the weight of tau 0):
//   0: Vi + (V0 - Vi) exp(-t / tau0)
//   1: Vi + (V0 - Vi) (w exp(-t / tau0) + (1 - w) exp(-t / tau1))
//   2: V0 + (Vi - V0) erf(sqrt(t / tau0))
// The parameter vector holds tau0, then w and tau1 for model 1, then V0 unless held, then Vi unless
// held.
#include <string>
#include <vector>

#include "fitting/LeastSquaresFit.h"

struct SExpParams {
    int model = 0;   // 0 single, 1 double exponential, 2 error function
    float v0 = 0.0f;
    float vinf = 0.0f;
    float tau0 = 1.0f;
    float tau1 = 1.0f;
    float wt0 = 0.7f;
    bool fixV0 = false;
    bool fixVinf = false;

    int NumFitParams() const { return (model == 1 ? 5 : 3) - (fixVinf ? 1 : 0) - (fixV0 ? 1 : 0); }
    std::vector<double> Pack() const;
    void Unpack(const std::vector<double>& p);
    // The model from the members (single precision) and from a vector (double precision).
    float Value(float t) const;
    double Value(const double* p, double t) const;
};

// The fit settings of the exponential dialogs.
struct SExpFitSettings {
    int maxIter = 100;
    double convergencePct = 0.01;
    double step = 0.1;
    double sigma = 1.0;      // data S.D.
    double fitStart = 0.0;   // ms from the time zero
    double fitEnd = 0.0;
};

// The samples of one fit: buf[0] lies at displayStart ms from the time zero, dt ms apart.
struct SExpFitBuffer {
    const float* buf = nullptr;
    int n = 0;
    double displayStart = 0.0;
    double dt = 1.0;
};

// The fit region as buffer indices [first, end), clamped to the buffer (the region may reach past it).
void ExpFitRegion(const SExpFitBuffer& b, const SExpFitSettings& s, int& first, int& end);

// Fits params over the region; a failed fit leaves params as they were. After a double-exponential
// fit that did not fail, component 0 is the slower one (tau0 >= tau1, weights exchanged with them).
SFitOutcome FitExponential(SExpParams& params, const SExpFitBuffer& b, const SExpFitSettings& s, SFitState& state,
                           const std::function<bool(int)>& afterIteration = {}, bool report = true);

// n ln(SSR / n) + k ln n over the region, k = 6 for two exponentials, else 4; NaN for an empty region.
double ExpFitBIC(const SExpParams& params, const SExpFitBuffer& b, const SExpFitSettings& s);

// The drift removal's start values from a whole trace (buf[0] at time 0): V0 the first sample unless
// held; Vinf the sample at the fit end (or the mean of the avgTime ms before it) unless held; tau0 the
// time of the first sample beyond 63 % of the way from V0 to Vinf; the single exponential. False when
// avgTime reaches the whole fit region (it is then set to 0).
bool GuessDriftParams(SExpParams& params, const float* buf, int n, double dt, double fitEnd, float& avgTime);

// Removes the fitted drift from a whole trace (buf[0] at time 0): proportional out = b0 b / f, linear
// out = b0 + b - f, f the model of params.
void RemoveDrift(const SExpParams& params, const float* buf, int n, double dt, bool proportional, float* out);
