// The event parameter histogram and the 2-D scatter graph of event measures on 10^6 events of an
// in-memory recording: the histogram of the intervals (collected from the channel, binned into 50
// bins over the range of the data, statistics) with one redraw of the histogram window into an
// 800 x 600 image, and the scatter of time against instantaneous frequency (both measures collected,
// one series) with one redraw. Beside them, in the same run, numpy's histogram of the same
// intervals: bench/event_hist_baseline.py builds the same events (interval of event i: 10 +
// (i x 7919) mod 101 samples of 0.1 ms) and prints the seconds of numpy.histogram(v, 50).
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "BenchMemoryDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventCollation.h"
#include "events/analysis/EventHistCalc.h"
#include "graphs/Hist.h"
#include "graphs/XYGraph.h"

namespace {

constexpr int kEvents = 1000000;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ViewEventHistBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

CMemoryDoc& Doc()
{
    static std::unique_ptr<CMemoryDoc> doc = [] {
        std::vector<int> starts(kEvents);
        long long s = 0;
        for (int i = 0; i < kEvents; ++i) {
            starts[std::size_t(i)] = int(s);
            s += 10 + (static_cast<long long>(i) * 7919) % 101;
        }
        auto d = std::make_unique<CMemoryDoc>(std::vector<float>(std::size_t(s + 10), 0.0f), 0.1);
        std::vector<std::unique_ptr<CEventSK>> events;
        events.reserve(kEvents);
        for (const int t : starts) events.push_back(std::make_unique<CEventSK>(t, t + 5, 0.0f, 0, 0));
        d->GetEventChan(0)->AddEvents(std::move(events));
        return d;
    }();
    return *doc;
}

void Paint(QWidget& w)
{
    QImage image(800, 600, QImage::Format_RGB32);
    w.render(&image);
    benchmark::DoNotOptimize(image.bits());
}

void BM_EventIntervalHistogram(benchmark::State& state)
{
    App();
    CMemoryDoc& doc = Doc();
    CHist hist;
    hist.resize(800, 600);
    hist.SetAutoScaleY(1);
    for (auto _ : state) {
        const CEventBlock block = CEventBlock::WholeFile(doc, 0);
        std::vector<float> v;
        v.reserve(kEvents);
        CollateEventData(10, block, v);
        SEventValueHistInput in;
        const SEventValueHist h = CalcEventValueHist(std::move(v), in);
        hist.SetNumBins(h.nBins, false);
        hist.SetXMin(h.xmin);
        hist.SetXMax(h.xmax);
        hist.SetCounts(std::vector<float>(std::begin(h.bins.GetCounts()), std::end(h.bins.GetCounts())));
        Paint(hist);
    }
}
BENCHMARK(BM_EventIntervalHistogram)->Unit(benchmark::kMillisecond);

void BM_EventScatterTimeFreq(benchmark::State& state)
{
    App();
    CMemoryDoc& doc = Doc();
    CXYGraph graph;
    graph.resize(800, 600);
    graph.SetAutoScaleX(1, 0);
    graph.SetAutoScaleY(1);
    std::vector<float> x, y;
    for (auto _ : state) {
        const CEventBlock block = CEventBlock::WholeFile(doc, 0);
        x.clear();
        y.clear();
        CollateEventData(4, block, x);
        CollateEventData(8, block, y);
        graph.RemoveAllSeries();
        graph.AddSeriesFloat(x.data(), y.data(), int(x.size()), nullptr, 0, 1, 1, 1, 0, nullptr, 0, true, false);
        Paint(graph);
    }
}
BENCHMARK(BM_EventScatterTimeFreq)->Unit(benchmark::kMillisecond);

}   // namespace
