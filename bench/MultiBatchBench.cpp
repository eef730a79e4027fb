// The multi-process batch: a moving average of trace 1 in place, a threshold detection at mean + 2 SD
// into channel c and the inversion (NOT) of c into d, over 20 copies of one recording, next to the same
// three operations run one file and one operation at a time (the sum of the single runs, measured in
// the same run). x_singles is the batch's time (files on all cores) as a ratio to that sum; one_s is
// the same batch one file at a time, to tell the cores' share from the chain's own; workers is the
// number of files the batch worked on at once.
//
// The recording: a native file of 4 traces at 0.05 ms, 12.5 M samples each (200 MB), written once
// into a temporary folder removed at exit and copied 20 times; the outputs are removed after the run.
// SKM_BATCH_BENCH_MB sets another size, in MB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchNativeFile.h"
#include "BenchQuietHost.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "filters/GenSmoothSettings.h"
#include "formats/FormatRegistry.h"
#include "registry/CoreRegistry.h"
#include "registry/MultiBatch.h"
#include "support/ScriptedHost.h"
#include "transforms/TransformRunner.h"

namespace {

constexpr int kBatchBenchFiles = 20;
constexpr int kBatchBenchTraces = 4;

using CBatchBenchHost = CQuietOpenHost<CScriptedHost>;

struct cBatchBenchOps {
    CGenSmoothSettings smooth;
    CEventThresholdSettings threshold;
    CEventLogicSettings invert{CEventLogicSettings::kNot};
    cBatchBenchOps()
    {
        smooth.m_HalfWindowTime = 0.5f;
        smooth.m_Iterations = 2;
        smooth.m_AddMode = 0;
        smooth.m_SampleInterval = 0.05f;
        threshold.m_DestChan = 2;
        threshold.m_ParentTrace = 0;
        threshold.m_nThreshSource = CEventThresholdSettings::kMeanSD;
        threshold.m_nStatsSource = CEventThresholdSettings::kStatsWholeFile;
        threshold.m_fMultOn = 2.0f;
        threshold.m_fMultOff = 2.0f;
        invert.m_SourceChan = 2;
        invert.m_DestChan = 3;
        for (CBatchBaseSettings* s : All()) s->m_Batch = 1;
    }
    std::vector<CBatchBaseSettings*> All() { return {&smooth, &threshold, &invert}; }
};

std::int64_t BatchBenchSamples()
{
    std::int64_t mb = 200;
    if (const char* env = std::getenv("SKM_BATCH_BENCH_MB")) mb = std::max(1L, std::atol(env));
    return mb * 1000 * 1000 / (4 * kBatchBenchTraces);
}

void BM_MultiBatch(benchmark::State& state)
{
    RegisterCoreClasses();
    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    CBenchDir dir("skm-batch-bench");
    const std::int64_t samples = BatchBenchSamples();
    const std::string master = dir.File("master.skmr-dat");
    // Noise with a burst of larger swings every 20,000 samples.
    WriteBenchNativeFile(master, kBatchBenchTraces, samples, 0.05, [](int t, std::int64_t i) {
        const float noise = float((i * 7919 + t * 31) % 1001) / 1000.0f - 0.5f;
        return (i % 20000) < 200 ? noise * 8.0f : noise;
    });
    std::vector<std::string> batchPaths, singlePaths;
    for (int k = 0; k < kBatchBenchFiles; ++k) {
        batchPaths.push_back(dir.File(StrFormat("b%02d.skmr-dat", k)));
        singlePaths.push_back(dir.File(StrFormat("s%02d.skmr-dat", k)));
        std::filesystem::copy_file(master, batchPaths.back());
        std::filesystem::copy_file(master, singlePaths.back());
    }
    CBatchBenchHost host;
    using Clock = std::chrono::steady_clock;
    double batchSeconds = 0.0, singleSeconds = 0.0, oneSeconds = 0.0;
    unsigned workers = 0;
    for (auto _ : state) {
        cBatchBenchOps batch;
        const auto t0 = Clock::now();
        const cMultiBatchSummary summary = RunMultiBatch(batch.All(), batchPaths, true);
        const auto t1 = Clock::now();
        if (summary.written != kBatchBenchFiles) state.SkipWithError("the batch did not write every output");
        workers = summary.workers;
        for (const std::string& p : singlePaths) {
            cBatchBenchOps single;
            RunTransform(nullptr, single.smooth, {p});
            const std::string out = RemovePathExtension(p) + "_tr.skmr-dat";
            RunEventOperation(single.threshold, {out});
            RunEventOperation(single.invert, {out});
        }
        const auto t2 = Clock::now();
        for (const std::string& p : batchPaths) std::filesystem::remove(RemovePathExtension(p) + "_tr.skmr-dat");
        cBatchBenchOps one;
        const auto t3 = Clock::now();
        RunMultiBatch(one.All(), batchPaths, true, 1);
        const auto t4 = Clock::now();
        batchSeconds = std::chrono::duration<double>(t1 - t0).count();
        singleSeconds = std::chrono::duration<double>(t2 - t1).count();
        oneSeconds = std::chrono::duration<double>(t4 - t3).count();
        state.SetIterationTime(batchSeconds);
        for (const std::vector<std::string>* list : {&batchPaths, &singlePaths})
            for (const std::string& p : *list) std::filesystem::remove(RemovePathExtension(p) + "_tr.skmr-dat");
    }
    state.counters["file_mb"] = double(samples) * 4 * kBatchBenchTraces / 1e6;
    state.counters["batch_s"] = batchSeconds;
    state.counters["singles_s"] = singleSeconds;
    state.counters["one_s"] = oneSeconds;
    state.counters["workers"] = double(workers);
    state.counters["x_singles"] = batchSeconds / singleSeconds;
}
BENCHMARK(BM_MultiBatch)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}   // namespace
