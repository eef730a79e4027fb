// Save As of a 64-signal EDF recording at 2 kHz (400 one-second records, about 102 MB, written once
// into a temporary folder) as a native file: the whole file written as Save As writes it (all traces
// of each cache block read together), next to the same file written trace after trace through the
// cache (each block refilled once per trace, as before), and next to a plain read of the EDF's bytes.
// The goal is Save As within 2x of the plain read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRecording.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "formats/FormatRegistry.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

namespace {

constexpr int kSaSignals = 64;
constexpr int kSaRate = 2000;
constexpr int kSaRecords = 400;
constexpr std::int64_t kSaHeaderBytes = 256 + 256 * kSaSignals;
constexpr std::int64_t kSaFileBytes = kSaHeaderBytes + std::int64_t(kSaRate) * kSaRecords * kSaSignals * 2;

std::string SaField(const std::string& text, std::size_t width)
{
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

void WriteSaRecording(FILE* f)
{
    std::string h = SaField("0", 8) + SaField("X X X X", 80) + SaField("Startdate X X X X", 80) + SaField("01.01.24", 8) +
                    SaField("00.00.00", 8) + SaField(std::to_string(kSaHeaderBytes), 8) + SaField("", 44) +
                    SaField(std::to_string(kSaRecords), 8) + SaField("1", 8) + SaField(std::to_string(kSaSignals), 4);
    const auto each = [&](const std::string& value, std::size_t width) {
        for (int s = 0; s < kSaSignals; ++s) h += SaField(value == "#" ? "EEG " + std::to_string(s + 1) : value, width);
    };
    each("#", 16);
    each("AgAgCl electrode", 80);
    each("uV", 8);
    each("-3276.8", 8);
    each("3276.7", 8);
    each("-32768", 8);
    each("32767", 8);
    each("HP:0.1Hz", 80);
    each(std::to_string(kSaRate), 8);
    each("", 32);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) std::abort();
    std::vector<std::int16_t> record(std::size_t(kSaSignals) * kSaRate);
    for (int r = 0; r < kSaRecords; ++r) {
        for (int s = 0; s < kSaSignals; ++s)
            for (int i = 0; i < kSaRate; ++i)
                record[std::size_t(s * kSaRate + i)] = std::int16_t((std::int64_t(r) * kSaRate + i) * (s + 1));
        if (std::fwrite(record.data(), sizeof(std::int16_t), record.size(), f) != record.size()) std::abort();
    }
}

const CBenchRecording& SaRecording()
{
    static CBenchRecording rec("sixty-four.edf", WriteSaRecording);
    return rec;
}

void BM_PlainReadEdf64(benchmark::State& state) { PlainReadBench(state, SaRecording().Path(), kSaFileBytes); }

// The native file Save As writes: header, samples, tail, through a temporary file renamed into place.
void SaveAsBench(benchmark::State& state, bool traceAfterTrace)
{
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(SaRecording().Path());
    if (!doc || doc->GetNumTraces() != kSaSignals) {
        state.SkipWithError("the recording did not open");
        return;
    }
    const std::string out = SaRecording().Path() + ".skmr-dat";
    for (auto _ : state) {
        CAtomicFile file(out);
        CArchive ar(file, CArchive::store, 1 << 20);
        CFloatDoc copy(*doc);
        copy.WriteFloatHeader(ar);
        if (traceAfterTrace)
            for (int t = 0; t < kSaSignals; ++t) doc->WriteTraceSamples(ar, t);
        else
            doc->WriteAllTraceSamples(ar);
        copy.WriteFloatTail(ar, "", -1, -1);
        ar.Close();
        file.Commit();
    }
    state.SetBytesProcessed(state.iterations() * kSaFileBytes);
    state.counters["refills_per_save"] = double(doc->GetRefillCount()) / double(state.iterations());
}

void BM_SaveAsEdf64(benchmark::State& state) { SaveAsBench(state, false); }
void BM_SaveAsEdf64TraceAfterTrace(benchmark::State& state) { SaveAsBench(state, true); }

}  // namespace

BENCHMARK(BM_PlainReadEdf64)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaveAsEdf64)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaveAsEdf64TraceAfterTrace)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
