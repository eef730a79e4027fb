// The transform runner on a 1-hour recording of 16 traces at 20 kHz (72,000,000 samples per trace,
// 4.6 GB): trace arithmetic "x1*1" replacing trace 1 (one trace evaluated sample by sample, fifteen
// copied) written as a new native file, next to a plain copy of the same file (read and write in
// 1 MiB pieces) in the same run; and the sample rate reduced by 10 (averaging) next to a plain read
// of the file. Both report the recording's bytes per second; the goal is the
// transform within 2x of the copy. The filters run on all 16 traces in place (each trace streamed):
// moving average and moving median of 51 samples, the RC high-pass (100 Hz), the Teager energy
// (k = 1, no smoothing) and the wavelet de-noise (Daub - 6, soft, quantile 20), each next to the
// plain read; the wavelet de-noise also set against the moving average run before it (x_baseline in
// wall time, x_baseline_cpu in the process's processor time; goal under 3). The recording is generated in a temporary folder at the first
// use and removed at exit; the figures are for a warm page cache. Needs about 14 GB of free disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchNativeFile.h"
#include "BenchQuietHost.h"
#include "app/Globals.h"
#include "doc/FloatDoc.h"
#include "filters/FilterRCSettings.h"
#include "filters/GenSmoothSettings.h"
#include "filters/LocalEnergySettings.h"
#include "filters/WaveletDenoiseSettings.h"
#include "registry/CoreRegistry.h"
#include "support/ScriptedHost.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/ReduceSettings.h"
#include "transforms/TransformRunner.h"

namespace {

constexpr int kTraces = 16;
constexpr std::int64_t kSamples = std::int64_t(3600) * 20000;   // 1 hour at 20 kHz

using CBenchHost = CQuietOpenHost<CScriptedHost>;

class CRecording {
public:
    CRecording() : m_Dir("skm-transform-bench")
    {
        m_Path = m_Dir.File("hour.skmr-dat");
        WriteBenchNativeFile(m_Path, kTraces, kSamples, 0.05,
                             [](int t, std::int64_t i) { return float((i * 31 + t * 7) % 2001) - 1000.0f; });
        RegisterCoreClasses();
    }
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Dir.File(name); }
    std::int64_t Bytes() const { return std::int64_t(std::filesystem::file_size(m_Path)); }

private:
    CBenchDir m_Dir;
    std::string m_Path;
};

CRecording& Recording()
{
    static CRecording recording;
    return recording;
}

// sync: the copy is flushed to the disk before it counts as done, as the transform's output is
// before it replaces anything.
void PlainCopy(benchmark::State& state, bool sync)
{
    CRecording& rec = Recording();
    const std::string out = rec.File("copy.bin");
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(rec.Path().c_str(), O_RDONLY);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n <= 0) break;
            if (::write(fd, buffer.data(), std::size_t(n)) != n) state.SkipWithError("write failed");
        }
        if (sync) ::fsync(fd);
        ::close(in);
        ::close(fd);
        std::filesystem::remove(out);
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

void BM_PlainCopy(benchmark::State& state) { PlainCopy(state, false); }
void BM_PlainCopySynced(benchmark::State& state) { PlainCopy(state, true); }

// The wall and processor seconds of the last run of the cases that keep them, by name.
std::map<std::string, double> g_Seconds;

