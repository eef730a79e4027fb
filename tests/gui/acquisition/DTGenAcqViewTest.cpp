// The general board recording through File > Record/Stimulate > DT board on a simulated board
// paced in real time: the chooser and the capabilities, a recording of 4 channels with a stimulus
// train whose codes the board played, the outputs at rest afterwards; a cancelled choice leaves no
// window.
#include "DTGenAcqFixture.h"
#include "HelpTopicTestUtil.h"
#include "support/SmallRecording.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstring>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqPropPage16Chan.h"
#include "acquisition/AcqPropPageRecGen.h"
#include "acquisition/AcqPropPageTrig.h"
#include "acquisition/AcqScopeDlg.h"
#include "acquisition/dt/DTAcqView.h"
#include "acquisition/dt/DTBoardDlgs.h"
#include "acquisition/dt/SimBoardLib.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "acquisition/stimulus/AcqPropPageStimAdv.h"
#include "acquisition/stimulus/PulseSequencer.h"
#include "app/ChildFrame.h"
#include "app/Globals.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "doc/Marker.h"
#include "kit/FileComment.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/PropSheetBar.h"
#include "view/TimeWindow.h"

// 4 channels at 0.1 ms for 0.3 s with a train on output 1 (pulses of 5 ms at 2 V from 10 ms, 20 ms
// apart): 3,001 frames of the board's codes are stored; the board played 32,768 (0 V) and 39,321
// (trunc(12 x 65,536 / 20), 2 V) at the samples of the train; afterwards output 1 rests at 0 V.
TEST_F(DTGenAcqViewTest, RecordsFourChannelsWithAStimulusTrainThroughTheMenu)
{
    QString note, model, channels;
    WhenShown<CDTBoard>([&](CDTBoard* d) {
        note = d->Note()->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden");
        EXPECT_EQ(d->Combo()->currentText().toStdString(), m_Lib.Spec().m_strName);
        ClickDialogButton(d, QDialogButtonBox::Ok);
        WhenShown<CAcqHardware>([&](CAcqHardware* h) {
            model = h->Field(2544)->text();
            channels = h->Field(2532)->text();
            ClickDialogButton(h, QDialogButtonBox::Ok);
        });
    });
    QAction* item = RecordItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(model.toStdString(), m_Lib.Spec().m_strName);
    EXPECT_EQ(channels, QStringLiteral("16 / 8"));
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();   // the window opens without a complaint

    CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
    ASSERT_NE(frame, nullptr);
    auto* view = frame->GetView()->findChild<CDTGenAcqView*>();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.GetTitle(), "DT data acquisition");
    EXPECT_EQ(doc.m_fADCMax, 10.0f);
    EXPECT_EQ(doc.m_nDACBits, 16);

    for (int k = 0; k < 4; ++k) doc.m_bChanOn[std::size_t(k)] = 1;
    doc.SetSampleInterval(0.1);
    doc.m_dRecordSecs = 0.3;
    doc.m_nSweepMode = 1;
    view->GetRecGenPage()->InitFromDoc();   // the shown page, applied at the start, shows them
    // The train on the Output page: count 3, delay 10, interval 20, duration 5, amplitude 2 V.
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    SetOutputTrain(*page, 10.0, 20.0, 5.0, 2.0, 3);
    ASSERT_EQ(doc.m_nDACsInUse, 1);
    ASSERT_EQ(doc.m_arOutputPulses[0].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const COutputPulse& p = *doc.m_arOutputPulses[0][std::size_t(i)];
        EXPECT_EQ(p.m_fDelay, 10.0f + 20.0f * float(i));
        EXPECT_EQ(p.m_fPlateau, 5.0f);
        EXPECT_EQ(p.m_fAmplitude, 2.0f);
        EXPECT_EQ(p.m_fRampOn + p.m_fRampOff, 0.0f);
        EXPECT_FALSE(p.IsSequenced());
    }
    m_Lib.SetPaced(true);
    auto* start = qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_START));
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_eAcqState != eAcqIdle && std::chrono::steady_clock::now() < end) Pump(10);
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    m_Lib.SetPaced(false);

    EXPECT_EQ(doc.GetNumTraces(), 4);
    ASSERT_EQ(doc.GetNumSamples(0), 3001);
    // Stored frames are the board's codes: offset binary over +-10 V, shown in mV.
    for (const int f : {0, 1, 2999, 3000})
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_FLOAT_EQ(doc.GetSampleValue(ch, f),
                            (float(GenViewCode(ch, std::uint64_t(f))) * 20.0f / 65536.0f - 10.0f) * 1000.0f)
                << ch << " " << f;
    const auto played = m_Lib.GetPlayedCodes();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_EQ(played[0].size(), 560u);   // the stimulus lasts 50 + 5 + 1 ms: 560 samples
    for (const auto& [s, code] : std::vector<std::pair<int, int>>{{0, 32768},
                                                                  {99, 32768},
                                                                  {100, 39321},
                                                                  {149, 39321},
                                                                  {150, 32768},
                                                                  {300, 39321},
                                                                  {549, 39321},
                                                                  {550, 32768},
                                                                  {559, 32768}})
        EXPECT_EQ(played[0][std::size_t(s)], code) << "sample " << s;
    EXPECT_EQ(m_Lib.GetDALevel(0), 32768);

    // Count 0 removes the channel's pulses.
    page->m_pSimple->m_pCount->SetIntValue(0, true);
    EXPECT_TRUE(doc.m_arOutputPulses[0].empty());
}

