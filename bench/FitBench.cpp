// The least-squares fits: two exponentials through 10^6 points and the relaxations after 10^4
// events, next to scipy.optimize.curve_fit on the same data from the same start (the script
// curve_fit_baseline.py, run once by the baseline benchmark and timed by itself).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fitting/ExpFit.h"
#include "fitting/RelaxationFit.h"

namespace {

// Makes decays with known constants plus repeatable noise, times the fits on them, and takes the
// script's timings as a third benchmark. The noise comes from a 32-bit congruential generator
// whose uniform pairs the Box-Muller formula turns into normal values of deviation sd. The same
// seed and length give the same noise at each run.
std::vector<double> BenchNoise(int n, std::uint32_t seed, double sd)
{
    std::uint32_t x = seed;
    auto u = [&x] {
        x = x * 1664525u + 1013904223u;
        // The added half keeps the result strictly between 0 and 1, so the logarithm below stays
        // finite: x = 0 gives about 1.2e-10, which limits a noise value to about 6.8 sd.
        return (double(x) + 0.5) / 4294967296.0;
    };
    std::vector<double> out(static_cast<std::size_t>(n));
    for (double& v : out) {
        const double u1 = u(), u2 = u();
        v = sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }
    return out;
}

void BM_TwoExponentials1e6(benchmark::State& state)
{
    const int n = 1000000;
    const std::vector<double> z = BenchNoise(n, 7, 0.05);
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i * 0.001;
        // The curve falls from 5 at t = 0 towards 1, with time constants 25 and 3. The start
        // values below are near these but not equal, so the fit has work to do.
        y[std::size_t(i)] = float(1 + 4 * (0.4 * std::exp(-t / 25) + 0.6 * std::exp(-t / 3)) + z[std::size_t(i)]);
    }
    SExpFitSettings s;
    s.step = 1.0;
    s.fitEnd = n * 0.001;
    s.convergencePct = 1e-6;
    for (auto _ : state) {
        // Parameters and state are made anew in each iteration; otherwise a later fit could start
        // from the result of the one before.
        SExpParams p;
        p.model = 1;
        p.tau0 = 20;
        p.wt0 = 0.5f;
        p.tau1 = 2;
        p.v0 = 4.5f;
        p.vinf = 0.8f;
        SFitState st;
        const SFitOutcome out = FitExponential(p, {y.data(), n, 0.0, 0.001}, s, st, {}, false);
        benchmark::DoNotOptimize(p);
        state.counters["tau0"] = p.tau0;
        state.counters["iter"] = st.iterDone;
        if (out.result == EFitResult::Failed) state.SkipWithError(out.error.c_str());
    }
}
BENCHMARK(BM_TwoExponentials1e6)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Relaxations1e4(benchmark::State& state)
{
    const int events = 10000, m = 200;
    const std::vector<double> z = BenchNoise(events * m, 11, 0.05);
    std::vector<std::vector<float>> stretches(static_cast<std::size_t>(events),
                                              std::vector<float>(static_cast<std::size_t>(m)));
    // The time constant cycles from 3.0 to 3.9 with k: event 13 gets 3.3. Each event takes its own
    // m noise values from k * m on, and its last point at 199 * 0.05 = 9.95 lies beyond fitEnd.
    for (int k = 0; k < events; ++k)
        for (int i = 0; i < m; ++i)
            stretches[std::size_t(k)][std::size_t(i)] =
                float(-70 + 10 * std::exp(-i * 0.05 / (3 + (k % 10) * 0.1)) + z[std::size_t(k * m + i)]);
    SExpFitSettings s;
    s.step = 1.0;
    s.fitStart = 0.5;
    s.fitEnd = 9.5;
    for (auto _ : state) {
        SExpParams p;
        p.tau0 = 3;
        p.v0 = -60;
        p.vinf = -70;
        const std::string table = ScanRelaxations(
            1, events, p, s,
            [&](int id, std::vector<float>& w, double& startRel) {
                // Ids run from 1 to events, while the stretches are indexed from 0.
                w = stretches[std::size_t(id - 1)];
                startRel = 0.0;
            },
            0.05);
        benchmark::DoNotOptimize(table);
        state.counters["tau_last"] = p.tau0;
    }
}
BENCHMARK(BM_Relaxations1e4)->Unit(benchmark::kMillisecond)->Iterations(3);

// scipy's own timings of the same two cases, as manual times.
void BM_CurveFitBaseline(benchmark::State& state)
{
    const std::string here = __FILE__;
    // The script is looked for beside this source file. With no slash in the path, npos + 1 wraps
    // to 0 and the bare script name remains.
    const std::string script = here.substr(0, here.find_last_of('/') + 1) + "curve_fit_baseline.py";
    for (auto _ : state) {
        FILE* pipe = popen(("/usr/bin/python3 " + script).c_str(), "r");
        if (!pipe) {
            state.SkipWithError("python3 not found");
            break;
        }
        char line[512];
        double total = 0.0;
        while (std::fgets(line, sizeof line, pipe)) {
            char name[64];
            double seconds = 0.0;
            // Expects a name and seconds on a line and skips others: "fit 1.25" sets fit_ms to
            // 1250 and adds 1.25 to the total. The width 63 leaves room for the terminator in
            // name.
            if (std::sscanf(line, "%63s %lf", name, &seconds) == 2) {
                state.counters[std::string(name) + "_ms"] = seconds * 1000.0;
                total += seconds;
            }
        }
        pclose(pipe);
        // Reports the script's own seconds, so starting the interpreter is not counted.
        state.SetIterationTime(total);
    }
}
BENCHMARK(BM_CurveFitBaseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}   // namespace
