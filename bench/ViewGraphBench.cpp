// The 2-D graph windows drawing large data: an XY graph of 10^6 points (a joined random walk, a
// scatter of single pixels and a scatter of circles) painted into an 800 x 600 image, and a
// histogram of 10^7 values binned (x range from the data, 100 bins) and painted. Each stands beside
// a plain pass over the same values in the same run: the smallest and largest x and y (what a fit
// of the axes reads), and the sum of the histogram's values.
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>
#include <vector>

#include "graphs/Hist.h"
#include "graphs/XYGraph.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kValues = 10000000;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ViewGraphBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

struct SWalk {
    std::vector<double> x, y;
    SWalk()
    {
        std::mt19937 rng(7);
        std::normal_distribution<double> step(0.0, 1.0);
        x.resize(kPoints);
        y.resize(kPoints);
        double v = 0.0;
        for (int i = 0; i < kPoints; ++i) {
            x[std::size_t(i)] = i * 0.01;
            v += step(rng);
            y[std::size_t(i)] = v;
        }
    }
};

const SWalk& Walk()
{
    static const SWalk w;
    return w;
}

const std::vector<float>& Values()
{
    static const std::vector<float> v = [] {
        std::vector<float> out(kValues);
        std::mt19937 rng(9);
        std::gamma_distribution<float> g(2.0f, 10.0f);
        for (float& f : out) f = g(rng);
        return out;
    }();
    return v;
}

void BM_PlainPassXY(benchmark::State& state)
{
    const SWalk& w = Walk();
    for (auto _ : state) {
        double xl = w.x[0], xh = xl, yl = w.y[0], yh = yl;
        for (int i = 0; i < kPoints; ++i) {
            xl = std::min(xl, w.x[std::size_t(i)]);
            xh = std::max(xh, w.x[std::size_t(i)]);
            yl = std::min(yl, w.y[std::size_t(i)]);
            yh = std::max(yh, w.y[std::size_t(i)]);
        }
        benchmark::DoNotOptimize(xl + xh + yl + yh);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainPassXY)->Unit(benchmark::kMillisecond);

// symbol 0 joined: the line; symbol 0 alone: a pixel per point; symbol 1: a circle per point.
void DrawXY(benchmark::State& state, int symbol, int joined)
{
    App();
    const SWalk& w = Walk();
    CXYGraph g;
    g.resize(800, 600);
    g.SetAutoScaleX(1, 0);
    g.SetAutoScaleY(1);
    g.AddSeriesDouble(w.x.data(), w.y.data(), kPoints, nullptr, RGB(0, 0, 200), 1, symbol, 2, joined, nullptr, 0, true, false);
    QImage img(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter dc(&img);
        g.DrawGraph(dc);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
void BM_XYLine(benchmark::State& state) { DrawXY(state, 0, 1); }
void BM_XYPixels(benchmark::State& state) { DrawXY(state, 0, 0); }
void BM_XYCircles(benchmark::State& state) { DrawXY(state, 1, 0); }
BENCHMARK(BM_XYLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XYPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XYCircles)->Unit(benchmark::kMillisecond);

void BM_PlainPassValues(benchmark::State& state)
{
    const std::vector<float>& v = Values();
    for (auto _ : state) {
        double sum = 0.0;
        for (float f : v) sum += f;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_PlainPassValues)->Unit(benchmark::kMillisecond);

void BM_HistBinAndPaint(benchmark::State& state)
{
    App();
    const std::vector<float>& v = Values();
    CHist h;
    h.resize(800, 600);
    h.SetNumBins(100, false);
    h.SetAutoScaleX(1, 0);
    h.SetAutoScaleY(1);
    QImage img(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        h.SetData(v);
        img.fill(Qt::white);
        QPainter dc(&img);
        h.DrawGraph(dc);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_HistBinAndPaint)->Unit(benchmark::kMillisecond);

} // namespace
