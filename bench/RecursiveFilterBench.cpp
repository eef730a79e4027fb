// The RC high-pass (one pole, 100 Hz at 20 kHz) in memory on the samples of TransformBench's
// recording, two traces of 72,000,000 samples (value (31 i + 7 t) mod 2001 - 1000), next to
// scipy.signal.lfilter on the same samples in float32 (scipy_lfilter_baseline.py, run by
// BM_LfilterBaseline in the same session). Both report processor time per trace; the goal is the
// filter within 1.2x of lfilter. BM_RCHighPassGeneralLoop shows the loop the RC filters used before.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "filters/RecursiveFilter.h"

namespace {

constexpr int kRcTraces = 2;
constexpr std::size_t kRcSamples = std::size_t(3600) * 20000;

// generalLoop: a third numerator tap of 0 sends the same filter through the loop of any order (the
// one the RC filters took before they had their own).
void RCHighPass(benchmark::State& state, bool generalLoop)
{
    const double tauMs = 1000.0 / (2.0 * M_PI * 100.0);
    const double alpha = std::exp(-0.05 / tauMs);
    std::vector<double> b = {(1.0 + alpha) / 2.0, -(1.0 + alpha) / 2.0};
    if (generalLoop) b.push_back(0.0);
    CRecursiveFilter filter(b, {1.0, alpha});
    std::vector<float> x(kRcSamples), y(kRcSamples);
    for (auto _ : state) {
        for (int t = 0; t < kRcTraces; ++t) {
            state.PauseTiming();
            for (std::size_t i = 0; i < kRcSamples; ++i) x[i] = float((std::int64_t(i) * 31 + t * 7) % 2001) - 1000.0f;
            state.ResumeTiming();
            filter.Apply(x, y);
            benchmark::DoNotOptimize(y.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kRcTraces * std::int64_t(kRcSamples * sizeof(float)));
}
void BM_RCHighPassInMemory(benchmark::State& state)
{
    RCHighPass(state, false);
}
void BM_RCHighPassGeneralLoop(benchmark::State& state)
{
    RCHighPass(state, true);
}
BENCHMARK(BM_RCHighPassInMemory)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RCHighPassGeneralLoop)->Unit(benchmark::kMillisecond)->Iterations(2);

// lfilter's processor time for the same traces, as a manual time.
void BM_LfilterBaseline(benchmark::State& state)
{
    const std::string here = __FILE__;
    const std::string script = here.substr(0, here.find_last_of('/') + 1) + "scipy_lfilter_baseline.py";
    for (auto _ : state) {
        FILE* pipe = popen(("/usr/bin/python3 " + script + " " + std::to_string(kRcTraces)).c_str(), "r");
        if (!pipe) {
            state.SkipWithError("python3 not found");
            break;
        }
        char line[512];
        double cpu = -1.0;
        while (std::fgets(line, sizeof line, pipe)) std::sscanf(line, "cpu_seconds %lf", &cpu);
        pclose(pipe);
        if (cpu < 0.0) {
            state.SkipWithError("the baseline script printed no time");
            break;
        }
        state.SetIterationTime(cpu);
    }
    state.SetBytesProcessed(state.iterations() * kRcTraces * std::int64_t(kRcSamples * sizeof(float)));
}
BENCHMARK(BM_LfilterBaseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}   // namespace
