// Template matching over 10,000,000 samples of a native file (40 MB), next to a plain read of the
// same file in the same run: templates of 40 and 1,280 recording samples, at the recording rate
// (m = 1) and upsampled 8 times (m = 8, so 8 x as many positions of an 8 x longer template).
// x_read is the ratio of the matching's time to the plain read's.
//
// The scaled fit takes sum T y from FFT correlations (cost grows with log n); the fixed error is an
// absolute-difference sum, which no transform shortens (cost grows with n), so its m = 8 case with
// the long template runs over the first 1,000,000 samples only (label "1e6").
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchNativeFile.h"
#include "app/Globals.h"
#include "events/detect/TemplateMatching.h"
#include "formats/FormatRegistry.h"
#include "registry/CoreRegistry.h"
#include "support/ScriptedHost.h"

namespace {

constexpr std::int64_t kSamples = 10000000;

float TplBenchShape(int j, int n)
{
    const double x = double(j) / n;
    return float(std::exp(-std::pow((x - 0.3) / 0.08, 2)) - 0.6 * std::exp(-std::pow((x - 0.55) / 0.12, 2)));
}

struct STplFile {
    STplFile() : dir("skm-template-bench")
    {
        path = dir.File("tmpl.skmr-dat");
        WriteBenchNativeFile(path, 1, kSamples, 0.05, [](int, std::int64_t i) {
            const float noise = float((i * 7919) % 2001 - 1000) * 0.0005f;
            const int k = int(i % 20000);
            return k < 40 ? noise + 5.0f * TplBenchShape(k, 40) : noise;
        });
        bytes = std::int64_t(std::filesystem::file_size(path));
        RegisterCoreClasses();
        QuietOpen = 1;
    }
    CBenchDir dir;
    std::string path;
    std::int64_t bytes = 0;
    double readSeconds = 0.0;
};

STplFile& TplFile()
{
    static STplFile file;
    return file;
}

void BM_PlainRead(benchmark::State& state)
{
    STplFile& f = TplFile();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int in = ::open(f.path.c_str(), O_RDONLY);
        while (::read(in, buffer.data(), buffer.size()) > 0) {}
        ::close(in);
        f.readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// range(0): template length (recording samples), range(1): m, range(2): 0 fixed, 2 scaled.
void BM_Template(benchmark::State& state)
{
    STplFile& f = TplFile();
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(f.path);
    if (!doc) {
        state.SkipWithError("the file did not open");
        return;
    }
    const int len = int(state.range(0)), m = int(state.range(1)), type = int(state.range(2));
    std::vector<float> t(static_cast<std::size_t>(len * m));
    for (int j = 0; j < len * m; ++j) t[std::size_t(j)] = 5.0f * TplBenchShape(j, len * m);
    cTemplateScanSpec spec;
    spec.type = type;
    spec.mult = m;
    spec.eventLength = len;
    spec.goodness = 20.0f;
    const int end = type == 0 && m == 8 && len == 1280 ? 1000000 : int(kSamples);
    std::size_t events = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const cTemplateScanResult r = ScanTemplate(*doc, 0, {0, end}, t, spec);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        events = r.events.size();
        benchmark::DoNotOptimize(events);
    }
    state.counters["events"] = double(events);
    if (f.readSeconds > 0.0) state.counters["x_read"] = seconds / f.readSeconds * (double(kSamples) / end);
    state.SetLabel(end == kSamples ? "1e7" : "1e6 (x_read scaled to 1e7)");
}
BENCHMARK(BM_Template)
    ->ArgsProduct({{40, 1280}, {1, 8}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}   // namespace
