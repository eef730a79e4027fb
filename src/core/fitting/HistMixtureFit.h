#pragma once
// Mixtures of up to four distributions of one family (normal, exponential, gamma, Poisson) laid over
// a histogram's bin counts: the parameters, their packing for the binned likelihood and its
// minimiser, the line in counts per bin, the goodness-of-fit figures and the maximum-likelihood fit.
#include <string>
#include <utility>
#include <valarray>
#include <vector>

enum EHistMixType { kMixGaussian = 0, kMixExponential = 1, kMixGamma = 2, kMixPoisson = 3 };

struct SHistMixture {
    int m_n = 1;
    int m_Type = kMixGaussian;
    bool m_bEqualSD = false;
    double m_p[4] = {1.0, 0.0, 0.0, 0.0};
    double m_m[4] = {1.0, 1.0, 1.0, 1.0};
    double m_s[4] = {1.0, 1.0, 1.0, 1.0};
};

// The bins the mixture is laid over: edges and centres in the histogram's x units, its range, the
// count inside it, and whether x shows log10 of the values.
struct SHistBinsView {
    std::vector<std::pair<double, double>> m_Edges;
    std::vector<double> m_Centres;
    std::valarray<float> m_Counts;
    double m_XMin = 0.0, m_XMax = 1.0;
    int m_nInRange = 0;
    bool m_bLog = false;
};

// For k = 0 .. n - 2: p[k] at least 1e-5, cut to what is left of 1; the last takes the rest.
void NormaliseMixProportions(double* p, int n);
// The binned likelihood's kind: normal 0 (1 with equal S.D.s), gamma 2 (3 with equal shapes),
// exponential 4, Poisson 5.
unsigned HistMixtureKind(const SHistMixture& mix);
// Normal or gamma: mean, sd, proportion per component (equal: mean, proportion each, then sd(0));
// exponential and Poisson: mean, proportion per component.
std::vector<double> PackHistMixture(const SHistMixture& mix);
// Back from a fitted vector: proportions divided by their sum; a common S.D. to every component,
// or, for gamma with equal shapes, sd(k) = sqrt(mean(k)^2 / shape), shape = mean(0)^2 / sd(0)^2.
void UnpackHistMixture(SHistMixture& mix, const std::vector<double>& p);
// Gamma with equal shapes: every sd(k) from component 0's shape; normal: every sd = sd(0).
void ApplyEqualShapes(SHistMixture& mix);

// The line, the proportions being those of the mass inside the histogram's range (the counts there
// are all the fit sees): for normal, exponential and gamma one point per bin centre with
// N p (F(hi) - F(lo)) / (F(max) - F(min)) summed over the components (edges and range as 10^x with
// log x), so that the line holds the N counts inside the range; for Poisson a staircase of two points
// per bin with N P(lo .. hi - 1) restricted likewise. Returns "" or the message of what was refused,
// the line then empty: "bin width" (a Poisson bin width that is not whole), "values" (edges unfit
// for Poisson) or "distribution" (parameters the distribution refuses, or no mass inside the range
// at all). A component with no mass inside the range adds nothing to the line.
std::string HistMixtureLine(const SHistMixture& mix, const SHistBinsView& bins, std::valarray<float>& x,
                            std::valarray<float>& y);

struct SHistMixtureFigures {
    double m_NegLL = 0.0, m_NegRelLL = 0.0, m_BIC = 0.0;
};
// The figures of the binned likelihood; inRange: the proportions are those of the mass inside the
// range (as HistMixtureLine and FitHistMixtureInRange have them), else weights of whole components.
SHistMixtureFigures HistMixtureFigures(const SHistMixture& mix, const SHistBinsView& bins, bool inRange = false);
// The mean and S.D. of 10^v where v is normal with the given mean and S.D. (log-normal moments): a
// cluster found in log10 values turned into the units of the raw values, in which the mixture's
// parameters are kept whether or not x shows logs.
std::pair<double, double> RawMomentsFromLog10(double mean, double sd);

// Powell's method on -LL from the current parameters (fractional tolerance 3e-8); throws
// CNumericError when the minimiser gives up or the result is not a finite likelihood.
void FitHistMixture(SHistMixture& mix, const SHistBinsView& bins);
// The fit of the mixture dialog: the likelihood sees only the counts inside the histogram's range,
// and a component far outside it would score as well as any (its weight is free and its shape inside
// the range can mimic anything), so every mean is held inside the range (mean = a + (b - a)(1 + sin u)
// / 2 over u), and the proportions, before and after, are those of the mass inside the range.
// Returns the first component whose mean ended at the range's edge (within 1e-4 of its width), or -1;
// throws CNumericError as FitHistMixture does.
int FitHistMixtureInRange(SHistMixture& mix, const SHistBinsView& bins);
