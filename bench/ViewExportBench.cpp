// The trace view's exports of a 1-hour, 16-trace, 10 kHz native file (2.3 GB) shown whole (the
// full window): SVG (4 inches at 1200 dpi: 4800 target columns) walks every sample of every trace
// and thins it to at most two points a column; PNG paints the view's picture from its display
// envelope, as the screen does. Time and file size of each; the SVG to PNG time ratio is the
// figure asked for. EPS, the same walk as SVG, is shown beside them.
//
// The file is generated in a temporary folder at first use and removed at exit; the figures are for
// a warm page cache. Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <string>

#include "BenchNativeFile.h"
#include "app/Globals.h"
#include "doc/FloatDoc.h"
#include "export/PictureExport.h"
#include "support/ScriptedHost.h"
#include "view/Skelmora.h"
#include "view/VectorExport.h"
#include "view/export/SkelmoraExport.h"

namespace {

constexpr int kTraces = 16;
constexpr double kInterval = 0.1;                                   // 10 kHz
constexpr std::int64_t kSamples = std::int64_t(3600) * 10000;      // one hour

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ViewExportBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

class CExportHourFile {
public:
    CExportHourFile()
    {
        // A slow sine per trace with a ripple and a spike every second.
        WriteBenchNativeFile(m_Path, kTraces, kSamples, kInterval, [](int t, std::int64_t j) {
            const float spike = j % 10000 < 10 ? 800.0f : 0.0f;
            return float(200.0 * std::sin(double(j) * 4e-4 * (t + 1))) + float(j * 7919 % 61) + spike;
        });
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
    }
    const std::string& Path() const { return m_Path; }
    std::string Out(const std::string& name) const { return m_Dir.File(name); }

private:
    CBenchDir m_Dir{"skm-exportbench"};
    std::string m_Path = m_Dir.File("hour.skmr-dat");
};

const CExportHourFile& HourFile()
{
    static CExportHourFile file;
    return file;
}

// The document open in a 1200 x 900 view showing the whole hour.
struct SExportView {
    CScriptedHost host;
    CFloatDoc doc;
    std::unique_ptr<CSkelmora> view;
    bool Open()
    {
        if (!doc.OnOpenDocument(HourFile().Path())) return false;
        for (int t = 0; t < kTraces; ++t) {
            doc.SetTraceMax(t, 1200.0);
            doc.SetTraceMin(t, -300.0);
            doc.SetTraceFlag(t, 1);   // every trace on its own shown axis
        }
        view = std::make_unique<CSkelmora>(doc);
        view->resize(1200, 900);
        view->OnInitialUpdate();
        view->SetTimeWindow({0.0, doc.GetDuration()});
        return true;
    }
};

void VectorExportBench(benchmark::State& state, int format)
{
    App();
    SExportView v;
    if (!v.Open()) {
        state.SkipWithError("open failed");
        return;
    }
    CGraphicsFileFormatSettings settings;   // 4 inches at 1200 dpi
    settings.m_Format = format;
    const std::string path = HourFile().Out(format ? "hour.svg" : "hour.eps");
    const CViewExportState s = MakeViewExportState(*v.view);
    for (auto _ : state) {
        if (!ExportViewVectorFile(path, v.doc, s, settings)) state.SkipWithError("export failed");
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    for (int p = 0; p < kTraces; ++p)
        if (!v.view->IsAxisVisible(p)) state.SkipWithError("not every trace shown");
    state.counters["samples_per_s"] = benchmark::Counter(double(state.iterations()) * double(kSamples) * kTraces,
                                                         benchmark::Counter::kIsRate);
}

void BM_ViewExportSvg(benchmark::State& state) { VectorExportBench(state, 1); }
void BM_ViewExportEps(benchmark::State& state) { VectorExportBench(state, 0); }
BENCHMARK(BM_ViewExportSvg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ViewExportEps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same window as a PNG of the view's picture (Edit > Save > View (bitmap: png)).
void BM_ViewExportPng(benchmark::State& state)
{
    App();
    SExportView v;
    if (!v.Open()) {
        state.SkipWithError("open failed");
        return;
    }
    const std::string path = HourFile().Out("hour.png");
    CSkelmora& view = *v.view;
    for (auto _ : state) {
        WritePictureFile(EPictureFormat::Png, QString::fromStdString(path), view.size(),
                         [&view](QPainter& p) { view.OnDraw(p, true); });
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_ViewExportPng)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
