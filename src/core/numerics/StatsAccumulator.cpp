#include "numerics/StatsAccumulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

namespace {

// Terms of values further than this many bandwidths from a point are left out: under 1e-24 of a
// value's largest term.
constexpr double kBandwidthReach = 11.0;
constexpr std::size_t kBandwidthPollValues = 65536;

// One value's term of the second derivative of the density estimate at x (times n).
inline double SecondDerivativeTerm(double x, double xi, double h)
{
    const double z = (x - xi) / h;
    return (z * z - 1.0) * std::exp(-z * z / 2.0) / (kSqrt2Pi * h) / (h * h);
}

// The integral of f''(x)^2 over [a, b] by trapezoid halving; f2(x, k, m) is the integrand at point k
// of level m, x = a + k (b - a) / m (the two ends as points 0 and 1 of level 1).
template <class F>
double IntegrateSquaredSecondDerivative(double a, double b, F&& f2)
{
    double s = (f2(a, 0, 1) + f2(b, 1, 1)) / 2.0 * (b - a);
    double step = b - a;
    const double limit = std::min((b - a) / std::sqrt(0.0001), 2048.0);
    for (int m = 2; m <= limit; m *= 2) {
        step /= 2.0;
        double t = 0.0;
        for (int k = 1; k < m; k += 2) t += f2(a + k * step, k, m);
        t *= step;
        s = s / 2.0 + t;
        if (m > 8 && std::abs(t - s / 2.0) < 0.0001 * s) break;
    }
    return s;
}

std::int64_t FloorDiv(std::int64_t x, std::int64_t d)
{
    return x >= 0 ? x / d : -((-x + d - 1) / d);
}

// The sums of the terms of every value at the points a + k (b - a) / M, k = 0 .. M, the last being b
// (M a power of two, the finest level of the integral). Where the points lie more than 2 h apart
// each value adds its terms at the few points within reach. Otherwise the values are gathered in
// cells of width c <= h / 2 about the grid a + j c, whose points include every integration point:
// with sigma the distance of a point from a cell's centre and tau a value's, both in bandwidths,
// sum over q of K_q(sigma) tau^q e^(-tau^2 / 2) is the value's term, since
// sum_q K_q(sigma) tau^q = e^(-sigma^2 / 2 + sigma tau) ((sigma - tau)^2 - 1) with
// K_q = e^(-sigma^2 / 2) ((sigma^2 - 1) c_q - 2 sigma c_(q-1) + c_(q-2)), c_q = sigma^q / q!.
// |tau| <= 1/4 ends the series within about 20 terms.
class cSecondDerivativeSums {
public:
    cSecondDerivativeSums(std::span<const double> values, double h, double a, double b, int M,
                          const std::function<void()>& poll)
        : m_Values(values), m_H(h), m_A(a), m_B(b), m_M(M), m_Step((b - a) / M), m_Poll(poll),
          m_Sums(std::size_t(M) + 1)
    {
        if (m_Step > 2.0 * h)
            AddEachValue();
        else
            AddByCells();
    }
    double At(int k) const { return m_Sums[std::size_t(k)]; }

private:
    static constexpr int kMaxMoments = 28;