// The board's window comes to the front over a maximised recording, active and maximised like it.
TEST_F(DTGenAcqViewTest, NewWindowComesToTheFrontOverAMaximisedDocument)
{
    QuietOpen = 1;
    CMainFrame* main = m_Shell.MainFrame();
    ASSERT_TRUE(ShowActive(main));
    ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir)), nullptr);
    CChildFrame* data = main->GetActiveChildFrame();
    ASSERT_NE(data, nullptr);
    data->showMaximized();
    CDTGenAcqView* view = OpenBoardWindow();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    Pump(20);
    const QList<CChildFrame*> frames = main->GetChildFrames(nullptr);
    ASSERT_EQ(frames.size(), 2);
    CChildFrame* rec = frames[0] == data ? frames[1] : frames[0];
    EXPECT_TRUE(rec->isAncestorOf(view));
    EXPECT_EQ(main->GetActiveChildFrame(), rec);
    EXPECT_EQ(main->MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), rec);
    EXPECT_TRUE(rec->isMaximized());
}

// Cancel in the chooser: no window, no document left.
TEST_F(DTGenAcqViewTest, CancelledChoiceLeavesNoWindow)
{
    WhenShown<CDTBoard>([](CDTBoard* d) { ClickDialogButton(d, QDialogButtonBox::Cancel); });
    QAction* item = RecordItem();
    ASSERT_NE(item, nullptr);
    item->trigger();
    Pump(50);
    EXPECT_TRUE(m_Shell.MainFrame()->GetChildFrames(nullptr).isEmpty());
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());
    EXPECT_FALSE(m_Lib.IsOpen());
}

// A series of 2 episodes 1 s apart, the timer's ticks given by the test: the first tick counts
// down, the second starts episode 1 (the timer then ticks every second), the tick one second later
// starts episode 2; after it the series ends. An episode still running when the next is due ends
// the series with its message.
TEST_F(DTGenAcqViewTest, TimerSeriesRecordsItsEpisodes)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_nTrigMode = 1;
    doc.m_nEpisodeInterval = 1;
    doc.m_nEpisodeCount = 2;
    m_Lib.SetPaced(true);
    QTimer* timer = view->GetSeriesTimer();
    const std::size_t shown = m_Host->messages.size();
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqWaitNext) << m_Host->LastMessage();
    EXPECT_EQ(timer->interval(), 1);
    timer->stop();
    view->OnSeriesTimer();
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QStringLiteral("next: 1 of 2, countdown 1"));
    view->OnSeriesTimer();
    ASSERT_EQ(g_eAcqState, eAcqEpisode);
    EXPECT_EQ(timer->interval(), 1000);
    timer->stop();
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QStringLiteral("acquiring 1 of 2"));
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqWaitNext; }));
    EXPECT_EQ(doc.GetNumSamples(0), 501);
    EXPECT_EQ(view->GetEpisodesDone(), 1);
    view->OnSeriesTimer();
    ASSERT_EQ(g_eAcqState, eAcqEpisode);
    timer->stop();
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QStringLiteral("acquiring 2 of 2"));
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    EXPECT_EQ(view->GetEpisodesDone(), 2);
    EXPECT_EQ(doc.GetNumSamples(0), 501);
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();

    // Episodes of 5 s every second: the second is due while the first still runs.
    doc.m_dRecordSecs = 5.0;
    doc.m_nEpisodeCount = 3;
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    timer->stop();
    view->OnSeriesTimer();
    view->OnSeriesTimer();
    ASSERT_EQ(g_eAcqState, eAcqEpisode);
    timer->stop();
    view->OnSeriesTimer();
    EXPECT_EQ(g_eAcqState, eAcqIdle);
    EXPECT_EQ(m_Host->LastMessage(),
              "Problem: your Repeat interval is too short for this episode Record time. Stopping repeats.");
    EXPECT_FALSE(timer->isActive());
    m_Lib.SetPaced(false);
}

