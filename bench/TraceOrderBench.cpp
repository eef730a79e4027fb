// The sample cache read in the orders callers use, reported as bytes of samples read per second and
// the refills made:
//   - position by position, all traces of a block together (GetNextSampleAllTraces): the baseline;
//   - one trace at a time over the same span, the traces one after another (GetNextSamples), as the
//     transforms, filters and event measures read;
//   - one trace at a time through the whole file, trace after trace.
// The goal for the last two is at most 1.2x the first. Three kinds of recording:
//   - in memory, 16 traces of 2^22 samples and 64 traces of 2^20 (256 MiB each), stored each trace
//     apart (second argument 1: a long run of one trace is copied straight, as a file that holds each
//     trace in one piece is read) or interleaved (0: every refill copies a block of all traces; the
//     whole-file order then rides on the blocks the cache keeps for the traces not yet read);
//   - a generated EDF file (1-s records at 2 kHz; 16 signals x 1,600 s or 64 signals x 400 s,
//     about 102 MB each), read through its reader.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchRecording.h"
#include "doc/DataDoc.h"
#include "formats/FormatRegistry.h"
#include "platform/PageMemory.h"

namespace {

constexpr int kSpan = 1 << 16;   // samples per span a caller walks the traces over

int SamplesFor(int traces) { return traces == 16 ? 1 << 22 : 1 << 20; }

const std::vector<std::vector<float>>& Recording(int traces)
{
    static std::map<int, std::vector<std::vector<float>>> cache;
    auto& v = cache[traces];
    if (v.empty()) {
        const int n = SamplesFor(traces);
        v.assign(std::size_t(traces), std::vector<float>(std::size_t(n)));
        std::uint32_t state = 12345;
        for (int t = 0; t < traces; ++t)
            for (int i = 0; i < n; ++i) {
                state = state * 1664525u + 1013904223u;
                v[std::size_t(t)][std::size_t(i)] = float((i >> 10) % 200) - 100.0f + float(state >> 24) / 64.0f;
            }
    }
    return v;
}

class CMemoryDoc : public CDataDoc {
public:
    CMemoryDoc(int traces, bool tracesApart) : m_Data(Recording(traces)), m_TracesApart(tracesApart)
    {
        SetNumTraces(traces);
        SetSampleInterval(0.5);
        SetNumSamples(SamplesFor(traces));
        for (int t = 0; t < traces; ++t) SetTraceFlag(t, 1);
    }
    void FillCacheBlock() override
    {
        // Every sample of every row is written, as the readers of interleaved files write them.
        cBlockRange r;
        if (!BeginCacheBlock(r, ERowFill::kAll)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            std::memcpy(CacheRow(t), m_Data[std::size_t(t)].data() + r.start, std::size_t(r.count) * sizeof(float));
        EndCacheBlock();
    }

protected:
    bool ReadTraceRunDirect(int trace, int start, int count, float* out) override
    {
        if (!m_TracesApart) return false;
        std::memcpy(out, m_Data[std::size_t(trace)].data() + start, std::size_t(count) * sizeof(float));
        return true;
    }

private:
    const std::vector<std::vector<float>>& m_Data;
    bool m_TracesApart;
};

// ---- The three orders over any document ----
// Every pass reads a document opened for it, so that no pass finds blocks an earlier one left in its
// cache: each is the first whole read of that recording.

using MakeDoc = std::function<std::unique_ptr<CDataDoc>()>;

// Runs pass(doc) once per iteration on a document opened for it (the open is timed too: it reads
// the first block); reports throughput, refills and the memory the cache held at the end of a pass.
// With fresh memory every pass takes its cache memory from the system; otherwise an untimed pass
// first leaves the reusable memory such passes leave, so every timed pass finds the same.
void Passes(benchmark::State& state, const MakeDoc& make, const std::function<void(CDataDoc&)>& pass,
            bool freshMemory)
{
    CPageMemory::DropKept();
    if (!freshMemory) {
        std::unique_ptr<CDataDoc> warm = make();
        if (warm) pass(*warm);
    }
    std::unique_ptr<CDataDoc> doc;
    std::int64_t refills = 0, held = 0, traces = 0, n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.reset();
        if (freshMemory) CPageMemory::DropKept();
        state.ResumeTiming();
        doc = make();
        if (!doc) {
            state.SkipWithError("the recording did not open");
            return;
        }
        const std::int64_t refills0 = doc->GetRefillCount();
        pass(*doc);
        refills += doc->GetRefillCount() - refills0;
        held = std::max(held, doc->GetHeldBytes());
        traces = doc->GetNumTraces();
        n = doc->GetNumSamples(0);
    }
    state.SetBytesProcessed(state.iterations() * traces * n * 4);
    state.counters["refills_per_pass"] = double(refills) / double(state.iterations());
    state.counters["blocks_per_trace"] = double(n) / kCacheBlockSize;
    state.counters["held_MiB"] = double(held) / double(1 << 20);
}

// Every order hands what it read to this one routine, in pieces of up to kSpan values, so that the
// reads are not optimised away: the same compiled loop in every order. It keeps eight running sums
// side by side (value i goes to sum i mod 8), which costs far less than the reads it follows.
struct cSums {
    float s[8] = {};
};

[[gnu::noinline]] void AddUp(const float* values, int n, cSums& sums)
{
    float s[8];
    std::copy(std::begin(sums.s), std::end(sums.s), s);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k) s[k] += values[i + k];
    for (int k = 0; i < n; ++i, ++k) s[k] += values[i];
    std::copy(s, s + 8, sums.s);
}

