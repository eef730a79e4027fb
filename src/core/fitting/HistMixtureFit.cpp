/*
 * Fits mixtures of Gaussian, gamma, exponential or Poisson components to a histogram, scores them
 * and computes the curve to draw over it. A mixture travels to the likelihood and the Powell
 * minimiser as a flat vector made by PackHistMixture and comes back through UnpackHistMixture.
 * Proportions have two meanings here: shares of whole distributions, or shares of the mass inside
 * the histogram's range. ToWholeWeights converts the second into the first before the likelihood
 * or the bin probabilities are evaluated, and FitHistMixtureInRange converts back after its
 * search.
 */
#include "fitting/HistMixtureFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "graphs/HistMixtureLikelihood.h"
#include "numerics/Allocators.h"
#include "numerics/Distributions.h"
#include "numerics/Minimisers.h"

// Earlier components take their share first and the last one gets what remains; its incoming value
// is ignored. For 0.7, 0.6 and anything, the second is cut to 0.3 and the last becomes 0. The
// floor of 1e-5 is applied before the cut, so a component can still end at 0 once the sum is used
// up. n must be at least 1.
void NormaliseMixProportions(double* p, int n)
{
    double sum = 0.0;
    for (int k = 0; k < n - 1; ++k) {
        p[k] = std::max(p[k], 1e-5);
        if (sum + p[k] > 1.0) p[k] = 1.0 - sum;
        sum += p[k];
    }
    p[n - 1] = 1.0 - sum;
}

// The kind and the layout made by PackHistMixture both depend on the type and m_bEqualSD, so a
// change to one has to be matched in the other.
unsigned HistMixtureKind(const SHistMixture& mix)
{
    switch (mix.m_Type) {
    case kMixGamma: return mix.m_bEqualSD ? 3u : 2u;
    case kMixExponential: return 4u;
    case kMixPoisson: return 5u;
    default: return mix.m_bEqualSD ? 1u : 0u;
    }
}

namespace {
bool HasSD(const SHistMixture& mix)
{
    return mix.m_Type == kMixGaussian || mix.m_Type == kMixGamma;
}

// The histogram's range in the units of the values (10^x when x shows log10 of them).
std::pair<double, double> LinearRange(const SHistBinsView& bins)
{
    if (bins.m_bLog) return {std::pow(10.0, bins.m_XMin), std::pow(10.0, bins.m_XMax)};
    return {bins.m_XMin, bins.m_XMax};
}

// Probability that component k takes a value inside the histogram's range (for Poisson the whole
// numbers of the bins, as the likelihood counts them).
double ComponentRangeMass(const SHistMixture& mix, int k, const SHistBinsView& bins)
{
    const auto [a, b] = LinearRange(bins);
    // One component with weight 1 turns the mixture functions into the mass of that component
    // alone, whatever its proportion.
    const double w[1] = {1.0}, m[1] = {mix.m_m[k]}, sd[1] = {mix.m_s[k]};
    switch (mix.m_Type) {
    case kMixExponential: return numerics::ExponentialMixtureBinProb(a, b, w, m);
    case kMixGamma: return numerics::GammaMixtureBinProb(a, b, w, m, sd);
    // The upper end is exclusive: a range from 0 to 10 holds the whole numbers 0 to 9.
    case kMixPoisson: return numerics::PoissonMixtureBinProb(a, b - 1.0, w, m);
    default: return numerics::GaussMixtureBinProb(a, b, w, m, sd);
    }
}

// The mixture with weights of whole distributions in place of proportions of the mass inside the
// range: w_k = p_k / (mass of component k inside the range), so that the mixture's mass inside the
// range is 1 and component k holds p_k of it. A component with no mass there (a user half-way through
// typing its parameters) adds nothing: weight 0. False when no component with a proportion has mass
// inside the range.
bool ToWholeWeights(SHistMixture& mix, const SHistBinsView& bins)
{
    bool any = false;
    for (int k = 0; k < mix.m_n; ++k) {
        if (!(mix.m_p[k] > 0.0)) continue;
        const double mass = ComponentRangeMass(mix, k, bins);
        if (!(mass > 0.0) || !std::isfinite(mass)) {
            mix.m_p[k] = 0.0;
            continue;
        }
        // Proportions of 0.5 and 0.5 with masses of 0.5 and 1 give weights 1 and 0.5. These add up
        // to 1.5, but their mass inside the range is 0.5 + 0.5 = 1.
        mix.m_p[k] /= mass;
        any = true;
    }
    return any;
}
}   // namespace

