// The rhythm analysis helper from Event analyse > Rhythm analysis helper on a recording made for the
// test: a 10 Hz rhythm of hills in trace 0 and the same cycles as events in channel 5, with planted
// faults (a missed cycle, a cycle split in two, a spurious event, a gap of two cycles), and a second
// cycle starting with another (an infinite frequency kept off the axes).
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <array>
#include <cmath>
#include <filesystem>

#include "../graphs/GraphTestSupport.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "doc/DataDoc.h"
#include "events/analysis/EventRhythmHelper.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/HistWithCursors.h"
#include "graphs/XYGraph.h"
#include "kit/EventChanEdit.h"
#include "kit/SpinButton.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

constexpr int kRhythmTestChan = 5;

// Cycle i of the clean rhythm (1 ms samples): start 1000 + 100 i + (7i mod 5) - 2, duration
// 40 + (3i mod 5) - 2. With faults: cycles 10, 50 and 51 missing, cycle 25 split (18 ms, a 4 ms gap,
// the rest), a spurious 5 ms cycle 70 ms into cycle 40.
std::vector<std::pair<int, int>> RhythmTestCycles(bool faults)
{
    std::vector<std::pair<int, int>> t;
    for (int i = 0; i < 60; ++i) {
        const int s = 1000 + 100 * i + (i * 7) % 5 - 2, d = 40 + (i * 3) % 5 - 2;
        if (faults && (i == 10 || i == 50 || i == 51)) continue;
        if (faults && i == 25) {
            t.emplace_back(s, s + 18);
            t.emplace_back(s + 22, s + d);
            continue;
        }
        t.emplace_back(s, s + d);
        if (faults && i == 40) t.emplace_back(s + 70, s + 75);
    }
    return t;
}

// 8,000 samples at 1 ms: a half sine over each faulty cycle, 0 between (0.5 at the first sample and
// the last ten). Extra events go into the channel besides the cycles.
void WriteRhythmRecording(const std::string& path, const std::vector<std::pair<int, int>>& extra = {})
{
    class CRhythmTestDoc : public CDataDoc {
    public:
        CRhythmTestDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(1.0);
            SetNumSamples(8000);
            SetTraceMax(0, 2.0);
            SetTraceMin(0, -1.0);
            SetTraceFlag(0, 1);
            m_Cycles = RhythmTestCycles(true);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) {
                const int i = r.start + k;
                // A falling start and a rise at the end give the first and last hills their troughs.
                float v = i == 0 || i >= 7990 ? 0.5f : 0.0f;
                for (const auto& [s, e] : m_Cycles)
                    if (i >= s && i < e) v = float(std::sin(M_PI * (i - s + 0.5) / (e - s)));
                CacheRow(0)[k] = v;
            }
            EndCacheBlock();
        }
        std::vector<std::pair<int, int>> m_Cycles;
    } doc;
    for (const auto& [s, e] : doc.m_Cycles)
        doc.EventChans().AddEvent(kRhythmTestChan, std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
    for (const auto& [s, e] : extra)
        doc.EventChans().AddEvent(kRhythmTestChan, std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(2000.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

std::vector<std::pair<int, int>> ChannelTable(const CDataDoc& doc, int chan)
{
    std::vector<std::pair<int, int>> t;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i)
        t.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
    return t;
}

std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

}   // namespace

class RhythmHelperMenuTest : public ShellTest {
protected:
    RhythmHelperMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "rhythm.skmr-dat").string();
        WriteRhythmRecording(m_Path);
        CDocument* d = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        QApplication::processEvents();
        m_View = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    CEventRhythmHelper* Open()
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Rhythm analysis helper"});
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CEventRhythmHelper*>(m_Shell.Commands().Host().OwnedWindow(kEventRhythmHelper));
    }
    // The helper on channel 5 in "Direct" mode.
    CEventRhythmHelper* OpenDirect()
    {
        CEventRhythmHelper* w = Open();
        if (!w) return nullptr;
        w->m_pRhythmChanEdit->SetChan(kRhythmTestChan, true);
        w->m_pSource[kRhythmDirect]->click();
        QApplication::processEvents();
        return w;
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
    CSkelmora* m_View = nullptr;
};

