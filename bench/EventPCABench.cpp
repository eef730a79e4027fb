// Principal components of event waveforms at the sizes of a spike-sorting session: the covariance PCA
// dialog's computation (CalcEventWaveformPCA: 1,750 and 100,000 events of 20 samples from a
// recording) and the sorter's PCA page (the first three scores of 1,750 and 100,000 spikes over 20
// samples). Baselines measured in the same run: the former computation, which took the events as the
// variables of an N x N cross-product matrix (FindPrincipalComponents; 1,750 events only: 100,000
// would need an 80 GB matrix), and the former NIPALS iteration of the sorter's page; for 100,000
// events the reading of the waveforms alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

#include "BenchMemoryDoc.h"
#include "doc/EventChan.h"
#include "numerics/Allocators.h"
#include "numerics/Nipals.h"
#include "numerics/PrincipalComponents.h"
#include "sorting/EventWaveformPCA.h"
#include "sorting/SpikeSorter.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int kBins = 20;

// n spikes of three units 50 samples apart in noise, each marked by a 20-sample event.
std::unique_ptr<CMemoryDoc> Spikes(int n)
{
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> x(std::size_t(n) * 50 + 100);
    for (float& v : x) v = noise(rng);
    for (int i = 0; i < n; ++i) {
        const double a = 1.0 + 0.6 * (i % 3), w = 1.5 + 0.8 * (i % 3);
        for (int j = 0; j < kBins; ++j)
            x[std::size_t(i) * 50 + std::size_t(j)] += float(a * std::exp(-(j - 6) * (j - 6) / (2 * w * w)));
    }
    auto doc = std::make_unique<CMemoryDoc>(std::move(x), 0.05);
    std::vector<std::unique_ptr<CEventSK>> events;
    for (int i = 0; i < n; ++i) events.push_back(std::make_unique<CEventSK>(i * 50, i * 50 + kBins, 0.0f, 0, 0));
    doc->GetEventChan(0)->AddEvents(std::move(events));
    return doc;
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The former computation: the events as variables, an N x N matrix and its eigen-decomposition.
double FormerEventByEvent(CDataDoc& doc, int n)
{
    const auto t0 = std::chrono::steady_clock::now();
    int bins = 0;
    const std::vector<double> table = ReadEventWaveforms(doc, 0, 0, n, bins);
    double** data = numerics::double_matrix(1, bins, 1, n);
    double** loadings = numerics::double_matrix(0, n - 1, 0, 2);
    std::vector<double> eigen(static_cast<std::size_t>(n));
    for (int j = 0; j < bins; ++j)
        for (int i = 0; i < n; ++i) data[j + 1][i + 1] = table[std::size_t(j) * std::size_t(n) + std::size_t(i)];
    numerics::FindPrincipalComponents(data, n, bins, eigen.data(), loadings, false, 3);
    numerics::release_double_matrix(loadings, 0, n - 1, 0, 2);
    numerics::release_double_matrix(data, 1, bins, 1, n);
    benchmark::DoNotOptimize(eigen.data());
    return Seconds(t0);
}

// The dialog's computation; range(0) events.
void BM_EventWaveformPCA(benchmark::State& state)
{
    CScriptedHost host;
    const int n = int(state.range(0));
    std::unique_ptr<CMemoryDoc> doc = Spikes(n);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        cEventPCAResult r;
        CalcEventWaveformPCA(*doc, 0, 0, n, 3, true, r);
        seconds = Seconds(t0);
        benchmark::DoNotOptimize(r.m_Eigen.data());
    }
    state.counters["seconds"] = seconds;
    if (n <= 5000) {
        const double former = FormerEventByEvent(*doc, n);
        state.counters["former_seconds"] = former;
        state.counters["x_former"] = seconds / former;
    }
    const auto t0 = std::chrono::steady_clock::now();
    int bins = 0;
    benchmark::DoNotOptimize(ReadEventWaveforms(*doc, 0, 0, n, bins).data());
    state.counters["x_read"] = seconds / Seconds(t0);
}
BENCHMARK(BM_EventWaveformPCA)->Arg(1750)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The sorter's PCA page: three scores over a 20-sample window; range(0) spikes.
void BM_SorterPageScores(benchmark::State& state)
{
    const int n = int(state.range(0));
    CSharedFloatMatrix spikes(std::uint32_t(n), kBins);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (int i = 0; i < n; ++i) {
        const double a = 1.0 + 0.6 * (i % 3), w = 1.5 + 0.8 * (i % 3);
        for (int j = 0; j < kBins; ++j)
            spikes[std::uint32_t(i)][std::uint32_t(j)] =
                float(a * std::exp(-(j - 6) * (j - 6) / (2 * w * w))) + noise(rng);
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const CSharedFloatMatrix scores = SpikeScores(spikes, 0, kBins);
        seconds = Seconds(t0);
        benchmark::DoNotOptimize(scores.At(0, 0));
    }
    CSharedFloatMatrix copy(spikes.SubMatrix(0, 0, std::uint32_t(n), kBins));
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(numerics::NIPALS_PCA(copy, 3).At(0, 0));
    const double former = Seconds(t0);
    state.counters["seconds"] = seconds;
    state.counters["former_nipals_seconds"] = former;
    state.counters["x_former"] = seconds / former;
}
BENCHMARK(BM_SorterPageScores)->Arg(1750)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}   // namespace