// Lays the components out one after another as mean, SD, proportion, or as mean, proportion when
// there is no SD of their own. A shared SD is a single last element taken from component 0, so two
// Gaussians need six elements with separate SDs and five with a shared one.
std::vector<double> PackHistMixture(const SHistMixture& mix)
{
    const bool sd = HasSD(mix);
    std::vector<double> p;
    for (int k = 0; k < mix.m_n; ++k) {
        p.push_back(mix.m_m[k]);
        if (sd && !mix.m_bEqualSD) p.push_back(mix.m_s[k]);
        p.push_back(mix.m_p[k]);
    }
    if (sd && mix.m_bEqualSD) p.push_back(mix.m_s[0]);
    return p;
}

void ApplyEqualShapes(SHistMixture& mix)
{
    if (!mix.m_bEqualSD) return;
    if (mix.m_Type == kMixGaussian) {
        for (int k = 1; k < mix.m_n; ++k) mix.m_s[k] = mix.m_s[0];
    } else if (mix.m_Type == kMixGamma) {
        // For gamma components the flag means a common shape, the squared ratio of mean to SD, and
        // not a common SD. A first component with mean 4 and SD 2 has shape 4, so one with mean 10
        // gets SD 5.
        const double shape = mix.m_m[0] * mix.m_m[0] / (mix.m_s[0] * mix.m_s[0]);
        for (int k = 1; k < mix.m_n; ++k) mix.m_s[k] = std::sqrt(mix.m_m[k] * mix.m_m[k] / shape);
    }
}

void UnpackHistMixture(SHistMixture& mix, const std::vector<double>& p)
{
    const bool sd = HasSD(mix) && !mix.m_bEqualSD;
    const int stride = sd ? 3 : 2;
    double sum = 0.0;
    for (int k = 0; k < mix.m_n; ++k) {
        mix.m_m[k] = p[std::size_t(stride * k)];
        if (sd) mix.m_s[k] = p[std::size_t(stride * k + 1)];
        mix.m_p[k] = p[std::size_t(stride * k + stride - 1)];
        sum += mix.m_p[k];
    }
    if (HasSD(mix) && mix.m_bEqualSD) {
        mix.m_s[0] = p.back();
        // Must follow the loop above, because the gamma case derives each SD from the new means.
        ApplyEqualShapes(mix);
    }
    // The minimiser does not hold the proportions to a sum of 1, so they are scaled here; a sum
    // that is not positive leaves them unscaled.
    if (sum > 0.0)
        for (int k = 0; k < mix.m_n; ++k) mix.m_p[k] /= sum;
}

