#include "numerics/StatsAccumulator.h"

#include <algorithm>
#include <cmath>

#include "numerics/Allocators.h"   // CNumericError
#include "platform/Host.h"

namespace numerics {

namespace {

constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double kSqrtPi = 1.7724538509055159;

double KernelDensity(int kernel, double x, double xi, double h)
{
    const double z = (x - xi) / h;
    switch (kernel) {
    case StatsAccumulator::Uniform:
        return (xi - h / 2 <= x && x <= xi + h / 2) ? 1.0 / h : 0.0;
    case StatsAccumulator::Epanechnikov:
        return std::abs(z) <= 1.0 ? 0.75 * (1.0 - z * z) / h : 0.0;
    default:
        return std::exp(-z * z / 2.0) / (kSqrt2Pi * h);
    }
}

double KernelCumulative(int kernel, double x, double xi, double h)
{
    const double z = (x - xi) / h;
    switch (kernel) {
    case StatsAccumulator::Uniform:
        if (x < xi - h / 2)
            return 0.0;
        if (x > xi + h / 2)
            return 1.0;
        return (x - xi) / h + 0.5;
    case StatsAccumulator::Epanechnikov:
        if (z < -1.0)
            return 0.0;
        if (z > 1.0)
            return 1.0;
        return (3.0 * z + 2.0 - z * z * z) / 4.0;
    default: {
        // Normal distribution function by Abramowitz and Stegun 26.2.17.
        const double t = 1.0 / (1.0 + 0.2316419 * std::abs(z));
        const double p =
            t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
        const double phi = std::exp(-z * z / 2.0) / kSqrt2Pi;   // K * h
        return x >= xi ? 1.0 - phi * p : phi * p;
    }
    }
}

}  // namespace

double GaussianBandwidthEquation(std::span<const double> values, double h, double a, double b)
{
    const double n = double(values.size());
    // The second derivative of the density estimate at x.
    auto f2 = [&](double x) {
        double sum = 0.0;
        for (double xi : values) {
            const double z = (x - xi) / h;
            sum += (z * z - 1.0) * std::exp(-z * z / 2.0) / (kSqrt2Pi * h) / (h * h);
        }
        const double d = sum / n;
        return d * d;
    };
    // Integral of f''(x)^2 over [a, b] by trapezoid refinement.
    double s = (f2(a) + f2(b)) / 2.0 * (b - a);
    double step = b - a;
    const double limit = std::min((b - a) / std::sqrt(0.0001), 2048.0);
    for (int m = 2; m <= limit; m *= 2) {
        step /= 2.0;
        double t = 0.0;
        for (int k = 1; k < m; k += 2) t += f2(a + k * step);
        t *= step;
        s = s / 2.0 + t;
        if (m > 8 && std::abs(t - s / 2.0) < 0.0001 * s) break;
    }
    return h - std::pow(2.0 * kSqrtPi * n * s, -0.2);
}

void StatsAccumulator::Clear()
{
    m_Values.clear();
}

void StatsAccumulator::Add(const std::vector<double>& values)
{
    if (!m_Values.empty()) {
        if (values.size() != m_Values.size()) {
            Host().Trace("Number of variables doesn't match!\n");
            return;
        }
        for (size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            m_Values[i].push_back(v);
            m_Sums[i] += v;
            m_SumSquares[i] += v * v;
            m_Counts[i] += 1.0;
            m_Minima[i] = std::min(m_Minima[i], v);
            m_Maxima[i] = std::max(m_Maxima[i], v);
            m_Bandwidths[i] = -1.0;
        }
        return;
    }
    const size_t n = values.size();
    m_Values.assign(n, {});
    m_Sums.assign(n, 0.0);
    m_SumSquares.assign(n, 0.0);
    m_Counts.assign(n, 0.0);
    m_Minima.assign(n, 0.0);
    m_Maxima.assign(n, 0.0);
    m_RefBandwidths.assign(n, 0.0);
    m_Bandwidths.assign(n, -1.0);
    for (size_t i = 0; i < n; ++i) {
        const double v = values[i];
        m_Values[i].push_back(v);
        m_Sums[i] = v;
        m_SumSquares[i] = v * v;
        m_Counts[i] = 1.0;
        m_Minima[i] = m_Maxima[i] = v;
    }
}

void StatsAccumulator::Add(double x)
{
    Add(std::vector<double>{x});
}

void StatsAccumulator::Add(double x, double y)
{
    Add(std::vector<double>{x, y});
}

void StatsAccumulator::SetKernel(int kernel)
{
    m_Kernel = kernel;
    if (kernel != Gaussian) {
        m_RangeExtension = 0;
        m_BandwidthRule = RuleOfThumb;
    }
}

void StatsAccumulator::SetBandwidthRule(int rule)
{
    if (m_Kernel == Gaussian)
        m_BandwidthRule = rule;
}

void StatsAccumulator::CheckVariable(unsigned v) const
{
    if (v >= m_Values.size() || m_Values[v].empty())
        throw CNumericError("No data!");
}

double StatsAccumulator::ComputeRuleOfThumb(unsigned v)
{
    CheckVariable(v);
    const double n = m_Counts[v];
    const double mean = m_Sums[v] / n;
    const double meanSquares = m_SumSquares[v] / n;
    // Round-off can make the difference slightly negative for (nearly) equal values.
    const double sigma = std::sqrt(std::max(0.0, meanSquares - mean * mean));
    const double h = std::pow(3.0 * n / 4.0, -0.2) * sigma;
    m_RefBandwidths[v] = h;
    if (m_BandwidthRule == RuleOfThumb)
        m_Bandwidths[v] = h;
    return h;
}

double StatsAccumulator::GetLower(unsigned v)
{
    const double h = ComputeRuleOfThumb(v);
    return m_Minima[v] - m_RangeExtension * h;
}

double StatsAccumulator::GetUpper(unsigned v)
{
    const double h = ComputeRuleOfThumb(v);
    return m_Maxima[v] + m_RangeExtension * h;
}

double StatsAccumulator::GetBandwidth(unsigned v)
{
    CheckVariable(v);
    UpdateBandwidths();
    return m_Bandwidths[v];
}

void StatsAccumulator::UpdateBandwidths()
{
    for (unsigned v = 0; v < m_Values.size(); ++v) {
        if (m_Bandwidths[v] != -1.0)
            continue;
        m_CurrentVariable = v;
        switch (m_BandwidthRule) {
        case Secant:
            m_Bandwidths[v] = SecantBandwidth(v);
            break;
        case Bisection:
            m_Bandwidths[v] = BisectionBandwidth(v);
            break;
        default:
            m_Bandwidths[v] = ComputeRuleOfThumb(v);
            break;
        }
    }
}

double StatsAccumulator::BandwidthEquation(double h, double a, double b) const
{
    return GaussianBandwidthEquation(m_Values[m_CurrentVariable], h, a, b);
}

// The equation may have no root the iterations can reach; a result that is not a positive finite
// bandwidth falls back to the rule of thumb.
static double UsableOr(double h, double fallback)
{
    return std::isfinite(h) && h > 0.0 ? h : fallback;
}

double StatsAccumulator::SecantBandwidth(unsigned v)
{
    ComputeRuleOfThumb(v);
    const double a = GetLower(v), b = GetUpper(v);
    const double h0 = m_RefBandwidths[v];
    const double g0 = BandwidthEquation(h0, a, b);
    double h = 0.8 * h0;
    double g = BandwidthEquation(h, a, b);
    for (int iter = 0; iter < 25; ++iter) {
        h = h - (h0 - h) * g / (g0 - g);
        if (!std::isfinite(h) || h <= 0.0)
            break;
        g = BandwidthEquation(h, a, b);
        if (std::abs(g) < 0.001 * g0)
            break;
    }
    return UsableOr(h, h0);
}

double StatsAccumulator::BisectionBandwidth(unsigned v)
{
    ComputeRuleOfThumb(v);
    const double ref = m_RefBandwidths[v];
    const double a = m_Minima[v], b = m_Maxima[v];
    double lo = ref / m_Counts[v], hi = 2.0 * ref;
    double flo = BandwidthEquation(lo, a, b);
    double mid = (lo + hi) / 2.0;
    while (std::abs(lo - hi) > 0.001 * hi) {
        mid = (lo + hi) / 2.0;
        const double fmid = BandwidthEquation(mid, a, b);
        if (std::abs(fmid) < 0.001 * flo)
            break;
        if (fmid * flo >= 0.0) {
            lo = mid;
            flo = fmid;
        } else {
            hi = mid;
        }
    }
    return UsableOr(mid, ref);
}

double StatsAccumulator::Estimate(const std::vector<double>& p, bool cumulative)
{
    if (m_Values.empty() || m_Values[0].empty())
        throw CNumericError("No data!");
    if (p.size() != m_Values.size())
        throw CNumericError("Number of variables doesn't match!");
    UpdateBandwidths();
    const size_t n = m_Values[0].size();
    double sum = 0.0;
    for (size_t j = 0; j < n; ++j) {
        double product = 1.0;
        for (size_t i = 0; i < m_Values.size(); ++i)
            product *= cumulative ? KernelCumulative(m_Kernel, p[i], m_Values[i][j], m_Bandwidths[i])
                                  : KernelDensity(m_Kernel, p[i], m_Values[i][j], m_Bandwidths[i]);
        sum += product;
    }
    return sum / m_Counts[0];
}

double StatsAccumulator::Density(const std::vector<double>& p)
{
    return Estimate(p, false);
}

double StatsAccumulator::Distribution(const std::vector<double>& p)
{
    return Estimate(p, true);
}

}  // namespace numerics
