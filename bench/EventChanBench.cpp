// Event channels at 10^5 and 10^6 events: loading a record whose events are stored in random order
// (every event goes through ordered insertion) and merging overlapping events. Neither may grow as
// n^2: ten times the events must take far less than a hundred times as long (compare the two rows,
// or ns_per_event, which grows only with the cache misses of the larger heap).
#include <benchmark/benchmark.h>

#include <random>

#include "doc/EventChan.h"
#include "platform/Archive.h"

namespace {

std::vector<std::uint8_t> RandomOrderRecord(int n)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> start(0, 100 * n);
    // Written by hand in the current layout, in random order (a channel would store them sorted).
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        ar << false << std::int32_t(2) << std::int32_t(-1);
        ar.WriteString("bench");
        ar.WriteString("");
        ar << std::int32_t(1) << std::uint32_t(0xFF) << std::uint32_t(0xFF0000) << std::int32_t(0) << std::int32_t(0)
           << 0.5 << std::int32_t(1) << std::int32_t(n);
        for (int i = 0; i < n; ++i) {
            const int s = start(rng);
            ar << std::int32_t(0) << std::int32_t(s + 10) << std::int32_t(s) << 0.0f << 0.0f << 1.0f;
            ar.WriteString("");
            ar << std::uint32_t(0);
        }
        ar << std::int32_t(0) << std::int32_t(0);
        ar.Close();
    }
    return file.Detach();
}

void BM_LoadRandomOrder(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto bytes = RandomOrderRecord(n);
    for (auto _ : state) {
        CMemFile file(bytes);
        CArchive ar(file, CArchive::load);
        ar.SetLoadVersion(48);
        CEventChan ch;
        ch.Serialize(ar);
        benchmark::DoNotOptimize(ch.GetNumEvents());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_event"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadRandomOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MergeOverlapping(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(1, 40);
    for (auto _ : state) {
        state.PauseTiming();
        CEventChan ch;
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)   // starts 20 apart, lengths up to 40: about half overlap the next
            events.push_back(std::make_unique<CEventSK>(20 * i, 20 * i + len(rng), 0.0f, 0, 0));
        ch.AddEvents(std::move(events));
        state.ResumeTiming();
        ch.MergeOverlapping(0, 1, 2147483647);
        benchmark::DoNotOptimize(ch.GetNumEvents());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_event"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_MergeOverlapping)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
