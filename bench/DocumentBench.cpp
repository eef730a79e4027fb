// The data document's sample cache and display envelope over an in-memory recording of 8 traces of
// 2^25 samples (1 GiB): sequential GetSample and GetNextSampleAllTraces, and FillDisplayEnvelope for a
// whole-file view next to a plain streaming min/max pass over the same samples, the practical limit
// of any envelope. Reported as bytes per second of samples read.
//
// Every refill copies a block of all 8 traces into the cache, as a format copies from its file; with
// the recording already in memory that copy alone costs about what the whole plain pass costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"

namespace {

constexpr int kTraces = 8;
constexpr int kSamples = 1 << 25;
constexpr std::int64_t kBytes = std::int64_t(kTraces) * kSamples * 4;

// The recording, generated once: a slow sine with a little deterministic noise per trace.
const std::vector<std::vector<float>>& Recording()
{
    static const std::vector<std::vector<float>> data = [] {
        std::vector<std::vector<float>> v(kTraces, std::vector<float>(kSamples));
        std::uint32_t state = 12345;
        for (int t = 0; t < kTraces; ++t)
            for (int i = 0; i < kSamples; ++i) {
                state = state * 1664525u + 1013904223u;
                v[std::size_t(t)][std::size_t(i)] = float((i >> 10) % 200) - 100.0f + float(state >> 24) / 64.0f + float(t);
            }
        return v;
    }();
    return data;
}

// A document whose refill copies from the in-memory recording, as a format copies from its file.
class CMemoryDoc : public CDataDoc {
public:
    explicit CMemoryDoc(int traces = kTraces)
    {
        SetNumTraces(traces);
        SetSampleInterval(0.05);
        SetNumSamples(kSamples);
        for (int t = 0; t < traces; ++t) SetTraceFlag(t, 1);
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        for (int t = 0; t < GetNumTraces(); ++t)
            std::memcpy(CacheRow(t), Recording()[std::size_t(t)].data() + r.start, std::size_t(r.count) * sizeof(float));
        EndCacheBlock();
    }
};

void BM_GetSampleSequential(benchmark::State& state)
{
    CMemoryDoc doc;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int t = 0; t < kTraces; ++t) {
            doc.SetReadPosition(0);
            for (int i = 0; i < kSamples; ++i) sum += doc.GetSample(t);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_GetSampleSequential)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reads from a one-trace document: the cost of GetSample itself, without the refill of the
// seven traces not read.
void BM_GetSampleOneTraceDocument(benchmark::State& state)
{
    CMemoryDoc doc(1);
    for (auto _ : state) {
        float sum = 0.0f;
        doc.SetReadPosition(0);
        for (int i = 0; i < kSamples; ++i) sum += doc.GetSample(0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kSamples * 4);
}
BENCHMARK(BM_GetSampleOneTraceDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetNextSampleAllTraces(benchmark::State& state)
{
    CMemoryDoc doc;
    float values[kTraces];
    for (auto _ : state) {
        float sum = 0.0f;
        doc.SetReadPosition(0);
        for (int i = 0; i < kSamples; ++i) {
            doc.GetNextSampleAllTraces(values);
            sum += values[i & (kTraces - 1)];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_GetNextSampleAllTraces)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillDisplayEnvelopeWholeFile(benchmark::State& state)
{
    CMemoryDoc doc;
    const int k = ChooseEnvelopeZoom(0.0, doc.GetDuration(), doc.GetSampleInterval());
    std::vector<float> buffers(2 * kTraces * kEnvelopePoints);
    float* rows[2][kMaxTraces] = {};
    bool* validRows[kMaxTraces] = {};
    for (int t = 0; t < kTraces; ++t) {
        rows[0][t] = buffers.data() + t * kEnvelopePoints;
        rows[1][t] = buffers.data() + (kTraces + t) * kEnvelopePoints;
    }
    for (auto _ : state) {
        doc.FillDisplayEnvelope(rows, validRows, 0.0, k, false);
        benchmark::DoNotOptimize(buffers.data());
    }
    state.counters["k"] = k;
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_FillDisplayEnvelopeWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The limit: one streaming pass of minimum and maximum over every trace's samples in memory, sixteen
// lanes wide, with nothing in between.
void BM_PlainMinMaxPass(benchmark::State& state)
{
    typedef float v4f __attribute__((vector_size(16)));
    const auto load = [](const float* p) {
        v4f v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto& data = Recording();
    for (auto _ : state) {
        float result = 0.0f;
        for (int t = 0; t < kTraces; ++t) {
            const float* x = data[std::size_t(t)].data();
            v4f mx[4], mn[4];
            for (int j = 0; j < 4; ++j) mx[j] = mn[j] = load(x + 4 * j);
            for (int i = 16; i < kSamples; i += 16)
                for (int j = 0; j < 4; ++j) {
                    const v4f v = load(x + i + 4 * j);
                    mx[j] = v > mx[j] ? v : mx[j];
                    mn[j] = v < mn[j] ? v : mn[j];
                }
            for (int j = 0; j < 4; ++j)
                for (int l = 0; l < 4; ++l) result += mx[j][l] - mn[j][l];
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PlainMinMaxPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
