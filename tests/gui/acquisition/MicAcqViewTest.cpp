// The sound-card recording through File > Record/Stimulate > Microphone input with a file-backed
// input: the recording in progress is a WAVE file whose sizes are filled in at the stop and whose
// frames are the input's bytes after the dropped first buffer; the saved window goes in chunks of
// 16,384 bytes; a WAV file gets its side-car header; an upper-case recording extension still gives a
// recording file; sound handed over in bursts of up to 2 s is stored whole; the quality page shows a
// 48 kHz document as 22,050 Hz; the real sound input without a device reports it; Play, Hardware
// capabilities, the recording's details and F1 on the pages; File > Save and Save Data > All clear the
// recording they saved whole, Save Data > Visible keeps it.
#include "HelpTopicTestUtil.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

#include <QAudioDevice>
#include <QDialog>
#include <QFile>
#include <QMediaDevices>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqScopeDlg.h"
#include "acquisition/sound/AcqPropPageMic.h"
#include "acquisition/sound/MicAcqView.h"
#include "acquisition/sound/QtAudioInput.h"
#include "acquisition/sound/RecMicDetails.h"
#include "app/ChildFrame.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "app/MainFrame.h"
#include "export/AudioOutput.h"
#include "formats/WavDoc.h"
#include "kit/FileComment.h"
#include "kit/HelpTopic.h"
#include "platform/File.h"
#include "scopes/AcqScope.h"
#include "support/ClipCheck.h"
#include "view/TimeWindow.h"
#include "view/export/SkelmoraExport.h"

namespace {

std::vector<std::uint8_t> MicRamp(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t((i * 13 + i / 512) & 0xFF);
    return v;
}

std::uint32_t MicU32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

}   // namespace

class MicAcqViewTest : public ShellTest {
protected:
    MicAcqViewTest()
    {
        m_Register = nullptr;
        m_OldFactory = CMicAcqView::InputFactory();
    }
    // The windows close while the scripted host still answers what their last reports say.
    void TearDown() override
    {
        CloseWindows();
        ShellTest::TearDown();
    }
    void CloseWindows()
    {
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
    ~MicAcqViewTest() override
    {
        CloseWindows();
        CMicAcqView::InputFactory() = m_OldFactory;
        if (m_OldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_OldTmp);
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        m_OldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_Dir.path().toLocal8Bit());
    }
    std::string Path(const char* name) const { return (m_Dir.path() + QStringLiteral("/") + name).toStdString(); }
    CMicAcqView* OpenThroughMenu()
    {
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                           QStringLiteral("Microphone input")});
        m_Shell.Commands().UpdateAll();
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
        return frame ? frame->GetView()->findChild<CMicAcqView*>() : nullptr;
    }
    static void Start(CMicAcqView* view)
    {
        auto* start = qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_START));
        ASSERT_NE(start, nullptr);
        start->click();
    }
    static bool WaitIdle(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (g_eAcqState != eAcqIdle) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump(5);
        }
        return true;
    }

    std::function<std::unique_ptr<IAudioInput>()> m_OldFactory;
    QByteArray m_OldTmp;
};