TEST_F(RhythmHelperMenuTest, DirectModeShowsTheRhythmAndItsHistogram)
{
    CEventRhythmHelper* w = OpenDirect();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rhythm analysis helper"));
    EXPECT_EQ(w->m_pCount->text(), QStringLiteral("59"));
    ASSERT_TRUE(w->Model().HasTrends());
    // Points, trend line and two limits in each graph.
    EXPECT_EQ(w->FreqGraph()->GetNumSeries(), 4);
    EXPECT_EQ(w->DurGraph()->GetNumSeries(), 4);
    EXPECT_GT(w->FitMetric(), 0.0f);
    // The outliers are tagged: at least the cycles around each fault.
    EXPECT_GE(m_Doc->GetEventChan(kRhythmTestChan)->CountEvents(1), 4);

    CHistWithCursors* h = w->Hist();
    EXPECT_TRUE(h->IsXMinLocked());
    EXPECT_TRUE(h->IsYMinLocked());
    EXPECT_EQ(h->GetXMin(), 0.0);

    // Periods in 10 bins over 0 - 250 ms: numpy.histogram(diff(starts), bins=10, range=(0, 250)),
    // numpy 1.24.2: [1, 1, 1, 22, 31, 0, 0, 1, 0, 0] (the 300 ms gap lies above the range).
    h->SetAutoScaleX(0, 0);
    h->SetXMin(0.0);
    h->SetXMax(250.0);
    h->SetNumBins(10, false);
    w->LoadHistogram();
    const std::valarray<float> counts = h->GetCounts();
    const float want[] = {1, 1, 1, 22, 31, 0, 0, 1, 0, 0};
    ASSERT_EQ(counts.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(counts[i], want[i]) << i;

    // "Hill-valley ht" outside hill-valley mode: an empty histogram.
    w->m_pHistType->setCurrentIndex(kRhythmHillValleyHt);
    w->LoadHistogram();
    EXPECT_EQ(h->GetTotal(), 0);

    // The histogram's x and y minima are 0 and stay there (durations and counts are never below 0),
    // also after a width fix of a manual scan.
    h->SetAutoScaleX(1, 0);
    w->m_pHistType->setCurrentIndex(0);
    w->LoadHistogram();
    w->m_pOutlierType[0]->click();
    w->m_pScan->click();
    ASSERT_TRUE(w->IsScanning());
    for (int i = 0; i < 3 && w->IsScanning(); ++i) w->m_pSkip->click();
    if (w->IsScanning()) w->m_pAccept->click();
    QApplication::processEvents();
    EXPECT_EQ(h->GetXMin(), 0.0);
    EXPECT_EQ(h->GetYMin(), 0.0);
    if (w->IsScanning()) w->m_pScan->click();
}

TEST_F(RhythmHelperMenuTest, ManualScanPreviewsAndCancelLeavesTheChannel)
{
    const auto before = ChannelTable(*m_Doc, kRhythmTestChan);
    const std::string history = m_Doc->GetHistoryText();
    CEventRhythmHelper* w = OpenDirect();
    ASSERT_NE(w, nullptr);
    const auto clean = RhythmTestCycles(false);
    // Low frequency: the scan stops at the missed cycle and suggests it, cursors around it in the view.
    w->m_pOutlierType[1]->click();
    EXPECT_EQ(w->m_pAccept->text(), QStringLiteral("Insert"));
    w->m_pScan->click();
    ASSERT_TRUE(w->IsScanning());
    EXPECT_EQ(w->m_pScan->text(), QStringLiteral("Stop scan"));
    EXPECT_NEAR(w->FixEvent().first, clean[10].first, 3);
    ASSERT_NE(m_View, nullptr);
    EXPECT_EQ(m_View->GetNumVertCursors(), 2);
    // The preview shows the inserted cycle's frequencies in the fix colour before anything changes.
    EXPECT_EQ(w->FreqGraph()->GetNumSeries(), 5);
    EXPECT_TRUE(w->Preview().passes);
    EXPECT_NEAR(w->Preview().freqY[3], 1000.0 / (w->FixEvent().first - clean[9].first), 0.01);
    EXPECT_EQ(ChannelTable(*m_Doc, kRhythmTestChan), before);

    // Skip moves on to the gap; Stop scan clears the preview and the cursors.
    w->m_pSkip->click();
    ASSERT_TRUE(w->IsScanning());
    EXPECT_NEAR(w->FixEvent().first, clean[51].first, 3);
    w->m_pScan->click();
    EXPECT_FALSE(w->IsScanning());
    EXPECT_EQ(w->FreqGraph()->GetNumSeries(), 4);
    EXPECT_EQ(m_View->GetNumVertCursors(), 0);

    // Cancel: the channel is as it was, tags included, and the history has no entry of the helper.
    w->reject();
    QApplication::processEvents();
    EXPECT_EQ(ChannelTable(*m_Doc, kRhythmTestChan), before);
    EXPECT_EQ(m_Doc->GetEventChan(kRhythmTestChan)->CountEvents(1), 0);
    EXPECT_EQ(m_Doc->GetHistoryText(), history);
}

TEST_F(RhythmHelperMenuTest, AcceptAndAutofixWriteOneHistoryEntryEach)
{
    CEventRhythmHelper* w = OpenDirect();
    ASSERT_NE(w, nullptr);
    m_Doc->SetModifiedFlag(false);
    const auto clean = RhythmTestCycles(false);
    // High frequency: the split cycle first, to be merged.
    w->m_pOutlierType[2]->click();
    w->m_pScan->click();
    ASSERT_TRUE(w->IsScanning());
    EXPECT_EQ(w->m_pAccept->text(), QStringLiteral("Merge"));
    EXPECT_EQ(w->FixEvent(), std::make_pair(clean[25].first, clean[25].second));
    const std::string before = m_Doc->GetHistoryText();
    w->m_pAccept->click();
    EXPECT_EQ(m_Doc->GetNumEvents(kRhythmTestChan), 58);
    EXPECT_TRUE(m_Doc->IsModified());
    const std::string added = m_Doc->GetHistoryText().substr(before.size());
    EXPECT_EQ(CountOf(added, "START\r\n"), 1u);
    EXPECT_NE(added.find("Merge event 25 with following in channel"), std::string::npos);
    // The scan went on to the spurious event, suggested for deletion.
    ASSERT_TRUE(w->IsScanning());
    EXPECT_EQ(w->m_pAccept->text(), QStringLiteral("Del"));
    EXPECT_EQ(w->FixEvent(), std::make_pair(clean[40].first + 70, clean[40].first + 75));
    w->m_pScan->click();

    // Autofix of the low-frequency outliers: the three missing cycles, one history entry.
    w->m_pOutlierType[1]->click();
    const std::string beforeAuto = m_Doc->GetHistoryText();
    w->m_pAutofix->click();
    EXPECT_EQ(m_Doc->GetNumEvents(kRhythmTestChan), 61);
    const std::string autoAdded = m_Doc->GetHistoryText().substr(beforeAuto.size());
    EXPECT_EQ(CountOf(autoAdded, "START\r\n"), 1u);
    EXPECT_NE(autoAdded.find("Rhythm analysis helper: Autofix outliers in event channel"), std::string::npos);
    w->m_pOutlierType[2]->click();
    w->m_pAutofix->click();
    EXPECT_EQ(m_Doc->GetNumEvents(kRhythmTestChan), 60);
    // OK keeps the fixes.
    w->accept();
    QApplication::processEvents();
    const auto fixed = ChannelTable(*m_Doc, kRhythmTestChan);
    ASSERT_EQ(fixed.size(), clean.size());
    EXPECT_EQ(fixed[25], clean[25]);
    EXPECT_EQ(fixed[40], clean[40]);
    EXPECT_NEAR(fixed[50].first, clean[50].first, 5);
}

TEST_F(RhythmHelperMenuTest, HillValleyPageMakesTheRhythmFromTheTrace)
{
    CEventRhythmHelper* w = Open();
    ASSERT_NE(w, nullptr);
    const int dest = w->GetRhythmChan();
    EXPECT_NE(dest, kRhythmTestChan);
    w->m_pSource[kRhythmHillValley]->click();
    EXPECT_EQ(w->m_pHistType->currentIndex(), int(kRhythmHillValleyHt));
    // Up-hill and down-hill 100: one event of one sample at each peak, one per planted hill.
    w->m_cHillValley.upHill->setValue(100.0);
    w->m_cHillValley.downHill->setValue(100.0);
    w->m_cHillValley.analyse->click();
    const auto faulty = RhythmTestCycles(true);
    ASSERT_EQ(m_Doc->GetNumEvents(dest), int(faulty.size()));
    for (std::size_t i = 0; i < faulty.size(); ++i) {
        const int s = m_Doc->GetEventStart(dest, int(i));
        EXPECT_NEAR(s, (faulty[i].first + faulty[i].second - 1) / 2.0, 1.0) << i;
    }
    EXPECT_NE(m_Doc->GetHistoryText().find("Rhythm analysis helper: Hill-valley method"), std::string::npos);
    // "Show hist": rise and fall of each hill.
    w->m_cHillValley.showHist->setChecked(true);
    EXPECT_EQ(w->Hist()->GetTotal(), 2 * int(faulty.size()));
}

// The merge-drop page's history entry names the helper first, then the event time filter it calls
// writes its own entry.
TEST_F(RhythmHelperMenuTest, MergeDropHistoryNamesTheHelperBeforeTheFilter)
{
    CEventRhythmHelper* w = Open();
    ASSERT_NE(w, nullptr);
    const int dest = w->GetRhythmChan();
    ASSERT_NE(dest, kRhythmTestChan);
    w->m_cMergeDrop.source->SetChan(kRhythmTestChan, true);
    const std::string before = m_Doc->GetHistoryText();
    w->m_cMergeDrop.minOff->SetFloatValue(10.0f, false);
    w->m_cMergeDrop.analyse->click();
    QApplication::processEvents();
    EXPECT_GT(m_Doc->GetNumEvents(dest), 0);
    const std::string added = m_Doc->GetHistoryText().substr(before.size());
    const std::size_t helper = added.find("Event analyse: Rhythm analysis helper: Merge-drop burst detection\r\n"
                                          "Calling event time filter\r\n");
    const std::size_t filter = added.find("Event time filter");
    ASSERT_NE(helper, std::string::npos) << added;
    ASSERT_NE(filter, std::string::npos) << added;
    EXPECT_LT(helper, filter) << added;
    w->reject();
}

namespace {

// The client pixel of data point (x, y) on a graph's first axis, as its last drawing mapped it.
QPoint RhythmGraphPixel(const CGraph& g, double x, double y)
{
    const CRect plot = g.GetPlotRect();
    return QPoint(plot.left + int(std::lround((x - g.GetXMin()) * g.GetScales().x)),
                  plot.bottom - int(std::lround((y - g.GetYMin()) * g.GetScales().y)));
}

}   // namespace

TEST_F(RhythmHelperMenuTest, GraphControlsZoomCopyReadoutsAndClicks)
{
    CEventRhythmHelper* w = OpenDirect();
    ASSERT_NE(w, nullptr);
    w->resize(1100, 800);
    w->show();
    CXYGraph* dur = w->DurGraph();
    dur->repaint();
    QApplication::processEvents();

    // A click on the point of event 30 (cycle 30: start 3998 ms, 38 ms long) centres the view on it
    // and highlights it; on the frequency graph the first point is the second event.
    const double span = m_View->GetEndTime() - m_View->GetStartTime();
    ASSERT_EQ(m_Doc->GetEventStart(kRhythmTestChan, 30), 3998);
    const QPoint p30 = RhythmGraphPixel(*dur, 3998.0, 38.0);
    QTest::mouseClick(dur, Qt::LeftButton, Qt::NoModifier, p30);
    QApplication::processEvents();
    EXPECT_EQ(m_View->GetHighlightChan(), kRhythmTestChan);
    EXPECT_EQ(m_View->GetHighlightEvent(), 30);
    EXPECT_NEAR(m_View->GetStartTime(), m_Doc->GetEventStartTime(kRhythmTestChan, 30) - span / 2.0, 1.0);
    CXYGraph* freq = w->FreqGraph();
    freq->repaint();
    QApplication::processEvents();
    const double f12 =
        1000.0 / (m_Doc->GetEventStartTime(kRhythmTestChan, 12) - m_Doc->GetEventStartTime(kRhythmTestChan, 11));
    QTest::mouseClick(freq, Qt::LeftButton, Qt::NoModifier,
                      RhythmGraphPixel(*freq, m_Doc->GetEventStartTime(kRhythmTestChan, 12), f12));
    QApplication::processEvents();
    EXPECT_EQ(m_View->GetHighlightEvent(), 12);

    // The read-outs follow the mouse in data units and empty when it leaves.
    QMouseEvent move(QEvent::MouseMove, QPointF(p30), dur->mapToGlobal(QPointF(p30)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dur, &move);
    EXPECT_NEAR(w->m_pMouseX->text().toDouble(), 3998.0, 60.0);
    EXPECT_NEAR(w->m_pMouseY->text().toDouble(), 38.0, 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dur, &leave);
    EXPECT_TRUE(w->m_pMouseX->text().isEmpty());

    // Copy text puts the graph's values on the clipboard as every XY graph copies them: the first
    // row is cycle 0 (start 998 ms, 38 ms) and its trend line.
    QApplication::clipboard()->clear();
    w->m_pCopy[1]->Action(ID_GRAPH_COPY_TEXT)->trigger();
    const QString text = QApplication::clipboard()->text();
    EXPECT_EQ(text.toStdString(), dur->GetDataAsText());
    EXPECT_TRUE(text.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("998.000000\t38.000000\t")));

    // Zoom: AutoScl off and a dragged rectangle becomes the axes; a refit keeps them.
    const QPoint a = RhythmGraphPixel(*dur, 2000.0, 42.0), b = RhythmGraphPixel(*dur, 4000.0, 36.0);
    ScriptMouse(
        dur,
        {{SMouseStep::press, a.x(), a.y()}, {SMouseStep::move, b.x(), b.y()}, {SMouseStep::release, b.x(), b.y()}});
    w->m_pZoom[1]->click();
    QApplication::processEvents();
    EXPECT_FALSE(w->m_pAutoScale[1]->isChecked());
    EXPECT_NEAR(dur->GetXMin(), 2000.0, 100.0);
    EXPECT_NEAR(dur->GetXMax(), 4000.0, 100.0);
    const double xMin = dur->GetXMin(), xMax = dur->GetXMax(), yMin = dur->GetYMin(), yMax = dur->GetYMax();
    w->m_pPolyDegree->setValue(1);
    w->RecomputeTrends();
    w->UpdateEvents();
    EXPECT_EQ(dur->GetXMin(), xMin);
    EXPECT_EQ(dur->GetXMax(), xMax);
    EXPECT_EQ(dur->GetYMin(), yMin);
    EXPECT_EQ(dur->GetYMax(), yMax);
    // AutoScl on again shows every point: the whole 998 - 6000 ms.
    w->m_pAutoScale[1]->setChecked(true);
    EXPECT_LE(dur->GetXMin(), 998.0);
    EXPECT_GE(dur->GetXMax(), 5900.0);

    EXPECT_EQ(w->m_pAutoScale[2]->toolTip(), QStringLiteral("Autoscale the graph to show all points."));
    EXPECT_EQ(w->m_pRhythmChanEdit->GetSpin()->toolTip(),
              QStringLiteral("Increment or decrement adjacent event channel"));
    w->close();
}

TEST_F(RhythmHelperMenuTest, TwoCyclesAtOneStartStayOffTheAxesAndTheInfoColumnsLineUp)
{
    // A second event starting with cycle 30 (3998 ms): its frequency is 1000 / 0 ms, infinite.
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "twice.skmr-dat").string();
    WriteRhythmRecording(path, {{3998, 4010}});
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    m_Doc = m_Shell.GetActiveDocument()->AsDataDoc();
    CEventRhythmHelper* w = OpenDirect();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(m_Doc->GetNumEvents(kRhythmTestChan), 60);
    const CRhythmModel& m = w->Model();
    ASSERT_TRUE(m.HasTrends());
    int infinite = 0;
    for (std::size_t i = 1; i < m.m_Freq.size(); ++i) infinite += std::isinf(m.m_Freq[i]) ? 1 : 0;
    EXPECT_EQ(infinite, 1);
    // The trend follows the finite points (about 10 Hz), and the infinite one is a tagged outlier.
    for (std::size_t i = 0; i < m.m_FreqFit.size(); ++i) {
        ASSERT_TRUE(std::isfinite(m.m_FreqFit[i])) << i;
        EXPECT_NEAR(m.m_FreqFit[i], 10.0, 3.0) << i;
    }
    const CEventChan& chan = *m_Doc->GetEventChan(kRhythmTestChan);
    int tagged = 0;
    for (int i = 0; i < chan.GetNumEvents(); ++i)
        if (m_Doc->GetEventStart(kRhythmTestChan, i) == 3998 && chan.GetEventTag(i)) ++tagged;
    EXPECT_EQ(tagged, 1);

    // Both graphs start at 0 and end at the largest finite value shown (the split cycle's 45 Hz, the
    // spurious 5 ms cycle's 70 ms): the 10 Hz rhythm lies well above the bottom line.
    CXYGraph* freq = w->FreqGraph();
    CXYGraph* dur = w->DurGraph();
    EXPECT_EQ(freq->GetYMin(), 0.0);
    EXPECT_EQ(dur->GetYMin(), 0.0);
    EXPECT_GE(freq->GetXMin(), 0.0);
    EXPECT_GT(freq->GetYMax(), 45.0);
    EXPECT_LT(freq->GetYMax(), 100.0);
    EXPECT_LT(dur->GetYMax(), 200.0);
    // The graph keeps pointers to what it shows: the points are the model's own frequencies, each at
    // the time of the second event of its interval, still there after the window has been drawn.
    w->grab();
    const CXYGraphData::cGraphTaggedDataSeries& points = freq->Data().Series(0);
    ASSERT_EQ(points.m_nPoints, int(m.m_Freq.size()) - 1);
    for (int j = 0; j < points.m_nPoints; ++j) {
        ASSERT_EQ(points.X(j), double(m.m_Times[std::size_t(j) + 1])) << j;
        ASSERT_EQ(points.Y(j), double(m.m_Freq[std::size_t(j) + 1])) << j;
    }

    // Info, in the program's own results window: the coefficients of each row sit under their
    // headings, each cell within one tab stop.
    m_Host.reset();
    bool seen = false;
    OnNextModal([&seen](QWidget* dlg) {
        auto* out = dlg->findChild<QPlainTextEdit*>();
        ASSERT_NE(out, nullptr);
        seen = true;
        const QStringList lines = out->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 5);   // heading, MAD, CC0 .. CC2
        EXPECT_EQ(lines[0], QStringLiteral("\tFreq\tDur"));
        const QFontMetricsF fm(out->font());
        for (const QString& line : lines) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            EXPECT_EQ(cells.size(), 3) << line.toStdString();
            for (const QString& cell : cells)
                EXPECT_LT(fm.horizontalAdvance(cell), out->tabStopDistance()) << cell.toStdString();
        }
        static_cast<QDialog*>(dlg)->reject();
    });
    w->m_pInfo->click();
    EXPECT_TRUE(seen);
    w->close();
}

