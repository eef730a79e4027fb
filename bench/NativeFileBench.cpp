// The native data file: opening reads only the header and the tail, so a 1 GiB file should open about
// as fast as a 1 MiB one; the whole-file display envelope of 8 traces x 2^25 samples read through the
// sample cache, next to a plain streaming min/max pass over the same file (the practical limit); and
// sequential GetSample throughput. The files are generated in a temporary folder at the first use and
// removed at exit; the figures are for a warm page cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "BenchNativeFile.h"
#include "BenchPollTiming.h"
#include "app/Globals.h"
#include "doc/DisplayEnvelope.h"
#include "doc/FloatDoc.h"
#include "doc/NativeFileHeader.h"
#include "platform/File.h"

namespace {

constexpr int kTraces = 8;
constexpr std::int64_t kSmallSamples = std::int64_t(1) << 15;   // 8 x 2^15 x 4 bytes = 1 MiB
constexpr std::int64_t kLargeSamples = std::int64_t(1) << 25;   // 8 x 2^25 x 4 bytes = 1 GiB

class CBenchFiles {
public:
    CBenchFiles()
    {
        m_small = Write("small.skmr-dat", kSmallSamples);
        m_large = Write("large.skmr-dat", kLargeSamples);
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
    }

    const std::string& Small() const { return m_small; }
    const std::string& Large() const { return m_large; }

private:
    // Samples: a slow sine plus a sawtooth, different per trace.
    std::string Write(const std::string& name, std::int64_t samples)
    {
        const std::string path = m_dir.File(name);
        WriteBenchNativeFile(path, kTraces, samples, 0.05, [](int t, std::int64_t j) {
            return float(std::sin(double(j) * 1e-4 * (t + 1)) * 1000.0) + float(j % 97);
        });
        return path;
    }

    CBenchDir m_dir{"skm-bench"};
    std::string m_small, m_large;
};

const CBenchFiles& Files()
{
    static CBenchFiles files;
    return files;
}

void BM_OpenNativeFile(benchmark::State& state)
{
    const std::string& path = state.range(0) ? Files().Large() : Files().Small();
    for (auto _ : state) {
        CFloatDoc doc;
        if (!doc.OnOpenDocument(path))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.GetNumSamples(0));
    }
    state.SetLabel(state.range(0) ? "1 GiB" : "1 MiB");
}
BENCHMARK(BM_OpenNativeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The whole-file envelope: 4,000 points of 2^k samples of every trace, k chosen as the view does;
// max_poll_gap_ms is the longest time between two polls of its progress (goal: under 50 ms).
void BM_FillDisplayEnvelopeWholeFile(benchmark::State& state)
{
    CPollTimingHost host;
    CFloatDoc doc;
    if (!doc.OnOpenDocument(Files().Large())) {
        state.SkipWithError("open failed");
        return;
    }
    const int k = ChooseEnvelopeZoom(0.0, doc.GetDuration(), doc.GetSampleInterval());
    std::vector<float> buf(2 * kTraces * kEnvelopePoints);
    std::vector<std::unique_ptr<bool[]>> valid;
    float* rows[2][kMaxTraces] = {};
    bool* validRows[kMaxTraces] = {};
    for (int t = 0; t < kTraces; ++t) {
        rows[0][t] = buf.data() + std::size_t(2 * t) * kEnvelopePoints;
        rows[1][t] = buf.data() + std::size_t(2 * t + 1) * kEnvelopePoints;
        valid.emplace_back(new bool[kEnvelopePoints]);
        validRows[t] = valid.back().get();
    }
    for (auto _ : state) {
        doc.FillDisplayEnvelope(rows, validRows, 0.0, k, false);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * kTraces * kLargeSamples * 4);
    state.SetLabel("k = " + std::to_string(k));
    state.counters["max_poll_gap_ms"] = host.maxGapMs;
    state.counters["max_poll_gap_cpu_ms"] = host.maxGapCpuMs;
}
BENCHMARK(BM_FillDisplayEnvelopeWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The practical limit: the same samples read in large sequential chunks, min and max per trace.
void BM_StreamingMinMaxPass(benchmark::State& state)
{
    CFloatDoc doc;
    if (!doc.OnOpenDocument(Files().Large())) {
        state.SkipWithError("open failed");
        return;
    }
    CFile file(Files().Large(), CFile::modeRead | CFile::typeBinary);
    // Reads of range(0) floats: 128 KiB (the cache block) stays in the L2 cache, 4 MiB does not.
    std::vector<float> chunk(std::size_t(state.range(0)));
    for (auto _ : state) {
        float lo[kTraces], hi[kTraces];
        for (int t = 0; t < kTraces; ++t) {
            lo[t] = std::numeric_limits<float>::max();
            hi[t] = std::numeric_limits<float>::lowest();
            file.Seek(std::int64_t(doc.GetTraceStartPos(t)), CFile::begin);
            for (std::int64_t left = kLargeSamples; left > 0;) {
                const std::size_t n = std::size_t(std::min<std::int64_t>(left, std::int64_t(chunk.size())));
                file.Read(chunk.data(), n * sizeof(float));
                // The same fold as the envelope's points, over the whole trace.
                EnvelopeFold(chunk.data(), std::int64_t(n), hi[t], lo[t]);
                left -= std::int64_t(n);
            }
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetBytesProcessed(state.iterations() * kTraces * kLargeSamples * 4);
}
BENCHMARK(BM_StreamingMinMaxPass)->Arg(1 << 15)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sequential GetSample of one trace from the start of the 1 GiB file (each refill reads all traces).
void BM_GetSampleSequential(benchmark::State& state)
{
    CFloatDoc doc;
    if (!doc.OnOpenDocument(Files().Large())) {
        state.SkipWithError("open failed");
        return;
    }
    const int n = int(state.range(0));
    for (auto _ : state) {
        doc.SetReadPosition(0);
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += doc.GetSample(0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetSampleSequential)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

}  // namespace
