// The event-triggered scope view at scale: 1,000 sweeps x 32 traces x 1,001 samples of a generated
// recording, through the view itself: gathering them and one redraw, a redraw alone (sweeps, and the
// averages, which are kept until the sweeps change), a redraw after a resize (the sweeps laid out
// anew), and the hit test of one mouse move over every
// drawn point, each beside a plain pass summing the same samples in the same run: x_plain is a case's
// time over the plain pass's, timed just before the case. Goals: redraw under 2, hit test under 0.5.
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset). The application lives in main() and
// the windows and their document go before it: a static QApplication would be destroyed after Qt's own
// static objects made after it (the input device list, made at the first window event), and crash
// the program at exit.
#include "BenchQtMain.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/TraceView.h"
#include "graphs/LineRaster.h"
#include "graphs/PaintArea.h"
#include "numerics/Rounding.h"
#include "scopes/DrawStack.h"
#include "scopes/ScopeSweeps.h"
#include "view/Skelmora.h"

namespace {

constexpr int kScopeViewTraces = 32;
constexpr int kScopeViewSweeps = 1000;
constexpr int kScopeViewSamples = 1001;
constexpr int kScopeViewLength = kScopeViewSweeps * kScopeViewSamples + 2000;

// 32 traces, each a sine of its own frequency, generated block by block; an event every sweep.
class CScopeViewDoc : public CDataDoc {
public:
    CScopeViewDoc()
    {
        SetNumTraces(kScopeViewTraces);
        SetSampleInterval(0.1);
        for (int t = 0; t < kScopeViewTraces; ++t) SetTraceSegments(t, {kScopeViewLength});
        for (int k = 0; k < kScopeViewSweeps; ++k) {
            const int start = 100 + k * kScopeViewSamples;
            GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(start, start + 10, 0.0f, 0, 0));
        }
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r, ERowFill::kAll)) return;
        for (int t = 0; t < kScopeViewTraces; ++t)
            for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = float(std::sin((r.start + k) * (0.001 + 0.0001 * t)));
        EndCacheBlock();
    }
};

CSkelmora* g_ScopeBenchView = nullptr;
ITraceView* ScopeBenchActiveView()
{
    return g_ScopeBenchView;
}

// The recording in a trace view, and the scope view on it set to 100 ms sweeps (1,001 samples) from
// 1 ms before each of the 1,000 events.
struct SScopeViewBench {
    CScopeViewDoc doc;
    std::unique_ptr<CSkelmora> view;
    std::unique_ptr<CDrawStack> scope;
    SScopeViewBench()
    {
        view = std::make_unique<CSkelmora>(doc);
        view->resize(1200, 900);
        view->OnInitialUpdate();
        for (int p = 0; p < kScopeViewTraces; ++p) view->SetAxisVisible(p, true);   // every trace drawn
        view->UpdateAxisLayout();
        g_ScopeBenchView = view.get();
        m_PreviousProvider = SetActiveTraceViewProvider(&ScopeBenchActiveView);
        scope = std::make_unique<CDrawStack>();
        scope->resize(1400, 1000);
        scope->show();
        QApplication::processEvents();
        scope->findChild<QLineEdit*>(QStringLiteral("sweepDur"))->setText(QStringLiteral("100"));
        scope->findChild<QLineEdit*>(QStringLiteral("sweepCount"))->setText(QStringLiteral("1000"));
        scope->RetrieveData();
    }
    ~SScopeViewBench()
    {
        scope.reset();
        SetActiveTraceViewProvider(m_PreviousProvider);
        g_ScopeBenchView = nullptr;
        view.reset();
    }
    SScopeViewBench(const SScopeViewBench&) = delete;
    SScopeViewBench& operator=(const SScopeViewBench&) = delete;
    bool Ready() const
    {
        int shown = 0;
        for (int t = 0; t < kScopeViewTraces; ++t) shown += view->IsTraceVisible(t) ? 1 : 0;
        return shown == kScopeViewTraces && scope->NumSweeps() == kScopeViewSweeps &&
               scope->SamplesPerSweep() == kScopeViewSamples;
    }
    void Redraw()
    {
        QImage image(scope->PlotArea()->size(), QImage::Format_RGB32);
        QPainter dc(&image);
        scope->DrawSweeps(dc);
        benchmark::DoNotOptimize(image.constBits());
    }
    // One plain pass summing every gathered sample.
    double PlainPass() const
    {
        double sum = 0.0;
        for (int k = 0; k < kScopeViewSweeps; ++k)
            for (int t = 0; t < kScopeViewTraces; ++t) {
                const float* v = scope->SweepSamples(k, t);
                for (int j = 0; j < kScopeViewSamples; ++j) sum += v[j];
            }
        return sum;
    }

private:
    ActiveTraceViewProvider m_PreviousProvider = nullptr;
};

std::unique_ptr<SScopeViewBench> g_ScopeViewBench;   // made by the first case, gone before main() returns

SScopeViewBench& ScopeViewBench()
{
    if (!g_ScopeViewBench) g_ScopeViewBench = std::make_unique<SScopeViewBench>();
    return *g_ScopeViewBench;
}

using BenchClock = std::chrono::steady_clock;

// The plain pass's time in ms: the best of five.
double PlainPassMs(const SScopeViewBench& s)
{
    double best = 1e300;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = BenchClock::now();
        benchmark::DoNotOptimize(s.PlainPass());
        best = std::min(best, std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count());
    }
    return best;
}

