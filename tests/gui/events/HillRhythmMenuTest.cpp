// Hill-valley analysis and the rhythm detectors through their menu items on the shared WAV fixture
// (471,308 samples at 0.1 ms, raw integer values).
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/EventChan.h"
#include "events/detect/EventHillAnalysis.h"
#include "events/detect/EventHillPreviewWnd.h"
#include "events/detect/EventOsc.h"
#include "events/detect/EventRhythmDetect.h"
#include "graphs/HistWithCursors.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "scopes/SimpleScope.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

class HillRhythmMenuTest : public ShellTest {
protected:
    HillRhythmMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!skmtest::HaveFixtures()) GTEST_SKIP() << "no shared fixtures";
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        const std::string path = skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav";
        CDocument* d = m_Shell.OpenDocumentFile(path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_NE(m_Doc, nullptr);
        m_View = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
        ASSERT_NE(m_View, nullptr);
        // Samples 94800 - 95199 visible.
        m_View->SetTimeWindow({9480.0, 9520.0});
        Pump();
    }
    template <typename D>
    D* OpenItem(const char* text, EOwnedWnd slot)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("Event edit"), QString::fromLatin1(text)});
        if (!a || !a->isEnabled()) return nullptr;
        a->trigger();
        Pump();
        return qobject_cast<D*>(m_Shell.Commands().Host().OwnedWindow(slot));
    }
    static void Enter(QLineEdit* e, const char* text)
    {
        e->setText(QString::fromLatin1(text));
        if (auto* enter = qobject_cast<CEditEnter*>(e)) emit enter->KillFocus(0);
    }
    CDataDoc* m_Doc = nullptr;
    CSkelmora* m_View = nullptr;
};

}   // namespace

// The preview and the run agree with the engine's scipy reference on this stretch: 106 peaks between
// troughs (scipy.signal.find_peaks), shorter-side robust s.d. 321.7247
// (scipy.stats.median_abs_deviation(scale='normal')).
TEST_F(HillRhythmMenuTest, HillValleyPreviewStatisticsAndAnalyse)
{
    auto* dlg = OpenItem<CEventHillAnalysis>("Hill-valley analysis", kEventHillAnalysis);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(OpenItem<CEventHillAnalysis>("Hill-valley analysis", kEventHillAnalysis), dlg);   // one of its kind
    ASSERT_EQ(dlg->PreviewData().size(), 400u);
    EXPECT_EQ(dlg->PreviewFirst(), 94800);
    dlg->m_pDestEdit->SetChan(2, true);
    Pump();
    Enter(dlg->m_pAbs, "-1000000");
    EXPECT_EQ(dlg->PreviewEvents().size(), 106u);
    for (const auto& [a, b] : dlg->PreviewEvents()) {
        EXPECT_GE(a, 0);
        EXPECT_LE(b, 400);
    }
    // Typing the same value again recomputes nothing.
    const int computed = dlg->PreviewCount();
    Enter(dlg->m_pMerge, "0");
    EXPECT_EQ(dlg->PreviewCount(), computed);

    // The merge threshold from statistics: 5 x the robust s.d. of the shorter sides.
    dlg->m_pUseSD[0]->click();
    EXPECT_TRUE(dlg->m_pMerge->isReadOnly());
    EXPECT_TRUE(dlg->m_pMult[0]->isEnabled());
    EXPECT_FALSE(dlg->m_pDrag[0]->isEnabled());
    EXPECT_NEAR(dlg->Settings().m_fMergeFoothills, 5 * 321.7246814157156, 0.05);
    EXPECT_LT(dlg->PreviewEvents().size(), 106u);   // small hills merged
    const std::size_t merged = dlg->PreviewEvents().size();

    // Durations: the duration cursors shown, the height cursors hidden.
    dlg->m_pHistShow[2]->click();
    EXPECT_EQ(dlg->Histogram()->GetTotal(), int(dlg->Durations().size()));

    dlg->m_pAnalyseButton->click();
    Pump();
    EXPECT_EQ(m_Doc->GetNumEvents(2), int(merged));
    EXPECT_EQ(m_Doc->GetEventChan(2)->GetType(), 10);
    EXPECT_EQ(m_Doc->GetEventChan(2)->GetName(), "Hill analysis");
    EXPECT_EQ(m_Doc->GetEventChan(2)->GetParentTrace(), 0);
    for (int i = 0; i < m_Doc->GetNumEvents(2); ++i) {
        EXPECT_EQ(m_Doc->GetEventStart(2, i), dlg->PreviewEvents()[std::size_t(i)].first + 94800);
        EXPECT_EQ(m_Doc->GetEventEnd(2, i), dlg->PreviewEvents()[std::size_t(i)].second + 94800);
    }
    dlg->close();
    Pump();
}