// A degree past the largest, typed key by key and left with Tab, shows as typed until it is left,
// then is refused aloud with the range; the box shows the degree in force again.
TEST_F(RhythmHelperMenuTest, PolyDegreeTypedPastTheLargestIsRefusedAloud)
{
    CEventRhythmHelper* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ShowActive(w));
    QSpinBox* degree = w->m_pPolyDegree;
    ASSERT_EQ(degree->value(), 2);
    TypeOver(degree, QStringLiteral("9"));
    EXPECT_EQ(degree->text().toStdString(), "9");
    CMessageCatcher messages;
    QTest::keyClick(degree, Qt::Key_Tab);
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Last().toStdString(), "Please enter an integer between 0 and 5.");
    EXPECT_EQ(degree->text().toStdString(), "2");
    EXPECT_EQ(degree->value(), 2);
    w->close();
}

// While a manual scan offers its fix between two cursors, a click in the trace view's data area does
// not pan the display (the cursors can be dragged); the lock goes with the scan.
TEST_F(RhythmHelperMenuTest, ManualScanLocksPanningOfTheViewUntilItStops)
{
    CEventRhythmHelper* w = OpenDirect();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(m_View, nullptr);
    EXPECT_FALSE(m_View->IsPanBlocked());
    w->m_pOutlierType[1]->click();
    w->m_pScan->click();
    ASSERT_TRUE(w->IsScanning());
    EXPECT_TRUE(m_View->IsPanBlocked());
    w->m_pScan->click();
    EXPECT_FALSE(w->IsScanning());
    EXPECT_FALSE(m_View->IsPanBlocked());
    // Closing the helper mid-scan frees the view too.
    w->m_pScan->click();
    ASSERT_TRUE(w->IsScanning());
    w->accept();
    QApplication::processEvents();
    EXPECT_FALSE(m_View->IsPanBlocked());
}

