// skmr-dump (run as its own process, output discarded) over two generated recordings, next to a plain
// C read of the same file that computes every signal's minimum, maximum and mean in physical units:
// a 1-hour EDF of 64 signals at 2 kHz in 1-s records (about 922 MB) and a 1 GB gap-free ABF 2 file
// of 16 channels. The files are written once into a temporary folder and removed at exit. The goal
// is skmr-dump within 1.5x of the plain read.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

void BM_PlainCStatsEdf(benchmark::State& state)
{
    const std::string& path = DrEdf().Path();
    for (auto _ : state) {
        std::vector<cPlainStats> stats;
        if (!PlainEdfStats(path, kDrSignals, kDrRate, kDrRecords, stats)) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    }
    state.SetBytesProcessed(state.iterations() * (kDrHeaderBytes + std::int64_t(kDrSignals) * kDrRate * kDrRecords * 2));
}

void BM_PlainCStatsAbf(benchmark::State& state)
{
    const std::string& path = DrAbf().Path();
    for (auto _ : state) {
        std::vector<cPlainStats> stats(kDrChannels);
        const bool ok = PlainPass(path, g_AbfDataOffset, [&](const std::int16_t* v, std::size_t n, std::int64_t first) {
            for (std::size_t i = 0; i < n; ++i)
                stats[std::size_t((first + std::int64_t(i)) % kDrChannels)].Add(double(v[i]) * (10.0 / 32768.0));
        });
        if (!ok || stats[0].n != kDrAbfValues / kDrChannels) state.SkipWithError("plain read failed");
        benchmark::DoNotOptimize(stats.data());
    }
    state.SetBytesProcessed(state.iterations() * (g_AbfDataOffset + kDrAbfValues * 2));
}

void DumpBench(benchmark::State& state, const std::string& path, std::int64_t bytes)
{
#ifdef SKMR_DUMP
    const std::string command = std::string("'") + SKMR_DUMP + "' '" + path + "' > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("skmr-dump failed");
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

BENCHMARK(BM_PlainCStatsEdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SkmrDumpEdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainCStatsAbf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SkmrDumpAbf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