// Mono 16-bit at 22,050 Hz for 2.5 s in refresh mode; the input gives 120 buffers of 1,024 bytes,
// at four times the real rate.
TEST_F(MicAcqViewTest, RecordsAWaveFileAndSavesTheWindowInChunks)
{
    const std::vector<std::uint8_t> input = MicRamp(120 * 1024);
    CMicAcqView::InputFactory() = [&input] { return std::make_unique<CFileAudioInput>(input, 4.0); };
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.GetTitle(), "Mic/line data acquisition");
    EXPECT_EQ(doc.m_eInterface, eIfMicrophone);
    doc.m_nSweepMode = 1;
    doc.m_dRecordSecs = 2.5;
    view->GetRecPage()->InitFromDoc();
    Start(view);
    ASSERT_TRUE(WaitIdle(5000)) << m_Host->LastMessage();
    ASSERT_EQ(view->GetAudio().GetBlockBytes(), 1024u);

    // 2.5 s wanted: 55,126 frames = 110,252 bytes.
    const std::uint64_t stored = view->GetRecorder().GetStorage().GetStoredBytes();
    ASSERT_EQ(stored, 110252u);
    EXPECT_EQ(doc.GetNumSamples(0), std::int64_t(stored / 2));
    std::vector<std::uint8_t> file(44 + stored);
    {
        const std::lock_guard lock(doc.m_csFile);
        doc.RecordingFile().SeekToBegin();
        ASSERT_EQ(doc.RecordingFile().Read(file.data(), file.size()), file.size());
    }
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(MicU32At(file, 4), std::uint32_t(stored + 36));
    EXPECT_EQ(MicU32At(file, 24), 22050u);
    EXPECT_EQ(MicU32At(file, 40), std::uint32_t(stored));
    EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), input.begin() + 1024));   // the first buffer dropped

    // The window 1,000 to 2,000 ms: 22,050 frames = 44,100 bytes from byte 44,100.
    doc.m_bAutoLoad = 0;
    doc.SetFileComment("Zebra finch, cage 3");
    view->SetTimeWindow(CTimeWindow{1000.0, 2000.0});
    doc.GetDisplaySettingsFromView(view);   // the window of the user's active view
    m_Host->fileChoices.push_back({Path("window.wav")});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    std::vector<std::uint32_t> chunks;
    ASSERT_EQ(doc.SaveSoundFile(kSaveVisibleCommand, &chunks), 1) << m_Host->LastMessage();
    EXPECT_EQ(chunks, (std::vector<std::uint32_t>{16384, 16384, 11332}));
    CFile wav(Path("window.wav"), CFile::modeRead);
    std::vector<std::uint8_t> saved(std::size_t(wav.GetLength()));
    ASSERT_EQ(wav.Read(saved.data(), saved.size()), saved.size());
    ASSERT_EQ(saved.size(), 44u + 44100u);
    EXPECT_EQ(MicU32At(saved, 40), 44100u);
    EXPECT_EQ(MicU32At(saved, 4), 44136u);
    EXPECT_TRUE(std::equal(saved.begin() + 44, saved.end(), file.begin() + 44 + 44100));
    // The document now names the WAV file, and the side-car header beside it gives the comment and
    // the saved window (from 0) to the WAV file opened again.
    EXPECT_EQ(doc.GetPathName(), Path("window.wav"));
    ASSERT_TRUE(FileExists(Path("window.skmr-hdr")));
    {
        QuietOpen = 1;
        LoadHeaderIfAvailable = 1;
        CWavDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(Path("window.wav"))) << m_Host->LastMessage();
        EXPECT_EQ(reopened.GetFileComment(), "Zebra finch, cage 3");
        EXPECT_EQ(reopened.GetNumSamples(0), 22050);
        EXPECT_DOUBLE_EQ(reopened.GetDisplayStartTime(), 0.0);
        EXPECT_NEAR(reopened.GetDisplayEndTime(), 1000.0, 1e-9);
        QuietOpen = 0;
    }

    // An upper-case recording extension still makes a recording file, which reads back.
    m_Host->fileChoices.push_back({Path("WHOLE.SKMR-REC")});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    ASSERT_EQ(doc.SaveSoundFile(kSaveAllCommand), 1) << m_Host->LastMessage();
    QuietOpen = 1;   // no details dialog
    CAcqDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(Path("WHOLE.SKMR-REC"))) << m_Host->LastMessage();
    EXPECT_EQ(reread.GetNumSamples(0), std::int64_t(stored / 2));
    std::int16_t first = 0;
    std::memcpy(&first, input.data() + 1024, 2);
    EXPECT_FLOAT_EQ(reread.GetSampleValue(0, 0), float(first));
}

