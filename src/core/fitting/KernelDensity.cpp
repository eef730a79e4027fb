#include "fitting/KernelDensity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/Statistics.h"
#include "numerics/StatsAccumulator.h"

std::optional<double> KdeQuantile(std::span<const double> z, double p)
{
    const std::int64_t n = std::int64_t(z.size());
    if (n == 0) return std::nullopt;
    const double t = p * double(n) - 0.5;
    const std::int64_t lo = std::max<std::int64_t>(std::int64_t(std::floor(t)), 0);
    const std::int64_t hi = std::min<std::int64_t>(std::int64_t(std::ceil(t)), n - 1);
    return z[std::size_t(lo)] + (t - double(lo)) * (z[std::size_t(hi)] - z[std::size_t(lo)]);
}

double KdeStandardBandwidth(std::span<const double> values)
{
    const double s = numerics::MeanAndVariance(values).SD();
    return s * std::pow(4.0 / (3.0 * double(values.size())), 0.2);
}

double KdeSilvermanBandwidth(std::span<const double> values)
{
    const double s = numerics::MeanAndVariance(values).SD();
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const double iqr = KdeQuantile(sorted, 0.75).value_or(0.0) - KdeQuantile(sorted, 0.25).value_or(0.0);
    return 0.9 * std::min(s, iqr / 1.34) * std::pow(double(values.size()), -0.2);
}

namespace {
std::pair<double, double> Extremes(std::span<const double> values)
{
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    return {*mn, *mx};
}
}   // namespace

std::optional<double> KdeFastBandwidth(std::span<const double> values, double h0)
{
    const auto [mn, mx] = Extremes(values);
    const double a = mn - 3.0 * h0, b = mx + 3.0 * h0;
    const double g0 = numerics::GaussianBandwidthEquation(values, h0, a, b);
    double h = 0.8 * h0;
    double g1 = numerics::GaussianBandwidthEquation(values, h, a, b);
    for (int i = 0; i < 25; ++i) {
        h = h - (h0 - h) * g1 / (g0 - g1);
        if (!(h > 0.0)) return std::nullopt;
        g1 = numerics::GaussianBandwidthEquation(values, h, a, b);
        if (std::fabs(g1) < 0.001 * g0) break;
    }
    return h;
}

std::optional<double> KdeSafeBandwidth(std::span<const double> values, double h0)
{
    const auto [a, b] = Extremes(values);
    double lo = h0 / double(values.size()), hi = 2.0 * h0;
    double glo = numerics::GaussianBandwidthEquation(values, lo, a, b);
    if (glo * numerics::GaussianBandwidthEquation(values, hi, a, b) >= 0.0) return std::nullopt;
    double mid = 0.0;
    while (std::fabs(lo - hi) > 0.001 * hi) {
        mid = (lo + hi) / 2.0;
        const double gm = numerics::GaussianBandwidthEquation(values, mid, a, b);
        if (std::fabs(gm) < 0.001 * glo) break;
        if (!(gm * glo < 0.0)) {
            lo = mid;
            glo = gm;
        } else {
            hi = mid;
        }
    }
    return mid;
}

void KdeCurve(std::span<const double> values, int kernel, double h, double x0, double x1, int points, double total,
              double binWidth, std::valarray<float>& x, std::valarray<float>& y)
{
    const double step = (x1 - x0) / points;
    std::vector<double> xs;
    for (int i = 0; i < points && x0 + i * step <= x1; ++i) xs.push_back(x0 + i * step);
    x.resize(xs.size());
    y.resize(xs.size());
    const double n = double(values.size());
    constexpr double kInvSqrt2Pi = 0.3989422804014327;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        double sum = 0.0;
        for (double v : values) {
            const double u = xs[i] - v;
            switch (kernel) {
            case kKdeBox:
                if (-h / 2.0 <= u && u <= h / 2.0) sum += 1.0 / h;
                break;
            case kKdeEpanechnikov:
                if (std::fabs(u / h) <= 1.0) sum += 0.75 * (1.0 - (u / h) * (u / h)) / h;
                break;
            default:
                if (std::fabs(u) < 6.0 * h) sum += kInvSqrt2Pi / h * std::exp(-0.5 * (u / h) * (u / h));
                break;
            }
        }
        x[i] = float(xs[i]);
        y[i] = float(sum / n * total * binWidth);
    }
}
