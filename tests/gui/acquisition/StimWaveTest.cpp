// The waveform source of the general board recording (File > Record/Stimulate > DT board, Output
// tab, Type "Waveform"): a WAV document open in the main window chosen with "File def" and played
// on the simulated board's outputs, the whole of it or its visible span; the chooser's refusals and
// the note for a rate the board cannot set; a source that can no longer be opened. Also Monitor in
// trigger mode 1: a series whose episodes are shown and stored nowhere.
#include "DTGenAcqFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqOutputFile.h"
#include "acquisition/AcqPropPageRecGen.h"
#include "acquisition/dt/DTAcqView.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "acquisition/stimulus/AcqPropPageStimWav.h"
#include "app/ChildFrame.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "view/Skelmora.h"

namespace {

// A 16-bit WAV of n frames at rate Hz whose channel c holds value(c, i) at frame i (read back as
// those numbers, taken as millivolts by the output).
void WriteStimWav(const std::string& path, int channels, int rate, int n, int (*value)(int, int))
{
    std::string b = "RIFF";
    const auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&b](std::uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
    const auto bytes = std::uint32_t(2 * channels * n);
    u32(36 + bytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * 2 * channels));
    u16(std::uint16_t(2 * channels));
    u16(16);
    b += "data";
    u32(bytes);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) u16(std::uint16_t(std::int16_t(value(c, i))));
    std::ofstream(path, std::ios::binary) << b;
}

// Trace 1 runs from -10 V to +10 V in steps of 0.5 V; trace 2 falls by 37 mV a frame, with 32.767 V
// (beyond the board's range) at frame 3.
int StimWavValue(int c, int i)
{
    if (c == 0) return i * 500 - 10000;
    return i == 3 ? 32767 : -37 * i;
}

// The board's code for v volts: 16-bit offset binary over -10..+10 V, floor((v + 10) x 65,536 / 20),
// the top of the range the largest code.
int StimWavCode(double mv)
{
    const double v = std::clamp(mv / 1000.0, -10.0, 10.0);
    return std::min(65535, int(std::floor((v + 10.0) * 65536.0 / 20.0)));
}

}   // namespace

class StimWaveTest : public DTGenAcqViewTest {
protected:
    CDataDoc* OpenSource(const std::string& name, int channels, int rate, int n)
    {
        const std::string path = m_Dir.filePath(QString::fromStdString(name)).toStdString();
        WriteStimWav(path, channels, rate, n, StimWavValue);
        QuietOpen = 1;
        CDocument* doc = m_Shell.OpenDocumentFile(path);
        QuietOpen = 0;
        return doc ? doc->AsDataDoc() : nullptr;
    }
    // The Output tab with Type "Waveform" chosen.
    static cAcqPropPageStimWav* ChooseWaveform(CAcqPropPageStim* page)
    {
        for (QRadioButton* r : page->findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("Waveform")) r->click();
        return page->m_pWave;
    }
    // "File def", with act run on the chooser once it shows.
    static void FileDef(cAcqPropPageStimWav* wave, std::function<void(CAcqOutputFile*)> act)
    {
        WhenShown<CAcqOutputFile>(std::move(act));
        wave->m_pFileDef->click();
    }
    static void PickRow(CAcqOutputFile* d, int row)
    {
        d->List()->setCurrentRow(row);
        ClickDialogButton(d, QDialogButtonBox::Ok);
    }
    // One recording of the view's set-up, the board paced in real time.
    bool RecordOnce(CDTGenAcqView* view)
    {
        m_Lib.ClearPlayed();
        m_Lib.SetPaced(true);
        ClickBar(view, CAcqGenDlgBar::IDC_START);
        const bool started = g_eAcqState == eAcqRecording;
        const bool done = started && PumpUntil([] { return g_eAcqState == eAcqIdle; });
        m_Lib.SetPaced(false);
        return done;
    }
};

