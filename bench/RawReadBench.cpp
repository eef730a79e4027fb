// Sequential refill of a long raw binary recording (1 hour, 16 interleaved int16 traces at 20 kHz,
// about 2.3 GB, written once into a temporary folder) through the binary reader's cache, next to
// reading the same file's bytes into memory in large pieces. Both report MB/s (bytes of the file per
// second); the goal is a refill within 2x of the plain read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchRecording.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "formats/BinaryDoc.h"
#include "formats/FormatRegistry.h"

namespace {

constexpr int kTraces = 16;
constexpr std::int64_t kFrames = 3600LL * 20000;   // one hour at 20 kHz
constexpr std::int64_t kFileBytes = kFrames * kTraces * 2;

// The recording, written on first use and removed when the program ends.
void WriteRecording(FILE* f)
{
    std::vector<std::int16_t> frames(std::size_t(kTraces) * 65536);
    for (std::int64_t done = 0; done < kFrames;) {
        const std::int64_t n = std::min<std::int64_t>(65536, kFrames - done);
        for (std::int64_t i = 0; i < n; ++i)
            for (int t = 0; t < kTraces; ++t) frames[std::size_t(i * kTraces + t)] = std::int16_t((done + i) * (t + 1));
        if (std::fwrite(frames.data(), sizeof(std::int16_t) * kTraces, std::size_t(n), f) != std::size_t(n)) std::abort();
        done += n;
    }
}

const CBenchRecording& Recording()
{
    static CBenchRecording rec("hour.bin", WriteRecording);
    return rec;
}

void BM_PlainRead(benchmark::State& state) { PlainReadBench(state, Recording().Path(), kFileBytes); }

// Every 32,768-sample block of the recording refilled in turn through the document's cache.
void BM_RawRefill(benchmark::State& state)
{
    BinaryDefaults = CBinaryFormatSettings{kTraces, 0.05f, kBinaryInt16, 1};
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(Recording().Path());
    if (!doc || doc->GetNumSamples(0) != kFrames) {
        state.SkipWithError("the recording did not open");
        return;
    }
    float values[kTraces];
    for (auto _ : state) {
        double sum = 0.0;
        for (std::int64_t start = 0; start < kFrames; start += kCacheBlockSize) {
            doc->SetReadPosition(int(start));
            doc->GetNextSampleAllTraces(values);
            sum += values[kTraces - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RawRefill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
