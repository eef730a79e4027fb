// The event-triggered scope view at scale: 1,000 sweeps x 32 traces x 1,001 samples of a generated
// recording, through the view itself: gathering them and one redraw, a redraw alone (sweeps, and the
// averages, which are kept until the sweeps change), and the hit test of one mouse move over every
// drawn point, each beside a plain pass summing the same samples in the same run.
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <cmath>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/TraceView.h"
#include "graphs/PaintArea.h"
#include "scopes/DrawStack.h"
#include "view/Skelmora.h"

namespace {

constexpr int kScopeViewTraces = 32;
constexpr int kScopeViewSweeps = 1000;
constexpr int kScopeViewSamples = 1001;
constexpr int kScopeViewLength = kScopeViewSweeps * kScopeViewSamples + 2000;

QApplication& ScopeViewApp()
{
    static int argc = 1;
    static char name[] = "ViewScopeBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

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
        ScopeViewApp();
        view = std::make_unique<CSkelmora>(doc);
        view->resize(1200, 900);
        view->OnInitialUpdate();
        for (int p = 0; p < kScopeViewTraces; ++p) view->SetAxisVisible(p, true);   // every trace drawn
        view->UpdateAxisLayout();
        g_ScopeBenchView = view.get();
        SetActiveTraceViewProvider(&ScopeBenchActiveView);
        scope = std::make_unique<CDrawStack>();
        scope->resize(1400, 1000);
        scope->show();
        QApplication::processEvents();
        scope->findChild<QLineEdit*>(QStringLiteral("sweepDur"))->setText(QStringLiteral("100"));
        scope->findChild<QLineEdit*>(QStringLiteral("sweepCount"))->setText(QStringLiteral("1000"));
        scope->RetrieveData();
    }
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
};

SScopeViewBench& ScopeViewBench()
{
    static SScopeViewBench s;
    return s;
}

void ScopeViewItems(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(kScopeViewSweeps) * kScopeViewTraces * kScopeViewSamples);
}

void BM_ScopeViewGatherAndRedraw(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    for (auto _ : state) {
        s.scope->RetrieveData();
        s.Redraw();
    }
    ScopeViewItems(state);
}
BENCHMARK(BM_ScopeViewGatherAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScopeViewRedrawSweeps(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 0;
    for (auto _ : state) s.Redraw();
    ScopeViewItems(state);
}
BENCHMARK(BM_ScopeViewRedrawSweeps)->Unit(benchmark::kMillisecond)->UseRealTime();

// Averages with their s.d. lines: the first redraw after a gathering works them out, the later ones
// (measured) reuse them.
void BM_ScopeViewRedrawAverages(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    s.scope->m_bAverage = 1;
    s.scope->m_bShowSD = 1;
    s.Redraw();
    for (auto _ : state) s.Redraw();
    s.scope->m_bAverage = 0;
    s.scope->m_bShowSD = 0;
    ScopeViewItems(state);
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
    for (auto _ : state) {
        const QPoint p(a.left() + (step * 37) % a.width(), a.top() + (step * 53) % a.height());
        ++step;
        benchmark::DoNotOptimize(s.scope->FindNearestPoint(p));
    }
    ScopeViewItems(state);
}
BENCHMARK(BM_ScopeViewHitTest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one plain pass summing every gathered sample.
void BM_ScopeViewPlainPass(benchmark::State& state)
{
    SScopeViewBench& s = ScopeViewBench();
    if (!s.Ready()) return state.SkipWithError("sweeps not gathered");
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kScopeViewSweeps; ++k)
            for (int t = 0; t < kScopeViewTraces; ++t) {
                const float* v = s.scope->SweepSamples(k, t);
                for (int j = 0; j < kScopeViewSamples; ++j) sum += v[j];
            }
        benchmark::DoNotOptimize(sum);
    }
    ScopeViewItems(state);
}
BENCHMARK(BM_ScopeViewPlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
