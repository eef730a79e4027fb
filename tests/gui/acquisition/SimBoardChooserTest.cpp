// The simulated board the chooser offers, as a user without hardware gets it: File > Record/Stimulate
// > DT board (or > Refractory protocol), "Simulated board (demonstration)" picked in the chooser, no
// board swapped in. It runs by itself in real time: a recording of 2 s holds the frames of that time
// with the board's own values and saves through File > Save; the refractory protocol's automatic
// search finds the nerve's threshold; an armed recording starts at the board's periodic trigger; a
// pulse train on output 1 is read back on input 1. And every kind of recording, saved from its
// window's bar, opens again with each of its traces shown on an axis of its own.
#include "SimBoardChooserFixture.h"

// 2 channels at 10 kHz from Start until Stop 2 s later: the frames stored are the board's clock over
// the time between the clicks, within two buffers (100 ms each), less what the board skipped after a
// stall; each is the board's code for that channel and frame; File > Save writes the recording,
// which opens with both traces shown and the same values.
TEST_F(SimBoardChooserTest, SimulatedBoardFromTheChooserRecordsTwoSecondsAndSavesThroughFileSave)
{
    CDTGenAcqView* view = OpenBoard(2, 60.0);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    EXPECT_TRUE(m_bOffered);
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.m_strDeviceName, kDemoName.toStdString());
    CSimBoardLib& board = DTSimBoard();
    const std::uint64_t skippedBefore = board.GetSkippedFrames();

    const Clock::time_point t0 = Clock::now();
    Click(view, CAcqGenDlgBar::IDC_START);
    const Clock::time_point t1 = Clock::now();
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    PumpFor([&] { return Clock::now() - t0 >= std::chrono::seconds(2); }, 5.0);
    EXPECT_GT(view->GetFramesShown(), 0u);   // the live display ran
    const Clock::time_point t2 = Clock::now();
    Click(view, CAcqGenDlgBar::IDC_STOP);
    const Clock::time_point t3 = Clock::now();
    ASSERT_EQ(g_eAcqState, eAcqIdle);

    const double rate = 10000.0, buffer = 1000.0;
    const std::int64_t n = doc.GetNumSamples(0);
    const double skipped = double(board.GetSkippedFrames() - skippedBefore);
    EXPECT_EQ(n % 1000, 0);   // whole buffers
    EXPECT_LE(double(n), rate * Seconds(t3 - t0));
    // Short of the clock by at most the buffer being filled and one due but not yet handed over when
    // Stop came (a late hand-over shorter than a buffer is not a stall, so it is not counted skipped).
    EXPECT_GE(double(n) + skipped + 2 * buffer, rate * Seconds(t2 - t1));
    ASSERT_GT(n, 0);
    std::vector<float> expected[2];
    for (int ch = 0; ch < 2; ++ch)
        for (std::int64_t f = 0; f < n; ++f)
            expected[ch].push_back(ChooserMillivolts(board.DemoSineCode(ch, std::uint64_t(f))));
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<float> got(static_cast<std::size_t>(n));
        doc.ReadSamples(ch, 0, int(n), got.data());
        EXPECT_EQ(got, expected[ch]) << "channel " << ch + 1;
    }

    // File > Save: the recording as the bar's "Save all" saves it; the window keeps it.
    QAction* save = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Save")});
    ASSERT_NE(save, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(save->isEnabled());
    m_Host->fileChoices.push_back({Path("two.skmr-rec")});
    OnNextModal([](QWidget* w) {
        if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
    });
    save->trigger();
    Pump(20);
    EXPECT_EQ(doc.GetNumSamples(0), n);
    EXPECT_FALSE(doc.IsModified());
    auto* rec = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(Path("two.skmr-rec")));
    ASSERT_NE(rec, nullptr) << m_Host->LastMessage();
    ASSERT_EQ(rec->GetNumTraces(), 2);
    ASSERT_EQ(rec->GetNumSamples(0), n);
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<float> got(static_cast<std::size_t>(n));
        rec->ReadSamples(ch, 0, int(n), got.data());
        EXPECT_EQ(got, expected[ch]) << "saved channel " << ch + 1;
    }
    CSkelmora* shown = ViewOf(rec);
    ASSERT_NE(shown, nullptr);
    for (int t = 0; t < 2; ++t) EXPECT_TRUE(shown->IsTraceVisible(t)) << t;
    EXPECT_NE(shown->GetTraceAxis(0), shown->GetTraceAxis(1));
}

