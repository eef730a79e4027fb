// skmr-dump (run as its own process, output discarded) over generated recordings, next to a plain C
// read of the same file that computes every signal's minimum, maximum and mean in physical units:
// EDFs of 64 signals at 2 kHz in 1-s records (10 minutes, 154 MB, and 1 hour, 922 MB), a 1 GB
// gap-free ABF 2 file of 16 channels and stereo 16-bit WAVs (512 MiB and 1.08 GB). The files are
// written once into a temporary folder and removed at exit. Besides the wall time, cpu_ms gives the
// processor time (of the child process for skmr-dump). Each skmr-dump case sets its time against
// the plain pass a C programmer would write (record by record, frame by frame) measured earlier in
// the same run: x_plain in wall time and x_plain_cpu in processor time, the medians over its runs,
// and the spread of its own runs (min_ms, max_ms). The goal is skmr-dump within 1.2x of the plain read.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "../tests/core/formats/AbfTestFiles.h"
#include "BenchRecording.h"

namespace {

constexpr int kDrSignals = 64;
constexpr int kDrRate = 2000;
constexpr std::int64_t kDrHeaderBytes = 256 + 256 * kDrSignals;

// The EDF of so many 1-s records, written at its first use.
const CBenchRecording& DrEdf(int records)
{
    static std::map<int, std::unique_ptr<CBenchRecording>> files;
    std::unique_ptr<CBenchRecording>& rec = files[records];
    if (!rec)
        rec = std::make_unique<CBenchRecording>("edf-" + std::to_string(records) + ".edf",
                                                [records](FILE* f) { WriteBenchEdf(f, kDrSignals, kDrRate, records); });
    return *rec;
}
std::int64_t DrEdfBytes(int records)
{
    return kDrHeaderBytes + std::int64_t(kDrSignals) * kDrRate * records * 2;
}

constexpr int kDrChannels = 16;
constexpr std::int64_t kDrAbfValues = std::int64_t(1) << 29;   // 2 bytes each: 1 GiB
std::int64_t g_AbfDataOffset = 0;

const CBenchRecording& DrAbf()
{
    static const CBenchRecording rec("gapfree-16.abf", [](FILE* out) {
        abftest::Recording layout;
        layout.mode = 3;
        layout.intervalUs = 50.0f;
        layout.channels.assign(kDrChannels, abftest::Channel{});
        for (int c = 0; c < kDrChannels; ++c) {
            layout.channels[std::size_t(c)].adc = c;
            layout.channels[std::size_t(c)].name = "ch" + std::to_string(c);
        }
        const auto header = abftest::BuildAbf2(layout, kDrAbfValues);
        g_AbfDataOffset = std::int64_t(header.size());
        std::fwrite(header.data(), 1, header.size(), out);
        std::vector<std::int16_t> chunk(1 << 20);
        for (std::int64_t done = 0; done < kDrAbfValues; done += std::int64_t(chunk.size())) {
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = std::int16_t(8000.0 * std::sin(double(done + std::int64_t(i)) * 1e-3));
            std::fwrite(chunk.data(), 2, chunk.size(), out);
        }
    });
    return rec;
}

constexpr std::int64_t kDrWavHeader = 44;

// The WAV of so many stereo frames (4 bytes each), written at its first use.
const CBenchRecording& DrWav(std::int64_t frames)
{
    static std::map<std::int64_t, std::unique_ptr<CBenchRecording>> files;
    std::unique_ptr<CBenchRecording>& rec = files[frames];
    if (rec) return *rec;
    rec = std::make_unique<CBenchRecording>("stereo-" + std::to_string(frames) + ".wav", [frames](FILE* out) {
        const auto le = [](std::uint8_t* p, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) p[i] = std::uint8_t(v >> (8 * i));
        };
        std::uint8_t h[kDrWavHeader] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        const std::uint32_t dataBytes = std::uint32_t(frames * 4);
        le(h + 4, dataBytes + 36, 4);
        le(h + 16, 16, 4);
        le(h + 20, 1, 2);           // PCM
        le(h + 22, 2, 2);           // channels
        le(h + 24, 44100, 4);       // frames per second
        le(h + 28, 44100 * 4, 4);   // bytes per second
        le(h + 32, 4, 2);           // block alignment
        le(h + 34, 16, 2);          // bits per sample
        std::memcpy(h + 36, "data", 4);
        le(h + 40, dataBytes, 4);
        std::fwrite(h, 1, sizeof h, out);
        std::vector<std::int16_t> chunk(1 << 20);
        for (std::int64_t done = 0; done < frames * 2; done += std::int64_t(chunk.size())) {
            const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(chunk.size()), frames * 2 - done));
            for (std::size_t i = 0; i < n; i += 2) {
                const double x = double(done + std::int64_t(i)) * 1e-4;
                chunk[i] = std::int16_t(20000.0 * std::sin(x));
                chunk[i + 1] = std::int16_t(12000.0 * std::cos(3.0 * x) - 500.0);
            }
            std::fwrite(chunk.data(), 2, n, out);
        }
    });
    return *rec;
}
std::int64_t DrWavBytes(std::int64_t frames)
{
    return kDrWavHeader + frames * 4;
}

