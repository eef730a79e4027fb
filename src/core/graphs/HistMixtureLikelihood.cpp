/*
 * Scores how well a mixture of distributions explains binned counts. The constructor prepares the
 * bin edges and the saturated reference value once; LogLikelihood then splits a flat parameter
 * vector by kind, takes the log probability of the occupied bins and normalises by that of the
 * whole range. CalcAICandBIC adds penalties for the number of parameters.
 */
#include "graphs/HistMixtureLikelihood.h"

#include <cmath>
#include <limits>

#include "numerics/Distributions.h"
#include "numerics/Rounding.h"

CHistMixtureLikelihood::CHistMixtureLikelihood(unsigned kind, const std::valarray<float>& counts, double xmin, double xmax,
                                               int total, bool logFlag)
    : m_Kind(kind), m_Counts(counts), m_nTotal(total), m_XMax(xmax), m_XMin(xmin), m_bLog(logFlag)
{
    m_nCounted = numerics::RoundFloatToInt(counts.sum());
    const double n = m_nCounted;
    // When total equals the counted sum, this is the log-likelihood with every bin at its observed
    // share: counts 1 and 3 give 3 ln 3 - 4 ln 4, about -2.25.
    m_Saturated = -n * (std::log(n / double(total)) + std::log(n));
    for (float c : counts) {
        const int r = numerics::RoundFloatToInt(c);
        if (r > 0) m_Saturated += r * std::log(double(r));
    }
    const std::size_t bins = counts.size();
    m_BinWidth = bins ? (xmax - xmin) / double(bins) : 0.0;
    m_BinEdges.reserve(bins);
    for (std::size_t i = 0; i < bins; ++i) {
        const double lo = xmin + double(i) * m_BinWidth;
        m_BinEdges.emplace_back(lo, lo + m_BinWidth);
    }
    // The edges are first laid out evenly in log units and then raised, so a range of 0 to 2 with
    // two bins becomes 1 to 10 and 10 to 100.
    if (logFlag) {
        m_XMin = std::pow(10.0, m_XMin);
        m_XMax = std::pow(10.0, m_XMax);
        for (auto& e : m_BinEdges) e = {std::pow(10.0, e.first), std::pow(10.0, e.second)};
    }
}

bool CHistMixtureLikelihood::SplitParameters(const std::vector<double>& p, std::vector<double>& means,
                                             std::vector<double>& sds, std::vector<double>& weights) const
{
    // On false the lists may be partly filled, so the result must be checked before they are used.
    means.clear();
    sds.clear();
    weights.clear();
    const std::size_t s = p.size();
    switch (m_Kind) {
    case 0:
    case 2:
        for (std::size_t j = 0; j < s / 3; ++j) {
            // Written as negated comparisons so that NaN is rejected too.
            if (!(p[3 * j + 1] > 0.0) || !(p[3 * j + 2] >= 0.0)) return false;
            means.push_back(p[3 * j]);
            sds.push_back(p[3 * j + 1]);
            weights.push_back(p[3 * j + 2]);
        }
        break;
    case 1:
    case 3: {
        if (s < 3) return false;
        // One standard deviation follows the (mean, weight) pairs: five values are two components
        // and p[4].
        const double sd0 = p[s - 1];
        if (!(sd0 > 0.0)) return false;
        // Kind 3 shares one shape, so the deviation grows with the mean: mean 4 and deviation 2
        // give shape 4, and a component of mean 10 gets sqrt(100 / 4) = 5.
        const double shape = m_Kind == 3 ? p[0] * p[0] / (sd0 * sd0) : 0.0;
        for (std::size_t j = 0; j < s / 2; ++j) {
            if (!(p[2 * j + 1] >= 0.0)) return false;
            means.push_back(p[2 * j]);
            weights.push_back(p[2 * j + 1]);
            sds.push_back(m_Kind == 1 || j == 0 ? sd0 : std::sqrt(p[2 * j] * p[2 * j] / shape));
        }
        break;
    }
    case 4:
    case 5:
        for (std::size_t j = 0; j < s / 2; ++j) {
            if (!(p[2 * j] > 0.0) || !(p[2 * j + 1] >= 0.0)) return false;
            means.push_back(p[2 * j]);
            weights.push_back(p[2 * j + 1]);
        }
        break;
    default: return false;   // no such mixture
    }
    return !means.empty();
}

double CHistMixtureLikelihood::LogBinProb(double a, double b, const std::vector<double>& means,
                                          const std::vector<double>& sds, const std::vector<double>& weights) const
{
    switch (m_Kind) {
    case 0:
    // The Gaussian function already returns a logarithm; the other kinds take it here.
    case 1: return numerics::GaussMixtureBinLogProb(a, b, weights, means, sds);
    case 2:
    case 3: return std::log(numerics::GammaMixtureBinProb(a, b, weights, means, sds));
    case 4: return std::log(numerics::ExponentialMixtureBinProb(a, b, weights, means));
    default: return std::log(numerics::PoissonMixtureBinProb(a, b, weights, means));
    }
}

double CHistMixtureLikelihood::LogLikelihood(const std::vector<double>& p) const
{
    std::vector<double> means, sds, weights;
    // Invalid parameters get the lowest finite score instead of NaN, so scores stay comparable.
    if (!SplitParameters(p, means, sds, weights)) return std::numeric_limits<double>::lowest();
    const double n = m_nCounted;
    if (m_Kind == 5) {
        // Kind 5 deals in whole numbers, so upper ends are one less and neighbouring bins do not
        // share a value: width 2 from 4 means 4 to 5.
        double lnL = -n * LogBinProb(m_XMin, m_XMax - 1.0, means, sds, weights);
        for (std::size_t i = 0; i < m_Counts.size(); ++i) {
            const int r = numerics::RoundFloatToInt(m_Counts[i]);
            if (r <= 0) continue;
            const double lo = m_XMin + double(i) * m_BinWidth;
            lnL += r * LogBinProb(lo, lo + m_BinWidth - 1.0, means, sds, weights);
        }
        return lnL;
    }
    // Dividing by the probability of the whole range, once per count, makes the model conditional
    // on values that fall inside it.
    double lnL = -n * LogBinProb(m_XMin, m_XMax, means, sds, weights);
    for (std::size_t i = 0; i < m_Counts.size(); ++i) {
        const int r = numerics::RoundFloatToInt(m_Counts[i]);
        // Skipping empty bins also avoids 0 times minus infinity, which would turn the sum into
        // NaN.
        if (r <= 0) continue;
        lnL += r * LogBinProb(m_BinEdges[i].first, m_BinEdges[i].second, means, sds, weights);
    }
    return lnL;
}

void CHistMixtureLikelihood::CalcAICandBIC(const std::vector<double>& p, double& lnL, double& AICc, double& BIC) const
{
    lnL = LogLikelihood(p);
    // One parameter is not counted as free: six values give k = 5.
    const double k = double(p.size()) - 1.0;
    const double B = double(m_Counts.size());
    if (std::isnan(lnL)) {
        AICc = 0.0;
        BIC = 0.0;
        return;
    }
    const double d = B - k - 1.0;
    // The sample size is the number of bins. For k = 5 and 40 bins the correction is 60 / 34,
    // about 1.76; a zero divisor gives 0 instead.
    AICc = d == 0.0 ? 0.0 : 2.0 * k - 2.0 * lnL + 2.0 * k * (k + 1.0) / d;
    BIC = B > 0 ? -2.0 * lnL + k * std::log(B) : 0.0;
}