// The automatic search at 10 Hz on the nerve of output 1: the first sweeps (1, 1, 1.5, 2 V) pass
// without a spike, the trial of 2.5 V at 15 ms (2.5 x 0.961 > 2 V; 2 V x 0.961 is not) fires it,
// and the search counts its spike there; the board saw the spike in that sweep.
TEST_F(SimBoardChooserTest, SimulatedBoardFromTheChooserFindsTheRefractoryThreshold)
{
    auto* view = OpenThroughChooser<CDTRefrAcqView>("Refractory protocol");
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    view->GetStimPage()->m_pSearch[1]->click();
    CAcqDoc& doc = view->GetAcqDocument();
    ASSERT_EQ(doc.m_eInterface, eIfDTRefrAuto);
    doc.m_fTrialRate = 10.0f;
    doc.m_fTrialRate2 = 10.0f;
    view->GetStimPage()->InitFromDoc();
    const std::size_t seenBefore = DTSimBoard().GetStimuliSeen().size();
    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_NE(g_eAcqState, eAcqIdle) << m_Host->LastMessage();
    const CRefrProtocol& protocol = view->GetProtocol();
    EXPECT_TRUE(PumpFor([&] { return protocol.GetTotalSpikes() > 0 || g_eAcqState == eAcqIdle; }, 20.0));
    Click(view, CAcqGenDlgBar::IDC_STOP);
    ASSERT_EQ(protocol.GetTotalSpikes(), 1) << m_Host->LastMessage();
    std::vector<float> amps;
    int spikeAt = -1;
    for (int k = 0; k < protocol.GetNumSweeps(); ++k) {
        cSweep s;
        ASSERT_TRUE(protocol.GetSweep(k, s));
        amps.push_back(s.m_fTrialAmp);
        if (s.m_Colour == doc.m_SpikeColour && spikeAt < 0) spikeAt = k;
    }
    ASSERT_EQ(spikeAt, 4);
    EXPECT_EQ(std::vector<float>(amps.begin(), amps.begin() + 5), (std::vector<float>{1.0f, 1.0f, 1.5f, 2.0f, 2.5f}));
    const std::vector<cSimStimulusSeen> seen = DTSimBoard().GetStimuliSeen();
    ASSERT_GE(seen.size(), seenBefore + 5);
    const cSimStimulusSeen& fired = seen[seenBefore + 4];
    EXPECT_TRUE(fired.m_bSpike);
    EXPECT_FLOAT_EQ(float(fired.m_dTrialVolts), 2.5f);
    EXPECT_NEAR(fired.m_dIntervalMs, 14.0, 1e-9);
}

// External trigger: Arm waits; the board's trigger input pulses every 2 s, and the armed recording
// starts at the first pulse after the arming: 0.5 s of 1 channel at 10 kHz, the board's values.
TEST_F(SimBoardChooserTest, SimulatedBoardFromTheChooserStartsATriggeredRecording)
{
    CDTGenAcqView* view = OpenBoard(1, 0.5);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    view->GetSheetBar()->SetActivePage(view->GetTrigPage());
    view->GetTrigPage()->m_pMode[2]->click();
    CAcqDoc& doc = view->GetAcqDocument();
    ASSERT_EQ(doc.m_nTrigMode, 2);
    EXPECT_FALSE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_ARM)->isHidden());
    const Clock::time_point armed = Clock::now();
    Click(view, CAcqGenDlgBar::IDC_ARM);
    ASSERT_EQ(g_eAcqState, eAcqArmed) << m_Host->LastMessage();
    EXPECT_EQ(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_ARM)->property("text").toString(),
              QStringLiteral("Disarm"));
    ASSERT_TRUE(PumpFor([] { return g_eAcqState == eAcqTriggered; }, 5.0));
    ASSERT_TRUE(PumpFor([] { return g_eAcqState == eAcqIdle; }, 5.0));
    const Clock::time_point trigger = DTSimBoard().GetLastTriggerTime();
    EXPECT_GE(trigger, armed);
    EXPECT_LE(Seconds(trigger - armed), 2.1);
    ASSERT_EQ(doc.GetNumSamples(0), 5001);
    for (const int f : {0, 2500, 5000})
        EXPECT_FLOAT_EQ(doc.GetSampleValue(0, f), ChooserMillivolts(DTSimBoard().DemoSineCode(0, std::uint64_t(f))))
            << f;
}

