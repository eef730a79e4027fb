// Hill-valley analysis and the rhythm detectors through their menu items on the shared WAV fixture
// (471,308 samples at 0.1 ms, raw integer values).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "events/detect/EventHillAnalysis.h"
#include "events/detect/EventHillPreviewWnd.h"
#include "events/detect/EventOsc.h"
#include "events/detect/EventRhythmDetect.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/HistWithCursors.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/SpinButton.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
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

// A run over a stretch with no hill (samples 56052 - 56061 of the recording only fall) writes no
// event: the destination's earlier events go, and nothing is reported.
TEST_F(HillRhythmMenuTest, HillValleyRunWithoutHillsEmptiesTheChannel)
{
    auto* dlg = OpenItem<CEventHillAnalysis>("Hill-valley analysis", kEventHillAnalysis);
    ASSERT_NE(dlg, nullptr);
    dlg->m_pDestEdit->SetChan(2, true);
    Pump();
    dlg->m_pAnalyseButton->click();
    Pump();
    ASSERT_GT(m_Doc->GetNumEvents(2), 0);
    m_View->SetTimeWindow({5605.2, 5606.2});
    Pump();
    ASSERT_EQ(dlg->PreviewData().size(), 10u);
    m_Host->messages.clear();
    dlg->m_pAnalyseButton->click();
    Pump();
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->messages.front().text;
    EXPECT_EQ(m_Doc->GetNumEvents(2), 0);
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
    EXPECT_TRUE(dlg->m_pUseRegularity->isChecked());
    EXPECT_FALSE(dlg->m_pUseRegularity->isEnabled());   // the regularity search always runs
    dlg->m_pWindow->SetIntValue(9, true);
    emit dlg->m_pWindow->GetSpin()->DeltaPos(1);   // the spin's up arrow: 10 intervals
    EXPECT_EQ(dlg->Settings().m_nWindow, 10);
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

// "Autoscl Y" starts ticked: the opened dialog's graph scales both axes to the preview, so that
// intervals of 30 ms and their CV show without touching the box.
TEST_F(HillRhythmMenuTest, RhythmInEventsGraphScalesFromTheStart)
{
    m_View->SetTimeWindow({0.0, 2000.0});
    Pump();
    for (int k = 0; k < 60; ++k) {
        const int at = k * 300 + (k % 2 == 0 ? 0 : 30);   // intervals of 33 and 27 ms
        m_Doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(at, at + 1, 0.0f, 0, 0));
    }
    auto* dlg = OpenItem<CEventRhythmDetect>("Rhythm in events", kEventRhythmDetect);
    ASSERT_NE(dlg, nullptr);
    dlg->m_pSourceEdit->SetChan(0, true);
    Pump();
    ASSERT_EQ(dlg->Intervals().Count(), 59);
    EXPECT_TRUE(dlg->m_pAutoscale->isChecked());
    dlg->Graph()->repaint();
    // The CV of alternating 27 and 33 ms over 20 intervals: sd 3.0779 (ddof 1) / mean 30 = 0.1026.
    EXPECT_GE(dlg->Graph()->GetYMax(), 33.0);
    EXPECT_LT(dlg->Graph()->GetY2Max(), 10.0);
    EXPECT_GE(dlg->Graph()->GetY2Max(), 0.1026);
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
    // The scope's buttons: gain up narrows the range by half, up moves it down a fifth, autoscale
    // fits the samples again.
    const float max0 = dlg->Scope()->GetMax(), min0 = dlg->Scope()->GetMin();
    dlg->m_pScopeButton[2]->click();
    EXPECT_FLOAT_EQ(dlg->Scope()->GetMax() - dlg->Scope()->GetMin(), (max0 - min0) / 2);
    dlg->m_pScopeButton[0]->click();
    EXPECT_FLOAT_EQ(dlg->Scope()->GetMax(), max0 - (max0 - min0) / 4 - (max0 - min0) / 10);
    dlg->m_pScopeButton[4]->click();
    const auto [lo, hi] = std::minmax_element(dlg->Scope()->GetSamples().begin(), dlg->Scope()->GetSamples().end());
    EXPECT_EQ(dlg->Scope()->GetMax(), *hi);
    EXPECT_EQ(dlg->Scope()->GetMin(), *lo);
    // The coefficient graph's appearance: joined, symbol 1, size 0 and black at first; then unjoined
    // crosses of size 4 in the chosen colour, no grid, y fitted to the coefficients.
    ASSERT_EQ(dlg->Graph()->GetNumSeries(), 1);
    const auto& series = dlg->Graph()->Data().Series(0);
    EXPECT_EQ(series.m_bJoined, 1);
    EXPECT_EQ(series.m_nSymbol, 1);
    EXPECT_EQ(series.m_nSymbolSize, 0);
    EXPECT_EQ(series.m_Colour, COLORREF(0));
    dlg->m_pLine->click();
    Enter(dlg->m_pSymbol, "3");
    Enter(dlg->m_pSymbolSize, "4");
    dlg->m_pGrid->click();
    dlg->m_pAutoY->click();
    EXPECT_EQ(dlg->Graph()->Data().Series(0).m_bJoined, 0);
    EXPECT_EQ(dlg->Graph()->Data().Series(0).m_nSymbol, 3);
    EXPECT_EQ(dlg->Graph()->Data().Series(0).m_nSymbolSize, 4);
    const auto [clo, chi] =
        std::minmax_element(std::begin(dlg->PreviewWindow().acf), std::end(dlg->PreviewWindow().acf));
    EXPECT_LE(dlg->Graph()->GetYMin(), *clo);
    EXPECT_GE(dlg->Graph()->GetYMax(), *chi);
    EXPECT_LT(dlg->Graph()->GetYMax() - dlg->Graph()->GetYMin(), 2.0);
    COLORREF chosen = 0;
    WhenShown<CChooseColour>([&chosen](CChooseColour* c) {
        chosen = c->GetSwatch(10)->GetColour();   // blue
        c->GetSwatch(10)->click();
    });
    dlg->m_pColour->click();
    EXPECT_NE(chosen, COLORREF(0));
    EXPECT_EQ(dlg->Graph()->Data().Series(0).m_Colour, chosen);
    EXPECT_EQ(dlg->m_pColour->GetColour(), chosen);
    // "Copy" > "Copy text": the lags and coefficients.
    dlg->m_pCopy->Action(ID_GRAPH_COPY_TEXT)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), dlg->Graph()->GetDataAsText());
    EXPECT_FALSE(QApplication::clipboard()->text().isEmpty());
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

