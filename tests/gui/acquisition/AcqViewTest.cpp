// The recording view driven by the test source: what is recorded reaches the file exactly and reads
// back, the live display's amounts (2.5 blocks in sweep and scroll mode), markers typed while
// recording, pause and resume, the overrun and the display's resynchronisation, the live pixels and
// the scroll grid, and the live timebase.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqTestSource.h"
#include "acquisition/AcqView.h"
#include "app/Globals.h"
#include "commands/CommandIds.h"
#include "core/acquisition/AcqTestUtil.h"
#include "doc/Marker.h"
#include "support/ScriptedHost.h"
#include "view/VertAxis.h"

namespace {

// A recording view whose device is the test source; a raw sample is a 16-bit code of the document's
// converter, shown in mV of its channel.
class CTestAcqView : public CAcqView {
public:
    CTestAcqView(CAcqDoc& doc, const CAcqTestSource::cSettings& s) : CAcqView(doc), m_Source(s), m_nChans(s.m_nChannels)
    {}
    IAcqDevice* GetDevice() override { return &m_Source; }
    float GetSampleValue(const std::uint8_t* block, int ch, int frame) const override
    {
        std::uint16_t code = 0;
        std::memcpy(&code, block + (std::size_t(frame) * std::size_t(m_nChans) + std::size_t(ch)) * 2, 2);
        return GetAcqDocument().CodeToChanVolts(code, ch) * 1000.0f;
    }
    CAcqTestSource m_Source;
    int m_nChans;
};

// A board set-up whose codes read as mV one for one (32,768 V over 16 bits, gain 500).
void SetUp1to1(CAcqDoc& doc, int channels, int sweepMode, double recordSecs)
{
    SetUpBoard(doc, channels, 0.1, 32768.0, 0.0, 16, 0);
    for (int c = 0; c < channels; ++c) doc.m_dChanGain[std::size_t(c)] = 500.0;
    doc.m_nSweepMode = sweepMode;
    doc.m_dRecordSecs = recordSecs;
}

CAcqTestSource::cSettings Ramp(int channels, int frames, double blocksPerSecond, std::uint64_t maxBlocks = 0)
{
    CAcqTestSource::cSettings s;
    s.m_nChannels = channels;
    s.m_nFramesPerBlock = frames;
    s.m_dBlocksPerSecond = blocksPerSecond;
    s.m_nMaxBlocks = maxBlocks;
    return s;
}

// Runs the event loop until done holds or 5 s have passed.
template <class F>
bool PumpUntil(F done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits (without handling any message) until done holds or 5 s have passed.
template <class F>
bool WaitUntil(F done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}   // namespace

class AcqViewTest : public ::testing::Test {
protected:
    void SetUp() override { g_eAcqState = eAcqIdle; }
    std::unique_ptr<CTestAcqView> MakeView(const CAcqTestSource::cSettings& s, int w = 800, int h = 460)
    {
        auto view = std::make_unique<CTestAcqView>(m_Doc, s);
        view->resize(w, h);
        view->OnInitialUpdate();
        view->show();
        QApplication::processEvents();
        return view;
    }
    // The recorded frames of the temporary file, as bytes.
    std::string RecordedBytes(std::uint64_t frames) const
    {
        std::string all = TempDir::ReadAll(m_Doc.GetTempFilePath());
        return all.substr(std::size_t(m_Doc.m_nDataStart), std::size_t(frames * m_Doc.m_nBytesPerFrame));
    }
    std::string SourceBytes(const CAcqTestSource& source, std::uint64_t blocks) const
    {
        std::string bytes;
        std::vector<std::uint8_t> block;
        for (std::uint64_t n = 0; n < blocks; ++n) {
            source.MakeBlock(n, block);
            bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
        }
        return bytes;
    }

    CScriptedHost m_Host;
    TempDir m_Dir;
    CTmpDirScope m_Tmp{m_Dir};
    CAcqDoc m_Doc;
};

// 2.5 blocks wanted (2,500 frames of 0.1 ms: a limit of 0.2499 s plus one frame): the file holds
// exactly the source's first 2,500 frames and the saved recording reads them back; sweep mode 1 draws
// two whole blocks and half the third, scroll mode only the two whole blocks. The source runs at 20
// blocks a second so that a loaded machine's window keeps up and draws every block.
TEST_F(AcqViewTest, RecordingStoresWhatTheSourceMadeAndDrawsTwoAndAHalfBlocks)
{
    struct SCase {
        int sweepMode;
        std::uint64_t drawn;
    };
    for (const SCase c : {SCase{1, 2500}, SCase{2, 2000}}) {
        SetUp1to1(m_Doc, 2, c.sweepMode, 0.2499);
        auto view = MakeView(Ramp(2, 1000, 20.0));
        ASSERT_TRUE(view->StartRecording(false)) << m_Host.LastMessage();
        EXPECT_EQ(g_eAcqState, eAcqRecording);
        EXPECT_EQ(view->GetWantedFrames(), 2500u);
        ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
        EXPECT_EQ(m_Doc.GetNumSamples(0), 2500);
        EXPECT_EQ(RecordedBytes(2500), SourceBytes(view->m_Source, 3).substr(0, 2500 * 4));
        EXPECT_EQ(view->GetFramesDrawn(), c.drawn) << "sweep mode " << c.sweepMode;
        EXPECT_FALSE(view->WasDataSkipped());
        EXPECT_TRUE(m_Doc.IsModified());

        const std::string path = m_Dir.File("rec" + std::to_string(c.sweepMode) + ".skmr-rec");
        ASSERT_TRUE(m_Doc.SaveWholeRecording(path)) << m_Host.LastMessage();
        QuietOpen = 1;
        auto saved = OpenRecording(path);
        QuietOpen = 0;
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->GetNumSamples(0), 2500);
        for (const int i : {0, 1, 999, 1000, 2499})
            for (const int t : {0, 1}) EXPECT_FLOAT_EQ(saved->GetSampleValue(t, i), float(2 * i + t));
    }
}

// A letter or digit typed while recording drops a marker labelled with it at the time of the frames
// stored (3 blocks of 1,000 frames at 0.1 ms: 300 ms); other characters do nothing.
TEST_F(AcqViewTest, TypedLettersDropMarkersAtTheStoredTime)
{
    SetUp1to1(m_Doc, 1, 2, 10.0);
    auto view = MakeView(Ramp(1, 1000, 0.0, 3));
    ASSERT_TRUE(view->StartRecording(false));
    ASSERT_TRUE(WaitUntil([&] { return view->GetRecorder().GetStorage().GetStoredBytes() == 3 * 2000; }));
    for (const char* key : {"a", "+", "7"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(view.get(), &press);
    }
    view->StopRecording();
    ASSERT_EQ(m_Doc.GetNumMarkers(), 2);
    EXPECT_EQ(m_Doc.GetMarker(0)->m_Label, "a");
    EXPECT_DOUBLE_EQ(m_Doc.GetMarker(0)->m_Time, 300.0);
    EXPECT_EQ(m_Doc.GetMarker(1)->m_Label, "7");

    const std::string path = m_Dir.File("marks.skmr-rec");
    ASSERT_TRUE(m_Doc.SaveWholeRecording(path)) << m_Host.LastMessage();
    QuietOpen = 1;
    auto saved = OpenRecording(path);
    QuietOpen = 0;
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->GetNumMarkers(), 2);
    EXPECT_DOUBLE_EQ(saved->GetMarker(0)->m_Time, 300.0);
    EXPECT_FLOAT_EQ(saved->GetSampleValue(0, 2999), 2999.0f);
}

// Paused, blocks are counted but not drawn and the stored data can be browsed; resumed in sweep
// mode 1, the window starts at the stored time. The Pause button's rule follows the state.
TEST_F(AcqViewTest, PauseCountsBlocksAndResumeStartsAtTheStoredTime)
{
    SetUp1to1(m_Doc, 1, 1, 10.0);
    auto view = MakeView(Ramp(1, 500, 0.0, 4));
    // The third block waits (stored, not yet displayed) until the display is paused.
    std::atomic<bool> go{false};
    view->m_Source.SetPushedHook([&go](std::uint64_t n) {
        if (n == 2) WaitUntil([&] { return go.load(); });
    });
    CCmdState s;
    view->GetCommandState(CAcqView::kPauseCommand, s);
    EXPECT_FALSE(s.enabled);   // idle
    ASSERT_TRUE(view->StartRecording(false));
    ASSERT_TRUE(PumpUntil([&] { return view->GetBlocksShown() == 2; }));
    view->GetCommandState(CAcqView::kPauseCommand, s);
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.checked);
    EXPECT_TRUE(view->OnCommand(CAcqView::kPauseCommand));
    EXPECT_EQ(g_eAcqState, eAcqPaused);
    view->GetCommandState(CAcqView::kPauseCommand, s);
    EXPECT_TRUE(s.enabled && s.checked);
    // Browsing the stored part while the recording goes on.
    CCmdState nav;
    view->GetCommandState(ID_NAV_START, nav);
    EXPECT_TRUE(nav.enabled);
    go = true;
    ASSERT_TRUE(PumpUntil([&] { return view->GetBlocksShown() == 4; }));
    ASSERT_TRUE(WaitUntil([&] { return view->GetRecorder().GetStorage().GetStoredBytes() == 4 * 1000; }));
    EXPECT_EQ(view->GetFramesDrawn(), 1000u);
    EXPECT_EQ(view->GetFramesShown(), 2000u);
    EXPECT_EQ(view->UpdateTraceLengths(), 2000u);
    EXPECT_EQ(m_Doc.GetNumSamples(0), 2000);
    view->OnCommand(CAcqView::kPauseCommand);
    EXPECT_EQ(g_eAcqState, eAcqRecording);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 200.0);
    view->GetCommandState(ID_NAV_START, nav);
    EXPECT_FALSE(nav.enabled);
    view->StopRecording();
    EXPECT_EQ(g_eAcqState, eAcqIdle);

    // Monitoring, triggered by timer (trigger mode 1) and scrolling at time 0 offer no pause.
    view->SetTimeWindow(CTimeWindow{0.0, 100.0});
    struct SRule {
        int state, trigMode, sweepMode;
        bool enabled;
    };
    for (const SRule r :
         {SRule{eAcqMonitor, 0, 1, false}, SRule{eAcqArmed, 0, 1, false}, SRule{eAcqRecording, 1, 1, false},
          SRule{eAcqRecording, 0, 2, false}, SRule{eAcqRecording, 0, 1, true}}) {
        g_eAcqState = r.state;
        m_Doc.m_nTrigMode = r.trigMode;
        m_Doc.m_nSweepMode = r.sweepMode;
        view->GetCommandState(CAcqView::kPauseCommand, s);
        EXPECT_EQ(s.enabled, r.enabled) << r.state << " " << r.trigMode << " " << r.sweepMode;
    }
    g_eAcqState = eAcqIdle;
    m_Doc.m_nTrigMode = 0;
}