// Returns an empty string on success, otherwise a short word for what does not suit the mixture.
// Both arrays are emptied first, so a refusal leaves no old curve behind; a histogram without bins
// gives an empty curve and no complaint.
std::string HistMixtureLine(const SHistMixture& mix, const SHistBinsView& bins, std::valarray<float>& x,
                            std::valarray<float>& y)
{
    x.resize(0);
    y.resize(0);
    const std::size_t nBins = bins.m_Edges.size();
    if (nBins == 0) return {};
    for (int k = 0; k < mix.m_n; ++k) {
        // The parameters of a component without a share are not checked, as it adds nothing to the
        // curve.
        if (mix.m_p[k] <= 0.0) continue;
        if (mix.m_Type != kMixGaussian && !(mix.m_m[k] > 0.0)) return "distribution";
        if (HasSD(mix) && !(mix.m_s[k] > 0.0 && std::isfinite(mix.m_s[k]))) return "distribution";
        if (!std::isfinite(mix.m_m[k])) return "distribution";
    }
    if (mix.m_Type == kMixPoisson) {
        const double width = bins.m_Edges[0].second - bins.m_Edges[0].first;
        if (std::fmod(width, 1.0) > 1e-5) return "bin width";
        // Each bin must be wide enough for at least one whole number and must not begin below 0.
        for (const auto& [lo, hi] : bins.m_Edges)
            if (lo > hi - 1.0 || lo < 0.0) return "values";
    }
    // The counts inside the range under the mixture restricted to it, as the fit's likelihood has it.
    SHistMixture whole = mix;
    if (!ToWholeWeights(whole, bins)) return "distribution";
    // The weights come from the converted copy, but means and SDs may come from mix, since the
    // conversion changes only the proportions.
    const std::span<const double> w(whole.m_p, std::size_t(mix.m_n)), m(mix.m_m, std::size_t(mix.m_n)),
        s(mix.m_s, std::size_t(mix.m_n));
    const double total = bins.m_nInRange;
    if (mix.m_Type == kMixPoisson) {
        std::valarray<float> px(2 * nBins), py(2 * nBins);
        for (std::size_t i = 0; i < nBins; ++i) {
            const auto [lo, hi] = bins.m_Edges[i];
            px[2 * i] = float(lo);
            px[2 * i + 1] = float(hi);
            // Two points at the same height draw each bin as a flat step. A bin from 3 to 5 holds
            // the values 3 and 4, hence hi - 1.
            py[2 * i] = py[2 * i + 1] = float(total * numerics::PoissonMixtureBinProb(lo, hi - 1.0, w, m));
        }
        x = px;
        y = py;
        return {};
    }
    std::valarray<float> px(nBins), py(nBins);
    for (std::size_t i = 0; i < nBins; ++i) {
        double lo = bins.m_Edges[i].first, hi = bins.m_Edges[i].second;
        // On a log axis the edges 1 and 2 stand for values from 10 to 100. Only the probability
        // needs the values; the x of the point stays in axis units.
        if (bins.m_bLog) lo = std::pow(10.0, lo), hi = std::pow(10.0, hi);
        double prob = 0.0;
        switch (mix.m_Type) {
        case kMixExponential: prob = numerics::ExponentialMixtureBinProb(lo, hi, w, m); break;
        case kMixGamma: prob = numerics::GammaMixtureBinProb(lo, hi, w, m, s); break;
        default: prob = numerics::GaussMixtureBinProb(lo, hi, w, m, s); break;
        }
        px[i] = float(bins.m_Centres[i]);
        py[i] = float(total * prob);
    }
    x = px;
    y = py;
    return {};
}

// Mean and SD of the values themselves when their log10 is normally distributed. The SD is first
// brought to natural logs; mean 2 and SD 0.5 give about 194 and 323. The use of expm1 keeps
// precision when the SD is small.
std::pair<double, double> RawMomentsFromLog10(double mean, double sd)
{
    const double s = sd * std::log(10.0);
    const double m = std::pow(10.0, mean) * std::exp(0.5 * s * s);
    return {m, m * std::sqrt(std::expm1(s * s))};
}

namespace {
CHistMixtureLikelihood MakeLikelihood(const SHistMixture& mix, const SHistBinsView& bins)
{
    return CHistMixtureLikelihood(HistMixtureKind(mix), bins.m_Counts, bins.m_XMin, bins.m_XMax, bins.m_nInRange,
                                  bins.m_bLog);
}
}   // namespace

