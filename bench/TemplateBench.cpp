// Template matching over 10,000,000 samples of a native file (40 MB), next to a plain read of the
// same file in the same run: templates of 40 and 1,280 recording samples, at the recording rate
// (m = 1) and upsampled 8 times (m = 8, so 8 x as many positions of an 8 x longer template).
// x_read is the ratio of the matching's time to the plain read's.
//
// The scaled fit takes sum T y from FFT correlations (cost grows with log n); the fixed error is an
// absolute-difference sum, which no transform shortens (cost grows with n), so its m = 8 case with
// the long template runs over the first 1,000,000 samples only (label "1e6").
//
// BM_TemplateFixedOld / BM_TemplateFixed: the fixed error with the 1,280-sample template at m = 8 and
// the error histogram on (as the recognition window runs it), over the first 1,000,000 samples: the
// routine as it was (one position at a time, eight lanes of its window; copied here as the baseline)
// and the scan of the program (many positions at once, one per vector lane). s_per_1e7 is the time
// scaled to 10,000,000 samples, x_old the ratio to the old routine in the same run, same_matches 1
// when the events (starts and values) and the histogram are the old routine's to the bit; the
// argument is the number of threads (1: vector lanes only; 0: the processor's threads as well).
// cpu_s_per_1e7 is the processor time of all the run's threads, scaled the same way: with threads it
// stays near the one-thread figure, and the time falls as far as the machine has free cores.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchNativeFile.h"
#include "app/Globals.h"
#include "events/detect/TemplateMatching.h"
#include "events/detect/UpsampledTraceReader.h"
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

std::unique_ptr<CDataDoc> OpenTplFile(benchmark::State& state)
{
    std::unique_ptr<CDataDoc> doc = OpenDataDocumentQuietly(TplFile().path);
    if (!doc) state.SkipWithError("the file did not open");
    return doc;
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
    std::unique_ptr<CDataDoc> doc = OpenTplFile(state);
    if (!doc) return;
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

// ---------------------------------------------------------------------------------------------------
// The fixed error before (the baseline)

typedef float v8tfOld __attribute__((vector_size(32)));

__attribute__((target_clones("avx2", "default"))) float OldTemplateMatchError(const float* w, const float* t, int n)
{
    v8tfOld acc = {0, 0, 0, 0, 0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        v8tfOld a, b;
        std::memcpy(&a, w + i, sizeof a);
        std::memcpy(&b, t + i, sizeof b);
        const v8tfOld d = a - b;
        acc += d < 0 ? -d : d;
    }
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k) sum += acc[k];
    for (; i < n; ++i) sum += std::fabs(w[i] - t[i]);
    return sum;
}

// The old scan's fixed type: events (start, value) and the histogram.
std::vector<std::pair<int, float>> OldFixedScan(CDataDoc& doc, int s, int e, const std::vector<float>& templ,
                                                const cTemplateScanSpec& spec, std::vector<int>& hist)
{
    const int n = int(templ.size()), m = spec.mult;
    const long long last = (long long)(e - s) * m - n;
    hist.assign(500, 0);
    std::vector<std::pair<int, float>> events;
    std::vector<int> ends;
    CUpsampledTraceReader reader(doc, 0, m, s);
    const auto [lo, hi] = std::minmax_element(templ.begin(), templ.end());
    const float scale = float(n) * (*hi - *lo) / 2.0f / 100.0f;
    bool open = false;
    float best = FLT_MAX;
    long long bestPos = 0;
    const auto accept = [&](long long q, float v) {
        const int start = TemplateEventStart(s, q, m), end = start + spec.eventLength;
        if (!events.empty()) {
            const ETplOverlap o = TemplateOverlap(ends.back(), events.back().second, start, v, false);
            if (o == ETplOverlap::Drop) return;
            if (o == ETplOverlap::Replace) {
                events.back() = {start, v};
                ends.back() = end;
                return;
            }
        }
        events.emplace_back(start, v);
        ends.push_back(end);
    };
    const int block = 65536;
    std::vector<float> y(std::size_t(block + n - 1));
    int have = 0;
    for (long long p0 = 0; p0 <= last; p0 += block) {
        const int count = int(std::min<long long>(block, last + 1 - p0));
        if (p0 > 0) {
            std::memmove(y.data(), y.data() + block, sizeof(float) * std::size_t(n - 1));
            have = n - 1;
        }
        for (; have < count + n - 1; ++have) y[std::size_t(have)] = reader.GetNext();
        for (int j = 0; j < count; ++j) {
            const long long p = p0 + j;
            const float v = OldTemplateMatchError(y.data() + j, templ.data(), n) / scale;
            if (p >= 1 && std::isfinite(v)) {
                const float k = std::trunc(v);
                if (k >= 0.0f && k < 500.0f) ++hist[std::size_t(k)];
            }
            if (v < spec.allowedError) {
                if (!open || v < best) {
                    best = v;
                    bestPos = p;
                }
                open = true;
            } else if (open) {
                accept(bestPos, best);
                open = false;
            }
        }
    }
    return events;
}

