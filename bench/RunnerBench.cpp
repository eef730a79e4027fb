// Every runner path of whole-file work on large files: how long the user waits for Cancel at most
// (max_gap_ms: the longest time between two polls of the operation's progress, its start and end
// included; the whole run when it shows no progress), the process's peak resident memory during the
// run (peak_mb; the caches' reusable memory handed back first), the same gap in this thread's
// processor time (max_gap_cpu_ms: without waits for the disk or the processor), and its time as a
// ratio to a plain read of the same file measured earlier in the same run (x_read). Goals: every
// gap under 50 ms; a filter of 16 of 64 traces no slower than of all 64; the filter over the 4 GiB
// native file under 200 MB.
//
// Files, written at the first use into temporary folders removed at exit: an EDF recording of 64
// signals at 20 kHz in 1-s records for 800 s (2.05 GB; traces interleaved record by record), an
// hour of 64 signals at 2 kHz in 1-s records (922 MB; its moving average over all 64 traces writes
// 1.8 GB), and a native file of 16 traces x 2^26 samples (4 GiB; traces stored one after another).
// About 17 GB of free disk is needed, for the files and the outputs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchNativeFile.h"
#include "BenchPollTiming.h"
#include "BenchQuietHost.h"
#include "BenchRecording.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "filters/GenSmoothSettings.h"
#include "filters/WaveletDenoiseSettings.h"
#include "formats/FormatRegistry.h"
#include "registry/CoreRegistry.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/ReduceSettings.h"
#include "transforms/TransformRunner.h"

namespace {

constexpr int kEdfSignals = 64;
constexpr int kEdfRate = 20000;
constexpr int kEdfRecords = 800;
constexpr int kNativeTraces = 16;
constexpr std::int64_t kNativeSamples = std::int64_t(1) << 26;

// Opens recordings quietly and records the longest poll gap.
using CRunnerHost = CQuietOpenHost<CPollTimingHost>;

struct SFiles {
    SFiles() : dir("skm-runner-bench")
    {
        RegisterCoreClasses();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
    }
    // The EDF recordings, each written at its first use.
    const std::string& Edf()
    {
        if (!edf)
            edf = std::make_unique<CBenchRecording>(
                "long.edf", [](FILE* f) { WriteBenchEdf(f, kEdfSignals, kEdfRate, kEdfRecords); });
        return edf->Path();
    }
    const std::string& Hour()
    {
        if (!hour)
            hour = std::make_unique<CBenchRecording>("hour.edf", [](FILE* f) { WriteBenchEdf(f, 64, 2000, 3600); });
        return hour->Path();
    }
    // The native file, written at its first use (a run of the EDF's paths alone does without it).
    const std::string& Native()
    {
        if (native.empty()) {
            native = dir.File("long.skmr-dat");
            WriteBenchNativeFile(native, kNativeTraces, kNativeSamples, 0.05,
                                 [](int t, std::int64_t i) { return float((i * 31 + t * 7) % 2001) - 1000.0f; });
        }
        return native;
    }
    std::unique_ptr<CBenchRecording> edf, hour;
    CBenchDir dir;
    std::string native;
    std::map<std::string, double> readSeconds;   // the plain read of each file in this run
};

SFiles& Files()
{
    static SFiles files;
    return files;
}

const std::string& PathOf(int which)
{
    return which == 0 ? Files().Edf() : which == 1 ? Files().Native() : Files().Hour();
}

// The output beside a recording: its name with "_out.skmr-dat" for its extension.
std::string OutputBeside(const std::string& path)
{
    return std::filesystem::path(path).replace_extension().string() + "_out.skmr-dat";
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = PathOf(int(state.range(0)));
    std::vector<char> buffer(1 << 20);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int in = ::open(path.c_str(), O_RDONLY);
        while (::read(in, buffer.data(), buffer.size()) > 0) {}
        ::close(in);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    Files().readSeconds[path] = seconds;   // the last, warm read
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(path)));
}

// Runs op under the timing host and reports its gap, peak memory and ratio to the file's plain read.
void Measure(benchmark::State& state, const std::string& path, const std::function<void(CRunnerHost&)>& op)
{
    for (auto _ : state) {
        CRunnerHost host;
        // Memory the caches gave up and keep for reuse is handed back first: peak_mb is the run's own.
        CDataDoc::SetCacheMemoryBudget(CDataDoc::SetCacheMemoryBudget(0));
        ResetPeakMemory();
        const auto t0 = std::chrono::steady_clock::now();
        op(host);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["max_gap_ms"] = host.progressCount ? host.maxGapMs : seconds * 1e3;
        state.counters["max_gap_cpu_ms"] = host.progressCount ? host.maxGapCpuMs : seconds * 1e3;
        // Where that gap ended: the progress position then (-1 before any), and 1 when at the end.
        state.counters["gap_at_pos"] = double(host.maxGapCpuAt);
        state.counters["gap_at_end"] = host.maxGapCpuAtEnd ? 1.0 : 0.0;
        state.counters["wall_gap_at_pos"] = double(host.maxGapAt);
        state.counters["wall_gap_at_end"] = host.maxGapAtEnd ? 1.0 : 0.0;
        state.counters["peak_mb"] = PeakMemoryMB();
        const double read = Files().readSeconds[path];
        state.counters["x_read"] = read > 0.0 ? seconds / read : 0.0;
        if (!host.messages.empty()) state.SetLabel(host.messages.back().text.substr(0, 60));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(path)));
}

