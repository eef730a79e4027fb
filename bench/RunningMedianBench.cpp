// Running median of 1e6 samples for a few window lengths: the linked-list filter and the
// heap-based rank filter (on integers).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numerics/Median.h"
#include "numerics/RunningMedianFilter.h"

namespace {

constexpr unsigned kPoints = 1000000;

const std::vector<float>& Noise()
{
    static const std::vector<float> data = [] {
        std::mt19937 rng(1);
        std::normal_distribution<float> d(0.0f, 1.0f);
        std::vector<float> v(kPoints);
        for (auto& x : v)
            x = d(rng);
        return v;
    }();
    return data;
}

void BM_RunningMedianFilter(benchmark::State& state)
{
    const auto window = static_cast<unsigned>(state.range(0));
    const auto& data = Noise();
    std::vector<float> out(kPoints - window + 1);
    for (auto _ : state) {
        numerics::RunningMedianFilter(data.data(), kPoints, window, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_RunningMedianFilter)->Arg(5)->Arg(51)->Arg(501)->Arg(5001)->Unit(benchmark::kMillisecond);

void BM_MedianProcess(benchmark::State& state)
{
    const auto window = static_cast<unsigned>(state.range(0));
    std::vector<int> data(kPoints);
    for (unsigned i = 0; i < kPoints; ++i)
        data[i] = static_cast<int>(Noise()[i] * 1000.0f);
    for (auto _ : state) {
        numerics::Median m;
        numerics::medianInit(&m, window, (window + 1) / 2, 0);
        long sum = 0;
        for (int v : data)
            sum += numerics::medianProcess(&m, v);
        numerics::medianFree(&m);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_MedianProcess)->Arg(5)->Arg(51)->Arg(501)->Arg(5001)->Unit(benchmark::kMillisecond);

}  // namespace