struct SFixedRun {
    double seconds = 0.0;
    std::vector<std::pair<int, float>> events;
    std::vector<int> hist;
};
SFixedRun g_OldFixed;

constexpr int kFixedSamples = 1000000;

std::vector<float> FixedTemplate()
{
    std::vector<float> t(1280 * 8);
    for (int j = 0; j < 1280 * 8; ++j) t[std::size_t(j)] = 5.0f * TplBenchShape(j, 1280 * 8);
    return t;
}

// The allowed error: the 2nd percentile of the errors of the first 20,000 positions (so that runs
// open and close and events are found).
float FixedAllowedError(CDataDoc& doc, const std::vector<float>& t)
{
    static float allowed = 0.0f;
    if (allowed > 0.0f) return allowed;
    const int n = int(t.size()), count = 20000;
    CUpsampledTraceReader reader(doc, 0, 8, 0);
    std::vector<float> y(std::size_t(count + n - 1)), e(static_cast<std::size_t>(count));
    for (float& v : y) v = reader.GetNext();
    TemplateMatchErrors(y.data(), t.data(), n, count, e.data());
    std::sort(e.begin(), e.end());
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    allowed = e[std::size_t(count / 50)] / (float(n) * (*hi - *lo) / 2.0f / 100.0f);
    return allowed;
}

cTemplateScanSpec FixedSpec(CDataDoc& doc, const std::vector<float>& t, int threads = 0)
{
    cTemplateScanSpec spec;
    spec.type = 0;
    spec.mult = 8;
    spec.eventLength = 1280;
    spec.histogram = true;
    spec.allowedError = FixedAllowedError(doc, t);
    spec.threads = threads;
    return spec;
}

void BM_TemplateFixedOld(benchmark::State& state)
{
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenTplFile(state);
    if (!doc) return;
    const std::vector<float> t = FixedTemplate();
    const cTemplateScanSpec spec = FixedSpec(*doc, t);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        g_OldFixed.events = OldFixedScan(*doc, 0, kFixedSamples, t, spec, g_OldFixed.hist);
        g_OldFixed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["events"] = double(g_OldFixed.events.size());
    state.counters["s_per_1e7"] = g_OldFixed.seconds * double(kSamples) / kFixedSamples;
}
BENCHMARK(BM_TemplateFixedOld)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// range(0): threads sharing the errors (0: the processor's).
void BM_TemplateFixed(benchmark::State& state)
{
    CScriptedHost host;
    std::unique_ptr<CDataDoc> doc = OpenTplFile(state);
    if (!doc) return;
    const std::vector<float> t = FixedTemplate();
    const cTemplateScanSpec spec = FixedSpec(*doc, t, int(state.range(0)));
    double seconds = 0.0, cpuSeconds = 0.0;
    cTemplateScanResult r;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        r = ScanTemplate(*doc, 0, {0, kFixedSamples}, t, spec);
        cpuSeconds = double(std::clock() - c0) / CLOCKS_PER_SEC;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::vector<std::pair<int, float>> events;
    for (const cTemplateScanEvent& e : r.events) events.emplace_back(e.start, e.value);
    state.counters["events"] = double(events.size());
    state.counters["s_per_1e7"] = seconds * double(kSamples) / kFixedSamples;
    state.counters["cpu_s_per_1e7"] = cpuSeconds * double(kSamples) / kFixedSamples;
    if (g_OldFixed.seconds > 0.0) {
        state.counters["x_old"] = seconds / g_OldFixed.seconds;
        state.counters["same_matches"] = events == g_OldFixed.events && r.histogram == g_OldFixed.hist ? 1.0 : 0.0;
    }
}
BENCHMARK(BM_TemplateFixed)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}   // namespace