// The hill-valley page's trace box offers the traces of the active recording, and starts again at the
// first trace when another recording becomes active.
TEST_F(RhythmHelperMenuTest, HillValleyTraceBoxFollowsTheActiveRecordingsTraces)
{
    CEventRhythmHelper* w = Open();
    ASSERT_NE(w, nullptr);
    w->m_pSource[kRhythmHillValley]->click();
    QSpinBox* trace = w->m_cHillValley.trace;
    EXPECT_EQ(trace->maximum(), 1);
    EXPECT_EQ(trace->value(), 1);

    CMemDoc three(3, 500, 1.0, [](int t, int i) { return float(t + i % 7); });
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "three.skmr-dat").string();
    WriteNativeCopy(three, path);
    CDocument* other = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(other, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(trace->maximum(), 3);
    trace->setValue(3);
    EXPECT_EQ(trace->value(), 3);

    m_Shell.MainFrame()->MdiArea()->setActiveSubWindow(m_Shell.MainFrame()->GetChildFrames(m_Doc).front());
    QApplication::processEvents();
    EXPECT_EQ(trace->maximum(), 1);
    EXPECT_EQ(trace->value(), 1);
}

// A trough on the second-last sample, confirmed by a rise at the last one, closes the last hill.
TEST_F(RhythmHelperMenuTest, HillValleyPageKeepsTheHillEndingOnTheSecondLastSample)
{
    class CShortDoc : public CDataDoc {
    public:
        CShortDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(1.0);
            SetNumSamples(int(m_Samples.size()));
            SetTraceMax(0, 2.0);
            SetTraceMin(0, -1.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = m_Samples[std::size_t(r.start + k)];
            EndCacheBlock();
        }
        // Troughs at 1, 3 and 5, peaks at 2 and 4.
        std::array<float, 7> m_Samples{0.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f};
    } doc;
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "short.skmr-dat").string();
    {
        CAtomicFile file(path);
        CArchive ar(file, CArchive::store);
        doc.WriteFloatHeader(ar);
        doc.WriteAllTraceSamples(ar);
        doc.WriteFloatTailAll(ar);
        ar.Close();
        file.Commit();
    }
    CDocument* d = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    QApplication::processEvents();
    CEventRhythmHelper* w = Open();
    ASSERT_NE(w, nullptr);
    w->m_pSource[kRhythmHillValley]->click();
    w->m_cHillValley.upHill->setValue(100.0);
    w->m_cHillValley.downHill->setValue(100.0);
    w->m_cHillValley.analyse->click();
    const std::vector<std::pair<int, int>> atPeaks{{2, 3}, {4, 5}};
    EXPECT_EQ(ChannelTable(*d->AsDataDoc(), w->GetRhythmChan()), atPeaks);
    w->reject();
}
