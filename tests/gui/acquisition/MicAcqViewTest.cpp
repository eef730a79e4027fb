// The sound-card recording through File > Record/Stimulate > Microphone input with a file-backed
// input: the recording in progress is a WAVE file whose sizes are filled in at the stop and whose
// frames are the input's bytes after the dropped first buffer; the saved window goes in chunks of
// 16,384 bytes; an upper-case recording extension still gives a recording file; the quality page
// shows a 48 kHz document as 22,050 Hz; the real sound input without a device reports it.
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QPushButton>
#include <chrono>
#include <cstring>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/sound/AcqPropPageMic.h"
#include "acquisition/sound/MicAcqView.h"
#include "acquisition/sound/QtAudioInput.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "kit/FileComment.h"
#include "platform/File.h"
#include "view/TimeWindow.h"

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
    ~MicAcqViewTest() override
    {
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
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

// A document at 48 kHz shows the 22,050 choice; applying the page sets 22,050 Hz.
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
    page->m_pStereo[1]->setChecked(true);
    page->m_pResolution[0]->setChecked(true);
    ASSERT_TRUE(page->Apply());
    EXPECT_DOUBLE_EQ(doc.GetSampleRateHz(), 22050.0);
    EXPECT_EQ(doc.GetNumTraces(), 2);
    EXPECT_EQ(doc.m_nBytesPerSample, 1);
    EXPECT_EQ(doc.m_nADCBits, 8);
    EXPECT_EQ(doc.GetTraceMax(1), 127.0);
}

// No sound device here: the real input reports the missing device, and nothing is kept.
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
