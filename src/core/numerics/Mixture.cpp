/*
 * Fits a mixture of normal, exponential, Poisson or binomial components to grouped counts by
 * repeated EM steps. After checking the data once, mixture validates the parameters, computes
 * densities and log-likelihood and updates the parameters in each iteration, until the likelihood
 * changes by no more than tolerance. P, mean and sd bring in the starting values and receive the
 * estimates; the arrays are one-based. The result is 0 or a code for the test that failed, and
 * TestMixture runs a fixed two-exponential sample.
 */
#include "numerics/Mixture.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace numerics {

namespace {

const long kMaxIterations = 100000;

// Checks of the parameters made at the start of every iteration; 0 when they are usable.
int CheckParameters(int kind, int nComp, int nClass, const float* X, const float* P, const float* mean,
                    const float* sd)
{
    for (int j = 1; j <= nComp; ++j)
        if (P[j] > 1.0f || P[j] < 0.0f) return 2;
    for (int j = 1; j <= nComp; ++j)
        if (mean[j] > X[nClass] || mean[j] < X[1]) return 3;
    if (kind == MIXTURE_NORMAL)
        for (int j = 1; j <= nComp; ++j)
            if (sd[j] < 0.0f) return 4;
    // Components with equal parameters get equal densities and therefore equal updates of their
    // mean and sd, so the iteration could not separate them again.
    for (int j = 1; j < nComp; ++j) {
        for (int k = j + 1; k <= nComp; ++k) {
            if (mean[j] != mean[k]) continue;
            if (kind != MIXTURE_NORMAL) return 8;
            if (sd[j] == sd[k]) return 9;
        }
    }
    return 0;
}

}  // namespace