// The preview start takes times from 0 to 1e9 ms: 1e9 lies past the end of the recording, and a
// time outside that range is refused.
TEST_F(HillRhythmMenuTest, RhythmInDataPreviewStartBeyondTheRecording)
{
    auto* dlg = OpenItem<CEventOsc>("Rhythm in data", kEventOsc);
    ASSERT_NE(dlg, nullptr);
    m_Host->messages.clear();
    Enter(dlg->m_pPreviewStart, "1e9");
    Pump();
    ASSERT_FALSE(m_Host->messages.empty());
    EXPECT_EQ(m_Host->messages.back().text, "You have gone beyond the end of the file.");
    CMessageCatcher catcher;   // the refusals of the edit's range
    for (const char* text : {"-5", "1e308"}) {
        const int seen = int(catcher.texts.size());
        Enter(dlg->m_pPreviewStart, text);
        ASSERT_TRUE(catcher.WaitFor(seen + 1)) << text;
        EXPECT_EQ(catcher.Last().toStdString(), "Please enter a number between 0 and 1e+09.") << text;
    }
    dlg->close();
    Pump();
}

// The histogram's Ln Y check and a merge cursor dragged with the mouse; the swatches beside the
// settings show the preview's colours.
TEST_F(HillRhythmMenuTest, HillValleyHistogramLnYCursorDragAndSwatches)
{
    auto* dlg = OpenItem<CEventHillAnalysis>("Hill-valley analysis", kEventHillAnalysis);
    ASSERT_NE(dlg, nullptr);
    Enter(dlg->m_pAbs, "-1000000");
    CHistWithCursors* hist = dlg->Histogram();
    const bool ln = dlg->m_pLnY->isChecked();
    dlg->m_pLnY->click();
    EXPECT_EQ(hist->GetDrawStyle(), ln ? 0 : 1);
    EXPECT_EQ(hist->GetYMin(), ln ? 0.0 : -0.5);
    dlg->m_pLnY->click();
    EXPECT_EQ(hist->GetDrawStyle(), ln ? 1 : 0);
    EXPECT_EQ(hist->GetYMin(), ln ? -0.5 : 0.0);

    // Merge cursor from 500 to a quarter of the plot's width: the setting, its edit and the preview
    // follow.
    if (dlg->m_pAutoscaleX->isChecked()) dlg->m_pAutoscaleX->click();
    hist->SetXMin(0);
    hist->SetXMax(2000);
    Enter(dlg->m_pMerge, "500");
    const std::size_t before = dlg->PreviewEvents().size();
    hist->resize(400, 300);
    hist->repaint();
    const CRect plot = hist->GetPlotRect();
    const int y = (plot.top + plot.bottom) / 2;
    const int from = hist->DataToClient(500.0, 0.0).x;
    const int to = plot.left + plot.Width() / 4;
    QTest::mousePress(hist, Qt::LeftButton, {}, QPoint(from, y));
    QTest::mouseMove(hist, QPoint(to, y));
    QTest::mouseRelease(hist, Qt::LeftButton, {}, QPoint(to, y));
    const double expected = 2000.0 * double(to - plot.left) / double(plot.Width());
    EXPECT_NEAR(dlg->Settings().m_fMergeFoothills, expected, 1e-3);
    EXPECT_NEAR(dlg->m_pMerge->text().toDouble(), expected, 1e-2);
    EXPECT_LE(dlg->PreviewEvents().size(), before);   // more foothills merged

    for (int k = 0; k < 5; ++k) {
        const QImage swatch = dlg->m_pSwatch[k]->grab().toImage();
        EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), CEventHillPreviewWnd::MarkColour(k)) << k;
    }
    dlg->close();
    Pump();
}

