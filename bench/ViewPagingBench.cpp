// The main trace view paging through a 1-hour, 16-trace, 20 kHz native file (4.6 GB): each page is
// an envelope fill from the file plus a paint of the picture into an image, at zoom levels 0, 8 and
// 19 (a window of 4,000 x 2^k samples). Pages per second are the figure. At k = 19 the window is
// longer than the recording, so each page reads the whole file; the longest stretch between two
// progress polls (when the progress window lets the user interface run and Cancel be pressed) is
// reported as max_poll_gap_ms.
//
// The file is generated in a temporary folder at first use and removed at exit; the figures are for
// a warm page cache. Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchNativeFile.h"
#include "app/Globals.h"
#include "doc/DisplayEnvelope.h"
#include "doc/FloatDoc.h"
#include "support/ScriptedHost.h"
#include "view/Skelmora.h"

namespace {

constexpr int kTraces = 16;
constexpr double kInterval = 0.05;                                  // 20 kHz
constexpr std::int64_t kSamples = std::int64_t(3600) * 20000;      // one hour

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ViewPagingBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

class CHourFile {
public:
    CHourFile()
    {
        // Per trace a slow sine with a ripple and a spike every second.
        WriteBenchNativeFile(m_Path, kTraces, kSamples, kInterval, [](int t, std::int64_t j) {
            const float spike = j % 20000 < 20 ? 800.0f : 0.0f;
            return float(200.0 * std::sin(double(j) * 2e-4 * (t + 1))) + float(j * 7919 % 61) + spike;
        });
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
    }
    const std::string& Path() const { return m_Path; }

private:
    CBenchDir m_Dir{"skm-viewbench"};
    std::string m_Path = m_Dir.File("hour.skmr-dat");
};

const CHourFile& HourFile()
{
    static CHourFile file;
    return file;
}

// A host whose progress records the longest time between two polls.
class CTimingHost : public CScriptedHost {
public:
    double maxGapMs = 0.0;
    std::unique_ptr<IProgress> BeginProgress(const std::string&, bool) override
    {
        struct CTimedProgress final : IProgress {
            explicit CTimedProgress(CTimingHost& h) : host(h), last(Clock::now()) {}
            void SetText(const std::string&) override {}
            void SetRange(std::int64_t, std::int64_t) override {}
            void SetPos(std::int64_t) override {}
            bool Cancelled() override
            {
                const auto now = Clock::now();
                host.maxGapMs = std::max(host.maxGapMs, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                return false;
            }
            using Clock = std::chrono::steady_clock;
            CTimingHost& host;
            Clock::time_point last;
        };
        return std::make_unique<CTimedProgress>(*this);
    }
};

void BM_ViewPaging(benchmark::State& state)
{
    App();
    const int k = int(state.range(0));
    CTimingHost host;
    CFloatDoc doc;
    if (!doc.OnOpenDocument(HourFile().Path())) {
        state.SkipWithError("open failed");
        return;
    }
    for (int t = 0; t < kTraces; ++t) {
        doc.SetTraceMax(t, 1200.0);
        doc.SetTraceMin(t, -300.0);
    }
    CSkelmora view(doc);
    view.resize(1200, 900);
    view.OnInitialUpdate();
    const double width = kEnvelopePoints * kInterval * double(EnvelopeSamplesPerPoint(k));
    const double duration = doc.GetDuration();
    view.SetTimeWindow({0.0, width});
    if (view.GetZoomLevel() != k) {
        state.SkipWithError("unexpected zoom level");
        return;
    }
    double start = 0.0;
    for (auto _ : state) {
        // The next page; back to the start after the end of the recording.
        start = start + width < duration ? start + width : 0.0;
        view.SetStartTime(start);
        if (start == 0.0) view.LoadDisplayEnvelope(false);   // the same page again still reads it
        const QImage img = view.RenderPicture();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["max_poll_gap_ms"] = host.maxGapMs;
    state.SetLabel("k = " + std::to_string(k) + ", page " + std::to_string(width / 1000.0) + " s");
}
BENCHMARK(BM_ViewPaging)->Arg(0)->Arg(8)->Arg(19)->Unit(benchmark::kMillisecond)->UseRealTime();

// The paint alone, the envelope already loaded: what scrolling within the buffered span costs.
void BM_ViewPaintOnly(benchmark::State& state)
{
    App();
    CScriptedHost host;
    CFloatDoc doc;
    if (!doc.OnOpenDocument(HourFile().Path())) {
        state.SkipWithError("open failed");
        return;
    }
    CSkelmora view(doc);
    view.resize(1200, 900);
    view.OnInitialUpdate();
    view.SetTimeWindow({0.0, kEnvelopePoints * kInterval * 256});
    for (auto _ : state) {
        const QImage img = view.RenderPicture();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewPaintOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
