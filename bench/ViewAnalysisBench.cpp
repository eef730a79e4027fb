// The analysis plots over large data: trace versus trace over a whole 1-hour recording (two traces
// at 2 kHz, 7.2 million points: reading both traces, and one redraw of the joined, time-coloured
// curve into an 800 x 600 image), and a sweep chart of 1,000 superimposed sweeps of 400 points (one
// redraw). Each stands beside a plain pass in the same run: both traces read through the document
// (what any plot of them must do), and the sum of the sweep values.
//
// The million-point cases (the first 10^6 samples of the hour; 2,500 sweeps of 400 points) are drawn
// twice: through the line raster (as the windows draw) and line by line through the painter (the
// drawing before the raster). Each reports "differing_pixels": how many pixels of its picture differ
// from the other drawing's (0 when the pictures are the same).
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>
#include <valarray>
#include <vector>

#include "doc/DataDoc.h"
#include "graphs/ChartWnd.h"
#include "graphs/LineRaster.h"
#include "graphs/PhasePlaneData.h"
#include "graphs/XYGraph.h"

namespace {

constexpr int kHourSamples = 2000 * 3600;   // one hour at 2 kHz
constexpr int kSweeps = 1000;
constexpr int kSweepPoints = 400;
constexpr int kMillion = 1000000;
constexpr int kMillionSweeps = kMillion / kSweepPoints;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ViewAnalysisBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Two traces held in memory: a slow oscillation and a noisy copy shifted in phase.
class CHourDoc : public CDataDoc {
public:
    CHourDoc() : m_A(std::size_t(kHourSamples)), m_B(std::size_t(kHourSamples))
    {
        std::mt19937 rng(3);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        for (int i = 0; i < kHourSamples; ++i) {
            m_A[std::size_t(i)] = std::sin(float(i) * 0.003f);
            m_B[std::size_t(i)] = std::sin(float(i) * 0.003f + 0.8f) + noise(rng);
        }
        SetNumTraces(2);
        SetSampleInterval(0.5);
        SetTraceSegments(0, {kHourSamples});
        SetTraceSegments(1, {kHourSamples});
    }
    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range)) return;
        for (int k = 0; k < range.count; ++k) {
            CacheRow(0)[k] = m_A[std::size_t(range.start + k)];
            CacheRow(1)[k] = m_B[std::size_t(range.start + k)];
        }
        EndCacheBlock();
    }

private:
    std::vector<float> m_A, m_B;
};

CHourDoc& HourDoc()
{
    static CHourDoc doc;
    return doc;
}

void BM_PlainReadBothTraces(benchmark::State& state)
{
    CHourDoc& doc = HourDoc();
    std::valarray<float> a(static_cast<std::size_t>(kHourSamples)), b(static_cast<std::size_t>(kHourSamples));
    for (auto _ : state) {
        doc.SetReadPosition(0);
        doc.GetNextSamplesValarray(a, 0);
        doc.SetReadPosition(0);
        doc.GetNextSamplesValarray(b, 1);
        benchmark::DoNotOptimize(a[std::size_t(kHourSamples) - 1] + b[0]);
    }
}
BENCHMARK(BM_PlainReadBothTraces)->Unit(benchmark::kMillisecond);

// Reading the first range(0) samples of both traces for the trace-versus-trace graph.
void BM_TraceVsTraceRead(benchmark::State& state)
{
    CHourDoc& doc = HourDoc();
    const int count = int(state.range(0));
    std::valarray<float> x, y;
    std::valarray<COLORREF> c;
    for (auto _ : state) {
        FillTraceVsTrace(doc, 0, 1, 0, count, x, y, c);
        benchmark::DoNotOptimize(c[0]);
    }
}
BENCHMARK(BM_TraceVsTraceRead)->Arg(kHourSamples)->Arg(kMillion)->Unit(benchmark::kMillisecond);

void BM_TraceVsTraceRedraw(benchmark::State& state)
{
    App();
    CHourDoc& doc = HourDoc();
    std::valarray<float> x, y;
    std::valarray<COLORREF> c;
    FillTraceVsTrace(doc, 0, 1, 0, kHourSamples, x, y, c);
    CXYGraph g;
    g.resize(800, 600);
    g.SetColourLinesByPoint(1);
    g.SetAutoScaleX(1, 0);
    g.SetAutoScaleY(1);
    g.AddSeriesFloat(std::begin(x), std::begin(y), kHourSamples, std::begin(c), 0, 1, 0, 2, 1, nullptr, 0, true, false);
    QImage img(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        g.DrawGraph(p);
    }
}
BENCHMARK(BM_TraceVsTraceRedraw)->Unit(benchmark::kMillisecond)->Iterations(3);