// A train on output 1 (3 pulses of 5 ms at 1.5 V from 10 ms, 20 ms apart; below the nerve's 2 V) is
// read back on input 1 within the board's noise (200 codes, 61 mV); input 2 keeps its sine.
TEST_F(SimBoardChooserTest, SimulatedBoardFromTheChooserLoopsAPulseTrainBack)
{
    CDTGenAcqView* view = OpenBoard(2, 0.3);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqPropPageStim* page = view->GetStimPage();
    ASSERT_NE(page, nullptr);
    view->GetSheetBar()->SetActivePage(page);
    SetOutputTrain(*page, 10.0, 20.0, 5.0, 1.5, 3);
    CAcqDoc& doc = view->GetAcqDocument();
    ASSERT_EQ(doc.m_nDACsInUse, 1);
    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    ASSERT_TRUE(PumpFor([] { return g_eAcqState == eAcqIdle; }));
    ASSERT_EQ(doc.GetNumSamples(0), 3001);
    for (int f = 0; f < 3001; ++f) {
        const bool on = f >= 100 && f < 550 && (f - 100) % 200 < 50;
        EXPECT_NEAR(doc.GetSampleValue(0, f), on ? 1500.0 : 0.0, 62.0) << "input 1, frame " << f;
    }
    for (const int f : {0, 120, 1500, 3000})
        EXPECT_FLOAT_EQ(doc.GetSampleValue(1, f), ChooserMillivolts(DTSimBoard().DemoSineCode(1, std::uint64_t(f))))
            << "input 2, frame " << f;
}