// Items (samples) per iteration, and the case's time per iteration over the plain pass's.
void ScopeViewReport(benchmark::State& state, BenchClock::time_point start, double plainMs)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(kScopeViewSweeps) * kScopeViewTraces * kScopeViewSamples);
    const double ms = std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
    if (plainMs > 0.0 && state.iterations() > 0) {
        state.counters["plain_ms"] = plainMs;
        state.counters["x_plain"] = ms / double(state.iterations()) / plainMs;
    }
}

void BM_ScopeViewGatherAndRedraw(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    const double plain = PlainPassMs(s);
    const auto start = BenchClock::now();
    for (auto _ : state) {
        s.scope->RetrieveData();
        s.Redraw();
    }
    ScopeViewReport(state, start, plain);
}
BENCHMARK(BM_ScopeViewGatherAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScopeViewRedrawSweeps(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    s.Redraw();   // the first redraw after a gathering lays the sweeps out
    const double plain = PlainPassMs(s);
    const auto start = BenchClock::now();
    for (auto _ : state) s.Redraw();
    ScopeViewReport(state, start, plain);
}
BENCHMARK(BM_ScopeViewRedrawSweeps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The previous redraw, for comparison: every sweep drawn through the painter as a path through all
// of its samples (the line raster, and with it the kept layer, switched off).
void BM_ScopeViewRedrawLineByLine(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    CLineRaster::SetEnabled(false);
    const double plain = PlainPassMs(s);
    const auto start = BenchClock::now();
    for (auto _ : state) s.Redraw();
    ScopeViewReport(state, start, plain);
    CLineRaster::SetEnabled(true);
}
BENCHMARK(BM_ScopeViewRedrawLineByLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A redraw after the window was resized: every sweep is laid out anew (the width changes by a
// pixel each time).
void BM_ScopeViewRedrawResized(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    const QSize size = s.scope->size();
    const double plain = PlainPassMs(s);
    int step = 0;
    const auto start = BenchClock::now();
    for (auto _ : state) {
        s.scope->resize(size.width() + (++step % 2), size.height());
        QApplication::processEvents();
        s.Redraw();
    }
    ScopeViewReport(state, start, plain);
    s.scope->resize(size);
    QApplication::processEvents();
}
BENCHMARK(BM_ScopeViewRedrawResized)->Unit(benchmark::kMillisecond)->UseRealTime();

// Averages with their s.d. lines: the first redraw after a gathering works them out, the later ones
// (measured) reuse them.
void BM_ScopeViewRedrawAverages(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 1;
    s.scope->m_bShowSD = 1;
    s.Redraw();
    const double plain = PlainPassMs(s);
    const auto start = BenchClock::now();
    for (auto _ : state) s.Redraw();
    ScopeViewReport(state, start, plain);
    s.scope->m_bAverage = 0;
    s.scope->m_bShowSD = 0;
}
BENCHMARK(BM_ScopeViewRedrawAverages)->Unit(benchmark::kMillisecond)->UseRealTime();

// One mouse move: the nearest of every drawn point.
void BM_ScopeViewHitTest(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    s.Redraw();
    const QRect a = s.scope->DrawArea();
    int step = 0;
    benchmark::DoNotOptimize(s.scope->FindNearestPoint(a.center()));   // what it keeps between moves
    const double plain = PlainPassMs(s);
    const auto start = BenchClock::now();
    for (auto _ : state) {
        const QPoint p(a.left() + (step * 37) % a.width(), a.top() + (step * 53) % a.height());
        ++step;
        benchmark::DoNotOptimize(s.scope->FindNearestPoint(p));
    }
    ScopeViewReport(state, start, plain);
}
BENCHMARK(BM_ScopeViewHitTest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The previous hit test, for comparison: a look at every drawn point (the sweeps are not aligned).
void BM_ScopeViewHitTestEveryPoint(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    s.scope->m_bAlign = 0;
    const CDrawStack& v = *s.scope;
    const CScopeSweeps& sweeps = v.Sweeps();
    const QRect a = v.DrawArea();
    int step = 0;
    const double plain = PlainPassMs(s);
    const auto start = BenchClock::now();
    for (auto _ : state) {
        const QPoint p(a.left() + (step * 37) % a.width(), a.top() + (step * 53) % a.height());
        ++step;
        long long best = -1;
        int found = -1;
        for (int t = 0; t < sweeps.NumTraces(); ++t) {
            int top = 0;
            float max = 0.0f, scale = 0.0f;
            if (!v.TraceMapping(t, top, max, scale)) continue;
            for (int k = 0; k < sweeps.NumSweeps(); ++k) {
                if (!ScopeSweepInLayers(sweeps, k, v.m_ColourMode, v.m_Layering, v.m_LayerColours)) continue;
                const float* y = sweeps.Sweep(k, t);
                for (int j = 0; j < sweeps.NumSamples(); ++j) {
                    if (!std::isfinite(y[j])) continue;
                    const long long dx = v.SampleX(j) - p.x();
                    const long long dy = numerics::RoundFloatToInt((max - y[j]) * scale) + top - p.y();
                    if (best < 0 || dx * dx + dy * dy <= best) best = dx * dx + dy * dy, found = k;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    ScopeViewReport(state, start, plain);
}
BENCHMARK(BM_ScopeViewHitTestEveryPoint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// The baseline: one plain pass summing every gathered sample.
void BM_ScopeViewPlainPass(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    const double plain = PlainPassMs(s);
    const auto start = BenchClock::now();
    for (auto _ : state) benchmark::DoNotOptimize(s.PlainPass());
    ScopeViewReport(state, start, plain);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kScopeViewSweeps) * kScopeViewTraces * kScopeViewSamples);
}
BENCHMARK(BM_ScopeViewPlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [] { g_ScopeViewBench.reset(); });
}
