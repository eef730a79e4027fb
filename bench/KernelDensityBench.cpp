// The optimal (AMISE) kernel density bandwidth of the histogram's "Kernel density estimation"
// window, fast (chord) and safe (bisection) solvers, over 10^4 and 10^5 values (two normal groups,
// 60 % at 0 with S.D. 1 and 40 % at 3 with S.D. 0.5, float values as the histogram holds them),
// next to the routine it replaced (kept here as the baseline: every value's term at every point of
// the integral) in the same run: x_old is the new time over the old one's, rel_diff the relative
// difference of the two bandwidths (the goal: float precision, under 6e-8), and the goal for 10^5
// values is at most 0.5 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "fitting/KernelDensity.h"

namespace {

constexpr double kSqrt2Pi = 2.5066282746310002;
constexpr double kSqrtPi = 1.7724538509055159;

// The replaced equation: every value at every point.
double OldEquation(std::span<const double> values, double h, double a, double b)
{
    const double n = double(values.size());
    auto f2 = [&](double x) {
        double sum = 0.0;
        for (double xi : values) {
            const double z = (x - xi) / h;
            sum += (z * z - 1.0) * std::exp(-z * z / 2.0) / (kSqrt2Pi * h) / (h * h);
        }
        const double d = sum / n;
        return d * d;
    };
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

std::optional<double> OldFast(std::span<const double> values, double h0)
{
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    const double a = *mn - 3.0 * h0, b = *mx + 3.0 * h0;
    const double g0 = OldEquation(values, h0, a, b);
    double h = 0.8 * h0;
    double g1 = OldEquation(values, h, a, b);
    for (int i = 0; i < 25; ++i) {
        h = h - (h0 - h) * g1 / (g0 - g1);
        if (!(h > 0.0)) return std::nullopt;
        g1 = OldEquation(values, h, a, b);
        if (std::fabs(g1) < 0.001 * g0) break;
    }
    return h;
}

std::optional<double> OldSafe(std::span<const double> values, double h0)
{
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    const double a = *mn, b = *mx;
    double lo = h0 / double(values.size()), hi = 2.0 * h0;
    double glo = OldEquation(values, lo, a, b);
    if (glo * OldEquation(values, hi, a, b) >= 0.0) return std::nullopt;
    double mid = 0.0;
    while (std::fabs(lo - hi) > 0.001 * hi) {
        mid = (lo + hi) / 2.0;
        const double gm = OldEquation(values, mid, a, b);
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

std::vector<double> Values(int n)
{
    std::mt19937_64 rng(79);
    std::normal_distribution<double> z;
    std::uniform_real_distribution<double> u;
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = double(float(u(rng) < 0.6 ? z(rng) : 3.0 + 0.5 * z(rng)));
    return v;
}

// The old solver's bandwidth and seconds for (n, safe), measured once per run.
std::map<std::pair<int, bool>, std::pair<double, double>> g_Old;

template <class F>
double Seconds(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// range(0): values; range(1): 1 safe, 0 fast; range(2): 1 the old routine.
void BM_OptimalBandwidth(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool safe = state.range(1) != 0, old = state.range(2) != 0;
    const std::vector<double> v = Values(n);
    const double h0 = KdeStandardBandwidth(v);
    std::optional<double> h;
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = Seconds([&] {
            if (old)
                h = safe ? OldSafe(v, h0) : OldFast(v, h0);
            else
                h = safe ? KdeSafeBandwidth(v, h0) : KdeFastBandwidth(v, h0);
        });
    }
    if (!h) {
        state.SkipWithError("no bandwidth");
        return;
    }
    state.counters["bandwidth"] = *h;
    if (old) {
        g_Old[{n, safe}] = {*h, seconds};
    } else if (const auto it = g_Old.find({n, safe}); it != g_Old.end()) {
        state.counters["x_old"] = seconds / it->second.second;
        state.counters["rel_diff"] = std::fabs(*h - it->second.first) / it->second.first;
    }
}

}   // namespace

BENCHMARK(BM_OptimalBandwidth)
    ->ArgNames({"n", "safe", "old"})
    ->Args({10000, 0, 1})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 1})
    ->Args({10000, 1, 0})
    ->Args({100000, 0, 1})
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 1})
    ->Args({100000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
