// The event-triggered scope's sweeps at scale: 1,000 sweeps x 32 traces x 1,001 samples gathered
// from a generated recording, their averages worked out (what a redraw in average mode needs when
// the sweeps changed; later redraws reuse them), next to a plain pass summing the same samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "scopes/ScopeSweeps.h"

namespace {

constexpr int kScopeBenchTraces = 32;
constexpr int kScopeBenchSweeps = 1000;
constexpr int kScopeBenchSamples = 1001;
constexpr int kScopeBenchLength = kScopeBenchSweeps * kScopeBenchSamples + 2000;

// 32 traces, each a sine of its own frequency, generated block by block.
class CScopeBenchDoc : public CDataDoc {
public:
    CScopeBenchDoc()
    {
        SetNumTraces(kScopeBenchTraces);
        SetSampleInterval(0.1);
        for (int t = 0; t < kScopeBenchTraces; ++t) SetTraceSegments(t, {kScopeBenchLength});
        for (int k = 0; k < kScopeBenchSweeps; ++k) {
            const int start = 100 + k * kScopeBenchSamples;
            GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(start, start + 10, 0.0f, 0, 0));
        }
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r, ERowFill::kAll)) return;
        for (int t = 0; t < kScopeBenchTraces; ++t)
            for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = float(std::sin((r.start + k) * (0.001 + 0.0001 * t)));
        EndCacheBlock();
    }
};

std::vector<int> ScopeBenchEvents()
{
    std::vector<int> events(kScopeBenchSweeps);
    for (int k = 0; k < kScopeBenchSweeps; ++k) events[std::size_t(k)] = k;
    return events;
}

void BM_ScopeGather(benchmark::State& state)
{
    CScopeBenchDoc doc;
    const std::vector<int> events = ScopeBenchEvents();
    CScopeSweeps sweeps;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sweeps.Gather(doc, 0, events, kScopeBenchSamples, -10));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScopeBenchSweeps * kScopeBenchTraces * kScopeBenchSamples);
}
BENCHMARK(BM_ScopeGather)->Unit(benchmark::kMillisecond);

struct SScopeBenchSweeps {
    CScopeBenchDoc doc;
    CScopeSweeps sweeps;
    std::vector<int> all = ScopeBenchEvents();
    SScopeBenchSweeps() { sweeps.Gather(doc, 0, all, kScopeBenchSamples, -10); }
};

SScopeBenchSweeps& ScopeBenchGathered()
{
    static SScopeBenchSweeps s;
    return s;
}

// Mean and s.d. of every sample of every trace over all sweeps.
void BM_ScopeAverages(benchmark::State& state)
{
    SScopeBenchSweeps& s = ScopeBenchGathered();
    std::vector<float> mean, sd;
    for (auto _ : state) {
        for (int t = 0; t < kScopeBenchTraces; ++t) {
            AverageScopeSweeps(s.sweeps, t, s.all, mean, sd);
            benchmark::DoNotOptimize(mean.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kScopeBenchSweeps * kScopeBenchTraces * kScopeBenchSamples);
}
BENCHMARK(BM_ScopeAverages)->Unit(benchmark::kMillisecond);

// The baseline: one plain pass summing every gathered sample.
void BM_ScopePlainPass(benchmark::State& state)
{
    SScopeBenchSweeps& s = ScopeBenchGathered();
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kScopeBenchSweeps; ++k)
            for (int t = 0; t < kScopeBenchTraces; ++t) {
                const float* v = s.sweeps.Sweep(k, t);
                for (int j = 0; j < kScopeBenchSamples; ++j) sum += v[j];
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kScopeBenchSweeps * kScopeBenchTraces * kScopeBenchSamples);
}
BENCHMARK(BM_ScopePlainPass)->Unit(benchmark::kMillisecond);

}   // namespace
