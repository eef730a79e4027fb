// Sequential reading of ABF recordings through CAbfFile, block by block as the document's sample
// cache reads them (32,768 samples of every channel at a time, in physical units), next to a plain
// read of the same file's bytes. Files: the largest ABF recording of the shared fixtures and a
// 1 GB two-channel gap-free ABF 2 file generated in a temporary folder at start and deleted at exit.
// Goal: the reader within 2x of the plain read. Throughput is reported as bytes_per_second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/core/formats/AbfTestFiles.h"
#include "BenchRecording.h"
#include "formats/AbfFile.h"
#include "platform/File.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlock = 32768;

std::string FixturePath()
{
    return (fs::path(__FILE__).parent_path() / "../../shared/fixtures/abf/File_axon_2.abf").lexically_normal().string();
}

// The generated file: 1 GiB of samples, two channels of 16-bit integers, gap-free.
const std::string& GeneratedPath()
{
    static const CBenchRecording file("gapfree-1GB.abf", [](FILE* out) {
        abftest::Recording layout;
        layout.mode = 3;
        layout.intervalUs = 50.0f;
        layout.channels = {abftest::Channel{}, abftest::Channel{}};
        layout.channels[1].name = "Im";
        layout.channels[1].units = "pA";
        layout.channels[1].instrumentScale = 0.0005f;
        const std::int64_t values = std::int64_t(1) << 29;   // 2 bytes each: 1 GiB
        const auto header = abftest::BuildAbf2(layout, values);
        std::fwrite(header.data(), 1, header.size(), out);
        std::vector<std::int16_t> chunk(1 << 20);
        for (std::int64_t done = 0; done < values; done += std::int64_t(chunk.size())) {
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = std::int16_t(8000.0 * std::sin(double(done + std::int64_t(i)) * 1e-3));
            std::fwrite(chunk.data(), 2, chunk.size(), out);
        }
    });
    return file.Path();
}

const std::string& PathOf(std::int64_t which)
{
    static const std::string fixture = FixturePath();
    return which == 0 ? fixture : GeneratedPath();
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& path = PathOf(state.range(0));
    PlainReadBench(state, path, std::int64_t(fs::file_size(path)));
    state.SetLabel(fs::path(path).filename().string());
}

void BM_AbfRead(benchmark::State& state)
{
    const std::string& path = PathOf(state.range(0));
    const std::uint64_t bytes = fs::file_size(path);
    double checksum = 0;
    // The document's cache: one block of every channel, allocated once.
    std::vector<std::vector<float>> rows(CAbfFile::kMaxChannels, std::vector<float>(kBlock));
    std::vector<float*> ptrs;
    for (auto& r : rows)
        ptrs.push_back(r.data());
    for (auto _ : state) {
        CAbfFile abf;
        abf.Open(path);
        const std::int64_t total = abf.GetTotalSamples();
        for (std::int64_t p = 0; p < total; p += kBlock) {
            const int n = int(std::min<std::int64_t>(kBlock, total - p));
            abf.ReadSamples(p, n, ptrs.data());
            checksum += rows[0][0];
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
    state.SetLabel(fs::path(path).filename().string());
}

// Arg 0: the largest fixture; arg 1: the generated 1 GB file.
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_AbfRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