// Each kind of recording window records from the bar and saves through the bar's Save: the file,
// opened again, shows every trace, each on an axis of its own.
TEST_F(SimBoardChooserTest, EveryRecordingKindReopensWithItsTracesShown)
{
    CFakeArduino::cScript script;
    script.m_bPaced = true;
    CFakeArduino arduino(script);
    const auto oldInput = CMicAcqView::InputFactory();
    CMicAcqView::InputFactory() = [] {
        std::vector<std::uint8_t> bytes(200 * 1024);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7);
        return std::make_unique<CFileAudioInput>(bytes, 4.0);
    };
    const auto record = [](CAcqView* view) {
        Click(view, CAcqGenDlgBar::IDC_START);
        return g_eAcqState != eAcqIdle && PumpFor([] { return g_eAcqState == eAcqIdle; });
    };
    // 0.5 s from the sound input, mono or stereo.
    const auto recordSound = [&](bool stereo) -> CAcqView* {
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                           QStringLiteral("Microphone input")});
        m_Shell.Commands().UpdateAll();
        item->trigger();
        auto* view = m_Shell.MainFrame()->GetActiveChildFrame()->GetView()->findChild<CMicAcqView*>();
        if (!view) return nullptr;
        if (stereo) {
            view->GetQualityPage()->m_pStereo[1]->setChecked(true);
            view->GetQualityPage()->Apply();
        }
        view->GetAcqDocument().m_nSweepMode = 1;
        view->GetAcqDocument().m_dRecordSecs = 0.5;
        view->GetRecPage()->InitFromDoc();
        return record(view) ? view : nullptr;
    };
    struct SKind {
        const char* name;
        int traces;
        std::function<CAcqView*()> recordIn;   // the window, with its recording made
    };
    const SKind kinds[] = {
        {"board", 2,
         [&]() -> CAcqView* {
             CDTGenAcqView* view = OpenBoard(2, 0.2);
             return view && record(view) ? view : nullptr;
         }},
        {"Arduino", 4,
         [&]() -> CAcqView* {
             WhenShown<CComPortID>([&arduino](CComPortID* d) {
                 d->Combo()->setEditText(QString::fromStdString(arduino.SlavePath()));
                 d->accept();
             });
             QAction* item =
                 FindMenuItem(m_Shell.MainFrame(),
                              {QStringLiteral("File"), QStringLiteral("Record/Stimulate"), QStringLiteral("Arduino")});
             m_Shell.Commands().UpdateAll();
             item->trigger();
             auto* view = m_Shell.MainFrame()->GetActiveChildFrame()->GetView()->findChild<CArdAcqView*>();
             if (!view) return nullptr;
             CAcqPropPageArdRec* page = view->GetRecPage();
             page->m_pNumChan->setCurrentIndex(3);
             page->OnNumChanChosen(3);
             page->m_pRate->setCurrentIndex(9);   // 1 kHz
             page->m_pSweep[1]->setChecked(true);
             page->m_pTimeLimit->setText(QStringLiteral("0.3"));
             return page->Apply() && record(view) ? view : nullptr;
         }},
        {"sound, stereo", 2, [&]() -> CAcqView* { return recordSound(true); }},
        {"sound, mono", 1, [&]() -> CAcqView* { return recordSound(false); }},
        {"refractory", 2,
         [&]() -> CAcqView* {
             auto* view = OpenThroughChooser<CDTRefrAcqView>("Refractory protocol");
             if (!view) return nullptr;
             view->GetSheetBar()->SetActivePage(view->GetChanPage());
             view->GetChanPage()->m_pOn[1]->click();   // channels 1 and 2
             Click(view, CAcqGenDlgBar::IDC_START);    // Try
             if (!PumpFor([view] { return view->GetNumSweeps() == 1 && g_eAcqState == eAcqIdle; })) return nullptr;
             Click(view, CAcqGenDlgBar::IDC_STOP);   // Accept
             return view;
         }},
    };
    for (const SKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        CAcqView* view = kind.recordIn();
        ASSERT_NE(view, nullptr) << m_Host->LastMessage();
        const std::string path = Path(std::string(kind.name).substr(0, 5) + std::to_string(kind.traces) + ".skmr-rec");
        m_Host->fileChoices.push_back({path});
        OnNextModal([](QWidget* w) {
            if (auto* d = qobject_cast<CFileComment*>(w)) d->accept();
        });
        const int save = view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_SAVE_MENU)->isHidden()
                             ? CAcqGenDlgBar::IDC_SAVE
                             : CAcqGenDlgBar::IDC_SAVE_MENU;
        Click(view, save);
        Pump(20);
        ASSERT_TRUE(std::filesystem::exists(path)) << m_Host->LastMessage();
        // Every window goes, the saved one too; the file opens again.
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
        QuietOpen = 1;
        CDocument* doc = m_Shell.OpenDocumentFile(path);
        QuietOpen = 0;
        ASSERT_NE(doc, nullptr) << m_Host->LastMessage();
        auto* rec = dynamic_cast<CAcqDoc*>(doc);
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->GetNumTraces(), kind.traces);
        EXPECT_GT(rec->GetNumSamples(0), 0);
        CSkelmora* shown = ViewOf(doc);
        ASSERT_NE(shown, nullptr);
        std::set<int> axes;
        for (int t = 0; t < kind.traces; ++t) {
            EXPECT_TRUE(shown->IsTraceVisible(t)) << "trace " << t + 1;
            axes.insert(shown->GetTraceAxis(t));
        }
        EXPECT_EQ(int(axes.size()), kind.traces);
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
    CMicAcqView::InputFactory() = oldInput;
}
