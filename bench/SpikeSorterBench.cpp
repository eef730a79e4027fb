// The spike sorter's mixture library: building it for n templates of 32 samples (pairs and triples,
// n = 3, 6, 12: the growth in templates) and looking up 10^4 spikes, each in every library, by exact
// nearest-neighbour search, against the library of 6 templates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "sorting/MixtureLibrary.h"

namespace {

// n templates of L = 32 samples with the spike at index 8: a Gaussian peak and an after-wave.
cMixtureInput Templates(int n)
{
    cMixtureInput in;
    in.matchStart = 4;
    in.preTrig = -12;
    in.peakThresh = 0.4f;
    in.maxComponents = 3;
    for (int k = 0; k < n; ++k) {
        const double a = 1.0 + 0.25 * k, w = 1.0 + 0.15 * k;
        std::valarray<float> t(32);
        for (int j = 0; j < 32; ++j)
            t[std::size_t(j)] =
                float(a * std::exp(-(j - 8) * (j - 8) / (2 * w * w)) - 0.2 * a * std::exp(-(j - 14) * (j - 14) / 8.0));
        in.zeroed.push_back(t);
    }
    return in;
}

void BM_BuildMixtureLibrary(benchmark::State& state)
{
    const cMixtureInput in = Templates(int(state.range(0)));
    std::size_t points = 0;
    for (auto _ : state) {
        CMixtureLibrary lib;
        lib.Build(in, nullptr);
        points = 0;
        for (int l = 0; l < lib.NumLibraries(); ++l) points += std::size_t(lib.NumPoints(l));
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_BuildMixtureLibrary)->Arg(3)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_LookUpSpikes(benchmark::State& state)
{
    CMixtureLibrary lib;
    lib.Build(Templates(6), nullptr);
    // 10^4 spikes: library points with noise.
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<std::valarray<float>> spikes;
    for (int i = 0; i < 10000; ++i) {
        int l = 0;
        do l = int(rng() % unsigned(lib.NumLibraries()));
        while (lib.NumPoints(l) == 0);
        std::valarray<float> s = lib.GetLibraryPoint(l, int(rng() % unsigned(lib.NumPoints(l))));
        for (float& v : s) v += noise(rng);
        spikes.push_back(s);
    }
    for (auto _ : state) {
        double total = 0.0;
        for (const auto& s : spikes)
            for (int l = 0; l < lib.NumLibraries(); ++l) {
                double d2 = 0.0;
                if (lib.Nearest(l, std::begin(s), d2) >= 0) total += d2;
            }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_LookUpSpikes)->Unit(benchmark::kMillisecond);

}   // namespace
