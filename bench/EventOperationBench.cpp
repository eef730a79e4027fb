// Event operations at 10^6 events, each beside the plain pass it is measured against:
//  - AND of two channels of 10^6 events each against one pass over the 2 x 10^6 event records;
//  - the value filter (P2P amp, typed limit) over 10^6 events of a one-hour recording at 10 kHz
//    against one pass that reads each event's samples and takes their range;
//  - the bounded heaps (the 1,000 smallest and largest of 10^6 values) against std::partial_sort of
//    a copy.
// Compare each operation's time with its baseline in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "BenchMemoryDoc.h"
#include "doc/DataDoc.h"
#include "doc/RangeHeaps.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventValueFilterSettings.h"

namespace {

// Pairs each operation with a baseline on identical input. Two in-memory documents are built on
// first use and then shared: one serves the channel pass and the AND, the other the sample pass
// and the value filter. The operations name a destination apart from their source channels, which
// the baselines read. Setup sits before the timed loops, so building a document is not timed.
// Rates count input items, so the two figures of a pair compare directly.
constexpr int kEvents = 1000000;

// Starts lie 40 samples apart and lengths run from 5 to 30, so events are in order with at least
// 10 samples between them. With offset 17 the last end is at most 40 * 999,999 + 17 + 30 =
// 40,000,007, well inside int. The generator is passed by reference, so a second channel continues
// the random sequence and gets other lengths.
void FillChannel(CDataDoc& doc, int chan, int offset, std::mt19937& rng)
{
    std::uniform_int_distribution<int> len(5, 30);
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) events.push_back(std::make_unique<CEventSK>(40 * i + offset, 40 * i + offset + len(rng), 0.0f, 0, 0));
    doc.GetEventChan(chan)->AddEvents(std::move(events));
}

CMemoryDoc& LogicDoc()
{
    static std::unique_ptr<CMemoryDoc> doc = [] {
        auto d = std::make_unique<CMemoryDoc>(std::vector<float>(1000, 0.0f), 0.1);
        std::mt19937 rng(11);
        FillChannel(*d, 0, 0, rng);
        // The shift of 17 makes only some pairs overlap: a channel 0 event of length 25 reaches
        // past the start of its partner at 17, one of length 10 does not. A long channel 1 event
        // can also run into the next channel 0 event, as 17 + 30 = 47 passes 40.
        FillChannel(*d, 1, 17, rng);
        return d;
    }();
    return *doc;
}

void BM_PlainPassTwoChannels(benchmark::State& state)
{
    CMemoryDoc& doc = LogicDoc();
    for (auto _ : state) {
        long long sum = 0;
        for (int c = 0; c < 2; ++c) {
            const CEventChan& ch = *doc.GetEventChan(c);
            for (int i = 0; i < ch.GetNumEvents(); ++i) sum += ch.GetEventEnd(i) - ch.GetEventStart(i);
        }
        // Without a visible use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kEvents);
}
BENCHMARK(BM_PlainPassTwoChannels)->Unit(benchmark::kMillisecond);

void BM_EventLogicAnd(benchmark::State& state)
{
    CMemoryDoc& doc = LogicDoc();
    CEventLogicSettings s(CEventLogicSettings::kAnd);
    s.m_SourceList = {0, 1};
    s.m_DestChan = 2;
    for (auto _ : state) {
        RunEventLogic(doc, s);
        benchmark::DoNotOptimize(doc.GetNumEvents(2));
    }
    state.SetItemsProcessed(state.iterations() * 2 * kEvents);
    // Read after the loop, so it shows the count that the last iteration left in channel 2.
    state.counters["result_events"] = double(doc.GetNumEvents(2));
}
BENCHMARK(BM_EventLogicAnd)->Unit(benchmark::kMillisecond);

// One hour at 10 kHz (36,000,000 samples) with 10^6 events of 5 to 30 samples.
CMemoryDoc& FilterDoc()
{
    static std::unique_ptr<CMemoryDoc> doc = [] {
        std::mt19937 rng(3);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        std::vector<float> samples(36000000);
        for (float& x : samples) x = noise(rng);
        auto d = std::make_unique<CMemoryDoc>(std::move(samples), 0.1);
        std::uniform_int_distribution<int> len(5, 30);
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(kEvents);
        // The last event ends by 36 * 999,999 + 30 = 35,999,994, so every event lies within the
        // 36,000,000 samples.
        for (int i = 0; i < kEvents; ++i) events.push_back(std::make_unique<CEventSK>(36 * i, 36 * i + len(rng), 0.0f, 0, 0));
        d->GetEventChan(0)->AddEvents(std::move(events));
        d->GetEventChan(0)->SetParentTrace(0);
        return d;
    }();
    return *doc;
}

void BM_PlainPassEventSamples(benchmark::State& state)
{
    CMemoryDoc& doc = FilterDoc();
    const CEventChan& ch = *doc.GetEventChan(0);
    // Must hold the longest event, 30 samples, because the read is given no buffer size.
    std::vector<float> buf(64);
    for (auto _ : state) {
        int kept = 0;
        for (int i = 0; i < ch.GetNumEvents(); ++i) {
            const int n = ch.GetEventDuration(i);
            doc.ReadSamples(0, ch.GetEventStart(i), n, buf.data());
            // Both iterators are dereferenced below, which needs n of at least 1; the shortest
            // event has 5 samples.
            const auto [lo, hi] = std::minmax_element(buf.begin(), buf.begin() + n);
            kept += *hi - *lo > 3.0f;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_PlainPassEventSamples)->Unit(benchmark::kMillisecond);

void BM_ValueFilter(benchmark::State& state)
{
    CMemoryDoc& doc = FilterDoc();
    CEventValueFilterSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 1;
    s.m_ParentTrace = 0;
    s.m_Measure = 13;   // P2P amp
    // The same limit as in the plain pass; change both together or the pair no longer does
    // comparable work.
    s.m_Min = 3.0f;
    for (auto _ : state) {
        s.RunFilter(doc);
        benchmark::DoNotOptimize(doc.GetNumEvents(1));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["kept_events"] = double(doc.GetNumEvents(1));
}
BENCHMARK(BM_ValueFilter)->Unit(benchmark::kMillisecond);

// The seed is fixed inside the function, so both heap benchmarks get the same million values.
std::vector<float> HeapValues()
{
    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> v(1000000);
    for (float& x : v) x = normal(rng);
    return v;
}

void BM_RangeHeaps(benchmark::State& state)
{
    const std::vector<float> v = HeapValues();
    for (auto _ : state) {
        // Built anew for each iteration, so every pass starts without earlier values and the
        // construction is timed too.
        CRangeHeaps h(1000, 1000);
        for (float x : v) h.Add(x);
        benchmark::DoNotOptimize(h.GetLow() + h.GetHigh());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(v.size()));
}
BENCHMARK(BM_RangeHeaps)->Unit(benchmark::kMillisecond);

void BM_PartialSortCopies(benchmark::State& state)
{
    const std::vector<float> v = HeapValues();
    for (auto _ : state) {
        // partial_sort reorders its input, so each iteration needs two fresh copies, and their
        // cost is part of the baseline.
        std::vector<float> lo = v, hi = v;
        std::partial_sort(lo.begin(), lo.begin() + 1000, lo.end());
        std::partial_sort(hi.begin(), hi.begin() + 1000, hi.end(), std::greater<float>());
        benchmark::DoNotOptimize(lo[999] + hi[999]);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(v.size()));
}
BENCHMARK(BM_PartialSortCopies)->Unit(benchmark::kMillisecond);

}  // namespace