// The storage ring overruns (the disk stalls until the device has found it full) while the window
// is busy, so that the display has skipped too: the recording stops with the overrun's message only,
// and the file holds, unbroken, every block the ring took before the overrun: the one written before
// the stall and those that filled the ring behind it.
TEST_F(AcqViewTest, OverrunStopsWithAMessageAndKeepsWhatWasStored)
{
    SetUp1to1(m_Doc, 1, 2, 100.0);
    auto view = MakeView(Ramp(1, 256, 0.0));
    CAcqTestSource& source = view->m_Source;
    view->GetRecorder().GetStorage().SetWrittenHook([&source](std::uint64_t block) {
        if (block == 0) WaitUntil([&] { return source.IsOverrun(); });
    });
    std::atomic<std::uint64_t> pushed{0};   // blocks the storage ring took
    source.SetPushedHook([&pushed](std::uint64_t n) { pushed = n + 1; });
    m_Host.messages.clear();
    ASSERT_TRUE(view->StartRecording(false));
    ASSERT_TRUE(WaitUntil([&] { return source.IsOverrun(); }));
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    ASSERT_EQ(m_Host.messages.size(), 1u) << m_Host.messages.front().text;
    EXPECT_EQ(m_Host.LastMessage(), "Buffer overrun in attempting to save data to disk. Recording stopped.");
    EXPECT_TRUE(view->WasDataSkipped());
    const std::int64_t frames = m_Doc.GetNumSamples(0);
    EXPECT_GE(pushed.load(), 63u);   // the ring's 63 places, and more as the disk came back
    EXPECT_EQ(frames, std::int64_t(pushed.load()) * 256);
    EXPECT_EQ(RecordedBytes(std::uint64_t(frames)), SourceBytes(source, std::uint64_t(frames / 256)));
}

