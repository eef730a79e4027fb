// Sequential refill of a long EDF recording (1 hour, 16 signals at 256 Hz in 1-s data records, about
// 29.5 MB, written once into a temporary folder) through the EDF reader's cache, next to reading the
// same file's bytes into memory in large pieces. Both report MB/s (bytes of the file per second); the
// goal is a refill within 2x of the plain read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchRecording.h"
#include "doc/DataDoc.h"
#include "formats/FormatRegistry.h"

namespace {

constexpr int kSignals = 16;
constexpr int kRate = 256;                 // samples per 1-s record
constexpr int kRecords = 3600;             // one hour
constexpr std::int64_t kSamples = std::int64_t(kRate) * kRecords;
constexpr std::int64_t kHeaderBytes = 256 + 256 * kSignals;
constexpr std::int64_t kFileBytes = kHeaderBytes + kSamples * kSignals * 2;

const CBenchRecording& Recording()
{
    static CBenchRecording rec("hour.edf", [](FILE* f) { WriteBenchEdf(f, kSignals, kRate, kRecords); });
    return rec;
}

void BM_PlainRead(benchmark::State& state) { PlainReadBench(state, Recording().Path(), kFileBytes); }

// Every 32,768-sample block of the recording refilled in turn through the document's cache.
void BM_EdfRefill(benchmark::State& state)
{
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(Recording().Path());
    if (!doc || doc->GetNumTraces() != kSignals || doc->GetNumSamples(0) != kSamples) {
        state.SkipWithError("the recording did not open");
        return;
    }
    float values[kSignals];
    for (auto _ : state) {
        double sum = 0.0;
        for (std::int64_t start = 0; start < kSamples; start += kCacheBlockSize) {
            doc->SetReadPosition(int(start));
            doc->GetNextSampleAllTraces(values);
            sum += values[kSignals - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_EdfRefill)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

} // namespace