// A sound system that hands its sound over in bursts (all of 2 s at once, as one did at the start of
// each recording, of 0.7 s, or buffer by buffer): 10 s of mono 16-bit sound at 22,050 Hz (220,501
// frames, 441,002 bytes) are stored whole, byte for byte after the dropped first buffer, and nothing
// overruns. The input plays at five times the real rate.
TEST_F(MicAcqViewTest, SoundInBurstsOfUpToTwoSecondsIsStoredWhole)
{
    const std::vector<std::uint8_t> input = MicRamp(440 * 1024);
    for (const std::size_t burst : {std::size_t(88200), std::size_t(30870), std::size_t(1024)}) {
        SCOPED_TRACE(burst);
        CMicAcqView::InputFactory() = [&input, burst] { return std::make_unique<CFileAudioInput>(input, 5.0, burst); };
        CMicAcqView* view = OpenThroughMenu();
        ASSERT_NE(view, nullptr) << m_Host->LastMessage();
        CAcqDoc& doc = view->GetAcqDocument();
        doc.m_nSweepMode = 1;
        doc.m_dRecordSecs = 10.0;
        view->GetRecPage()->InitFromDoc();
        const std::size_t shown = m_Host->messages.size();
        Start(view);
        ASSERT_TRUE(WaitIdle(20000)) << m_Host->LastMessage();
        for (std::size_t i = shown; i < m_Host->messages.size(); ++i)
            EXPECT_EQ(m_Host->messages[i].text.find("overrun"), std::string::npos) << m_Host->messages[i].text;
        const std::uint64_t stored = view->GetRecorder().GetStorage().GetStoredBytes();
        ASSERT_EQ(stored, 441002u);
        ASSERT_EQ(doc.GetNumSamples(0), 220501);
        std::vector<std::uint8_t> file(44 + stored);
        {
            const std::lock_guard lock(doc.m_csFile);
            doc.RecordingFile().SeekToBegin();
            ASSERT_EQ(doc.RecordingFile().Read(file.data(), file.size()), file.size());
        }
        EXPECT_TRUE(std::equal(file.begin() + 44, file.end(), input.begin() + 1024));
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
}

// "Time done (s)" on the recording page at the end of a 5 s recording reads 5, in the scrolling and
// the refresh sweep modes alike: 110,251 frames of 512-frame buffers, whose last is a short one that
// the scrolling display does not draw.
TEST_F(MicAcqViewTest, TimeDoneShowsTheWholeRecordingAtItsEnd)
{
    const std::vector<std::uint8_t> input = MicRamp(230 * 1024);
    for (const int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        CMicAcqView::InputFactory() = [&input] { return std::make_unique<CFileAudioInput>(input, 4.0); };
        CMicAcqView* view = OpenThroughMenu();
        ASSERT_NE(view, nullptr) << m_Host->LastMessage();
        CAcqDoc& doc = view->GetAcqDocument();
        doc.m_nSweepMode = mode;
        doc.m_dRecordSecs = 5.0;
        view->GetRecPage()->InitFromDoc();
        Start(view);
        ASSERT_TRUE(WaitIdle(10000)) << m_Host->LastMessage();
        ASSERT_EQ(doc.GetNumSamples(0), 110251);
        EXPECT_EQ(view->GetRecPage()->m_pTimeDone->text(), QStringLiteral("5"));
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
}

// A document at 48 kHz shows the 22,050 choice; applying the page sets 22,050 Hz; stereo gives the
// open scope dialog a second trace.
TEST_F(MicAcqViewTest, QualityPageTakesAnUnlistedRateTo22050)
{
    CMicAcqView::InputFactory() = [] { return std::make_unique<CFileAudioInput>(std::vector<std::uint8_t>{}); };
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    doc.SetSampleRateHz(48000.0);
    CAcqPropPageMicQuality* page = view->GetQualityPage();
    page->InitFromDoc();
    EXPECT_TRUE(page->m_pRate[1]->isChecked());
    view->ShowScopeDlg(true);   // the open scope follows to two traces
    ASSERT_EQ(view->GetScopeDlg()->GetScope()->GetAxisCount(), 1);
    page->m_pStereo[1]->setChecked(true);
    page->m_pResolution[0]->setChecked(true);
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(view->GetScopeDlg()->GetScope()->GetAxisCount(), 2);
    view->ShowScopeDlg(false);
    EXPECT_DOUBLE_EQ(doc.GetSampleRateHz(), 22050.0);
    EXPECT_EQ(doc.GetNumTraces(), 2);
    EXPECT_EQ(doc.m_nBytesPerSample, 1);
    EXPECT_EQ(doc.m_nADCBits, 8);
    EXPECT_EQ(doc.GetTraceMax(1), 127.0);
}

// A recording made at 22,050 Hz keeps its rate: choosing 44,100 Hz on the quality page asks before
// the recording goes (No puts the choice back and keeps the recording at 22,050 Hz; Yes clears it).
TEST_F(MicAcqViewTest, RateChoiceAsksBeforeDroppingTheRecording)
{
    const std::vector<std::uint8_t> input = MicRamp(40 * 1024);
    CMicAcqView::InputFactory() = [&input] { return std::make_unique<CFileAudioInput>(input, 4.0); };
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_nSweepMode = 1;
    doc.m_dRecordSecs = 0.5;
    view->GetRecPage()->InitFromDoc();
    Start(view);
    ASSERT_TRUE(WaitIdle(5000)) << m_Host->LastMessage();
    const std::int64_t frames = doc.GetNumSamples(0);
    ASSERT_GT(frames, 0);
    CAcqPropPageMicQuality* page = view->GetQualityPage();
    page->InitFromDoc();
    ASSERT_TRUE(page->m_pRate[1]->isChecked());

    std::size_t shown = m_Host->messages.size();
    m_Host->answers.push_back(IDNO);
    page->m_pRate[2]->click();
    ASSERT_EQ(m_Host->messages.size(), shown + 1);
    EXPECT_EQ(m_Host->messages[shown].text, "Warning: this will clear the data. Continue?");
    EXPECT_DOUBLE_EQ(doc.GetSampleRateHz(), 22050.0);
    EXPECT_TRUE(page->m_pRate[1]->isChecked());
    EXPECT_EQ(doc.GetNumSamples(0), frames);

    m_Host->answers.push_back(IDYES);
    page->m_pRate[2]->click();
    EXPECT_DOUBLE_EQ(doc.GetSampleRateHz(), 44100.0);
    EXPECT_FALSE(doc.HasFramesToSave());
}

// No sound device here: the real input reports the missing device, and nothing is kept.
// The mouse in the data area while a recording runs (sweeps of 20 s, the first still being drawn):
// a press, a drag to the left and the release neither hold the window nor move its time window, nor
// does the wheel, turned alone or with Ctrl; stopped, the same drag pans the recorded data as in any
// data window, and the wheel scrolls it.
TEST_F(MicAcqViewTest, MouseInTheDataAreaDoesNothingWhileRecording)
{
    CMicAcqView::InputFactory() = [] {
        return std::make_unique<CFileAudioInput>(std::vector<std::uint8_t>(400 * 1024, 9), 1.0);
    };
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_nSweepMode = 1;
    doc.m_dRecordSecs = 60.0;
    view->GetRecPage()->InitFromDoc();
    view->SetTimeWindow(CTimeWindow{0.0, 20000.0});
    const CRect& area = view->GetDrawArea();
    const QPoint from(area.left + area.Width() / 2, area.top + area.Height() / 2),
        to = from - QPoint(area.Width() / 4, 0);
    // The move and the release come after the press, as the user's hand gives them.
    const auto drag = [&] {
        bool pressReturned = false;
        QTimer::singleShot(0, view, [&] {
            EXPECT_TRUE(pressReturned) << "the press waited for the mouse";
            QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        });
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        pressReturned = true;
        Pump(20);
    };
    const auto wheel = [&](Qt::KeyboardModifiers mods) {
        QWheelEvent turn(QPointF(from), view->mapToGlobal(QPointF(from)), QPoint(), QPoint(0, -120), Qt::NoButton, mods,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &turn);
    };

    Start(view);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    drag();
    wheel(Qt::NoModifier);
    wheel(Qt::ControlModifier);
    EXPECT_EQ(g_eAcqState, eAcqRecording);
    EXPECT_EQ(view->GetStartTime(), 0.0);
    EXPECT_EQ(view->GetEndTime(), 20000.0);

    qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_STOP))->click();
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    view->SetTimeWindow(CTimeWindow{0.0, 20000.0});
    QTimer::singleShot(0, view, [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    });
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    Pump(20);
    const double panned = view->GetStartTime();
    EXPECT_GT(panned, 0.0);
    wheel(Qt::NoModifier);
    EXPECT_GT(view->GetStartTime(), panned);
}

