/*
 * Computes bandwidths for kernel density estimates and the curve drawn from them. The two rules of
 * thumb need only the values, while the two solvers start from a bandwidth h0 and look for a root
 * of the numerics library's bandwidth equation. Each solver wraps that equation in cKdeEquation,
 * which reports progress and throws on Cancel, and runs inside UnlessCancelled, which turns the
 * throw into an empty result. KdeCurve then takes the chosen bandwidth as h.
 */
#include "fitting/KernelDensity.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "numerics/Statistics.h"
#include "numerics/StatsAccumulator.h"
#include "platform/Host.h"

std::optional<double> KdeQuantile(std::span<const double> z, double p)
{
    const std::int64_t n = std::int64_t(z.size());
    if (n == 0) return std::nullopt;
    // For n = 4 and p = 0.25, t is 0.5, halfway between z[0] and z[1]. At p = 0 or 1 the clamps
    // make both neighbours the same end value, so nothing is extrapolated.
    const double t = p * double(n) - 0.5;
    const std::int64_t lo = std::max<std::int64_t>(std::int64_t(std::floor(t)), 0);
    const std::int64_t hi = std::min<std::int64_t>(std::int64_t(std::ceil(t)), n - 1);
    return z[std::size_t(lo)] + (t - double(lo)) * (z[std::size_t(hi)] - z[std::size_t(lo)]);
}

double KdeStandardBandwidth(std::span<const double> values)
{
    const double s = numerics::MeanAndVariance(values).SD();
    // The bandwidth shrinks with the fifth root of n: 32 times as many values with the same S.D.
    // halve it.
    return s * std::pow(4.0 / (3.0 * double(values.size())), 0.2);
}

double KdeSilvermanBandwidth(std::span<const double> values)
{
    const double s = numerics::MeanAndVariance(values).SD();
    // KdeQuantile needs sorted input and the caller's values are read-only, hence the copy.
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const double iqr = KdeQuantile(sorted, 0.75).value_or(0.0) - KdeQuantile(sorted, 0.25).value_or(0.0);
    // For normal data the interquartile range is about 1.34 S.D.s, so both terms estimate the same
    // spread; taking the smaller keeps outliers from widening the kernel.
    return 0.9 * std::min(s, iqr / 1.34) * std::pow(double(values.size()), -0.2);
}

namespace {
std::pair<double, double> Extremes(std::span<const double> values)
{
    // Both iterators are dereferenced, so values must not be empty.
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    return {*mn, *mx};
}
}   // namespace

namespace {
// Thrown to leave an evaluation from deep inside the numerics code; UnlessCancelled catches it.
struct cKdeCancelled {};

// The bandwidth equation for a solver: each evaluation is a step of the progress, and Cancel is
// polled before it and about every 20 ms within it.
class cKdeEquation {
public:
    cKdeEquation(std::span<const double> values, IProgress* progress, int steps)
        : m_Values(values), m_Progress(progress)
    {
        if (!m_Progress) return;
        m_Progress->SetRange(0, steps);
        // The lambda holds this object's address, so a copy of the object would still poll through
        // the original one.
        m_Poll = [this] {
            const auto now = std::chrono::steady_clock::now();
            if (now - m_Polled < std::chrono::milliseconds(20)) return;
            m_Polled = now;
            if (m_Progress->Cancelled()) throw cKdeCancelled{};
        };
    }
    double operator()(double h, double a, double b)
    {
        if (m_Progress) {
            m_Progress->SetPos(m_Step++);
            // Cancel is asked right here, so the 20 ms until the next poll count from this point.
            m_Polled = std::chrono::steady_clock::now();
            if (m_Progress->Cancelled()) throw cKdeCancelled{};
        }
        return numerics::GaussianBandwidthEquation(m_Values, h, a, b, m_Poll);
    }

private:
    std::span<const double> m_Values;
    IProgress* m_Progress;
    std::function<void()> m_Poll;
    std::chrono::steady_clock::time_point m_Polled;
    int m_Step = 0;
};

// solve() under Cancel: none with *cancelled set when the user stopped it.
template <class F>
std::optional<double> UnlessCancelled(bool* cancelled, F&& solve)
{
    // Cleared first, so that an empty result with the flag still false means the solver found no
    // root.
    if (cancelled) *cancelled = false;
    try {
        return solve();
    } catch (const cKdeCancelled&) {
        if (cancelled) *cancelled = true;
        return std::nullopt;
    }
}
}   // namespace