// total has to be the sum of freq, because the new proportions are divided by it. sd is used for
// normal components only, and the unnamed arguments are ignored.
int mixture(int kind, int nComp, int nClass, int, const float* X, const int* freq, float* P, float* mean,
            float* sd, float tolerance, int total, int, int)
{
    if (kind < MIXTURE_NORMAL || kind > MIXTURE_BINOMIAL || nComp < 1 || nClass < 1) return 1;
    IHost& host = Host();
    // Equal neighbours pass. The order makes X[1] and X[nClass] the limits that CheckParameters
    // sets for the means.
    for (int i = 1; i < nClass; ++i) {
        if (X[i + 1] < X[i]) {
            host.Trace("failed test 1\n");
            return 5;
        }
    }
    if (total < 2 * nClass) {
        host.Trace("failed test 2\n");
        return 6;
    }
    for (int i = 1; i <= nClass; ++i) {
        if (freq[i] < 0) {
            host.Trace("failed test 3\n");
            return 6;
        }
    }
    if (kind != MIXTURE_NORMAL) {
        for (int i = 1; i <= nClass; ++i) {
            if (X[i] < 0.0f) {
                host.Trace("failed test 4\n");
                return 7;
            }
        }
    }

    // Component densities f[i][j] (one-based), class sums S[i], new parameters.
    const std::size_t stride = static_cast<std::size_t>(nComp) + 1;
    std::vector<float> f((static_cast<std::size_t>(nClass) + 1) * stride);
    auto F = [&](int i, int j) -> float& { return f[static_cast<std::size_t>(i) * stride + j]; };
    std::vector<float> S(static_cast<std::size_t>(nClass) + 1);
    std::vector<float> newP(stride), newMean(stride), newSd(stride);
    const float N = X[nClass];   // binomial number of trials

    double previous = 0.0;
    for (long iteration = 0;; ++iteration) {
        // Repeated in each iteration because an update can leave the valid range; rounding in 1 -
        // otherProportions, for instance, can give a proportion just below 0.
        if (const int fault = CheckParameters(kind, nComp, nClass, X, P, mean, sd)) return fault;
        if (iteration >= kMaxIterations) return 10;

        for (int j = 1; j <= nComp; ++j) {
            const float mu = mean[j];
            for (int i = 1; i <= nClass; ++i) {
                const float x = X[i];
                // Poisson and binomial classes after the first value are derived from the class
                // before by one factor, which needs X to rise in steps of 1. Poisson with mu = 2
                // and X = 0, 1, 2 gives exp(-2) times 1, 2, 4.
                const bool first = x == X[1];
                switch (kind) {
                case MIXTURE_NORMAL: {
                    const float z = (x - mu) / sd[j];
                    // The constant 1/sqrt(2 pi) is left out, as it cancels in q. An sd of 0 passes
                    // CheckParameters but gives NaN here, which ends the fit with code 10.
                    F(i, j) = std::exp(-0.5f * z * z) / sd[j];
                    break;
                }
                case MIXTURE_EXPONENTIAL:
                    F(i, j) = std::exp(-x / mu) / mu;
                    break;
                case MIXTURE_POISSON:
                    // Up to the factor 1/x!, common to all components and so without effect on the fit.
                    F(i, j) = first ? std::exp(-mu) * std::pow(mu, x) : mu * F(i - 1, j);
                    break;
                default:   // binomial, up to the factor C(N, x)
                    // With p = mu / N this is p^x (1 - p)^(N - x): for N = 10 and mu = 3 the ratio
                    // mu / (N - mu) is 3/7, the same as 0.3/0.7.
                    F(i, j) = first ? std::pow(1.0f - mu / N, N) * std::pow(mu / (N - mu), x)
                                    : (mu / (N - mu)) * F(i - 1, j);
                    break;
                }
            }
        }

        double likelihood = 0.0;
        for (int i = 1; i <= nClass; ++i) {
            float s = 0.0f;
            for (int j = 1; j <= nComp; ++j) s += P[j] * F(i, j);
            S[i] = s;
            // Empty classes matter too: if s is 0, a freq of 0 times minus infinity is NaN, and
            // the fit ends with code 10.
            likelihood += freq[i] * std::log(s);
        }
        if (!std::isfinite(likelihood)) return 10;

        float otherProportions = 0.0f;
        for (int j = 1; j <= nComp; ++j) {
            float w = 0.0f, wx = 0.0f, wss = 0.0f;
            for (int i = 1; i <= nClass; ++i) {
                // P[j] is missing from q because it cancels in the mean and sd; newP applies it
                // afterwards.
                const float q = freq[i] * F(i, j) / S[i];
                w += q;
                wx += q * X[i];
                if (kind == MIXTURE_NORMAL) wss += q * (X[i] - mean[j]) * (X[i] - mean[j]);
            }
            newMean[j] = wx / w;
            if (kind == MIXTURE_NORMAL) newSd[j] = std::sqrt(wss / w);
            if (j < nComp) {
                newP[j] = P[j] * w / total;
                otherProportions += newP[j];
            } else {
                newP[j] = 1.0f - otherProportions;
            }
        }
        // The likelihood belongs to the parameters before this update, yet the new ones are still
        // stored, so the returned values are one step past those tested.
        const bool converged = !(std::fabs(previous - likelihood) > tolerance);
        previous = likelihood;
        for (int j = 1; j <= nComp; ++j) {
            // When a later component fails here, the earlier ones have already been overwritten.
            if (!std::isfinite(newP[j]) || !std::isfinite(newMean[j]) ||
                (kind == MIXTURE_NORMAL && !std::isfinite(newSd[j])))
                return 10;
            P[j] = newP[j];
            mean[j] = newMean[j];
            if (kind == MIXTURE_NORMAL) sd[j] = newSd[j];
        }
        if (converged) return 0;
    }
}

SMixtureTestResult TestMixture()
{
    // Grouped intervals: a fast and a slow exponential. The classes after the sixth hold the counts
    // that the two exponentials of the first six give them (none after 6.25).
    constexpr int kClasses = 39;
    // The 26 entries not listed are 0. Their classes extend X to 19.25; ending at 6.25, the
    // starting mean of 10 would be out of range and give code 3.
    static constexpr std::array<int, kClasses> kFreq = {1422, 385, 133, 51, 26, 17, 10, 6, 4, 3, 2, 1, 1};
    std::array<float, kClasses + 1> x{};
    std::array<int, kClasses + 1> freq{};
    int total = 0;
    for (int i = 1; i <= kClasses; ++i) {
        x[std::size_t(i)] = 0.25f + 0.5f * float(i - 1);
        freq[std::size_t(i)] = kFreq[std::size_t(i - 1)];
        total += freq[std::size_t(i)];
    }
    float p[3] = {0.0f, 0.1f, 0.9f}, mean[3] = {0.0f, 1.0f, 10.0f}, sd[3] = {};
    SMixtureTestResult r;
    r.fault = mixture(MIXTURE_EXPONENTIAL, 2, kClasses, 0, x.data(), freq.data(), p, mean, sd, 1e-9f, total, 0, 0);
    Host().Trace("return value from mixture = " + std::to_string(r.fault) + "\n");
    for (int j = 0; j < 2; ++j) {
        r.p[j] = p[j + 1];
        r.mean[j] = mean[j + 1];
    }
    return r;
}

}  // namespace numerics
