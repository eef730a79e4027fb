// A live recording window: 16 traces at 100 kHz (blocks of 1,024 frames, about 98 a second) from the
// test source through the rings, the storage thread and the recording view's live drawing, for 30 s
// (SKM_LIVE_SECONDS changes it), in scroll mode and in sweep mode. Figures:
//   paints_per_s       repaints of the view a second (what the user sees move);
//   max_blocked_ms     the longest the window's thread went without turning its event loop (a 1 ms
//                      timer's largest gap);
//   blocks_skipped     1 when the display had to skip ahead (the display ring overflowed);
//   frames_lost        frames wanted but not stored (an overrun would show here);
//   cpu_share          process CPU time over wall time (the source's generator included).
// Runs offscreen (QT_QPA_PLATFORM=offscreen is set when unset).
#include "BenchQtMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqTestSource.h"
#include "acquisition/AcqView.h"
#include "support/ScriptedHost.h"

namespace {

constexpr int kTraces = 16;
constexpr int kBlockFrames = 1024;
constexpr double kRateHz = 100000.0;

class CBenchAcqView : public CAcqView {
public:
    CBenchAcqView(CAcqDoc& doc, const CAcqTestSource::cSettings& s) : CAcqView(doc), m_Source(s) {}
    IAcqDevice* GetDevice() override { return &m_Source; }
    float GetSampleValue(const std::uint8_t* block, int ch, int frame) const override
    {
        std::uint16_t code = 0;
        std::memcpy(&code, block + (std::size_t(frame) * kTraces + std::size_t(ch)) * 2, 2);
        return GetAcqDocument().CodeToChanVolts(code, ch) * 1000.0f;
    }
    CAcqTestSource m_Source;
};

class CPaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++m_nPaints;
        return false;
    }
    long m_nPaints = 0;
};

void BM_LiveRecording(benchmark::State& state)
{
    CScriptedHost host;
    const int sweepMode = int(state.range(0));
    const char* env = std::getenv("SKM_LIVE_SECONDS");
    const double seconds = env ? std::atof(env) : 30.0;
    for (auto _ : state) {
        CAcqDoc doc;
        doc.SetADCConverter(10.0, -10.0, 16, 0, 16, 0);
        doc.SetNumTraces(kTraces);
        doc.SetSampleInterval(1000.0 / kRateHz);
        doc.m_nSweepMode = sweepMode;
        doc.m_dRecordSecs = seconds;
        CAcqTestSource::cSettings s;
        s.m_nChannels = kTraces;
        s.m_nFramesPerBlock = kBlockFrames;
        s.m_dBlocksPerSecond = kRateHz / kBlockFrames;
        s.m_eWave = CAcqTestSource::EWave::kSineNoiseSpikes;
        s.m_dSampleRateHz = kRateHz;
        CBenchAcqView view(doc, s);
        view.resize(1600, 1000);
        view.OnInitialUpdate();
        view.show();
        // 100 ms of screen: a block moves the picture by about 16 pixels.
        view.SetTimeWindow(CTimeWindow{0.0, 100.0});
        CPaintCounter paints;
        view.installEventFilter(&paints);
        QApplication::processEvents();

        QElapsedTimer tick;
        qint64 maxGap = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            maxGap = std::max(maxGap, tick.nsecsElapsed());
            tick.restart();
        });
        const std::clock_t cpu0 = std::clock();
        const auto wall0 = std::chrono::steady_clock::now();
        if (!view.StartRecording(false)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        tick.start();
        timer.start();
        while (g_eAcqState != eAcqIdle) QApplication::processEvents(QEventLoop::AllEvents, 5);
        timer.stop();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        state.counters["paints_per_s"] = double(paints.m_nPaints) / wall;
        state.counters["max_blocked_ms"] = double(maxGap) / 1e6;
        state.counters["blocks_skipped"] = view.WasDataSkipped() ? 1.0 : 0.0;
        state.counters["frames_lost"] = double(view.GetWantedFrames()) - double(doc.GetNumSamples(0));
        state.counters["cpu_share"] = cpu / wall;
        state.counters["messages"] = double(host.messages.size());
        doc.SetModifiedFlag(false);
    }
}

}   // namespace

BENCHMARK(BM_LiveRecording)->Arg(2)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