std::optional<double> KdeFastBandwidth(std::span<const double> values, double h0, IProgress* progress, bool* cancelled)
{
    return UnlessCancelled(cancelled, [&]() -> std::optional<double> {
        // 27 steps: the two evaluations before the loop and up to 25 in it.
        cKdeEquation g(values, progress, 27);
        const auto [mn, mx] = Extremes(values);
        const double a = mn - 3.0 * h0, b = mx + 3.0 * h0;
        const double g0 = g(h0, a, b);
        double h = 0.8 * h0;
        double g1 = g(h, a, b);
        for (int i = 0; i < 25; ++i) {
            // The zero of the line through (h0, g0) and (h, g1): with h0 = 1, g0 = 2, h = 0.8 and
            // g1 = 1, the next h is 0.8 - 0.2 x 1 / 1 = 0.6.
            h = h - (h0 - h) * g1 / (g0 - g1);
            // Written as a negation so that a NaN from the division ends the search too.
            if (!(h > 0.0)) return std::nullopt;
            g1 = g(h, a, b);
            if (std::fabs(g1) < 0.001 * g0) break;
        }
        return h;
    });
}

std::optional<double> KdeSafeBandwidth(std::span<const double> values, double h0, IProgress* progress, bool* cancelled)
{
    return UnlessCancelled(cancelled, [&]() -> std::optional<double> {
        // Steps: the two ends, then halvings of the bracket until it is within 0.1 % of its top
        // (at most log2(2000 n) of them).
        cKdeEquation g(values, progress,
                       2 + int(std::ceil(std::log2(2000.0 * double(std::max<std::size_t>(values.size(), 1))))));
        const auto [a, b] = Extremes(values);
        double lo = h0 / double(values.size()), hi = 2.0 * h0;
        double glo = g(lo, a, b);
        // The upper end serves only for its sign; from here on glo alone tells on which side of
        // the root a midpoint lies.
        if (glo * g(hi, a, b) >= 0.0) return std::nullopt;
        double mid = 0.0;
        while (std::fabs(lo - hi) > 0.001 * hi) {
            mid = (lo + hi) / 2.0;
            const double gm = g(mid, a, b);
            if (std::fabs(gm) < 0.001 * glo) break;
            // No sign change between lo and mid puts the root in the upper half. glo moves along
            // with lo, so it keeps its sign.
            if (!(gm * glo < 0.0)) {
                lo = mid;
                glo = gm;
            } else {
                hi = mid;
            }
        }
        return mid;
    });
}

void KdeCurve(std::span<const double> values, int kernel, double h, double x0, double x1, int points, double total,
              double binWidth, std::valarray<float>& x, std::valarray<float>& y)
{
    const double step = (x1 - x0) / points;
    std::vector<double> xs;
    // Each point is computed from x0, so rounding does not build up. For 0 to 10 and 5 points this
    // gives 0, 2, 4, 6 and 8, without x1 itself.
    for (int i = 0; i < points && x0 + i * step <= x1; ++i) xs.push_back(x0 + i * step);
    x.resize(xs.size());
    y.resize(xs.size());
    const double n = double(values.size());
    constexpr double kInvSqrt2Pi = 0.3989422804014327;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double sum = 0.0;
        for (double v : values) {
            const double u = xs[i] - v;
            // h means something different per kernel: the full width of the box, the half width of
            // Epanechnikov's parabola and the S.D. of the Gaussian. Each has unit area.
            switch (kernel) {
            case kKdeBox:
                if (-h / 2.0 <= u && u <= h / 2.0) sum += 1.0 / h;
                break;
            case kKdeEpanechnikov:
                if (std::fabs(u / h) <= 1.0) sum += 0.75 * (1.0 - (u / h) * (u / h)) / h;
                break;
            default:
                // At 6 h the Gaussian is down to about 1.5e-8 of its peak, so the skipped values
                // hardly matter.
                if (std::fabs(u) < 6.0 * h) sum += kInvSqrt2Pi / h * std::exp(-0.5 * (u / h) * (u / h));
                break;
            }
        }
        x[i] = float(xs[i]);
        // sum / n is the density: 0.4 with a total of 200 and bins 0.5 wide gives 40 counts per
        // bin.
        y[i] = float(sum / n * total * binWidth);
    }
}