// The transform of make() on the file into a new file beside it: one file (the transform's own
// progress; the output chosen as in the save dialog) or a batch of one (the runner's progress).
void RunOn(benchmark::State& state, int which, bool batch,
           const std::function<std::unique_ptr<CTransformSettings>()>& make)
{
    const std::string& path = PathOf(which);
    const std::string out = OutputBeside(path);
    Measure(state, path, [&](CRunnerHost& host) {
        std::unique_ptr<CTransformSettings> s = make();
        s->m_Batch = batch ? 1 : 0;
        s->m_WriteNewFile = 1;
        if (!batch) host.fileChoices.push_back({out});
        if (RunTransform(nullptr, *s, {path}) != 1) state.SkipWithError("the transform wrote nothing");
        std::filesystem::remove(out);
        std::filesystem::remove(batch ? std::filesystem::path(path).replace_extension().string() + "_tr.skmr-dat"
                                      : out);
    });
}

std::unique_ptr<CTransformSettings> MovingAverage(const char* traces)
{
    auto s = std::make_unique<CGenSmoothSettings>();
    s->m_TraceList = traces;
    s->m_AddMode = 0;
    s->m_SmoothType = CGenSmoothSettings::kMovingAverage;
    s->m_SampleInterval = 0.05f;
    s->m_HalfWindowTime = 1.25f;   // 25 samples each side
    s->m_Iterations = 1;
    return s;
}

void BM_Filter16of64(benchmark::State& state)
{
    RunOn(state, 0, false, [] { return MovingAverage("1-16"); });
}
void BM_FilterAll64(benchmark::State& state)
{
    RunOn(state, 0, false, [] { return MovingAverage("1-64"); });
}
void BM_BatchFilter16of64(benchmark::State& state)
{
    RunOn(state, 0, true, [] { return MovingAverage("1-16"); });
}
void BM_NativeFilterAll(benchmark::State& state)
{
    RunOn(state, 1, false, [] { return MovingAverage("1-16"); });
}
// The 51-point moving average of all 64 traces of the hour at 2 kHz, in a batch of one (range 1) or
// on the one file (range 0), over the output of an earlier run (1.8 GB allocated), as a run repeated
// meets it: the replacement frees the old file's blocks.
void BM_HourMovingAverage64(benchmark::State& state)
{
    const bool batch = state.range(0) != 0;
    const std::string& path = PathOf(2);
    const std::string earlier =
        batch ? std::filesystem::path(path).replace_extension().string() + "_tr.skmr-dat" : OutputBeside(path);
    {
        const int fd = ::open(earlier.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::posix_fallocate(fd, 0, off_t(64) * 2000 * 3600 * 4) != 0) state.SkipWithError("no room");
        if (fd >= 0) ::close(fd);
    }
    RunOn(state, 2, batch, [] {
        auto s = MovingAverage("1-64");
        static_cast<CGenSmoothSettings&>(*s).m_SampleInterval = 0.5f;
        static_cast<CGenSmoothSettings&>(*s).m_HalfWindowTime = 12.5f;   // 25 samples each side
        return s;
    });
}

// Wavelet de-noise of every trace (Daub - 6, soft, quantile 20): each trace transformed whole.
void BM_WaveletDenoiseAll64(benchmark::State& state)
{
    RunOn(state, 0, false, [] {
        auto s = std::make_unique<CWaveletDenoiseSettings>();
        s->m_TraceList = "1-64";
        s->m_AddMode = 0;
        return std::unique_ptr<CTransformSettings>(std::move(s));
    });
}

void BM_TraceArithmetic(benchmark::State& state)
{
    RunOn(state, int(state.range(0)), false, [] {
        auto s = std::make_unique<CArbitraryArithSettings>();
        s->m_Expression = "x1*1";
        s->m_TargetTrace = 1;
        s->m_AddMode = 0;
        s->SetTraceListToTarget();
        return std::unique_ptr<CTransformSettings>(std::move(s));
    });
}

void BM_ReduceBy10(benchmark::State& state)
{
    RunOn(state, int(state.range(0)), false, [] {
        auto s = std::make_unique<CReduceSettings>();
        s->m_Factor = 10;
        s->m_Mode = CReduceSettings::kAverage;
        return std::unique_ptr<CTransformSettings>(std::move(s));
    });
}

void BM_SaveAs(benchmark::State& state)
{
    const std::string& path = PathOf(int(state.range(0)));
    const std::string out = OutputBeside(path);
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(path);
    if (!doc) {
        state.SkipWithError("open failed");
        return;
    }
    Measure(state, path, [&](CRunnerHost&) {
        doc->SaveAsNativeFile(out, "");
        std::filesystem::remove(out);
    });
}

}   // namespace

// 0: the EDF recording, 1: the native file.
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Filter16of64)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FilterAll64)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BatchFilter16of64)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WaveletDenoiseAll64)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TraceArithmetic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ReduceBy10)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SaveAs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NativeFilterAll)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HourMovingAverage64)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
