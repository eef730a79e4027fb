// Per-event measures and Poisson-surprise bursts:
//  - collation of "Average", "S.D." and "Area re Base" over 10^6 events of 20 samples, beside one
//    plain pass that reads each event's samples and sums them;
//  - the Poisson-surprise selection of one run of n short intervals for n = 500 .. 10^4: every
//    sub-run is tested, so the time grows with n^2 (compare the times of successive n).
// Compare each collation with the plain pass in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "BenchMemoryDoc.h"
#include "doc/DataDoc.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "events/edit/EventBursts.h"

namespace {

constexpr int kMeasureEvents = 1000000;

// 10^6 events of 20 samples every 25 samples of a noisy trace at 0.1 ms.
CMemoryDoc& MeasureDoc()
{
    static std::unique_ptr<CMemoryDoc> doc = [] {
        std::mt19937 rng(5);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        std::vector<float> samples(std::size_t(kMeasureEvents) * 25 + 100);
        for (float& x : samples) x = noise(rng);
        auto d = std::make_unique<CMemoryDoc>(std::move(samples), 0.1);
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(kMeasureEvents);
        for (int i = 0; i < kMeasureEvents; ++i)
            events.push_back(std::make_unique<CEventSK>(25 * i, 25 * i + 20, 0.0f, 0, 0));
        d->GetEventChan(0)->AddEvents(std::move(events));
        d->GetEventChan(0)->SetParentTrace(0);
        return d;
    }();
    return *doc;
}

void BM_Collate(benchmark::State& state)
{
    CMemoryDoc& doc = MeasureDoc();
    const CEventBlock block = CEventBlock::WholeFile(doc, 0, -1, 0);
    std::vector<float> out;
    for (auto _ : state) {
        out.clear();
        CollateEventData(int(state.range(0)), block, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(GetEvParamName(int(state.range(0))));
}
BENCHMARK(BM_Collate)->Arg(18)->Arg(19)->Arg(24)->Unit(benchmark::kMillisecond);

// Baseline: each event's samples read once and summed.
void BM_PlainEventSums(benchmark::State& state)
{
    CMemoryDoc& doc = MeasureDoc();
    std::vector<float> v(20);
    std::vector<float> out(kMeasureEvents);
    for (auto _ : state) {
        for (int i = 0; i < kMeasureEvents; ++i) {
            doc.ReadSamples(0, doc.GetEventStart(0, i), 20, v.data());
            float s = 0.0f;
            for (float x : v) s += x;
            out[std::size_t(i)] = s / 20.0f;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainEventSums)->Unit(benchmark::kMillisecond);

// One run of n intervals drawn at the train's own rate: the selection tests n (n + 1) / 2 sub-runs.
void BM_PoissonSurpriseRun(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::mt19937 rng(9);
    std::exponential_distribution<double> gap(1.0 / 100.0);
    auto doc = std::make_unique<CMemoryDoc>(std::vector<float>(16, 0.0f), 1.0);
    std::vector<int> intervals(static_cast<std::size_t>(n));
    std::vector<std::unique_ptr<CEventSK>> events;
    int pos = 0;
    events.push_back(std::make_unique<CEventSK>(pos, pos + 1, 0.0f, 0, 0));
    for (int& iv : intervals) {
        iv = 1 + int(gap(rng));
        pos += iv;
        events.push_back(std::make_unique<CEventSK>(pos, pos + 1, 0.0f, 0, 0));
    }
    doc->GetEventChan(0)->AddEvents(std::move(events));
    for (auto _ : state) {
        doc->GetEventChan(1)->DeleteAllEvents();
        SelectPoissonSurpriseBursts(*doc, 0, 1, 0, intervals, 0.01, 0.001, 3);
    }
    state.counters["subruns"] = double(n) * (n + 1) / 2.0;
}
BENCHMARK(BM_PoissonSurpriseRun)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