// A stereo source of 41 frames at 10 kHz: both outputs are used, the clock is 10 kHz, and the board
// plays 40 frames (the last sample is left out) whose codes are the source's millivolts as volts;
// with "Only use visible data" it plays the 15 frames from 1.0 ms that the source's view shows.
TEST_F(StimWaveTest, PlaysAnOpenDocumentOnTheOutputs)
{
    CDataDoc* source = OpenSource("stim.wav", 2, 10000, 41);
    ASSERT_NE(source, nullptr);
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    page->m_pChannels->SetIntValue(1, true);
    cAcqPropPageStimWav* wave = ChooseWaveform(page);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(doc.m_nOutputType, 2);
    EXPECT_FALSE(wave->isHidden());
    EXPECT_EQ(wave->m_pFile->text(), QStringLiteral("No output file defined."));
    EXPECT_FALSE(page->m_pUnits->isEnabled());

    QStringList listed;
    FileDef(wave, [&](CAcqOutputFile* d) {
        for (int i = 0; i < d->List()->count(); ++i) listed << d->List()->item(i)->text();
        PickRow(d, 0);
    });
    EXPECT_EQ(listed, QStringList{QStringLiteral("stim.wav")});   // not the recording itself
    EXPECT_EQ(doc.m_strOutputFile, source->GetPathName());
    EXPECT_EQ(wave->m_pFile->text(), QStringLiteral("stim.wav"));
    EXPECT_EQ(doc.m_nDACsInUse, 2);
    EXPECT_EQ(page->m_pChannels->GetIntValue(), 2);
    EXPECT_DOUBLE_EQ(doc.m_dOutputClockKHz, 10.0);
    const std::size_t shown = m_Host->messages.size();

    ASSERT_TRUE(RecordOnce(view)) << m_Host->LastMessage();
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();
    auto played = m_Lib.GetPlayedCodes();
    ASSERT_EQ(played.size(), 2u);
    ASSERT_EQ(played[0].size(), 40u);
    ASSERT_EQ(played[1].size(), 40u);
    for (int i = 0; i < 40; ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(played[std::size_t(c)][std::size_t(i)], StimWavCode(StimWavValue(c, i))) << c << " " << i;
    EXPECT_EQ(played[0][0], 0);
    EXPECT_EQ(played[0][1], 1638);
    EXPECT_EQ(played[1][3], 65535);   // 32.767 V is played as the top of the range
    EXPECT_EQ(played[1][39], 28039);
    EXPECT_EQ(m_Lib.GetDALevel(0), 32768);   // at rest afterwards

    // Only the source view's span of 1.0 to 2.5 ms: frames 10 to 24.
    CChildFrame* frame = m_Shell.MainFrame()->GetChildFrames(source).value(0);
    ASSERT_NE(frame, nullptr);
    auto* sourceView = frame->GetView()->findChild<CSkelmora*>();
    if (!sourceView) sourceView = qobject_cast<CSkelmora*>(frame->GetView());
    ASSERT_NE(sourceView, nullptr);
    ASSERT_EQ(sourceView->GetDocument(), source);
    sourceView->SetTimeWindow(CTimeWindow{1.0, 2.5});
    wave->m_pVisibleOnly->click();
    EXPECT_EQ(doc.m_bOutputVisibleOnly, 1);
    ASSERT_TRUE(RecordOnce(view)) << m_Host->LastMessage();
    played = m_Lib.GetPlayedCodes();
    ASSERT_EQ(played[0].size(), 15u);
    for (int i = 0; i < 15; ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(played[std::size_t(c)][std::size_t(i)], StimWavCode(StimWavValue(c, i + 10))) << c << " " << i;

    // Back to "Simple pulse": the chosen source is not played, the train is (none here: the rest level).
    for (QRadioButton* r : page->findChildren<QRadioButton*>())
        if (r->text() == QStringLiteral("Simple pulse")) r->click();
    ASSERT_TRUE(RecordOnce(view)) << m_Host->LastMessage();
    played = m_Lib.GetPlayedCodes();
    ASSERT_FALSE(played.empty());
    for (const std::int32_t code : played[0]) ASSERT_EQ(code, 32768);
}

// With only the recording open the chooser says so and nothing changes; OK without a choice asks
// for one and Cancel keeps the settings; a mono source at 10 kHz on a board that reaches 9,999.5 Hz
// uses one output and 9.9995 kHz after the note; a source file gone from the disk and closed is
// forgotten at the next start, which plays nothing.
TEST_F(StimWaveTest, RefusalsTheRateNoteAndAMissingSource)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    page->m_pChannels->SetIntValue(2, true);
    page->m_pClock->setValue(20.0);
    cAcqPropPageStimWav* wave = ChooseWaveform(page);
    ASSERT_NE(wave, nullptr);
    wave->m_pFileDef->click();   // the chooser ends by itself
    EXPECT_EQ(m_Host->LastMessage(), "There are no compatible files currently open in the main display.\nAbandoning.");
    EXPECT_TRUE(doc.m_strOutputFile.empty());
    EXPECT_EQ(doc.m_nDACsInUse, 2);
    EXPECT_DOUBLE_EQ(doc.m_dOutputClockKHz, 20.0);

    CDataDoc* source = OpenSource("mono.wav", 1, 10000, 21);
    ASSERT_NE(source, nullptr);
    bool stayedOpen = false;
    FileDef(wave, [&](CAcqOutputFile* d) {
        ClickDialogButton(d, QDialogButtonBox::Ok);
        stayedOpen = d->isVisible();
        ClickDialogButton(d, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_Host->LastMessage(), "No file selected as source for output.");
    EXPECT_TRUE(doc.m_strOutputFile.empty());
    EXPECT_EQ(doc.m_nDACsInUse, 2);
    EXPECT_DOUBLE_EQ(doc.m_dOutputClockKHz, 20.0);

    m_Lib.Spec().m_dBaseClockHz = 19999.0;
    FileDef(wave, [](CAcqOutputFile* d) { PickRow(d, 0); });
    m_Lib.Spec().m_dBaseClockHz = 0.0;
    EXPECT_EQ(m_Host->LastMessage(), "NOTE: the output frequency cannot be set exactly to that specified in the file. "
                                     "The output timing will not exactly match the file.");
    EXPECT_EQ(doc.m_strOutputFile, source->GetPathName());
    EXPECT_EQ(doc.m_nDACsInUse, 1);
    EXPECT_NEAR(doc.m_dOutputClockKHz, 9.9995, 1e-9);
    EXPECT_NEAR(page->m_pClock->value(), 9.9995, 1e-3);

    // The source closed and its file deleted: the start forgets it and plays nothing.
    const std::string path = doc.m_strOutputFile;
    for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(source)) f->CloseQuietly();
    Pump(20);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    page->m_pClock->setValue(10.0);
    const std::size_t shown = m_Host->messages.size();
    ASSERT_TRUE(RecordOnce(view)) << m_Host->LastMessage();
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();
    EXPECT_TRUE(doc.m_strOutputFile.empty());
    const auto played = m_Lib.GetPlayedCodes();
    EXPECT_TRUE(played.empty() || played[0].empty());
    EXPECT_EQ(doc.GetNumSamples(0), 501);   // the recording itself went on
}

// Monitor's command in trigger mode 1 (the bar hides its button in this mode): two episodes of 0.05 s
// one second apart (the timer's ticks given by the test) are shown and stored nowhere; "MONITOR MODE"
// shows through the series and the bar counts the episodes; the recording made before is cleared, as
// Start clears it, and the time limit stays.
TEST_F(StimWaveTest, MonitorRunsATimedSeriesWithoutStoring)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    ASSERT_TRUE(RecordOnce(view)) << m_Host->LastMessage();
    ASSERT_EQ(doc.GetNumSamples(0), 501);
    doc.m_nTrigMode = 1;
    doc.m_nEpisodeInterval = 1;
    doc.m_nEpisodeCount = 2;
    view->GetDlgBar()->UpdateControls();
    QWidget* monitor = view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_MONITOR);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isHidden());
    QLabel* mode = view->GetRecGenPage()->m_pMonitor;
    m_Lib.SetPaced(true);
    QTimer* timer = view->GetSeriesTimer();
    const std::size_t shown = m_Host->messages.size();
    ClickBar(view, CAcqGenDlgBar::IDC_MONITOR);
    ASSERT_EQ(g_eAcqState, eAcqWaitNext) << m_Host->LastMessage();
    EXPECT_TRUE(view->IsSeriesMonitored());
    EXPECT_FALSE(mode->isHidden());
    timer->stop();
    view->OnSeriesTimer();
    view->OnSeriesTimer();
    ASSERT_EQ(g_eAcqState, eAcqEpisode);
    timer->stop();
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QStringLiteral("acquiring 1 of 2"));
    EXPECT_EQ(doc.GetNumSamples(0), 0);   // the earlier recording is gone
    EXPECT_DOUBLE_EQ(doc.m_dRecordSecs, 0.05);
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqWaitNext; }));
    EXPECT_EQ(view->GetEpisodesDone(), 1);
    EXPECT_FALSE(mode->isHidden());
    view->OnSeriesTimer();
    ASSERT_EQ(g_eAcqState, eAcqEpisode);
    timer->stop();
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QStringLiteral("acquiring 2 of 2"));
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    m_Lib.SetPaced(false);
    EXPECT_EQ(view->GetEpisodesDone(), 2);
    EXPECT_FALSE(view->IsSeriesMonitored());
    EXPECT_TRUE(mode->isHidden());
    EXPECT_EQ(doc.GetNumSamples(0), 0);
    EXPECT_TRUE(doc.HasNoData());
    EXPECT_DOUBLE_EQ(doc.m_dRecordSecs, 0.05);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();
}
