#include "fitting/HistMixtureFit.h"

#include <cmath>
#include <span>

#include "graphs/HistMixtureLikelihood.h"
#include "numerics/Allocators.h"
#include "numerics/Distributions.h"
#include "numerics/Minimisers.h"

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
}   // namespace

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
        ApplyEqualShapes(mix);
    }
    if (sum > 0.0)
        for (int k = 0; k < mix.m_n; ++k) mix.m_p[k] /= sum;
}

std::string HistMixtureLine(const SHistMixture& mix, const SHistBinsView& bins, std::valarray<float>& x,
                            std::valarray<float>& y)
{
    x.resize(0);
    y.resize(0);
    const std::size_t nBins = bins.m_Edges.size();
    if (nBins == 0) return {};
    for (int k = 0; k < mix.m_n; ++k) {
        if (mix.m_p[k] <= 0.0) continue;
        if (mix.m_Type != kMixGaussian && !(mix.m_m[k] > 0.0)) return "distribution";
        if (HasSD(mix) && !(mix.m_s[k] > 0.0 && std::isfinite(mix.m_s[k]))) return "distribution";
        if (!std::isfinite(mix.m_m[k])) return "distribution";
    }
    const std::span<const double> w(mix.m_p, std::size_t(mix.m_n)), m(mix.m_m, std::size_t(mix.m_n)),
        s(mix.m_s, std::size_t(mix.m_n));
    const double total = bins.m_nInRange;
    if (mix.m_Type == kMixPoisson) {
        const double width = bins.m_Edges[0].second - bins.m_Edges[0].first;
        if (std::fmod(width, 1.0) > 1e-5) return "bin width";
        std::valarray<float> px(2 * nBins), py(2 * nBins);
        for (std::size_t i = 0; i < nBins; ++i) {
            const auto [lo, hi] = bins.m_Edges[i];
            if (lo > hi - 1.0 || lo < 0.0) return "values";
            px[2 * i] = float(lo);
            px[2 * i + 1] = float(hi);
            py[2 * i] = py[2 * i + 1] = float(total * numerics::PoissonMixtureBinProb(lo, hi - 1.0, w, m));
        }
        x = px;
        y = py;
        return {};
    }
    std::valarray<float> px(nBins), py(nBins);
    for (std::size_t i = 0; i < nBins; ++i) {
        double lo = bins.m_Edges[i].first, hi = bins.m_Edges[i].second;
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

SHistMixtureFigures HistMixtureFigures(const SHistMixture& mix, const SHistBinsView& bins)
{
    const CHistMixtureLikelihood like = MakeLikelihood(mix, bins);
    double ll = 0.0, aicc = 0.0, bic = 0.0;
    like.CalcAICandBIC(PackHistMixture(mix), ll, aicc, bic);
    return {-ll, -(ll - like.GetSaturatedLogLikelihood()), bic};
}

void FitHistMixture(SHistMixture& mix, const SHistBinsView& bins)
{
    const CHistMixtureLikelihood like = MakeLikelihood(mix, bins);
    numerics::PowellMinimiser<const CHistMixtureLikelihood> powell(like, numerics::kMinimiserTolerance);
    const std::vector<double> best = powell.powell(PackHistMixture(mix));
    if (!std::isfinite(powell.GetValue()) || powell.GetValue() >= 1e300) throw CNumericError("no finite likelihood");
    UnpackHistMixture(mix, best);
}