// The plain pass of each file in this run: median wall and processor ms per run.
struct cPlainTimes {
    double wallMs = 0.0, cpuMs = 0.0;
};
std::map<std::string, cPlainTimes> g_Plain;

double DrMedian(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// This process's processor time in ms.
double DrCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The processor time of the waited-for child processes so far, in ms.
double DrChildCpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Runs pass once per iteration and reports cpu_ms; with plain set, records the median wall and
// processor time per run of path as the baseline of the skmr-dump case on the same file.
template <class Pass>
void TimedRuns(benchmark::State& state, const std::string& path, std::int64_t bytes, bool plain, Pass&& pass)
{
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const double cpu0 = DrCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        pass();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(DrCpuMs() - cpu0);
    }
    state.counters["cpu_ms"] = DrMedian(cpu);
    if (plain) g_Plain[path] = {DrMedian(wall), DrMedian(cpu)};
    state.SetBytesProcessed(state.iterations() * bytes);
}

// range(0): records.
void BM_PlainCStatsEdf(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::string& path = DrEdf(records).Path();
    TimedRuns(state, path, DrEdfBytes(records), false, [&] {
        std::vector<cPlainStats> stats;
        if (!PlainEdfStats(path, kDrSignals, kDrRate, records, stats)) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    });
}

// The same figures with the loop a C programmer would write for this layout: a record at a time, each
// signal's run of values in turn, no index arithmetic per value.
void BM_PlainCStatsEdfByRecord(benchmark::State& state)
{
    const int records = int(state.range(0));
    const std::string& path = DrEdf(records).Path();
    TimedRuns(state, path, DrEdfBytes(records), true, [&] {
        std::vector<cPlainStats> stats(kDrSignals);
        FILE* f = std::fopen(path.c_str(), "rb");
        bool ok = f && std::fseek(f, long(kDrHeaderBytes), SEEK_SET) == 0;
        std::vector<std::int16_t> record(std::size_t(kDrSignals) * kDrRate);
        for (int r = 0; ok && r < records; ++r) {
            ok = std::fread(record.data(), 2, record.size(), f) == record.size();
            for (int sig = 0; sig < kDrSignals; ++sig) {
                const std::int16_t* v = record.data() + std::size_t(sig) * kDrRate;
                for (int i = 0; i < kDrRate; ++i) stats[std::size_t(sig)].Add(0.1 * (double(v[i]) + 32768.0) - 3276.8);
            }
        }
        if (f) std::fclose(f);
        if (!ok) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    });
}

void BM_PlainCStatsAbf(benchmark::State& state)
{
    const std::string& path = DrAbf().Path();
    TimedRuns(state, path, g_AbfDataOffset + kDrAbfValues * 2, true, [&] {
        std::vector<cPlainStats> stats(kDrChannels);
        const bool ok = PlainPass(path, g_AbfDataOffset, [&](const std::int16_t* v, std::size_t n, std::int64_t first) {
            for (std::size_t i = 0; i < n; ++i)
                stats[std::size_t((first + std::int64_t(i)) % kDrChannels)].Add(double(v[i]) * (10.0 / 32768.0));
        });
        if (!ok || stats[0].n != kDrAbfValues / kDrChannels) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    });
}

