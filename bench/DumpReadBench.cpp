// skmr-dump (run as its own process, output discarded) over three generated recordings, next to a
// plain C read of the same file that computes every signal's minimum, maximum and mean in physical
// units: a 1-hour EDF of 64 signals at 2 kHz in 1-s records (about 922 MB), a 1 GB gap-free ABF 2
// file of 16 channels and a 512 MiB stereo 16-bit WAV. The files are written once into a temporary
// folder and removed at exit. Besides the wall time, cpu_ms gives the processor time (of the child
// process for skmr-dump). The goal is skmr-dump within 1.2x of the plain read.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "../tests/core/formats/AbfTestFiles.h"
#include "BenchRecording.h"

namespace {

constexpr int kDrSignals = 64;
constexpr int kDrRate = 2000;
constexpr int kDrRecords = 3600;
constexpr std::int64_t kDrHeaderBytes = 256 + 256 * kDrSignals;

const CBenchRecording& DrEdf()
{
    static const CBenchRecording rec("hour-64.edf", [](FILE* f) { WriteBenchEdf(f, kDrSignals, kDrRate, kDrRecords); });
    return rec;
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

constexpr std::int64_t kDrWavFrames = std::int64_t(1) << 27;   // 4 bytes each: 512 MiB
constexpr std::int64_t kDrWavHeader = 44;

const CBenchRecording& DrWav()
{
    static const CBenchRecording rec("stereo.wav", [](FILE* out) {
        const auto le = [](std::uint8_t* p, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) p[i] = std::uint8_t(v >> (8 * i));
        };
        std::uint8_t h[kDrWavHeader] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        const std::uint32_t dataBytes = std::uint32_t(kDrWavFrames * 4);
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
        for (std::int64_t done = 0; done < kDrWavFrames * 2; done += std::int64_t(chunk.size())) {
            for (std::size_t i = 0; i < chunk.size(); i += 2) {
                const double x = double(done + std::int64_t(i)) * 1e-4;
                chunk[i] = std::int16_t(20000.0 * std::sin(x));
                chunk[i + 1] = std::int16_t(12000.0 * std::cos(3.0 * x) - 500.0);
            }
            std::fwrite(chunk.data(), 2, chunk.size(), out);
        }
    });
    return rec;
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

void BM_PlainCStatsEdf(benchmark::State& state)
{
    const std::string& path = DrEdf().Path();
    const double cpu0 = DrCpuMs();
    for (auto _ : state) {
        std::vector<cPlainStats> stats;
        if (!PlainEdfStats(path, kDrSignals, kDrRate, kDrRecords, stats)) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    }
    state.counters["cpu_ms"] = (DrCpuMs() - cpu0) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() *
                            (kDrHeaderBytes + std::int64_t(kDrSignals) * kDrRate * kDrRecords * 2));
}

// The same figures with the loop a C programmer would write for this layout: a record at a time, each
// signal's run of values in turn, no index arithmetic per value.
void BM_PlainCStatsEdfByRecord(benchmark::State& state)
{
    const std::string& path = DrEdf().Path();
    const double cpu0 = DrCpuMs();
    for (auto _ : state) {
        std::vector<cPlainStats> stats(kDrSignals);
        FILE* f = std::fopen(path.c_str(), "rb");
        bool ok = f && std::fseek(f, long(kDrHeaderBytes), SEEK_SET) == 0;
        std::vector<std::int16_t> record(std::size_t(kDrSignals) * kDrRate);
        for (int r = 0; ok && r < kDrRecords; ++r) {
            ok = std::fread(record.data(), 2, record.size(), f) == record.size();
            for (int sig = 0; sig < kDrSignals; ++sig) {
                const std::int16_t* v = record.data() + std::size_t(sig) * kDrRate;
                for (int i = 0; i < kDrRate; ++i) stats[std::size_t(sig)].Add(0.1 * (double(v[i]) + 32768.0) - 3276.8);
            }
        }
        if (f) std::fclose(f);
        if (!ok) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    }
    state.counters["cpu_ms"] = (DrCpuMs() - cpu0) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * (kDrHeaderBytes + std::int64_t(kDrSignals) * kDrRate * kDrRecords * 2));
}

void BM_PlainCStatsAbf(benchmark::State& state)
{
    const std::string& path = DrAbf().Path();
    const double cpu0 = DrCpuMs();
    for (auto _ : state) {
        std::vector<cPlainStats> stats(kDrChannels);
        const bool ok = PlainPass(path, g_AbfDataOffset, [&](const std::int16_t* v, std::size_t n, std::int64_t first) {
            for (std::size_t i = 0; i < n; ++i)
                stats[std::size_t((first + std::int64_t(i)) % kDrChannels)].Add(double(v[i]) * (10.0 / 32768.0));
        });
        if (!ok || stats[0].n != kDrAbfValues / kDrChannels) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    }
    state.counters["cpu_ms"] = (DrCpuMs() - cpu0) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * (g_AbfDataOffset + kDrAbfValues * 2));
}

void BM_PlainCStatsWav(benchmark::State& state)
{
    const std::string& path = DrWav().Path();
    const double cpu0 = DrCpuMs();
    for (auto _ : state) {
        std::vector<cPlainStats> stats(2);
        const bool ok = PlainPass(path, kDrWavHeader, [&](const std::int16_t* v, std::size_t n, std::int64_t first) {
            for (std::size_t i = 0; i < n; ++i) stats[std::size_t((first + std::int64_t(i)) % 2)].Add(double(v[i]));
        });
        if (!ok || stats[0].n != kDrWavFrames) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    }
    state.counters["cpu_ms"] = (DrCpuMs() - cpu0) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * (kDrWavHeader + kDrWavFrames * 4));
}

void DumpBench(benchmark::State& state, const std::string& path, std::int64_t bytes)
{
#ifdef SKMR_DUMP
    // SKMR_DUMP_BIN in the environment runs another build of the tool (an older one, to compare).
    const char* other = std::getenv("SKMR_DUMP_BIN");
    const std::string command = std::string("'") + (other ? other : SKMR_DUMP) + "' '" + path + "' > /dev/null 2>&1";
    const double cpu0 = DrChildCpuMs();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("skmr-dump failed");
    state.counters["cpu_ms"] = (DrChildCpuMs() - cpu0) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
#else
    (void)path;
    (void)bytes;
    state.SkipWithError("built without the tests: no skmr-dump");
#endif
}

void BM_SkmrDumpEdf(benchmark::State& state)
{
    DumpBench(state, DrEdf().Path(), kDrHeaderBytes + std::int64_t(kDrSignals) * kDrRate * kDrRecords * 2);
}

void BM_SkmrDumpAbf(benchmark::State& state)
{
    DrAbf();
    DumpBench(state, DrAbf().Path(), g_AbfDataOffset + kDrAbfValues * 2);
}

void BM_SkmrDumpWav(benchmark::State& state)
{
    DumpBench(state, DrWav().Path(), kDrWavHeader + kDrWavFrames * 4);
}

BENCHMARK(BM_PlainCStatsWav)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SkmrDumpWav)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainCStatsEdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainCStatsEdfByRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SkmrDumpEdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainCStatsAbf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SkmrDumpAbf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