CSharedFloatMatrix MakeSweeps(std::uint32_t rows)
{
    CSharedFloatMatrix s(rows, kSweepPoints);
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t i = 0; i < kSweepPoints; ++i) s[r][i] = std::sin(float(i) * 0.05f) + noise(rng);
    return s;
}

CSharedFloatMatrix& Sweeps()
{
    static CSharedFloatMatrix m = MakeSweeps(kSweeps);
    return m;
}

CSharedFloatMatrix& MillionSweeps()
{
    static CSharedFloatMatrix m = MakeSweeps(kMillionSweeps);
    return m;
}

int CountDifferingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The trace-versus-trace graph of the first 10^6 samples, drawn into img with or without the raster.
struct STraceVsTraceMillion {
    std::valarray<float> x, y;
    std::valarray<COLORREF> c;
    CXYGraph g;
    STraceVsTraceMillion()
    {
        FillTraceVsTrace(HourDoc(), 0, 1, 0, kMillion, x, y, c);
        g.resize(800, 600);
        g.SetColourLinesByPoint(1);
        g.SetAutoScaleX(1, 0);
        g.SetAutoScaleY(1);
        g.AddSeriesFloat(std::begin(x), std::begin(y), kMillion, std::begin(c), 0, 1, 0, 2, 1, nullptr, 0, true, false);
    }
    void Draw(QImage& img, bool raster)
    {
        CLineRaster::SetEnabled(raster);
        img.fill(Qt::white);
        QPainter p(&img);
        g.DrawGraph(p);
        p.end();
        CLineRaster::SetEnabled(true);
    }
};

void TraceVsTraceRedraw1M(benchmark::State& state, bool raster)
{
    App();
    STraceVsTraceMillion plot;
    QImage img(800, 600, QImage::Format_RGB32), other(800, 600, QImage::Format_RGB32);
    for (auto _ : state) plot.Draw(img, raster);
    plot.Draw(other, !raster);
    state.counters["differing_pixels"] = CountDifferingPixels(img, other);
}
void BM_TraceVsTraceRedraw1M(benchmark::State& state)
{
    TraceVsTraceRedraw1M(state, true);
}
void BM_TraceVsTraceRedraw1MPainter(benchmark::State& state)
{
    TraceVsTraceRedraw1M(state, false);
}
BENCHMARK(BM_TraceVsTraceRedraw1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceVsTraceRedraw1MPainter)->Unit(benchmark::kMillisecond)->Iterations(3);

// A plain pass over the sweep chart's values: range(0) 1 for the 10^6-point sweeps.
void BM_PlainSumSweeps(benchmark::State& state)
{
    const bool million = state.range(0) != 0;
    const CSharedFloatMatrix& m = million ? MillionSweeps() : Sweeps();
    const std::uint32_t rows = million ? std::uint32_t(kMillionSweeps) : std::uint32_t(kSweeps);
    for (auto _ : state) {
        double sum = 0.0;
        for (std::uint32_t r = 0; r < rows; ++r) {
            const float* row = m.ElementAt(r, 0);
            for (int i = 0; i < kSweepPoints; ++i) sum += row[i];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainSumSweeps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SweepChartRedraw(benchmark::State& state)
{
    App();
    CChartWnd chart;
    chart.resize(800, 600);
    chart.SetSampleInterval(0.05f);
    chart.SetNumSweeps(1);
    chart.SetAxisRange(0, 1.5, -1.5);
    chart.SetSweepData(0, Sweeps(), RGB(0, 0, 200), -1);
    QImage img(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        chart.render(&img);
    }
}
BENCHMARK(BM_SweepChartRedraw)->Unit(benchmark::kMillisecond);

void SweepChartRedraw1M(benchmark::State& state, bool raster)
{
    App();
    CChartWnd chart;
    chart.resize(800, 600);
    chart.SetSampleInterval(0.05f);
    chart.SetNumSweeps(1);
    chart.SetAxisRange(0, 1.5, -1.5);
    chart.SetSweepData(0, MillionSweeps(), RGB(0, 0, 200), -1);
    QImage img(800, 600, QImage::Format_RGB32), other(800, 600, QImage::Format_RGB32);
    const auto draw = [&](QImage& into, bool on) {
        CLineRaster::SetEnabled(on);
        chart.render(&into);
        CLineRaster::SetEnabled(true);
    };
    for (auto _ : state) draw(img, raster);
    draw(other, !raster);
    state.counters["differing_pixels"] = CountDifferingPixels(img, other);
}
void BM_SweepChartRedraw1M(benchmark::State& state)
{
    SweepChartRedraw1M(state, true);
}
void BM_SweepChartRedraw1MPainter(benchmark::State& state)
{
    SweepChartRedraw1M(state, false);
}
BENCHMARK(BM_SweepChartRedraw1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepChartRedraw1MPainter)->Unit(benchmark::kMillisecond);

}   // namespace