TEST_F(MicAcqViewTest, RealInputWithoutADeviceReportsIt)
{
    if (!QMediaDevices::defaultAudioInput().isNull()) GTEST_SKIP() << "this computer has a sound input";
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr);
    Start(view);
    ASSERT_TRUE(WaitIdle(3000));
    Pump(20);
    EXPECT_EQ(m_Host->LastMessage(),
              "Specified input device identifier is out of range.\nHave you plugged in the microphone or other input "
              "and set it as the default audio input source?");
    EXPECT_TRUE(view->GetAcqDocument().HasNoData());
}

// After a recording of 0.5 s: the bar's Clear and Play are there and act only while idle with data;
// Play hands the displayed window of the first channel to the sound output at the recording's rate,
// as 8-bit sound from the window's minimum (0) to its maximum (255); the real output without a device
// says so. File > Hardware capabilities describes the sound input, and File > Info shows the
// recording's details with its time stamp and its comment (read-only).
TEST_F(MicAcqViewTest, PlayHardwareCapsAndDetailsOfTheSoundWindow)
{
    const std::vector<std::uint8_t> input = MicRamp(30 * 1024);
    CMicAcqView::InputFactory() = [&input] { return std::make_unique<CFileAudioInput>(input, 4.0); };
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    QWidget* play = view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_PLAY);
    QWidget* clear = view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_CLEAR);
    ASSERT_TRUE(play && clear);
    EXPECT_FALSE(play->isHidden());
    EXPECT_FALSE(clear->isHidden());
    EXPECT_FALSE(play->isEnabled()) << "nothing recorded yet";
    doc.m_nSweepMode = 1;
    doc.m_dRecordSecs = 0.5;
    view->GetRecPage()->InitFromDoc();
    Start(view);
    ASSERT_TRUE(WaitIdle(5000)) << m_Host->LastMessage();
    ASSERT_EQ(doc.GetNumSamples(0), 11026);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(clear->isEnabled());

    // 100 to 300 ms: 4,410 samples from sample 2,205 (byte 4,410 of the stored frames).
    CMemoryAudioOutput* out = nullptr;
    const auto previous = SetAudioOutputFactory([&out] {
        auto o = std::make_unique<CMemoryAudioOutput>();
        out = o.get();
        return o;
    });
    view->SetTimeWindow(CTimeWindow{100.0, 300.0});
    qobject_cast<QPushButton*>(play)->click();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->m_Format.nSamplesPerSec, 22050u);
    EXPECT_EQ(out->m_Format.nChannels, 1);
    ASSERT_EQ(out->m_Data.size(), 4410u);
    std::vector<std::int16_t> shown(4410);
    std::memcpy(shown.data(), input.data() + 1024 + 4410, shown.size() * 2);
    const auto lo = std::min_element(shown.begin(), shown.end()) - shown.begin();
    const auto hi = std::max_element(shown.begin(), shown.end()) - shown.begin();
    EXPECT_EQ(out->m_Data[std::size_t(lo)], 0);
    EXPECT_EQ(out->m_Data[std::size_t(hi)], 255);
    OnSoundStop(*view);
    SetAudioOutputFactory({});
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        qobject_cast<QPushButton*>(play)->click();
        EXPECT_EQ(m_Host->LastMessage(), "No sound output device is available: the sound cannot be played.");
        EXPECT_FALSE(IsSoundPlaying(*view));
    }
    SetAudioOutputFactory(previous);

    QAction* caps =
        FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Hardware capabilities")});
    ASSERT_NE(caps, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(caps->isEnabled());
    caps->trigger();
    EXPECT_EQ(m_Host->LastMessage(), "You are running microphone/line-in acquisition.\nThis will be AC-coupled. The "
                                     "exact properties depend upon your computer hardware.");

    // Saturday 12 December 2026, 11:05:28 UTC (calendar.timegm).
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    doc.m_RecStartTime = 1797073528;
    doc.SetFileComment("Zebra finch, cage 3");
    QString stamp, channels, quality, title;
    std::vector<std::string> cut;   // texts the details cut (the time-stamp among them)
    bool commentReadOnly = false;
    QString commentShown;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CRecMicDetails*>(w);
        if (!d) return;
        title = d->windowTitle();
        stamp = d->TimeStampEdit()->text();
        cut = ClippedTexts(d);
        channels = d->TracesEdit()->text();
        quality = d->BitsEdit()->text();
        OnNextModal([&](QWidget* c) {
            if (auto* comment = qobject_cast<CFileComment*>(c)) {
                commentShown = comment->m_Comment;
                commentReadOnly = comment->m_ReadOnly;
                comment->reject();
            }
        });
        d->CommentButton()->click();
        d->accept();
    });
    QAction* info = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Info")});
    ASSERT_NE(info, nullptr);
    m_Shell.Commands().UpdateAll();
    info->trigger();
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    EXPECT_EQ(title, QStringLiteral("Microphone Recording"));
    EXPECT_EQ(stamp, QStringLiteral("Sat Dec 12 11:05:28 2026"));
    for (const std::string& c : cut) ADD_FAILURE() << c;
    EXPECT_EQ(channels, QStringLiteral("1"));
    EXPECT_EQ(quality, QStringLiteral("16"));
    EXPECT_EQ(commentShown, QStringLiteral("Zebra finch, cage 3"));
    EXPECT_TRUE(commentReadOnly);

    qobject_cast<QPushButton*>(clear)->click();
    EXPECT_TRUE(doc.HasNoData());
    EXPECT_FALSE(play->isEnabled());
}