// File > Hardware capabilities. External trigger: Arm then Disarm before a trigger returns to idle;
// a trigger records and stores; with automatic re-arm the view is armed again after it.
TEST_F(DTGenAcqViewTest, ArmDisarmAndAutomaticRearm)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // File > Hardware capabilities shows the board's capabilities again.
    QAction* caps =
        FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Hardware capabilities")});
    ASSERT_NE(caps, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(caps->isEnabled());
    QString model;
    WhenShown<CAcqHardware>([&](CAcqHardware* h) {
        model = h->Field(2544)->text();
        ClickDialogButton(h, QDialogButtonBox::Ok);
    });
    caps->trigger();
    EXPECT_EQ(model.toStdString(), m_Lib.Spec().m_strName);

    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_nTrigMode = 2;
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);
    ASSERT_EQ(g_eAcqState, eAcqArmed) << m_Host->LastMessage();
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_ARM), QStringLiteral("Disarm"));
    Pump(50);
    EXPECT_EQ(g_eAcqState, eAcqArmed);   // no trigger, no block
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);
    EXPECT_EQ(g_eAcqState, eAcqIdle);
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_ARM), QStringLiteral("Arm"));

    // A trigger: the recording is stored and the view goes idle.
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);
    ASSERT_EQ(g_eAcqState, eAcqArmed);
    m_Lib.FireTrigger();
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    EXPECT_EQ(doc.GetNumSamples(0), 501);
    for (const int f : {0, 500})
        EXPECT_FLOAT_EQ(doc.GetSampleValue(1, f),
                        (float(GenViewCode(1, std::uint64_t(f))) * 20.0f / 65536.0f - 10.0f) * 1000.0f);
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_ARM), QStringLiteral("Arm"));

    // With automatic re-arm the view is armed again after the triggered recording.
    doc.m_bAutoRearm = 1;
    doc.m_dRecordSecs = 0.3;   // long enough to see the triggered state
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);
    ASSERT_EQ(g_eAcqState, eAcqArmed);
    m_Lib.FireTrigger();
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqTriggered; }));
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqArmed; }));
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_ARM), QStringLiteral("Disarm"));
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);
    EXPECT_EQ(g_eAcqState, eAcqIdle);
    m_Lib.SetPaced(false);
}

// The pulse editor on the Output page: one pulse of 5 ms at 1 V from 10 ms whose amplitude steps by
// 1 V a recording. Two recordings play 1 V (code trunc(11 x 65,536 / 20) = 36,044) and then 2 V
// (39,321) from sample 100; the sequence count shows 2 afterwards.
TEST_F(DTGenAcqViewTest, SequencedPulseStepsFromOneRecordingToTheNext)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    page->m_pChannels->SetIntValue(1, true);
    page->m_pClock->setValue(10.0);
    auto* advanced = page->findChild<QGroupBox*>(QStringLiteral("StimType"))->findChildren<QRadioButton*>().at(1);
    advanced->click();
    ASSERT_EQ(doc.m_nOutputType, 1);
    cAcqPropPageStimAdv* editor = page->m_pAdvanced;
    ASSERT_FALSE(editor->isHidden());
    editor->m_pDelay->SetFloatValue(10.0f, true);
    editor->m_pPlateau->SetFloatValue(5.0f, true);
    editor->m_pAmplitude->SetFloatValue(1.0f, true);
    editor->OnAdd();
    editor->m_pPulse->SetIntValue(1, true);
    // The bar shows the sequence count only while a pulse is sequenced.
    const auto countShown = [view] {
        return !view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_SEQ_COUNT)->isHidden() &&
               !view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_SEQ_LABEL)->isHidden();
    };
    EXPECT_FALSE(countShown());
    WhenShown<CDTOutputPulseSequencer>([](CDTOutputPulseSequencer* d) {
        d->m_pAmplitude->setText(QStringLiteral("1"));
        d->accept();
    });
    editor->OnSequencer();
    ASSERT_TRUE(doc.m_arOutputPulses[0][0]->IsSequenced());
    EXPECT_TRUE(countShown());
    editor->m_pPause->click();   // the counter runs
    ASSERT_EQ(doc.m_bSequencePaused, 0);

    m_Lib.SetPaced(true);
    for (const int code : {36044, 39321}) {
        m_Lib.ClearPlayed();
        ClickBar(view, CAcqGenDlgBar::IDC_START);
        ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
        ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
        const auto played = m_Lib.GetPlayedCodes();
        ASSERT_EQ(played.size(), 1u);
        ASSERT_GT(played[0].size(), 150u);
        EXPECT_EQ(played[0][99], 32768);
        EXPECT_EQ(played[0][100], code);
        EXPECT_EQ(played[0][149], code);
        EXPECT_EQ(played[0][150], 32768);
    }
    m_Lib.SetPaced(false);
    EXPECT_EQ(doc.m_nSequenceIndex, 2);
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_SEQ_COUNT), QStringLiteral("2"));
    // The editor shows the pulse as the next recording will play it.
    EXPECT_FLOAT_EQ(editor->m_pAmplitude->GetFloatValue(), 3.0f);
}