// Gives the negative log likelihood, its excess over that of the saturated model, and the BIC. Set
// inRange when the proportions are shares of the mass inside the range; if they cannot be
// converted, all three figures are NaN.
SHistMixtureFigures HistMixtureFigures(const SHistMixture& mix, const SHistBinsView& bins, bool inRange)
{
    const CHistMixtureLikelihood like = MakeLikelihood(mix, bins);
    SHistMixture scored = mix;
    if (inRange && !ToWholeWeights(scored, bins)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    double ll = 0.0, aicc = 0.0, bic = 0.0;
    like.CalcAICandBIC(PackHistMixture(scored), ll, aicc, bic);
    return {-ll, -(ll - like.GetSaturatedLogLikelihood()), bic};
}

// Takes the proportions as shares of whole distributions and puts no bounds on the means. The
// mixture is changed only after the minimum has passed the test, so it survives that exception
// unaltered.
void FitHistMixture(SHistMixture& mix, const SHistBinsView& bins)
{
    const CHistMixtureLikelihood like = MakeLikelihood(mix, bins);
    numerics::PowellMinimiser<const CHistMixtureLikelihood> powell(like, numerics::kMinimiserTolerance);
    const std::vector<double> best = powell.powell(PackHistMixture(mix));
    if (!std::isfinite(powell.GetValue()) || powell.GetValue() >= 1e300) throw CNumericError("no finite likelihood");
    UnpackHistMixture(mix, best);
}

namespace {
// -LL over a parameter vector whose means are u with mean = a + (b - a)(1 + sin u) / 2: every mean
// the minimiser can reach lies inside [a, b].
class CBoundedMeansLikelihood {
public:
    CBoundedMeansLikelihood(const CHistMixtureLikelihood& like, std::vector<std::size_t> means, double a, double b)
        : m_Like(like), m_Means(std::move(means)), m_A(a), m_B(b)
    {}
    double operator()(const std::vector<double>& q) const { return m_Like.NegLogLikelihood(ToParams(q)); }
    std::vector<double> ToParams(std::vector<double> q) const
    {
        // With a range from 0 to 10, u = 0 gives the mean 5 and u = pi/2 gives 10; a larger u
        // turns back into the range.
        for (std::size_t i : m_Means) q[i] = m_A + (m_B - m_A) * (1.0 + std::sin(q[i])) / 2.0;
        return q;
    }
    std::vector<double> FromParams(std::vector<double> p) const
    {
        // Inverse of ToParams for a mean in the range; 7.5 in 0 to 10 gives asin(0.5). The clamp
        // keeps the argument valid for asin when rounding carries it past 1.
        for (std::size_t i : m_Means) p[i] = std::asin(std::clamp(2.0 * (p[i] - m_A) / (m_B - m_A) - 1.0, -1.0, 1.0));
        return p;
    }

private:
    // Held by reference, so the likelihood must outlive this object.
    const CHistMixtureLikelihood& m_Like;
    std::vector<std::size_t> m_Means;
    double m_A, m_B;
};
}   // namespace

// Fits shares of the mass inside the range with every mean kept in it. Returns the index of the
// first component whose mean ended practically at a limit, or -1 if none did. All work is done on
// copies, so an exception leaves mix unchanged.
int FitHistMixtureInRange(SHistMixture& mix, const SHistBinsView& bins)
{
    const auto [a, b] = LinearRange(bins);
    if (!(b > a) || !std::isfinite(a) || !std::isfinite(b)) throw CNumericError("the histogram has no range");
    SHistMixture start = mix;
    // A mean outside the range starts just inside it.
    const double inside = 1e-3 * (b - a);
    // At the limits the sine is flat and a small step in u would hardly move the mean. In a range
    // from 0 to 10 the start is therefore kept between 0.01 and 9.99.
    for (int k = 0; k < start.m_n; ++k) start.m_m[k] = std::clamp(start.m_m[k], a + inside, b - inside);
    if (!ToWholeWeights(start, bins)) throw CNumericError("a component has no mass inside the histogram's range");
    const std::size_t stride = HasSD(mix) && !mix.m_bEqualSD ? 3 : 2;
    std::vector<std::size_t> means;
    // These are the positions of the means in the packed vector: 0, 3, 6 with separate SDs,
    // otherwise 0, 2, 4.
    for (int k = 0; k < mix.m_n; ++k) means.push_back(stride * std::size_t(k));
    const CHistMixtureLikelihood like = MakeLikelihood(mix, bins);
    const CBoundedMeansLikelihood bounded(like, means, a, b);
    numerics::PowellMinimiser<const CBoundedMeansLikelihood> powell(bounded, numerics::kMinimiserTolerance);
    const std::vector<double> best = bounded.ToParams(powell.powell(bounded.FromParams(PackHistMixture(start))));
    if (!std::isfinite(powell.GetValue()) || powell.GetValue() >= 1e300) throw CNumericError("no finite likelihood");
    SHistMixture fitted = mix;
    UnpackHistMixture(fitted, best);
    // Back to proportions of the mass inside the range.
    double sum = 0.0;
    for (int k = 0; k < fitted.m_n; ++k) {
        // Undoes ToWholeWeights. Weights 1 and 0.5 were scaled to 2/3 and 1/3 on unpacking; masses
        // of 0.5 and 1 make both 1/3, and the division by their sum gives 0.5 each.
        fitted.m_p[k] *= ComponentRangeMass(fitted, k, bins);
        sum += fitted.m_p[k];
    }
    if (!(sum > 0.0) || !std::isfinite(sum)) throw CNumericError("no mass inside the histogram's range");
    for (int k = 0; k < fitted.m_n; ++k) fitted.m_p[k] /= sum;
    mix = fitted;
    for (int k = 0; k < mix.m_n; ++k)
        if (std::min(mix.m_m[k] - a, b - mix.m_m[k]) <= 1e-4 * (b - a)) return k;
    return -1;
}