// F1 on a set-up page opens the program's help at the page's topic (not the general help): the
// help window shows, and each page names a topic the help page has.
TEST_F(MicAcqViewTest, F1OnAPageOpensItsHelpTopic)
{
    CMicAcqView::InputFactory() = [] { return std::make_unique<CFileAudioInput>(std::vector<std::uint8_t>{}); };
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CAcqPropPageMicRec* rec = view->GetRecPage();
    ASSERT_TRUE(F1ShowsTheHelpWindow(rec->m_pTimeLimit));

    const QStringList topics = HelpTopicsOfF1([&] {
        QTest::keyClick(rec->m_pTimeLimit, Qt::Key_F1);
        CAcqPropPageMicQuality* quality = view->GetQualityPage();
        QTest::keyClick(quality, Qt::Key_F1);
    });
    EXPECT_EQ(topics, (QStringList{QStringLiteral("acq-recording"), QStringLiteral("acq-quality")}));
}

// From the File menu, after a recording of 1 s each time: Save Data > Visible writes the shown window
// and keeps the recording; Save Data > All (to a recording file) and Save (to a WAV file) write it whole
// and clear it, so that the next Start begins a new one. Each file holds the input's bytes after the
// dropped first buffer.
TEST_F(MicAcqViewTest, SavingWholeFromTheFileMenuClearsTheRecording)
{
    const std::vector<std::uint8_t> input = MicRamp(60 * 1024);
    CMicAcqView::InputFactory() = [&input] { return std::make_unique<CFileAudioInput>(input, 4.0); };
    CMicAcqView* view = OpenThroughMenu();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_nSweepMode = 1;
    doc.m_dRecordSecs = 1.0;
    doc.m_bAutoLoad = 0;
    view->GetRecPage()->InitFromDoc();
    const struct {
        QStringList menu;
        const char* file;
        bool kept;
    } cases[] = {
        {{QStringLiteral("File"), QStringLiteral("Save Data"), QStringLiteral("Visible")}, "visible.wav", true},
        {{QStringLiteral("File"), QStringLiteral("Save Data"), QStringLiteral("All")}, "all.skmr-rec", false},
        {{QStringLiteral("File"), QStringLiteral("Save")}, "whole.wav", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (!doc.HasFramesToSave()) {
            Start(view);
            ASSERT_TRUE(WaitIdle(5000)) << m_Host->LastMessage();
        }
        const std::int64_t frames = doc.GetNumSamples(0);
        ASSERT_EQ(frames, 22051);
        QAction* item = FindMenuItem(m_Shell.MainFrame(), c.menu);
        ASSERT_NE(item, nullptr);
        m_Shell.Commands().UpdateAll();
        ASSERT_TRUE(item->isEnabled());
        m_Host->fileChoices.push_back({Path(c.file)});
        OnNextModal([](QWidget* w) {
            if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
        });
        item->trigger();
        Pump(20);
        EXPECT_EQ(doc.HasFramesToSave(), c.kept);
        EXPECT_EQ(doc.GetNumSamples(0), c.kept ? frames : 0);

        std::int64_t first = 0, count = frames;
        if (c.kept) {
            first = doc.TimeToSample(doc.GetDisplayStartTime());
            count = std::min<std::int64_t>(doc.TimeToSample(doc.GetDisplayEndTime()), frames) - first;
            ASSERT_GT(count, 0);
        }
        std::vector<std::int16_t> saved;
        if (QString::fromUtf8(c.file).endsWith(QStringLiteral(".wav"))) {
            CFile wav(Path(c.file), CFile::modeRead);
            std::vector<std::uint8_t> bytes(std::size_t(wav.GetLength()));
            ASSERT_EQ(wav.Read(bytes.data(), bytes.size()), bytes.size());
            ASSERT_EQ(bytes.size(), 44u + std::size_t(count) * 2);
            saved.resize(std::size_t(count));
            std::memcpy(saved.data(), bytes.data() + 44, bytes.size() - 44);
        } else {
            QuietOpen = 1;
            CAcqDoc reread;
            ASSERT_TRUE(reread.OnOpenDocument(Path(c.file))) << m_Host->LastMessage();
            QuietOpen = 0;
            ASSERT_EQ(reread.GetNumSamples(0), count);
            for (std::int64_t i = 0; i < count; ++i)
                saved.push_back(std::int16_t(std::lround(reread.GetSampleValue(0, int(i)))));
        }
        std::vector<std::int16_t> fed(static_cast<std::size_t>(count));
        std::memcpy(fed.data(), input.data() + 1024 + first * 2, fed.size() * 2);
        EXPECT_EQ(saved, fed);
    }
}