// Rhythm in events on events put every 10 ms into channel a of the recording, one of them 4 ms late:
// the windows that hold the late one are irregular, the rest form two episodes.
TEST_F(HillRhythmMenuTest, RhythmInEventsWritesEpisodes)
{
    m_View->SetTimeWindow({0.0, 2000.0});
    Pump();
    for (int k = 0; k < 150; ++k) {
        const int at = k * 100 + (k == 70 ? 40 : 0);
        m_Doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(at, at + 1, 0.0f, 0, 0));
    }
    auto* dlg = OpenItem<CEventRhythmDetect>("Rhythm in events", kEventRhythmDetect);
    ASSERT_NE(dlg, nullptr);
    dlg->m_pSourceEdit->SetChan(0, true);
    dlg->m_pDestEdit->SetChan(3, true);
    Pump();
    Enter(dlg->m_pWindow, "10");
    Enter(dlg->m_pMaxCV, "0.1");   // a window holding the late event has a CV of 0.12 or more
    // The preview: 149 intervals, 139 windows.
    EXPECT_EQ(dlg->Intervals().Count(), 149);
    EXPECT_EQ(dlg->Intervals().cv.size(), 139u);
    dlg->m_pAnalyseButton->click();
    Pump();
    // Windows 0-59 (intervals up to 69) are regular; 60-70 hold interval 69 or 70 (140 and 60 samples).
    const std::vector<std::pair<int, int>> expected = {{0, 6901}, {7100, 14901}};
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < m_Doc->GetNumEvents(3); ++i)
        got.emplace_back(m_Doc->GetEventStart(3, i), m_Doc->GetEventEnd(3, i));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(m_Doc->GetEventChan(3)->GetType(), 12);
    dlg->close();
    Pump();
}

// Rhythm in data over the visible second of the recording: the preview window's coefficients and
// the written channel (type 14, the periods in the values as the "Variable" display).
TEST_F(HillRhythmMenuTest, RhythmInDataPreviewAndAnalyse)
{
    m_View->SetTimeWindow({9000.0, 10000.0});
    Pump();
    auto* dlg = OpenItem<CEventOsc>("Rhythm in data", kEventOsc);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(OpenItem<CEventOsc>("Rhythm in data", kEventOsc), dlg);
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    // Opening sets the window to 3 x and the step to 1 x the longest period (10 ms = 100 lags).
    EXPECT_EQ(dlg->Settings().m_fWindow, 30.0f);
    EXPECT_EQ(dlg->PreviewStart(), 95000);   // "Sync": the middle of the visible window
    EXPECT_EQ(dlg->PreviewWindow().acf.size(), 100u);
    EXPECT_EQ(dlg->Scope()->GetSamples().size(), 300u);
    dlg->m_pRegion[CEventWndBaseSettings::kVisibleScreen]->click();
    Enter(dlg->m_pThresh, "0.1");
    dlg->m_pAnalyseButton->click();
    Pump();
    const CEventChan& chan = *m_Doc->GetEventChan(4);
    EXPECT_EQ(chan.GetType(), 14);
    EXPECT_EQ(chan.GetParentTrace(), 0);
    ASSERT_GT(chan.GetNumEvents(), 0);
    for (int i = 0; i < chan.GetNumEvents(); ++i) {
        EXPECT_GE(chan.GetEventStart(i), 90000);
        EXPECT_LE(chan.GetEventEnd(i), 100000);
        const float v = chan.GetEvent(i)->GetValue();
        EXPECT_TRUE(v == -0.1f || (v > 0.0f && v <= 10.0f)) << v;
    }
    dlg->close();
    Pump();
}