// The bar and the File menu's saves follow the recording: idle without a recording, Start, Monitor
// and Arm's place only; recording and monitoring, Stop only; idle with a recording, its saves too;
// armed, Disarm only. A greyed button's click does nothing. "Time done (s)" counts the seconds shown.
TEST_F(DTGenAcqViewTest, BarAndSaveCommandsFollowTheRecordingState)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    const auto menu = [this](const char* item) {
        QAction* a = FindMenuItem(m_Shell.MainFrame(),
                                  {QStringLiteral("File"), QStringLiteral("Save Data"), QString::fromLatin1(item)});
        m_Shell.Commands().UpdateAll();
        return a && a->isEnabled();
    };
    const auto state = [&](const char* what, bool start, bool stop, bool monitor, bool save) {
        SCOPED_TRACE(what);
        const auto on = [view](int id) { return view->GetDlgBar()->Control(id)->isEnabled(); };
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_START), start);
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_STOP), stop);
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_MONITOR), monitor);
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_SAVE_MENU), save);
        EXPECT_EQ(menu("All"), save);
        EXPECT_EQ(menu("Visible"), save);
    };
    state("idle, nothing recorded", true, false, true, false);
    ClickBar(view, CAcqGenDlgBar::IDC_STOP);   // greyed: nothing happens
    EXPECT_EQ(g_eAcqState, eAcqIdle);
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();

    doc.m_dRecordSecs = 1.2;
    view->GetRecGenPage()->InitFromDoc();
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    EXPECT_EQ(view->GetRecGenPage()->m_pTimeDone->text(), QStringLiteral("0"));
    state("recording", false, true, false, false);
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    EXPECT_EQ(view->GetRecGenPage()->m_pTimeDone->text(), QStringLiteral("1"));
    state("idle with a recording", true, false, true, true);

    ClickBar(view, CAcqGenDlgBar::IDC_MONITOR);
    ASSERT_EQ(g_eAcqState, eAcqMonitor) << m_Host->LastMessage();
    state("monitoring", false, true, false, false);
    ClickBar(view, CAcqGenDlgBar::IDC_STOP);
    state("after monitoring", true, false, true, false);

    doc.m_nTrigMode = 2;
    view->GetDlgBar()->UpdateControls();
    EXPECT_TRUE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_ARM)->isEnabled());
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);
    ASSERT_EQ(g_eAcqState, eAcqArmed) << m_Host->LastMessage();
    state("armed", false, false, false, false);
    EXPECT_TRUE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_ARM)->isEnabled());
    ClickBar(view, CAcqGenDlgBar::IDC_ARM);   // Disarm
    EXPECT_EQ(g_eAcqState, eAcqIdle);
    m_Lib.SetPaced(false);
}

