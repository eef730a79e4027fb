// Threshold detection over an hour of 16 traces at 20 kHz (72,000,000 samples each, 4.6 GB native
// file, traces stored one after another), next to a plain read of the same file in the same run:
// "Apply to all" (every trace in one pass, each cache block read once for all traces) and the 16
// traces detected one at a time (each reads only its own trace). x_read is the ratio of the
// detection's time to the plain read's, the median over its runs, each set against a plain read made
// just before it (the page cache's state, which moves under other programs' load, is then the same
// for both); x_read_cpu the same in processor time. MB/s counts the file's bytes once. Goal: x_read
// under 1.5.
//
// The file is written at the first use into a temporary folder removed at exit (about 5 GB of free
// disk). Each trace holds a spike of 20 samples every second on low noise: 3,600 events per trace.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "BenchNativeFile.h"
#include "app/Globals.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/detect/ThresholdDetection.h"
#include "formats/FormatRegistry.h"
#include "registry/CoreRegistry.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int kTraces = 16;
constexpr std::int64_t kSamples = 3600LL * 20000;   // one hour at 20 kHz

struct SFile {
    SFile() : dir("skm-threshold-bench")
    {
        path = dir.File("hour.skmr-dat");
        WriteBenchNativeFile(path, kTraces, kSamples, 0.05, [](int t, std::int64_t i) {
            const float noise = float((i * 31 + t * 7) % 201 - 100) * 0.01f;
            return i % 20000 < 20 ? noise + 5.0f : noise;
        });
        bytes = std::int64_t(std::filesystem::file_size(path));
        RegisterCoreClasses();
        QuietOpen = 1;
    }
    CBenchDir dir;
    std::string path;
    std::int64_t bytes = 0;
};

SFile& File()
{
    static SFile file;
    return file;
}

// The process's processor seconds.
double CpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One plain read of the file in 1 MiB pieces: its wall and processor seconds.
std::pair<double, double> PlainReadOnce(const SFile& f)
{
    static std::vector<char> buffer(1 << 20);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    const int in = ::open(f.path.c_str(), O_RDONLY);
    while (::read(in, buffer.data(), buffer.size()) > 0) {}
    ::close(in);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), CpuSeconds() - c0};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

void BM_PlainRead(benchmark::State& state)
{
    SFile& f = File();
    for (auto _ : state) PlainReadOnce(f);
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// range(0): 1 all traces in one run, 0 one trace per run.
void BM_Threshold(benchmark::State& state)
{
    SFile& f = File();
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(f.path);
    if (!doc) {
        state.SkipWithError("the file did not open");
        return;
    }
    CEventThresholdSettings s;
    s.m_DestChan = 0;
    s.m_ParentTrace = 0;
    s.m_nDirection = CEventThresholdSettings::kBoth;
    s.m_fOnPos = s.m_fOffPos = 2.0f;
    s.m_fOnNeg = s.m_fOffNeg = -2.0f;
    std::vector<double> ratios, cpuRatios;
    int events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto [readWall, readCpu] = PlainReadOnce(f);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        if (state.range(0)) {
            s.m_bAllTraces = 1;
            AnalyseThreshold(*doc, s);
        } else {
            s.m_bAllTraces = 0;
            for (int t = 0; t < kTraces; ++t) {
                s.m_ParentTrace = t;
                s.m_DestChan = t;
                AnalyseThreshold(*doc, s);
            }
        }
        ratios.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / readWall);
        cpuRatios.push_back((CpuSeconds() - c0) / readCpu);
        events = 0;
        for (int t = 0; t < kTraces; ++t) events += doc->GetNumEvents(t);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["events"] = events;
    state.counters["x_read"] = Median(ratios);
    state.counters["x_read_cpu"] = Median(cpuRatios);
}
BENCHMARK(BM_Threshold)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}   // namespace