// range(0): frames.
void BM_PlainCStatsWav(benchmark::State& state)
{
    const std::int64_t frames = state.range(0);
    const std::string& path = DrWav(frames).Path();
    TimedRuns(state, path, DrWavBytes(frames), false, [&] {
        std::vector<cPlainStats> stats(2);
        const bool ok = PlainPass(path, kDrWavHeader, [&](const std::int16_t* v, std::size_t n, std::int64_t first) {
            for (std::size_t i = 0; i < n; ++i) stats[std::size_t((first + std::int64_t(i)) % 2)].Add(double(v[i]));
        });
        if (!ok || stats[0].n != frames) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    });
}

// The same with the loop a C programmer would write: a frame at a time, left then right.
void BM_PlainCStatsWavByFrame(benchmark::State& state)
{
    const std::int64_t frames = state.range(0);
    const std::string& path = DrWav(frames).Path();
    TimedRuns(state, path, DrWavBytes(frames), true, [&] {
        cPlainStats left, right;
        const bool ok = PlainPass(path, kDrWavHeader, [&](const std::int16_t* v, std::size_t n, std::int64_t) {
            for (std::size_t i = 0; i + 1 < n; i += 2) {
                left.Add(double(v[i]));
                right.Add(double(v[i + 1]));
            }
        });
        if (!ok || left.n != frames) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(&left);
        benchmark::DoNotOptimize(&right);
    });
}

void DumpBench(benchmark::State& state, const std::string& path, std::int64_t bytes)
{
#ifdef SKMR_DUMP
    // SKMR_DUMP_BIN in the environment runs another build of the tool (an older one, to compare).
    const char* other = std::getenv("SKMR_DUMP_BIN");
    const std::string command = std::string("'") + (other ? other : SKMR_DUMP) + "' '" + path + "' > /dev/null 2>&1";
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const double cpu0 = DrChildCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("skmr-dump failed");
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(DrChildCpuMs() - cpu0);
    }
    state.counters["cpu_ms"] = DrMedian(cpu);
    state.counters["min_ms"] = *std::min_element(wall.begin(), wall.end());
    state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end());
    if (const auto it = g_Plain.find(path); it != g_Plain.end()) {
        state.counters["x_plain"] = DrMedian(wall) / it->second.wallMs;
        state.counters["x_plain_cpu"] = DrMedian(cpu) / it->second.cpuMs;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
#else
    (void)path;
    (void)bytes;
    state.SkipWithError("built without the tests: no skmr-dump");
#endif
}

void BM_SkmrDumpEdf(benchmark::State& state)
{
    const int records = int(state.range(0));
    DumpBench(state, DrEdf(records).Path(), DrEdfBytes(records));
}

void BM_SkmrDumpAbf(benchmark::State& state)
{
    DrAbf();
    DumpBench(state, DrAbf().Path(), g_AbfDataOffset + kDrAbfValues * 2);
}

void BM_SkmrDumpWav(benchmark::State& state)
{
    const std::int64_t frames = state.range(0);
    DumpBench(state, DrWav(frames).Path(), DrWavBytes(frames));
}

// Sizes: 512 MiB and 1.08 GB of WAV; 10 minutes (154 MB) and an hour (922 MB) of EDF.
constexpr std::int64_t kWavSmall = std::int64_t(1) << 27, kWavLarge = 270000000;
BENCHMARK(BM_PlainCStatsWav)
    ->Arg(kWavSmall)
    ->Arg(kWavLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_PlainCStatsWavByFrame)
    ->Arg(kWavSmall)
    ->Arg(kWavLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_SkmrDumpWav)->Arg(kWavSmall)->Arg(kWavLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainCStatsEdf)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainCStatsEdfByRecord)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SkmrDumpEdf)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainCStatsAbf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SkmrDumpAbf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