// The bar shows the controls that suit the save mode and the trigger mode chosen on the pages:
// Monitor only with a manual save and a manual single shot; Arm in Start's place with the external
// trigger; the Save button with Done and the status text in the Save menu's place for a manual append.
TEST_F(DTGenAcqViewTest, BarShowsTheControlsOfTheSaveAndTriggerModes)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    struct Case {
        int save, trigger;
        bool monitor, start, arm, saveMenu, saveButton, done, msg;
    } cases[] = {
        {0, 0, true, true, false, true, false, false, false},
        {0, 1, false, true, false, true, false, false, true},    // "Timer repeat"
        {0, 2, false, false, true, true, false, false, false},   // "External trigger"
        {1, 0, false, true, false, false, true, true, true},
        {1, 1, false, true, false, false, true, false, true},
        {1, 2, false, false, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "save " << c.save << ", trigger " << c.trigger);
        view->GetSheetBar()->SetActivePage(view->GetRecGenPage());
        view->GetRecGenPage()->m_pSave[std::size_t(c.save)]->click();
        view->GetSheetBar()->SetActivePage(view->GetTrigPage());
        view->GetTrigPage()->m_pMode[std::size_t(c.trigger)]->click();
        ASSERT_EQ(doc.m_nSaveMode, c.save);
        ASSERT_EQ(doc.m_nTrigMode, c.trigger);
        const auto shown = [view](int id) { return !view->GetDlgBar()->Control(id)->isHidden(); };
        EXPECT_EQ(shown(CAcqGenDlgBar::IDC_MONITOR), c.monitor);
        EXPECT_EQ(shown(CAcqGenDlgBar::IDC_START), c.start);
        EXPECT_EQ(shown(CAcqGenDlgBar::IDC_ARM), c.arm);
        EXPECT_EQ(shown(CAcqGenDlgBar::IDC_SAVE_MENU), c.saveMenu);
        EXPECT_EQ(shown(CAcqGenDlgBar::IDC_SAVE), c.saveButton);
        EXPECT_EQ(shown(CAcqGenDlgBar::IDC_DONE), c.done);
        EXPECT_EQ(shown(CAcqGenDlgBar::IDC_MSG), c.msg);
    }
}

// A click on the trigger mode already chosen keeps it chosen: the page always shows one mode.
TEST_F(DTGenAcqViewTest, ClickingTheChosenTriggerModeKeepsItChosen)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqPropPageTrig* page = view->GetTrigPage();
    view->GetSheetBar()->SetActivePage(page);
    for (const int mode : {1, 0}) {
        QRadioButton* radio = page->m_pMode[std::size_t(mode)];
        for (int n = 0; n < 2; ++n) radio->click();
        EXPECT_TRUE(radio->isChecked()) << mode;
        EXPECT_EQ(view->GetAcqDocument().m_nTrigMode, mode);
        EXPECT_EQ(page->m_pInterval->isEnabled(), mode == 1);
    }
}

// The Acquisition page follows what the window does: "Trig scope" opens the scope dialog and is
// cleared when the dialog is closed; a monitor run shows its limit of a day (86,400 s) with "MONITOR
// MODE", and its stop puts the page's own limit back.
TEST_F(DTGenAcqViewTest, AcquisitionPageFollowsTheScopeDialogAndTheMonitorRun)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqPropPageRecGen* page = view->GetRecGenPage();
    view->GetSheetBar()->SetActivePage(page);
    page->m_pTrigScope->click();
    ASSERT_NE(view->GetScopeDlg(), nullptr);
    view->GetScopeDlg()->close();   // its close box acts as its Close
    Pump(20);
    EXPECT_EQ(view->GetScopeDlg(), nullptr);
    EXPECT_FALSE(page->m_pTrigScope->isChecked());

    ASSERT_EQ(page->m_pTimeLimit->text(), QStringLiteral("0.05"));
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_MONITOR);
    ASSERT_EQ(g_eAcqState, eAcqMonitor) << m_Host->LastMessage();
    EXPECT_EQ(page->m_pTimeLimit->text(), QStringLiteral("86400"));
    EXPECT_FALSE(page->m_pMonitor->isHidden());
    ClickBar(view, CAcqGenDlgBar::IDC_STOP);
    m_Lib.SetPaced(false);
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    EXPECT_EQ(page->m_pTimeLimit->text(), QStringLiteral("0.05"));
    EXPECT_DOUBLE_EQ(view->GetAcqDocument().m_dRecordSecs, 0.05);
    EXPECT_TRUE(page->m_pMonitor->isHidden());
}