// Runs the settings that make() gives on the recording, into a new native file. With a name, the
// wall and processor seconds of the last run are kept under it; with baseline, they are set against
// that case's (x_baseline, x_baseline_cpu).
void RunOnRecording(benchmark::State& state, const std::function<std::unique_ptr<CTransformSettings>()>& make,
                    const std::string& name = {}, const std::string& baseline = {})
{
    CRecording& rec = Recording();
    CBenchHost host;
    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        std::unique_ptr<CTransformSettings> s = make();
        s->m_Batch = 1;
        s->m_WriteNewFile = 1;
        if (RunTransform(nullptr, *s, {rec.Path()}) != 1) state.SkipWithError("the transform wrote nothing");
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
        state.PauseTiming();
        std::filesystem::remove(rec.File("hour_tr.skmr-dat"));
        state.ResumeTiming();
    }
    if (!name.empty()) {
        g_Seconds[name] = wall;
        g_Seconds[name + "/cpu"] = cpu;
    }
    if (!baseline.empty() && g_Seconds.count(baseline)) {
        state.counters["x_baseline"] = wall / g_Seconds[baseline];
        state.counters["x_baseline_cpu"] = cpu / g_Seconds[baseline + "/cpu"];
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

void BM_TraceArithmeticIdentity(benchmark::State& state)
{
    RunOnRecording(state, [] {
        auto s = std::make_unique<CArbitraryArithSettings>();
        s->m_Expression = "x1*1";
        s->m_TargetTrace = 1;
        s->m_AddMode = 0;
        s->SetTraceListToTarget();
        return s;
    });
}

// Reads the whole file in 1 MiB pieces, writing nothing.
void BM_PlainRead(benchmark::State& state)
{
    CRecording& rec = Recording();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(rec.Path().c_str(), O_RDONLY);
        while (::read(in, buffer.data(), buffer.size()) > 0) {
        }
        ::close(in);
    }
    state.SetBytesProcessed(state.iterations() * rec.Bytes());
}

void BM_ReduceBy10(benchmark::State& state)
{
    RunOnRecording(state, [] {
        auto s = std::make_unique<CReduceSettings>();
        s->m_Factor = 10;
        s->m_Mode = CReduceSettings::kAverage;
        return s;
    });
}

// Every trace of the recording filtered in place.
template <class S> std::unique_ptr<S> AllTraces()
{
    auto s = std::make_unique<S>();
    s->m_TraceList = "1-16";
    s->m_AddMode = 0;
    return s;
}

void Smooth51(benchmark::State& state, int type, const std::string& name = {})
{
    const auto make = [type] {
        auto s = AllTraces<CGenSmoothSettings>();
        s->m_SmoothType = type;
        s->m_SampleInterval = 0.05f;
        s->m_HalfWindowTime = 1.25f;   // 25 samples each side
        s->m_Iterations = 1;
        return s;
    };
    RunOnRecording(state, make, name);
}

void BM_FilterMovingAverage51(benchmark::State& state)
{
    Smooth51(state, CGenSmoothSettings::kMovingAverage, "moving average");
}
void BM_FilterMovingMedian51(benchmark::State& state) { Smooth51(state, CGenSmoothSettings::kMovingMedian); }

void BM_FilterRCHighPass(benchmark::State& state)
{
    RunOnRecording(state, [] {
        auto s = AllTraces<CFilterRCSettings>();
        s->m_LowPass = 0;
        s->SetCutOff(100.0f);
        return s;
    });
}

void BM_FilterTeagerEnergy(benchmark::State& state)
{
    RunOnRecording(state, [] {
        auto s = AllTraces<CLocalEnergySettings>();
        s->m_EnergyFunction = CLocalEnergySettings::kTeager;
        s->m_EnergyHalfWindow = 1;
        s->m_SampleInterval = 0.05f;
        s->m_HalfWindowTime = 0.0f;
        s->UpdateBatchName();
        return s;
    });
}

// Set against the moving average of 51 run before it (x_baseline; goal under 3).
void BM_FilterWaveletDenoise(benchmark::State& state)
{
    RunOnRecording(
        state, [] { return AllTraces<CWaveletDenoiseSettings>(); }, "wavelet de-noise", "moving average");
}

}  // namespace

BENCHMARK(BM_FilterMovingAverage51)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FilterMovingMedian51)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FilterRCHighPass)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FilterTeagerEnergy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FilterWaveletDenoise)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ReduceBy10)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_TraceArithmeticIdentity)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
