// The general board recording through File > Record/Stimulate > DT board on a simulated board
// paced in real time: the chooser and the capabilities, a recording of 4 channels with a stimulus
// train whose codes the board played, the outputs at rest afterwards; a cancelled choice leaves no
// window.
#include "DTGenAcqFixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <chrono>
#include <cstring>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqPropPageRecGen.h"
#include "acquisition/dt/DTAcqView.h"
#include "acquisition/dt/DTBoardDlgs.h"
#include "acquisition/dt/SimBoardLib.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"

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
    page->m_pChannels->setValue(1);
    page->m_pClock->setValue(10.0);
    cAcqPropPageStimSimple* train = page->m_pSimple;
    train->m_pDelay->setValue(10.0);
    train->m_pInterval->setValue(20.0);
    train->m_pDuration->setValue(5.0);
    train->m_pAmplitude->setValue(2.0);
    train->m_pCount->setValue(3);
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
    train->m_pCount->setValue(0);
    EXPECT_TRUE(doc.m_arOutputPulses[0].empty());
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