// File > Save Data > Visible saves the window shown (the recording stays); the bar's Save all saves
// it whole and clears the window; a window of this program holding the board is named when another
// asks for it; F1 on the Trigger page opens its own topic; the status text starts empty.
TEST_F(DTGenAcqViewTest, SavesVisibleThenAllAndNamesTheWindowHoldingTheBoard)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_nSaveMode = 1;
    view->GetDlgBar()->UpdateControls();
    EXPECT_FALSE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_MSG)->isHidden());
    EXPECT_EQ(BarText(view, CAcqGenDlgBar::IDC_MSG), QString());
    doc.m_nSaveMode = 0;
    view->GetDlgBar()->UpdateControls();

    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    m_Lib.SetPaced(false);
    ASSERT_EQ(doc.GetNumSamples(0), 501);
    view->SetTimeWindow(CTimeWindow{10.0, 30.0});   // frames 100 to 300
    doc.GetDisplaySettingsFromView(view);           // the window of the user's active view

    const std::string dir = m_Dir.path().toStdString();
    m_Host->fileChoices.push_back({dir + "/visible.skmr-rec"});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    QAction* visible = FindMenuItem(m_Shell.MainFrame(),
                                    {QStringLiteral("File"), QStringLiteral("Save Data"), QStringLiteral("Visible")});
    ASSERT_NE(visible, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(visible->isEnabled());
    visible->trigger();
    Pump(20);
    auto* part = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(dir + "/visible.skmr-rec"));
    ASSERT_NE(part, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(part->GetNumSamples(0), 201);
    EXPECT_FLOAT_EQ(part->GetSampleValue(1, 0), doc.GetSampleValue(1, 100));
    EXPECT_EQ(doc.GetNumSamples(0), 501);   // the recording stays

    m_Host->fileChoices.push_back({dir + "/all.skmr-rec"});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    view->GetDlgBar()->GetSaveButton()->click();
    Pump(20);
    auto* all = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(dir + "/all.skmr-rec"));
    ASSERT_NE(all, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(all->GetNumSamples(0), 501);
    EXPECT_TRUE(doc.HasNoData());   // the bar's whole save clears the window
    EXPECT_FALSE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_SAVE_MENU)->isEnabled());

    // The refractory protocol asks for the same board: the window that holds it is named.
    const std::size_t shown = m_Host->messages.size();
    WhenShown<CDTBoard>([](CDTBoard* d) { ClickDialogButton(d, QDialogButtonBox::Ok); });
    QAction* refr = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                       QStringLiteral("Refractory protocol")});
    ASSERT_NE(refr, nullptr);
    refr->trigger();
    Pump(20);
    ASSERT_GT(m_Host->messages.size(), shown);
    EXPECT_EQ(m_Host->messages[shown].text,
              "The board " + m_Lib.Spec().m_strName +
                  " is in use by the recording window \"DT data acquisition\" of this program.\nClose that window "
                  "to use the board here.");

    view->GetSheetBar()->SetActivePage(view->GetTrigPage());
    const QStringList topics = HelpTopicsOfF1([&] { QTest::keyClick(view->GetTrigPage(), Qt::Key_F1); });
    EXPECT_EQ(topics, QStringList{QStringLiteral("acq-trigger")});
}

namespace {

// Messages are recorded and answered; the open documents are the program's.
class COpenDocsHost : public CScriptedHost {
public:
    explicit COpenDocsHost(IHost& program) : m_Program(program) {}
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Program.FindOpenDocument(path); }

private:
    IHost& m_Program;
};

}   // namespace

