// Hill-valley and rhythm detection on a native file of one trace of 5,000,000 samples at 1 kHz
// (bursts of a 100 ms rhythm, 10 s on and 10 s off, on low noise), next to a plain read of the same
// samples through the document in the same run:
// - the hill-valley preview recomputed after a setting change over 5,000,000 samples (the most the
//   preview takes: the search, the merging and the events; the time a user waits);
// - rhythm in data over one hour (3,600,000 samples; window 150 ms, step 50 ms, 50 lags), written
//   into a channel with the periods stored.
// x_read is the ratio of each time to the plain read's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchNativeFile.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "events/detect/HillDetection.h"
#include "events/detect/RhythmDataDetection.h"
#include "formats/FormatRegistry.h"
#include "registry/CoreRegistry.h"
#include "support/ScriptedHost.h"

namespace {

constexpr std::int64_t kSamples = 5000000;

struct SHillFile {
    SHillFile() : dir("skm-hill-bench")
    {
        path = dir.File("bursts.skmr-dat");
        WriteBenchNativeFile(path, 1, kSamples, 1.0, [](int, std::int64_t i) {
            const float noise = float((i * 31) % 201 - 100) * 0.001f;
            const bool on = i % 20000 < 10000;
            return on ? float(std::sin(2.0 * M_PI * double(i) / 100.0)) + noise : noise;
        });
        RegisterCoreClasses();
        QuietOpen = 1;
    }
    CBenchDir dir;
    std::string path;
    double readSeconds = 0.0;
};

SHillFile& File()
{
    static SHillFile file;
    return file;
}

std::unique_ptr<CDataDoc> Open(benchmark::State& state)
{
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(File().path);
    if (!doc) state.SkipWithError("the file did not open");
    return doc;
}

void Report(benchmark::State& state, double seconds)
{
    if (File().readSeconds > 0.0) state.counters["x_read"] = seconds / File().readSeconds;
}

void BM_PlainRead(benchmark::State& state)
{
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = Open(state);
    if (!doc) return;
    std::vector<float> block(65536);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        double sum = 0.0;
        for (std::int64_t at = 0; at < kSamples; at += std::int64_t(block.size())) {
            const int n = int(std::min<std::int64_t>(std::int64_t(block.size()), kSamples - at));
            doc->ReadSamples(0, int(at), n, block.data());
            sum += block[0];
        }
        benchmark::DoNotOptimize(sum);
        File().readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_HillPreviewRecompute(benchmark::State& state)
{
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = Open(state);
    if (!doc) return;
    CEventHillAnalysisSettings s;
    s.m_fMergeFoothills = 0.2f;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const cHillResult r = ComputeHills(*doc, 0, 0, int(kSamples), s);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["events"] = double(r.events.size());
    }
    Report(state, seconds);
}
BENCHMARK(BM_HillPreviewRecompute)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RhythmInDataHour(benchmark::State& state)
{
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = Open(state);
    if (!doc) return;
    CEventOscSettings s;
    s.m_nAnalysisRgn = CEventOscSettings::kUserTime;
    s.m_dAnalStart = 0.0;
    s.m_dAnalEnd = 3600000.0;
    s.m_DestChan = 0;
    s.m_fMaxLag = 50.0f;
    s.m_fWindow = 150.0f;
    s.m_fStep = 50.0f;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        AnalyseOsc(*doc, s);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["events"] = double(doc->GetNumEvents(0));
    }
    Report(state, seconds);
}
BENCHMARK(BM_RhythmInDataHour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}   // namespace
