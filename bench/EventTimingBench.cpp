// The timing analyses between event channels on long trains: the spike time tiling coefficient of
// two trains of n events each (n = 1e6 and 1e7), and the stimulus-response latency raster of n
// stimuli with ten responses each (n = 1e4 and 1e5). Growth: the time at 10x the events.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "events/analysis/EventTimingCalc.h"

namespace {

// Poisson-like start samples: mean gap meanGap samples, fixed seed.
std::vector<int> BenchTrain(int n, double meanGap, unsigned seed)
{
    std::mt19937 rng(seed);
    std::exponential_distribution<double> gap(1.0 / meanGap);
    std::vector<int> out(static_cast<std::size_t>(n));
    double t = 100.0;
    for (int& s : out) {
        t += 1.0 + gap(rng);
        s = int(t);
    }
    return out;
}

void BM_SpikeTimeTilingCoefficient(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<int> a = BenchTrain(n, 150.0, 1), b = BenchTrain(n, 150.0, 2);
    const int length = std::max(a.back(), b.back()) + 1000;
    const SCorrelChan ca{a, 0, n - 1, "a"}, cb{b, 0, n - 1, "b"};
    for (auto _ : state) {
        double v = 0.0;
        benchmark::DoNotOptimize(SpikeTimeTilingCoefficient(ca, cb, length, 50, v));
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * 2 * n);
}
BENCHMARK(BM_SpikeTimeTilingCoefficient)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void BM_StimResponseRaster(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<int> stim = BenchTrain(n, 2000.0, 3), resp = BenchTrain(10 * n, 200.0, 4);
    for (auto _ : state) {
        auto rows = StimResponseRows(stim, resp, -200, 0.04);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * 11 * n);
}
BENCHMARK(BM_StimResponseRaster)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}   // namespace