// Saving onto a recording file that is open in the program (the last save, opened after saving) is
// refused with the overwrite message: the open window and the file keep the first recording, and the
// new one stays in its window to be saved under another name.
TEST_F(DTGenAcqViewTest, SavingOntoARecordingOpenHereIsRefused)
{
    m_Host.reset();
    m_Host = std::make_unique<COpenDocsHost>(*m_Shell.QtHost());
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    const auto record = [&] {
        m_Lib.SetPaced(true);
        ClickBar(view, CAcqGenDlgBar::IDC_START);
        const bool stopped = PumpUntil([] { return g_eAcqState == eAcqIdle; });
        m_Lib.SetPaced(false);
        return stopped;
    };
    const std::string path = m_Dir.path().toStdString() + "/first.skmr-rec";
    const auto saveAll = [&] {
        m_Host->fileChoices.push_back({path});
        OnNextModal([](QWidget* w) {
            if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
        });
        view->GetDlgBar()->GetSaveButton()->click();
        Pump(20);
    };
    ASSERT_TRUE(record());
    saveAll();
    auto* first = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(path));
    ASSERT_NE(first, nullptr) << m_Host->LastMessage();
    const float firstValue = first->GetSampleValue(1, 0);

    m_Lib.SetGenerator([](int ch, std::uint64_t frame) {
        return std::int32_t((40000u + std::uint64_t(ch) * 100u + frame) & 0xFFFFu);
    });
    ASSERT_TRUE(record());
    const float secondValue = doc.GetSampleValue(1, 0);
    ASSERT_NE(secondValue, firstValue);
    const std::size_t before = m_Host->messages.size();
    saveAll();
    ASSERT_GT(m_Host->messages.size(), before);
    EXPECT_EQ(m_Host->messages[before].text,
              "Unable to overwrite existing file first.skmr-rec.\nIf the file is open, close it and re-save, or save "
              "to a different file name.");
    EXPECT_EQ(m_Host->LastMessage(), "Could not save file.");
    EXPECT_FALSE(doc.HasNoData());
    EXPECT_FLOAT_EQ(doc.GetSampleValue(1, 0), secondValue);
    QuietOpen = 1;
    CAcqDoc onDisk;
    ASSERT_TRUE(onDisk.OnOpenDocument(path));
    QuietOpen = 0;
    EXPECT_FLOAT_EQ(onDisk.GetSampleValue(1, 0), firstValue);
    EXPECT_EQ(m_Shell.DocManager().FindDocumentExact(path), first);
}

// Closing the window of an unsaved recording (or exiting the program) asks with Save offered; Yes
// saves it as the bar's "Save all" does. A recording saved by File > Save is no longer unsaved:
// switching a channel off then clears it without asking.
TEST_F(DTGenAcqViewTest, UnsavedRecordingIsOfferedForSavingAndSavedOneGoesWithoutAsking)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    m_Lib.SetPaced(false);
    ASSERT_TRUE(doc.IsModified());

    // Save through File > Save, then switch channel 2 off: no question, the recording goes.
    const std::string dir = m_Dir.path().toStdString();
    m_Host->fileChoices.push_back({dir + "/kept.skmr-rec"});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    QAction* save = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Save")});
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    Pump(20);
    ASSERT_FALSE(doc.IsModified()) << m_Host->LastMessage();
    ASSERT_FALSE(doc.HasNoData());
    CAcqPropPage16Chan* chans = view->GetChanPage();
    view->GetSheetBar()->SetActivePage(chans);
    const std::size_t before = m_Host->messages.size();
    chans->m_pOn[1]->click();
    EXPECT_EQ(m_Host->messages.size(), before) << m_Host->LastMessage();
    EXPECT_TRUE(doc.HasNoData());

    // A new recording, unsaved: closing its window asks, with Save offered; Yes saves it.
    view->GetSheetBar()->SetActivePage(view->GetRecGenPage());
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    m_Lib.SetPaced(false);
    const auto askedWithSave = [this](std::size_t from) {
        bool asked = false;
        for (std::size_t i = from; i < m_Host->messages.size(); ++i)
            asked = asked || (m_Host->messages[i].text ==
                                  "You have made changes to \"DT data acquisition\" which have not been saved." &&
                              (m_Host->messages[i].type & 0xF) == MB_YESNOCANCEL);
        return asked;
    };
    // Exiting the program asks the same; Cancel keeps the program and the recording.
    const std::size_t beforeExit = m_Host->messages.size();
    m_Host->answers.push_back(IDCANCEL);
    EXPECT_FALSE(m_Shell.CanCloseAllDocuments());
    EXPECT_TRUE(askedWithSave(beforeExit));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.HasNoData());
    const std::size_t beforeClose = m_Host->messages.size();
    m_Host->answers.push_back(IDYES);
    m_Host->fileChoices.push_back({dir + "/onclose.skmr-rec"});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    CChildFrame* frame = m_Shell.MainFrame()->GetChildFrames(&doc).value(0);
    ASSERT_NE(frame, nullptr);
    frame->close();
    Pump(20);
    EXPECT_TRUE(askedWithSave(beforeClose));
    auto* saved = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(dir + "/onclose.skmr-rec"));
    ASSERT_NE(saved, nullptr) << m_Host->LastMessage();
    EXPECT_EQ(saved->GetNumTraces(), 1);
    EXPECT_EQ(saved->GetNumSamples(0), 501);
}

