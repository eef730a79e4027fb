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

std::string Field(const std::string& text, std::size_t width)
{
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// The recording, written on first use and removed when the program ends.
void WriteRecording(FILE* f)
{
    std::string h = Field("0", 8) + Field("X X X X", 80) + Field("Startdate X X X X", 80) + Field("01.01.24", 8) +
                    Field("00.00.00", 8) + Field(std::to_string(kHeaderBytes), 8) + Field("", 44) +
                    Field(std::to_string(kRecords), 8) + Field("1", 8) + Field(std::to_string(kSignals), 4);
    const auto each = [&](const std::string& value, std::size_t width) {
        for (int s = 0; s < kSignals; ++s) h += Field(value == "#" ? "EEG " + std::to_string(s + 1) : value, width);
    };
    each("#", 16);
    each("AgAgCl electrode", 80);
    each("uV", 8);
    each("-3276.8", 8);
    each("3276.7", 8);
    each("-32768", 8);
    each("32767", 8);
    each("HP:0.1Hz", 80);
    each(std::to_string(kRate), 8);
    each("", 32);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) std::abort();
    std::vector<std::int16_t> record(std::size_t(kSignals) * kRate);
    for (int r = 0; r < kRecords; ++r) {
        for (int s = 0; s < kSignals; ++s)
            for (int i = 0; i < kRate; ++i)
                record[std::size_t(s * kRate + i)] = std::int16_t((std::int64_t(r) * kRate + i) * (s + 1));
        if (std::fwrite(record.data(), sizeof(std::int16_t), record.size(), f) != record.size()) std::abort();
    }
}

const CBenchRecording& Recording()
{
    static CBenchRecording rec("hour.edf", WriteRecording);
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
