// Spike2 refill speed: every cache block of the largest Spike2 fixture filled in turn from the
// file, in MB/s of sample data on the common grid (2 bytes per sample of the file), next to a plain
// read of the file's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/SonFile.h"
#include "formats/Spike2Reader.h"

namespace {

namespace fs = std::filesystem;

std::string FixturePath()
{
    return (fs::path(__FILE__).parent_path() / "../../shared/fixtures/smr/physiology.smr").lexically_normal().string();
}

void BM_SonSequentialRefill(benchmark::State& state)
{
    CSonFile file(FixturePath());
    CSpike2Reader r(file);
    r.LayOutAllTraces();
    const int traces = r.GetNumTraces(), n = r.GetNumSamples();
    std::vector<std::vector<float>> rows(std::size_t(traces), std::vector<float>(CSpike2Reader::kBlockSize));
    std::vector<float*> p;
    for (auto& row : rows)
        p.push_back(row.data());
    for (auto _ : state) {
        for (int start = 0; start < n; start += CSpike2Reader::kBlockSize)
            r.FillBlock(r.GetBlockStart(start), p.data(), nullptr);
        benchmark::DoNotOptimize(rows[0][0]);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(n) * traces * 2);
}
BENCHMARK(BM_SonSequentialRefill)->Unit(benchmark::kMillisecond);

void BM_SonPlainRead(benchmark::State& state)
{
    const std::string path = FixturePath();
    std::vector<char> buffer(1 << 20);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("fixture missing");
            return;
        }
        bytes = 0;
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            bytes += std::int64_t(got);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer[0]);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SonPlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