// Typed during a recording, a letter drops a marker labelled with it at the time stored so far (a
// whole number of the board's 100 ms blocks); a plus sign drops none. The keys reach the window
// from Start on, whatever control held the keyboard before.
TEST_F(DTGenAcqViewTest, LetterTypedWhileRecordingBecomesAMarker)
{
    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    doc.m_dRecordSecs = 1.0;
    view->GetRecGenPage()->InitFromDoc();
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    view->GetRecGenPage()->m_pTrigScope->setFocus();   // stays enabled while recording
    QApplication::processEvents();
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    ASSERT_TRUE(PumpUntil([view] { return view->GetRecorder().GetStorage().GetStoredBytes() > 0; }));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a+"));
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    m_Lib.SetPaced(false);
    ASSERT_EQ(doc.GetNumMarkers(), 1);
    const CMarker* mark = doc.GetMarker(0);
    EXPECT_EQ(mark->m_Label, "a");
    EXPECT_GT(mark->m_Time, 0.0);
    EXPECT_LE(mark->m_Time, 1000.0);
    EXPECT_NEAR(std::fmod(mark->m_Time + 1e-6, 100.0), 0.0, 1e-3);
}

// Refractory protocol asked for while the board window holds the board: after the message naming that
// window, the board window is still the active one, so that File > Close closes it and not the
// recording opened before it.
TEST_F(DTGenAcqViewTest, BoardInUseLeavesTheBoardWindowActive)
{
    QuietOpen = 1;
    CMainFrame* main = m_Shell.MainFrame();
    ASSERT_TRUE(ShowActive(main));
    CDocument* data = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir));
    ASSERT_NE(data, nullptr);
    CDTGenAcqView* view = OpenBoardWindow();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CChildFrame* board = main->GetActiveChildFrame();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->isAncestorOf(view));
    CDocument* recording = board->GetDocument();

    WhenShown<CDTBoard>([](CDTBoard* d) { ClickDialogButton(d, QDialogButtonBox::Ok); });
    QAction* refractory = FindMenuItem(
        main, {QStringLiteral("File"), QStringLiteral("Record/Stimulate"), QStringLiteral("Refractory protocol")});
    ASSERT_NE(refractory, nullptr);
    m_Shell.Commands().UpdateAll();
    refractory->trigger();
    Pump(20);
    EXPECT_EQ(m_Host->LastMessage().rfind("The board Simulated board (demonstration) is in use by the recording "
                                          "window \"DT data acquisition\"",
                                          0),
              0u)
        << m_Host->LastMessage();
    EXPECT_EQ(main->GetChildFrames(nullptr).size(), 2);
    EXPECT_EQ(main->GetActiveChildFrame(), board);

    QAction* close = FindMenuItem(main, {QStringLiteral("File"), QStringLiteral("Close")});
    ASSERT_NE(close, nullptr);
    m_Shell.Commands().UpdateAll();
    close->trigger();
    Pump(20);
    const std::vector<CDocument*> open = m_Shell.DocManager().GetAllDocuments();
    EXPECT_NE(std::find(open.begin(), open.end(), data), open.end());
    EXPECT_EQ(std::find(open.begin(), open.end(), recording), open.end());
}

// A pulse delayed far beyond what the output can count (1e30 ms): Start says so once and the
// recording runs with nothing played, rather than playing a few samples of nothing silently.
TEST_F(DTGenAcqViewTest, AStimulusTooLongToPlayIsRefusedAloud)
{
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CDTGenAcqView* view = OpenBoardWindow();
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    doc.SetSampleInterval(0.1);
    doc.m_dRecordSecs = 0.1;
    doc.m_nSweepMode = 1;
    view->GetRecGenPage()->InitFromDoc();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    SetOutputTrain(*page, 1e30, 20.0, 5.0, 2.0, 1);
    ASSERT_EQ(doc.m_arOutputPulses[0].size(), 1u);
    m_Lib.SetPaced(true);
    auto* start = qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_START));
    ASSERT_NE(start, nullptr);
    const std::size_t said = m_Host->messages.size();
    start->click();
    ASSERT_EQ(m_Host->messages.size(), said + 1);
    EXPECT_EQ(m_Host->messages.back().text,
              "The stimulus lasts too long to be played: shorten its pulses' delays or times.");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_eAcqState != eAcqIdle && std::chrono::steady_clock::now() < end) Pump(10);
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    m_Lib.SetPaced(false);
    EXPECT_EQ(doc.GetNumSamples(0), 1001);
    for (const auto& out : m_Lib.GetPlayedCodes()) EXPECT_TRUE(out.empty()) << out.size();
}