    void Poll(std::size_t i) const
    {
        if (m_Poll && i % kBandwidthPollValues == kBandwidthPollValues - 1) m_Poll();
    }
    // The point k as the integral's own loop computes it.
    double PointAt(std::int64_t k) const { return k == m_M ? m_B : m_A + double(k) * m_Step; }
    // The terms of xi at the points within reach.
    void AddNearby(double xi)
    {
        const double reach = kBandwidthReach * m_H;
        const double lo = std::clamp(std::ceil((xi - reach - m_A) / m_Step), 0.0, double(m_M));
        const double hi = std::clamp(std::floor((xi + reach - m_A) / m_Step), -1.0, double(m_M));
        for (std::int64_t k = std::int64_t(lo); k <= std::int64_t(hi); ++k)
            m_Sums[std::size_t(k)] += SecondDerivativeTerm(PointAt(k), xi, m_H);
    }
    void AddEachValue()
    {
        for (std::size_t i = 0; i < m_Values.size(); ++i) {
            AddNearby(m_Values[i]);
            Poll(i);
        }
    }
    void AddByCells()
    {
        const double h = m_H;
        int r = 0;   // cells per point step: 2^r
        double c = m_Step;
        while (c > h / 2.0) {
            c /= 2.0;
            ++r;
        }
        const std::int64_t J = std::int64_t(m_M) << r;   // cell J is b
        const double tauMax = c / (2.0 * h);
        // Cells within W of a point reach it; values beyond W' cells outside [a, b] (h wider than the
        // range) are added one by one.
        const double wide = std::ceil((kBandwidthReach + tauMax) * h / c);
        const std::int64_t W = std::int64_t(std::min(wide, double(2 * J + 1)));
        const std::int64_t outside = std::min(W, J);
        const std::int64_t tableReach = std::min(W, J + outside);

        // K_q at every offset o (sigma = o c / h), and the number of moments Q the bound asks for.
        const std::size_t offsets = std::size_t(2 * tableReach + 1);
        std::vector<double> table(offsets * kMaxMoments);
        std::vector<double> largest(kMaxMoments, 0.0);
        for (std::int64_t o = -tableReach; o <= tableReach; ++o) {
            const double sigma = double(o) * c / h;
            const double e = std::exp(-sigma * sigma / 2.0);
            double* K = table.data() + std::size_t(o + tableReach) * kMaxMoments;
            double cq2 = 0.0, cq1 = 0.0, cq = 1.0;
            for (int q = 0; q < kMaxMoments; ++q) {
                if (q > 0) {
                    cq2 = cq1;
                    cq1 = cq;
                    cq = cq1 * sigma / q;
                }
                K[q] = e * ((sigma * sigma - 1.0) * cq - 2.0 * sigma * cq1 + cq2);
                largest[std::size_t(q)] = std::max(largest[std::size_t(q)], std::fabs(K[q]));
            }
        }
        int Q = kMaxMoments;
        double power = 1.0;
        for (int q = 0; q < kMaxMoments; ++q, power *= tauMax) {
            if (largest[std::size_t(q)] * power >= 1e-22)
                Q = kMaxMoments;
            else if (Q == kMaxMoments && q >= 3)
                Q = q;
        }

        // Each cell's moments sum over its values of tau^q e^(-tau^2 / 2), q < Q.
        const std::int64_t cells = J + 2 * outside + 1;
        std::vector<double> moments(std::size_t(cells) * std::size_t(Q), 0.0);
        std::vector<unsigned char> used(std::size_t(cells), 0);
        for (std::size_t i = 0; i < m_Values.size(); ++i) {
            const double xi = m_Values[i];
            const double u = (xi - m_A) / c;
            if (u >= -double(outside) - 0.5 && u < double(J + outside) + 0.5) {
                const std::int64_t j = std::clamp(std::int64_t(std::floor(u + 0.5)), -outside, J + outside);
                const double tau = (xi - (m_A + double(j) * c)) / h;
                double* R = moments.data() + std::size_t(j + outside) * std::size_t(Q);
                double p = std::exp(-tau * tau / 2.0);
                for (int q = 0; q < Q; ++q, p *= tau) R[q] += p;
                used[std::size_t(j + outside)] = 1;
            } else {
                AddNearby(xi);
            }
            Poll(i);
        }
        // Each used cell adds to the points within W of it.
        const std::int64_t per = std::int64_t(1) << r;
        for (std::int64_t j = -outside; j <= J + outside; ++j) {
            if (!used[std::size_t(j + outside)]) continue;
            const double* R = moments.data() + std::size_t(j + outside) * std::size_t(Q);
            const std::int64_t k0 = std::max<std::int64_t>(0, -FloorDiv(W - j, per));
            const std::int64_t k1 = std::min<std::int64_t>(m_M, FloorDiv(j + W, per));
            for (std::int64_t k = k0; k <= k1; ++k) {
                const double* K = table.data() + std::size_t((k << r) - j + tableReach) * kMaxMoments;
                double sum = 0.0;
                for (int q = 0; q < Q; ++q) sum += K[q] * R[q];
                m_Sums[std::size_t(k)] += sum / (kSqrt2Pi * h) / (h * h);
            }
            if (m_Poll && (j & 255) == 0) m_Poll();
        }
    }

    std::span<const double> m_Values;
    double m_H, m_A, m_B;
    int m_M;
    double m_Step;
    const std::function<void()>& m_Poll;
    std::vector<double> m_Sums;
};

}   // namespace

double GaussianBandwidthEquation(std::span<const double> values, double h, double a, double b,
                                 const std::function<void()>& poll)
{
    const double n = double(values.size());
    const double limit = std::min((b - a) / std::sqrt(0.0001), 2048.0);
    double s = 0.0;
    if (values.empty() || !(h > 0.0) || !std::isfinite(h) || !std::isfinite(a) || !std::isfinite(b) ||
        !(limit >= 2.0)) {
        // Every value at every point (few points, or nothing to gain).
        std::size_t terms = 0;
        s = IntegrateSquaredSecondDerivative(a, b, [&](double x, int, int) {
            double sum = 0.0;
            for (double xi : values) {
                sum += SecondDerivativeTerm(x, xi, h);
                if (poll && ++terms % kBandwidthPollValues == 0) poll();
            }
            const double d = sum / n;
            return d * d;
        });
    } else {
        // Any value not a finite number makes every sum NaN.
        for (double xi : values)
            if (!std::isfinite(xi)) return std::numeric_limits<double>::quiet_NaN();
        int M = 2;
        while (2.0 * M <= limit) M *= 2;
        const cSecondDerivativeSums sums(values, h, a, b, M, poll);
        s = IntegrateSquaredSecondDerivative(a, b, [&](double, int k, int m) {
            const double d = sums.At(k * (M / m)) / n;
            return d * d;
        });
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