void PositionByPosition(CDataDoc& doc)
{
    const int traces = doc.GetNumTraces(), n = doc.GetNumSamples(0);
    const int positions = kSpan / traces;   // per piece handed to AddUp
    std::vector<float> values(static_cast<std::size_t>(positions) * std::size_t(traces));
    cSums sums;
    doc.SetReadPosition(0);
    for (int start = 0; start < n; start += positions) {
        const int count = std::min(positions, n - start);
        for (int i = 0; i < count; ++i) doc.GetNextSampleAllTraces(values.data() + std::size_t(i) * std::size_t(traces));
        AddUp(values.data(), count * traces, sums);
    }
    benchmark::DoNotOptimize(sums);
}

void TraceAtATimePerSpan(CDataDoc& doc)
{
    const int traces = doc.GetNumTraces(), n = doc.GetNumSamples(0);
    std::vector<float> buffer(kSpan);
    cSums sums;
    for (int start = 0; start < n; start += kSpan) {
        const int count = std::min(kSpan, n - start);
        for (int t = 0; t < traces; ++t) {
            doc.SetReadPosition(start);
            doc.GetNextSamples(t, count, buffer.data());
            AddUp(buffer.data(), count, sums);
        }
    }
    benchmark::DoNotOptimize(sums);
}

void TraceAtATimeWholeFile(CDataDoc& doc)
{
    const int traces = doc.GetNumTraces(), n = doc.GetNumSamples(0);
    std::vector<float> buffer(kSpan);
    cSums sums;
    for (int t = 0; t < traces; ++t) {
        doc.SetReadPosition(0);
        for (int start = 0; start < n; start += kSpan) {
            const int count = std::min(kSpan, n - start);
            doc.GetNextSamples(t, count, buffer.data());
            AddUp(buffer.data(), count, sums);
        }
    }
    benchmark::DoNotOptimize(sums);
}

// ---- In memory: arguments (traces, stored each trace apart) ----

MakeDoc InMemory(const benchmark::State& state)
{
    const int traces = int(state.range(0));
    const bool apart = state.range(1) != 0;
    return [traces, apart] { return std::unique_ptr<CDataDoc>(std::make_unique<CMemoryDoc>(traces, apart)); };
}

// Third argument: 1 = every pass takes its cache memory fresh from the system (as the first pass of
// a program does), 0 = it reuses what the earlier passes' documents gave up.
void BM_PositionByPosition(benchmark::State& state)
{
    Passes(state, InMemory(state), PositionByPosition, state.range(2) != 0);
}
void BM_TraceAtATimePerSpan(benchmark::State& state)
{
    Passes(state, InMemory(state), TraceAtATimePerSpan, state.range(2) != 0);
}
void BM_TraceAtATimeWholeFile(benchmark::State& state)
{
    Passes(state, InMemory(state), TraceAtATimeWholeFile, state.range(2) != 0);
}

// ---- A generated EDF file: argument the signal count ----

const CBenchRecording& EdfRecording(int signals)
{
    static CBenchRecording edf16("sixteen.edf", [](FILE* f) { WriteBenchEdf(f, 16, 2000, 1600); });
    static CBenchRecording edf64("sixty-four.edf", [](FILE* f) { WriteBenchEdf(f, 64, 2000, 400); });
    return signals == 16 ? edf16 : edf64;
}

MakeDoc OnEdf(const benchmark::State& state)
{
    const int signals = int(state.range(0));
    const std::string path = EdfRecording(signals).Path();
    return [path, signals]() -> std::unique_ptr<CDataDoc> {
        std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
        if (!doc || doc->GetNumTraces() != signals) return nullptr;
        return doc;
    };
}

// Second argument: fresh memory for every pass, as above.
void BM_EdfPositionByPosition(benchmark::State& state)
{
    Passes(state, OnEdf(state), PositionByPosition, state.range(1) != 0);
}
void BM_EdfTraceAtATimePerSpan(benchmark::State& state)
{
    Passes(state, OnEdf(state), TraceAtATimePerSpan, state.range(1) != 0);
}
void BM_EdfTraceAtATimeWholeFile(benchmark::State& state)
{
    Passes(state, OnEdf(state), TraceAtATimeWholeFile, state.range(1) != 0);
}

}  // namespace

void MemoryArgs(benchmark::internal::Benchmark* b)
{
    for (const int fresh : {0, 1})
        for (const int apart : {1, 0})
            for (const int traces : {16, 64}) b->Args({traces, apart, fresh});
}

BENCHMARK(BM_PositionByPosition)->Apply(MemoryArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceAtATimePerSpan)->Apply(MemoryArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceAtATimeWholeFile)->Apply(MemoryArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdfPositionByPosition)->ArgsProduct({{16, 64}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdfTraceAtATimePerSpan)->ArgsProduct({{16, 64}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdfTraceAtATimeWholeFile)->ArgsProduct({{16, 64}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
