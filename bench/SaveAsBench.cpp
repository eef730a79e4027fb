// Save As of a 64-signal EDF recording at 2 kHz (400 one-second records, about 102 MB, written once
// into a temporary folder) as a native file: the whole file written as Save As writes it (all traces
// of each cache block read together), next to the same file written trace after trace through the
// cache (each block refilled once per trace, as before), and next to two plain reads of the EDF: a
// plain C read that decodes every sample (each signal's minimum, maximum and mean in physical units,
// the same comparator as the dump benchmark's) and a read of the bytes only. The goal is Save As
// within 2x of the plain read.
#include <benchmark/benchmark.h>

#include <chrono>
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

const CBenchRecording& SaRecording()
{
    static CBenchRecording rec("sixty-four.edf", [](FILE* f) { WriteBenchEdf(f, kSaSignals, kSaRate, kSaRecords); });
    return rec;
}

void BM_PlainReadEdf64(benchmark::State& state) { PlainReadBench(state, SaRecording().Path(), kSaFileBytes); }

void BM_PlainCStatsEdf64(benchmark::State& state)
{
    const std::string& path = SaRecording().Path();
    for (auto _ : state) {
        std::vector<cPlainStats> stats;
        if (!PlainEdfStats(path, kSaSignals, kSaRate, kSaRecords, stats)) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    }
    state.SetBytesProcessed(state.iterations() * kSaFileBytes);
}

// The native file Save As writes: header, samples, tail, through a temporary file renamed into place.
void SaveAsBench(benchmark::State& state, bool traceAfterTrace)
{
    const std::string out = SaRecording().Path() + ".skmr-dat";
    double syncSeconds = 0;
    std::int64_t refills = 0;
    std::unique_ptr<CDataDoc> doc;
    for (auto _ : state) {
        // Every save is of a document opened for it, so that none finds blocks an earlier save left
        // in its cache.
        // (The open, timed too, reads the first block.)
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
        doc = OpenDataDocumentQuietly(SaRecording().Path());
        if (!doc || doc->GetNumTraces() != kSaSignals) {
            state.SkipWithError("the recording did not open");
            return;
        }
        const std::int64_t refills0 = doc->GetRefillCount();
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
        // The sync to the disk (fsync of the file, rename, fsync of the folder) is part of the save's
        // time and also reported on its own.
        const auto t0 = std::chrono::steady_clock::now();
        file.Commit();
        syncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        refills += doc->GetRefillCount() - refills0;
    }
    state.counters["sync_ms_per_save"] = 1e3 * syncSeconds / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * kSaFileBytes);
    state.counters["refills_per_save"] = double(refills) / double(state.iterations());
}

void BM_SaveAsEdf64(benchmark::State& state) { SaveAsBench(state, false); }
void BM_SaveAsEdf64TraceAfterTrace(benchmark::State& state) { SaveAsBench(state, true); }

}  // namespace

BENCHMARK(BM_PlainReadEdf64)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PlainCStatsEdf64)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaveAsEdf64)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaveAsEdf64TraceAfterTrace)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
