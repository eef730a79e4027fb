// The sample cache read in the two orders callers use, over an in-memory recording of 16 traces of
// 2^22 samples and of 64 traces of 2^20 samples (256 MiB each), reported as bytes of samples read
// per second and the refills made:
//   - position by position, all traces of a block together (GetNextSampleAllTraces);
//   - one trace at a time over the same span, the traces one after another (GetNextSamples), as the
//     transforms, filters and event measures read: the goal is at most 1.2x the first;
//   - one trace at a time through the whole file, trace after trace, for comparison: every refill
//     copies all traces, so this order refills each block once per trace.
// Every refill copies a block of all traces into the cache, as a format copies from its file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "doc/DataDoc.h"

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
    explicit CMemoryDoc(int traces) : m_Data(Recording(traces))
    {
        SetNumTraces(traces);
        SetSampleInterval(0.5);
        SetNumSamples(SamplesFor(traces));
        for (int t = 0; t < traces; ++t) SetTraceFlag(t, 1);
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            std::memcpy(CacheRow(t), m_Data[std::size_t(t)].data() + r.start, std::size_t(r.count) * sizeof(float));
        EndCacheBlock();
    }

private:
    const std::vector<std::vector<float>>& m_Data;
};

void Report(benchmark::State& state, CMemoryDoc& doc, std::int64_t refills0, int traces)
{
    state.SetBytesProcessed(state.iterations() * std::int64_t(traces) * SamplesFor(traces) * 4);
    state.counters["refills_per_pass"] = double(doc.GetRefillCount() - refills0) / double(state.iterations());
    state.counters["blocks_per_trace"] = double(SamplesFor(traces)) / kCacheBlockSize;
}

void BM_PositionByPosition(benchmark::State& state)
{
    const int traces = int(state.range(0));
    CMemoryDoc doc(traces);
    std::vector<float> values(static_cast<std::size_t>(traces));
    const int n = SamplesFor(traces);
    const std::int64_t refills0 = doc.GetRefillCount();
    for (auto _ : state) {
        float sum = 0.0f;
        doc.SetReadPosition(0);
        for (int i = 0; i < n; ++i) {
            doc.GetNextSampleAllTraces(values.data());
            for (float v : values) sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state, doc, refills0, traces);
}

void BM_TraceAtATimePerSpan(benchmark::State& state)
{
    const int traces = int(state.range(0));
    CMemoryDoc doc(traces);
    std::vector<float> buffer(kSpan);
    const int n = SamplesFor(traces);
    const std::int64_t refills0 = doc.GetRefillCount();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int start = 0; start < n; start += kSpan) {
            const int count = std::min(kSpan, n - start);
            for (int t = 0; t < traces; ++t) {
                doc.SetReadPosition(start);
                doc.GetNextSamples(t, count, buffer.data());
                for (int i = 0; i < count; ++i) sum += buffer[std::size_t(i)];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state, doc, refills0, traces);
}

void BM_TraceAtATimeWholeFile(benchmark::State& state)
{
    const int traces = int(state.range(0));
    CMemoryDoc doc(traces);
    std::vector<float> buffer(kSpan);
    const int n = SamplesFor(traces);
    const std::int64_t refills0 = doc.GetRefillCount();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int t = 0; t < traces; ++t) {
            doc.SetReadPosition(0);
            for (int start = 0; start < n; start += kSpan) {
                const int count = std::min(kSpan, n - start);
                doc.GetNextSamples(t, count, buffer.data());
                for (int i = 0; i < count; ++i) sum += buffer[std::size_t(i)];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state, doc, refills0, traces);
}

}  // namespace

BENCHMARK(BM_PositionByPosition)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceAtATimePerSpan)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TraceAtATimeWholeFile)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