// The display ring overflows while the window is busy: the next block skips the display to what is
// stored and drops the notices of the skipped blocks; nothing is lost on disk, and the stop says so
// unless the recording saves itself.
TEST_F(AcqViewTest, DisplayResynchronisesToTheStoredPosition)
{
    for (const int saveMode : {0, 2}) {
        m_Host.messages.clear();
        SetUp1to1(m_Doc, 1, 1, 100.0);
        m_Doc.m_nSaveMode = saveMode;
        CAcqTestSource::cSettings s = Ramp(1, 100, 0.0, 40);
        s.m_bWaitWhenFull = true;
        auto view = MakeView(s);
        ASSERT_TRUE(view->StartRecording(false));
        ASSERT_TRUE(WaitUntil([&] { return view->GetRecorder().GetStorage().GetStoredBytes() == 40 * 200; }));
        QApplication::processEvents();
        EXPECT_TRUE(view->WasDataSkipped());
        EXPECT_EQ(view->GetFramesShown(), 4000u);
        EXPECT_EQ(view->GetBlocksShown(), 40u);
        EXPECT_EQ(view->GetFramesDrawn(), 0u);
        view->StopRecording();
        EXPECT_EQ(m_Doc.GetNumSamples(0), 4000);
        EXPECT_EQ(RecordedBytes(4000), SourceBytes(view->m_Source, 40));
        if (saveMode == 0)
            EXPECT_EQ(m_Host.LastMessage(),
                      "Some data were skipped in the real-time display but all data were stored successfully.");
        else
            EXPECT_TRUE(m_Host.messages.empty()) << m_Host.LastMessage();
        m_Doc.m_nSaveMode = 0;
    }
}