// 5,000,002 samples of 0 at 1 ms (flat: the preview has nothing to find, only the sample count matters).
class HillLongRecordingTest : public ShellTest {
protected:
    HillLongRecordingTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        class CLongDoc : public CDataDoc {
        public:
            CLongDoc()
            {
                SetNumTraces(1);
                SetSampleInterval(1.0);
                SetNumSamples(5000002);
                SetTraceMax(0, 100.0);
                SetTraceMin(0, -100.0);
                SetTraceFlag(0, 1);
            }
            void FillCacheBlock() override
            {
                cBlockRange r;
                if (!BeginCacheBlock(r)) return;
                std::fill_n(CacheRow(0), r.count, 0.0f);
                EndCacheBlock();
            }
        } doc;
        doc.SetDisplayStartTime(0.0);
        doc.SetDisplayEndTime(1000.0);
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "long.skmr-dat").string();
        CAtomicFile file(path);
        CArchive ar(file, CArchive::store);
        doc.WriteFloatHeader(ar);
        doc.WriteAllTraceSamples(ar);
        doc.WriteFloatTailAll(ar);
        ar.Close();
        file.Commit();
        CDocument* d = m_Shell.OpenDocumentFile(path);
        ASSERT_NE(d, nullptr);
        m_View = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
        ASSERT_NE(m_View, nullptr);
    }
    CSkelmora* m_View = nullptr;
};

// A visible stretch of 5,000,000 samples is previewed; 5,000,001 brings the notice and the preview
// keeps what it held.
TEST_F(HillLongRecordingTest, PreviewLimitOfFiveMillionSamples)
{
    m_View->SetTimeWindow({0.0, 5000000.0});
    Pump();
    m_Shell.Commands().UpdateAll();
    QAction* a =
        FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("Event edit"), QStringLiteral("Hill-valley analysis")});
    ASSERT_NE(a, nullptr);
    a->trigger();
    Pump();
    auto* dlg = qobject_cast<CEventHillAnalysis*>(m_Shell.Commands().Host().OwnedWindow(kEventHillAnalysis));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->PreviewData().size(), 5000000u);
    QString notice;
    WhenShown<CNotifyNoShowAgain>([&notice](CNotifyNoShowAgain* n) {
        notice = n->m_Text;
        n->accept();
    });
    m_View->SetTimeWindow({0.0, 5000001.0});
    Pump();
    EXPECT_EQ(notice, "Cannot preview more than 5 million samples. Expand main display if you want to see a preview");
    EXPECT_EQ(dlg->PreviewData().size(), 5000000u);
    dlg->close();
    Pump();
}

// A window too short for the lag stops the preview: the coefficient graph's red caption asks for a
// change, broken between its words to the plot's width so that it shows whole at the window's size.
TEST_F(HillRhythmMenuTest, RhythmInDataCaptionShowsWholeInItsGraph)
{
    auto* dlg = OpenItem<CEventOsc>("Rhythm in data", kEventOsc);
    ASSERT_NE(dlg, nullptr);
    Enter(dlg->m_pWindow, "1");   // a 1-ms window: shorter than twice the lag
    Pump();
    CXYGraph* graph = dlg->Graph();
    EXPECT_EQ(graph->Caption(), QStringLiteral("Change a parameter to recalculate correlation"));
    graph->repaint();
    const QRect caption = graph->CaptionRect();
    EXPECT_TRUE(graph->rect().contains(caption))
        << "caption at " << caption.left() << ".." << caption.right() << " in a graph " << graph->width() << " wide";
    dlg->close();
    Pump();
}

}   // namespace