// The live pixels: a value at the axis maximum lies 10 pixels below the top of its axis window, the
// minimum 10 above its bottom; at 0.5 pixels a frame one column holds two frames (drawn once a later
// frame lies right of it). The scroll grid: 3 channels on 300 rows give lines at 10, 90, 110, 190,
// 210 and 290, and vertical lines at each eighth.
TEST_F(AcqViewTest, LiveDrawingMarginsColumnsAndGrid)
{
    SetUp1to1(m_Doc, 1, 1, 10.0);
    auto view = MakeView(Ramp(1, 4, 0.0));
    CVertAxis* axis = view->GetAxis(view->GetTraceAxis(0));
    ASSERT_NE(axis, nullptr);
    axis->m_Max = 1000.0;
    axis->m_Min = 0.0;
    const int width = view->GetDrawArea().Width();
    // 0.5 pixels a frame: 2 x width frames across the window.
    view->SetTimeWindow(CTimeWindow{0.0, 2.0 * width * 0.1});
    view->ComputeChannelScales();
    view->ComputePixelsPerFrame();
    ASSERT_DOUBLE_EQ(view->GetPixelsPerFrame(), 0.5);
    const std::uint16_t codes[] = {0, 1000, 0, 1000};
    view->DrawSweepBlock(reinterpret_cast<const std::uint8_t*>(codes), 4);
    const QImage& image = view->GetLiveImage();
    const CRect axisRect = view->GetAxisRect(view->GetTraceAxis(0));
    const int top = view->GetDrawArea().top;
    const int yMax = axisRect.top + 10 - top, yMin = axisRect.bottom - 10 - top;
    const auto black = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    EXPECT_EQ(view->GetAxisTop(0), axisRect.top + 10);
    EXPECT_TRUE(black(0, yMin));                     // frame 0 at the minimum
    EXPECT_TRUE(black(0, yMax));                     // column 0: frame 1 at the maximum
    EXPECT_TRUE(black(1, yMax) && black(1, yMin));   // column 1: frames 2 and 3
    EXPECT_TRUE(black(1, (yMax + yMin) / 2));
    EXPECT_FALSE(black(2, yMax) || black(2, yMin));
    EXPECT_FALSE(black(0, yMax - 1) || black(0, yMin + 1));

    QImage grid(400, 300, QImage::Format_RGB32);
    CAcqView::DrawMemoryGrid(grid, 3);
    const auto greyInRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < grid.width(); ++x)
            if (x % 50 != 0 && grid.pixel(x, y) == qRgb(128, 128, 128)) ++n;
        return n;
    };
    for (int y = 0; y < 300; ++y) {
        const bool line = y == 10 || y == 90 || y == 110 || y == 190 || y == 210 || y == 290;
        EXPECT_EQ(greyInRow(y) > 0, line) << "row " << y;
    }
    for (const int x : {50, 100, 350}) {
        int grey = 0;
        for (int y = 0; y < 300; ++y) grey += grid.pixel(x, y) == qRgb(128, 128, 128);
        EXPECT_GT(grey, 0) << "column " << x;
    }
    EXPECT_NE(grid.pixel(25, 50), qRgb(128, 128, 128));
}

// While recording, Compress doubles the time per division: sweeps keep their start; scrolling keeps
// its end and stops at 0.
TEST_F(AcqViewTest, LiveCompressKeepsTheSweepStartOrTheScrollEnd)
{
    struct SCase {
        int sweepMode;
        double start, end;   // before
        double newStart, newEnd;
    };
    for (const SCase c : {SCase{1, 100.0, 180.0, 100.0, 260.0}, SCase{2, 300.0, 380.0, 220.0, 380.0},
                          SCase{2, 20.0, 100.0, 0.0, 160.0}}) {
        SetUp1to1(m_Doc, 1, c.sweepMode, 10.0);
        auto view = MakeView(Ramp(1, 100, 100.0));
        ASSERT_TRUE(view->StartRecording(false));
        view->SetTimeWindow(CTimeWindow{c.start, c.end});
        ASSERT_TRUE(view->OnCommand(ID_NAV_COMPRESS));
        EXPECT_DOUBLE_EQ(view->GetStartTime(), c.newStart) << c.sweepMode << " " << c.start;
        EXPECT_DOUBLE_EQ(view->GetEndTime(), c.newEnd) << c.sweepMode << " " << c.start;
        view->StopRecording();
    }
}
