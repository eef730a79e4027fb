// Through their menu items on a native recording open in its view: the event parameter histogram
// (interval bins and statistics, the partition by cursors written to new channels, the kernel
// density window it opens, a two-normal mixture fitted to intervals with a far outlier, on linear and
// on log bins, against scipy), and the 2-D scatter graph of event measures (points, a lasso selection
// and the edits of its events with their history, the measure read-out and the trend line), and the
// sojourn analysis's likelihood over closed times that include an overlap.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>

#include "../graphs/GraphTestSupport.h"
#include "app/MainFrame.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/analysis/EventGraph.h"
#include "events/analysis/EventGraphTrendline.h"
#include "events/analysis/EventHist.h"
#include "events/analysis/EventHistPartition.h"
#include "events/analysis/EventSojournAnalysis.h"
#include "events/edit/EventManualPartition.h"
#include "fitting/FitHistMixtures.h"
#include "fitting/KernelDensityEstimation.h"
#include "graphs/CircularPlot.h"
#include "graphs/HistCursorsCurves.h"
#include "graphs/XYGraph.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/ClipCheck.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// One trace of zeros at 0.1 ms, 20,000 samples unless said. Channel a: events of 10 samples at 100,
// 200, 350, 600, 1000 and 1500 ms (intervals 100, 150, 250, 400, 500) unless other starts (in
// samples) are given, all red, the second tagged.
void WriteHistRecording(const std::string& path,
                        const std::vector<int>& starts = {1000, 2000, 3500, 6000, 10000, 15000}, int samples = 20000)
{
    class CZeroDoc : public CDataDoc {
    public:
        explicit CZeroDoc(int samples)
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(samples);
            SetTraceMax(0, 1.0);
            SetTraceMin(0, -1.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = 0.0f;
            EndCacheBlock();
        }
    } doc(samples);
    int i = 0;
    for (const int s : starts)
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(s, s + 10, 0.0f, i++ == 1 ? 1 : 0, 0x0000FF));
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

class EventHistGraphMenuTest : public ShellTest {
protected:
    EventHistGraphMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "hist.skmr-dat").string();
        WriteHistRecording(m_Path);
        CDocument* d = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_NE(m_Doc, nullptr);
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        m_View = dynamic_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
        ASSERT_NE(m_View, nullptr);
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    QWidget* Launch(const char* item, EOwnedWnd slot)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("Event analyse"), QString::fromLatin1(item)});
        if (!a || !a->isEnabled()) return nullptr;
        a->trigger();
        QApplication::processEvents();
        return m_Shell.Commands().Host().OwnedWindow(slot);
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
    CSkelmora* m_View = nullptr;
};

TEST_F(EventHistGraphMenuTest, IntervalHistogramPartitionAndKernelDensity)
{
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    // Intervals 100 .. 500 over the range [100, 501) in 50 bins of 8.02 ms.
    CHistCursorsCurves* g = w->Graph();
    EXPECT_DOUBLE_EQ(g->GetXMin(), 100.0);
    EXPECT_DOUBLE_EQ(g->GetXMax(), 501.0);
    EXPECT_EQ(g->GetTotal(), 5);
    for (const double v : {100.0, 150.0, 250.0, 400.0, 500.0}) EXPECT_EQ(g->GetCount(g->GetBinIndex(v)), 1.0f) << v;
    // numpy.mean and numpy.std(ddof=1) of the five intervals.
    EXPECT_TRUE(
        w->StatsText().startsWith(QStringLiteral("mean val in hist\t280.000000\r\ns.d. of vals in hist\t168.077")))
        << w->StatsText().toStdString();

    // Partition at 300 ms: events 0-2 (intervals below) class 0, events 3-4 and the last (no interval) class 1.
    w->PartitionButton()->click();
    CEventHistPartition* p = w->PartitionWindow();
    ASSERT_NE(p, nullptr);
    p->OnAdd();
    p->PositionEdit()->setText(QStringLiteral("300"));
    p->OnMove();
    p->OnColour();
    const CEventChan& a = *m_Doc->GetEventChan(0);
    const std::vector<COLORREF> expected = {0x0000FF, 0x0000FF, 0x0000FF, 0xFFFF00, 0xFFFF00, 0xFFFF00};
    EXPECT_EQ(a.GetEventColours(), expected);
    EXPECT_NE(m_Doc->GetHistoryText().find("Colour event channel 1 by histogram partition\r\nAnalysis: Interval\r\n"
                                           "Cursor positions:\t300.000000\r\n"),
              std::string::npos);
    bool asked = false;
    OnNextModal([&asked](QWidget* dlg) {
        asked = qobject_cast<CEventManualPartition*>(dlg) != nullptr;
        static_cast<QDialog*>(dlg)->accept();
    });
    p->OnPartition();
    EXPECT_TRUE(asked);
    EXPECT_EQ(m_Doc->GetNumEvents(1), 3);
    EXPECT_EQ(m_Doc->GetNumEvents(2), 3);
    EXPECT_EQ(m_Doc->GetEventStart(2, 0), 6000);

    // The histogram's kernel density is the program's window, fed with the histogram's values.
    w->KernelDensityCheck()->click();
    ASSERT_NE(w->KernelDensityWindow(), nullptr);
    EXPECT_GT(g->GetCurve(1).m_Y.size(), 0u);
    w->close();
    QApplication::processEvents();
}

// The circular plot draws the bins' counts: its full radius is the top of the y axis as a count under
// every display type, so that no wedge runs past its circle (the intervals' bins hold 1 each).
TEST_F(EventHistGraphMenuTest, CircularPlotScaleIsACountUnderEveryDisplayType)
{
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    w->OnBnClickedCircPlot();
    auto* circ = w->findChild<CCircularPlot*>();
    ASSERT_NE(circ, nullptr);
    const float most = w->Graph()->GetCounts().max();
    ASSERT_EQ(most, 1.0f);
    for (const char* display : {"Normal", "%age Y", "Density", "Ln(Y)", "Rate Y (pdf)", "Sqrt(Y)"}) {
        const int index = w->DisplayCombo()->findText(QString::fromLatin1(display));
        ASSERT_GE(index, 0) << display;
        w->DisplayCombo()->setCurrentIndex(index);
        emit w->DisplayCombo()->activated(index);
        QApplication::processEvents();
        EXPECT_GE(circ->Plot()->GetScaleMax(), most * (1 - 1e-5f)) << display;
        EXPECT_LE(circ->Plot()->GetScaleMax(), 10 * most) << display;
    }
    w->close();
    QApplication::processEvents();
}

// "Distrib count" of a channel without events: each of the 2,000 ms recording's twenty 100 ms
// windows holds 0 events, so "List" gives one bin, [0, 1), holding the 20 windows.
TEST_F(EventHistGraphMenuTest, DistributionOfCountsOfAChannelWithoutEventsListsItsWindows)
{
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "none.skmr-dat").string();
    WriteHistRecording(path, {});
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    w->SetParam(38);
    QApplication::processEvents();
    QPushButton* list = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("List")) list = b;
    ASSERT_NE(list, nullptr);
    list->click();
    EXPECT_EQ(m_Host->LastMessage(),
              "Counts above histogram = 0\r\nCounts below histogram = 0\r\nBin width = 1.000000\r\n"
              "upper bound\tcount (>= lower, < upper)\r\n1.000000\t20.000000\r\n");
    w->close();
    QApplication::processEvents();
}

// "Distrib count" bins whole counts: the twenty 100 ms windows hold 3, 1, 2 and seventeen times 0
// events, numpy.bincount [17, 1, 1, 1], one bin per count over the axis's whole-number range (a
// range of the data's 3.01 once gave three bins of 1.0033, the zeros and the one in the first).
TEST_F(EventHistGraphMenuTest, DistributionOfCountsBinsEachWholeCount)
{
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "counts.skmr-dat").string();
    WriteHistRecording(path, {100, 200, 300, 1500, 2100, 2200});
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    w->SetParam(38);
    QApplication::processEvents();
    CHistCursorsCurves* g = w->Graph();
    EXPECT_DOUBLE_EQ(g->GetXMin(), 0.0);
    EXPECT_DOUBLE_EQ(g->GetXMax(), 4.0);
    EXPECT_DOUBLE_EQ(w->m_BinWidth, 1.0);
    const std::valarray<float> counts = g->GetCounts();
    EXPECT_EQ(std::vector<float>(std::begin(counts), std::end(counts)), (std::vector<float>{17, 1, 1, 1}));
    w->close();
    QApplication::processEvents();
}

// "Opt" gives the histogram Knuth's bin number: twenty intervals in two groups (100-109 and
// 300-309 ms) have their largest log posterior at 22 bins of the 1 to 50 tried (scipy.special.gammaln
// over numpy.histogram counts of [min, max + max/1000]: 29.0035 against 28.6141 at 21). The bin
// number box once put the 50 it still showed back before the re-read.
TEST_F(EventHistGraphMenuTest, OptSetsKnuthsBinNumber)
{
    std::vector<int> starts = {1000};
    for (int k = 0; k < 10; ++k)
        for (const int interval : {1000 + 10 * k, 3000 + 10 * k}) starts.push_back(starts.back() + interval);
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "groups.skmr-dat").string();
    WriteHistRecording(path, starts, 45000);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Graph()->GetTotal(), 20);
    QPushButton* opt = nullptr;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Opt")) opt = b;
    ASSERT_NE(opt, nullptr);
    opt->click();
    EXPECT_EQ(w->Graph()->GetNumBins(), 22);
    EXPECT_EQ(w->BinsEdit()->text(), QStringLiteral("22"));
    EXPECT_EQ(w->Graph()->GetTotal(), 20);
    w->close();
    QApplication::processEvents();
}

// Sojourn analysis of closed times one of which is negative (two events overlap by half a
// millisecond), on linear bins whose range starts below 0: the exponential mixture has no mass below
// 0, so the likelihood is that of the other bins (scipy.stats.expon: values below), not NaN.
TEST_F(EventHistGraphMenuTest, SojournLikelihoodOfAnOverlapIsFinite)
{
    std::vector<int> starts = {1000, 1005};
    for (int k = 0; k < 20; ++k) starts.push_back(starts.back() + 700 + 10 * k);
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "overlap.skmr-dat").string();
    WriteHistRecording(path, starts);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Sojourn analysis"});
    ASSERT_NE(item, nullptr);
    QString ll, rel, bic;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CEventSojournAnalysis*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->TypeButton(1)->click();
        dlg->DisplayButton(0)->click();
        QApplication::processEvents();
        dlg->OneExponentialReset();
        // 21 closed times: -0.5 ms, then 69 to 88 ms; 50 bins over [-0.5, 88.2), mean 74.738 ms.
        EXPECT_DOUBLE_EQ(dlg->Graph()->GetXMin(), -0.5);
        EXPECT_DOUBLE_EQ(dlg->Graph()->GetXMax(), 88.2);
        ll = dlg->LLReadout()->text();
        rel = dlg->RelLLReadout()->text();
        bic = dlg->BICReadout()->text();
        static_cast<QDialog*>(dlg)->accept();
    });
    item->trigger();
    EXPECT_EQ(ll, QStringLiteral("-92.178"));
    EXPECT_EQ(rel, QStringLiteral("-40.719"));
    EXPECT_EQ(bic, QStringLiteral("188.268"));
}

TEST_F(EventHistGraphMenuTest, ScatterSelectionEditsAndTrendline)
{
    auto* w = qobject_cast<CEventGraph*>(Launch("2-D scatter graph", kEventGraph));
    ASSERT_NE(w, nullptr);
    // Time against the instantaneous frequency: the last event has none.
    ASSERT_EQ(w->XValues(), (std::vector<float>{100.0f, 200.0f, 350.0f, 600.0f, 1000.0f, 1500.0f}));
    EXPECT_FLOAT_EQ(w->YValues()[1], 1000.0f / 150.0f);
    EXPECT_TRUE(std::isnan(w->YValues()[5]));
    EXPECT_EQ(w->NumPointsEdit()->text(), QStringLiteral("5"));
    // The box has room for seven digits however crowded its row (2,970 once showed as "297").
    ShowExposed(w);
    const QLineEdit* n = w->NumPointsEdit();
    EXPECT_GE(n->width(), n->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);

    // A lasso around the points at 200 and 350 ms selects exactly their events.
    CXYGraph* g = w->Graph();
    ShowExposed(w);
    Settle();
    RenderGraph(*g);
    const SGraphMap m = g->FirstAxisMap();
    const int x0 = m.PixelX(150), x1 = m.PixelX(450), y0 = m.PixelY(8.0), y1 = m.PixelY(3.0);
    ScriptMouse(g, {{SMouseStep::press, x0, y0},
                    {SMouseStep::move, x1, y0},
                    {SMouseStep::move, x1, y1},
                    {SMouseStep::move, x0, y1},
                    {SMouseStep::release, x0, y1}});
    w->Button(QStringLiteral("Sel"))->click();
    Settle();
    g->GetPointsInSel();
    ASSERT_EQ(g->GetNumSelected(), 2);
    EXPECT_EQ(g->GetSelectedPoint(0), 1);
    EXPECT_EQ(g->GetSelectedPoint(1), 2);
    ASSERT_TRUE(w->Button(QStringLiteral("Tag"))->isEnabled());

    // Copy to channel c (empty: it takes a's parameters), then tag, with one history line each.
    w->TargetChanEdit()->SetChan(2, true);
    w->Button(QStringLiteral("Copy to"))->click();
    EXPECT_EQ(m_Doc->GetNumEvents(2), 2);
    EXPECT_EQ(m_Doc->GetEventStart(2, 0), 2000);
    w->Button(QStringLiteral("Tag"))->click();
    EXPECT_EQ(m_Doc->GetEventChan(0)->GetEventTag(2), 1);
    const std::string h = m_Doc->GetHistoryText();
    EXPECT_NE(h.find("2-D scatter graph: 2 selected events copied from channel a (1) to c (3)\r\n"), std::string::npos);
    EXPECT_NE(h.find("2-D scatter graph: 2 selected events tagged in channel a (1)\r\n"), std::string::npos);

    // A locked channel refuses the deletion: nothing deleted, no history line.
    m_Doc->GetEventChan(0)->SetLocked(true);
    w->Button(QStringLiteral("Del"))->click();
    EXPECT_EQ(m_Doc->GetNumEvents(0), 6);
    EXPECT_EQ(m_Doc->GetHistoryText().find("deleted from"), std::string::npos);
    m_Doc->GetEventChan(0)->SetLocked(false);
    w->Button(QStringLiteral("Del"))->click();
    EXPECT_EQ(m_Doc->GetNumEvents(0), 4);
    EXPECT_EQ(w->XValues(), (std::vector<float>{100.0f, 600.0f, 1000.0f, 1500.0f}));

    // "Measure": a click writes the nearest point's values to the read-out.
    w->OnClickCombo()->setCurrentIndex(1);
    w->OnSelOnClick();
    ASSERT_NE(w->MeasureWindow(), nullptr);
    RenderGraph(*g);
    const SGraphMap m2 = g->FirstAxisMap();
    w->OnGraphClick(CPoint(m2.PixelX(600), m2.PixelY(2.5)));
    EXPECT_EQ(w->MeasureWindow()->Text(), QStringLiteral("Title\tX\tY\r\nhist\t600.000000\t2.500000\r\n"));

    // The trend line: a non-robust straight line through (100, 2), (600, 2.5), (1000, 2) is the
    // least-squares line (numpy.polyfit(x, y, 1), numpy 1.24).
    w->TrendlineCheck()->click();
    CEventGraphTrendline* t = w->TrendlineWindow();
    ASSERT_NE(t, nullptr);
    t->m_pDegree->setText(QStringLiteral("1"));
    t->m_pIter->setText(QStringLiteral("0"));
    t->Fit();
    ASSERT_EQ(t->m_Fit.coefficients.size(), 2u);
    EXPECT_NEAR(t->m_Fit.coefficients[1], 4.0983606557377e-05, 1e-10);
    EXPECT_NEAR(t->m_Fit.coefficients[0], 2.1434426229508, 1e-8);
    EXPECT_EQ(g->Data().GetNumPolyLines(), 1);
    w->close();
    QApplication::processEvents();
}

// A scatter graph that loses its points loses its trend line too: an empty channel, then no
// recording at all, leave no line, no coefficients and nothing for the line to fit.
TEST_F(EventHistGraphMenuTest, ScatterTrendlineGoesWithItsPoints)
{
    auto* w = qobject_cast<CEventGraph*>(Launch("2-D scatter graph", kEventGraph));
    ASSERT_NE(w, nullptr);
    w->TrendlineCheck()->click();
    CEventGraphTrendline* t = w->TrendlineWindow();
    ASSERT_NE(t, nullptr);
    CXYGraph* g = w->Graph();
    ASSERT_EQ(g->Data().GetNumPolyLines(), 1);
    ASSERT_FALSE(t->m_Coefficients.isEmpty());

    w->SetEvChan1(1, true);   // channel b holds no events
    QApplication::processEvents();
    EXPECT_EQ(w->Caption(), QStringLiteral("No events in target channel 1"));
    EXPECT_EQ(g->Data().GetNumPolyLines(), 0);
    EXPECT_TRUE(t->m_Coefficients.isEmpty());

    w->SetEvChan1(0, true);
    QApplication::processEvents();
    ASSERT_EQ(g->Data().GetNumPolyLines(), 1);
    m_Shell.CloseAllDocuments();
    QApplication::processEvents();
    EXPECT_EQ(w->Caption(), QStringLiteral("No active view"));
    EXPECT_TRUE(w->XValues().empty());
    t->Fit();   // "Fit" pressed with nothing shown
    EXPECT_EQ(g->Data().GetNumPolyLines(), 0);
    w->close();
    QApplication::processEvents();
}

// Opened from its menu item the scatter window is as wide as its controls, filled at opening, ask:
// no control squeezed below its smallest size or cut by the window's edge, no text cut (the measure
// boxes once took their width before their lists were filled, and the window was 66 px too narrow).
TEST_F(EventHistGraphMenuTest, ScatterOpensWithEveryControlWhole)
{
    auto* w = qobject_cast<CEventGraph*>(Launch("2-D scatter graph", kEventGraph));
    ASSERT_NE(w, nullptr);
    ShowExposed(w);
    Settle();
    auto* x = w->findChild<QComboBox*>(QStringLiteral("xParam"));
    ASSERT_NE(x, nullptr);
    ASSERT_GT(x->count(), 1);
    for (const std::string& c : CutControls(w)) ADD_FAILURE() << c;
    for (const std::string& c : ClippedTexts(w)) ADD_FAILURE() << c;
    // Its smallest size keeps them whole too.
    w->resize(w->minimumSize());
    Settle();
    for (const std::string& c : CutControls(w)) ADD_FAILURE() << "at its smallest size: " << c;
    w->close();
    QApplication::processEvents();
}

// Intervals in samples of 0.1 ms: 30 at the normal quantiles of 300 +- 60 ms, 20 of 800 +- 100 ms, and
// one of 1800 ms, 10 S.D.s out from the second group.
const std::vector<int> kMixIntervals = {1723, 2013, 2170, 2285, 2378, 2458, 2530, 2595, 2656, 2714, 2769, 2822, 2874,
                                        2925, 2975, 3025, 3075, 3126, 3178, 3231, 3286, 3344, 3405, 3470, 3542, 3622,
                                        3715, 3830, 3987, 4277, 6040, 6560, 6850, 7065, 7245, 7402, 7546, 7681, 7811,
                                        7937, 8063, 8189, 8319, 8454, 8598, 8755, 8935, 9150, 9440, 9960, 18000};

// Types text into the edit as a user does and leaves it with Tab.
void TypeAndTab(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
}

// A two-normal fit of the intervals by maximum likelihood of the bin counts, against scipy 1.10.1:
// scipy.optimize.minimize(-lnL, start, method='Powell', xtol=1e-10, ftol=1e-15) and then Nelder-Mead
// from there (the same optimum to 1e-9), lnL = -N ln P(range) + sum n_k ln P(bin k), ln P of a bin from
// scipy.special.log_ndtr of the tail on its side of each mean and logsumexp over the components; the
// counts and range are those the histogram shows (asserted below). The proportions typed and shown
// are those of each component's mass inside the range (the weights w_k = p_k / mass_k inside it).
struct SMixFitCase {
    const char* name;
    bool log;
    double xmin, xmax;
    std::vector<float> counts;
    double startNegLL, negLL, m0, s0, m1, s1, p0;
};

// The drawn line against the mixture's counts per bin computed here: N sum_k p_k (F_k(hi) - F_k(lo))
// / (F_k(max) - F_k(min)), F_k the normal distribution function (erfc), edges and range in the units
// of the values (10^x with log x): the counts inside the range the fitted model expects.
void ExpectLineIsTheFittedDensity(CFitHistMixtures* mix, CHistCursorsCurves* g, bool log, const char* name)
{
    const auto unit = [log](double x) { return log ? std::pow(10.0, x) : x; };
    const SHistMixture& m = mix->m_Mix;
    const auto F = [&m](int k, double x) { return 0.5 * std::erfc(-(x - m.m_m[k]) / (m.m_s[k] * std::sqrt(2.0))); };
    const double a = unit(g->GetXMin()), b = unit(g->GetXMax());
    const cHistCurve& line = g->GetCurve(0);
    ASSERT_EQ(int(line.m_Y.size()), g->GetNumBins()) << name;
    double total = 0.0;
    for (int i = 0; i < g->GetNumBins(); ++i) {
        const auto [lo, hi] = g->GetBinBounds(i);
        double y = 0.0;
        for (int k = 0; k < m.m_n; ++k) y += m.m_p[k] * (F(k, unit(hi)) - F(k, unit(lo))) / (F(k, b) - F(k, a));
        y *= g->GetTotal();
        total += line.m_Y[std::size_t(i)];
        EXPECT_NEAR(line.m_Y[std::size_t(i)], y, 1e-5 * std::max(1.0, y)) << name << " bin " << i;
    }
    EXPECT_NEAR(total, g->GetTotal(), 1e-4 * g->GetTotal()) << name;   // the line holds the counts in range
}

void ExpectScipyFit(CFitHistMixtures* mix, CHistCursorsCurves* g, const SMixFitCase& c)
{
    EXPECT_NEAR(g->GetXMin(), c.xmin, 1e-9) << c.name;
    EXPECT_NEAR(g->GetXMax(), c.xmax, 1e-9) << c.name;
    const std::valarray<float> counts = g->GetCounts();
    EXPECT_EQ(std::vector<float>(std::begin(counts), std::end(counts)), c.counts) << c.name;
    // Two components typed as a user does (each left with Tab) from near the groups: the outlier is
    // 10 S.D.s out of the second, where a difference of the two CDFs is 0 in doubles.
    TypeAndTab(mix->m_pNum, QStringLiteral("2"));
    EXPECT_EQ(mix->m_Mix.m_n, 2) << c.name;
    EXPECT_TRUE(mix->m_pFit->isEnabled()) << c.name;
    TypeAndTab(mix->m_pProp[0], QStringLiteral("0.6"));
    TypeAndTab(mix->m_pMean[0], QStringLiteral("300"));
    TypeAndTab(mix->m_pSD[0], QStringLiteral("60"));
    TypeAndTab(mix->m_pMean[1], QStringLiteral("800"));
    TypeAndTab(mix->m_pSD[1], QStringLiteral("100"));
    EXPECT_NEAR(mix->m_Figures.m_NegLL, c.startNegLL, 1e-8) << c.name;
    mix->m_pFit->click();
    EXPECT_NEAR(mix->m_Figures.m_NegLL, c.negLL, 1e-6) << c.name;
    EXPECT_TRUE(std::isfinite(mix->m_Figures.m_BIC)) << c.name;
    EXPECT_NE(mix->m_pNegLL->text(), QStringLiteral("inf")) << c.name;
    EXPECT_NEAR(mix->m_Mix.m_m[0], c.m0, 1e-3 * c.s0) << c.name;
    EXPECT_NEAR(mix->m_Mix.m_s[0], c.s0, 1e-3 * c.s0) << c.name;
    EXPECT_NEAR(mix->m_Mix.m_m[1], c.m1, 1e-3 * c.s1) << c.name;
    EXPECT_NEAR(mix->m_Mix.m_s[1], c.s1, 1e-3 * c.s1) << c.name;
    EXPECT_NEAR(mix->m_Mix.m_p[0], c.p0, 1e-3) << c.name;
    ExpectLineIsTheFittedDensity(mix, g, c.log, c.name);
}

TEST_F(EventHistGraphMenuTest, GaussianMixtureFitsIntervalsWithAFarOutlierLinearAndLog)
{
    std::vector<int> starts = {1000};
    for (int d : kMixIntervals) starts.push_back(starts.back() + d);
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "mix.skmr-dat").string();
    WriteHistRecording(path, starts, starts.back() + 1000);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    w->show();
    w->MixtureCheck()->click();
    CFitHistMixtures* mix = w->MixtureWindow();
    ASSERT_NE(mix, nullptr);
    ASSERT_TRUE(ShowActive(mix));
    m_Host->messages.clear();

    // One component at the intervals' mean and S.D. (numpy: 525.4901960784314, ddof=1
    // 314.58426995315705), in single precision; a finite likelihood.
    EXPECT_NEAR(mix->m_Mix.m_m[0], 525.4901960784314, 1e-4);
    EXPECT_NEAR(mix->m_Mix.m_s[0], 314.58426995315705, 1e-3);
    EXPECT_TRUE(std::isfinite(mix->m_Figures.m_NegLL));
    EXPECT_FALSE(mix->m_pFit->isEnabled());
    ExpectScipyFit(mix, w->Graph(),
                   {"linear",
                    false,
                    172.0,
                    1810.0,
                    {2, 2, 5, 7, 6, 4, 3, 1, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 2, 3, 1, 2, 1, 0,
                     1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                    194.80815120921636,
                    163.01846897894478,
                    294.76565834,
                    56.8902868509,
                    790.652164856,
                    277.997552117,
                    0.546832113029865});

    // Log data: the bins are in log10 units, the mixture stays in ms. "Update 1" takes the mean and
    // S.D. of the intervals themselves, not of their logs (2.653 and 0.241).
    w->LogCheck()->click();
    QApplication::processEvents();
    mix->m_pUpdate1->click();
    EXPECT_EQ(mix->m_Mix.m_n, 1);
    EXPECT_NEAR(mix->m_Mix.m_m[0], 525.4901960784314, 1e-4);
    EXPECT_NEAR(mix->m_Mix.m_s[0], 314.58426995315705, 1e-3);
    EXPECT_TRUE(std::isfinite(mix->m_Figures.m_NegLL));
    ExpectScipyFit(mix, w->Graph(),
                   {"log",
                    true,
                    2.23,
                    3.27,
                    {1, 0, 0, 1, 0, 1, 1, 2, 2, 2, 3, 2, 3, 3, 3, 2, 2, 1, 0, 1, 0, 0, 0, 0, 0,
                     0, 1, 0, 1, 2, 2, 3, 3, 3, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                    216.38995067991073,
                    184.7171205672978,
                    294.215459382,
                    56.3617715558,
                    779.440407728,
                    287.483808503,
                    0.5371668612029026});
    EXPECT_TRUE(m_Host->messages.empty()) << m_Host->LastMessage();   // no "Failed to fit parameters"
    w->close();
    QApplication::processEvents();
}

// Log intervals of two groups (122 about 14 ms, 32 about 250 ms, at the log-normal quantiles) fitted
// with two normals from near where clustering puts them: the binned likelihood sees only the counts
// inside the range, and without a bound the second component runs off to a mean of about -720 ms
// with an S.D. of 580 (scipy Powell on the same likelihood). Held inside the range, it stops at the
// range's lower end, which the window says; the first stays at the short group, and the line is the
// fitted model's counts.
TEST_F(EventHistGraphMenuTest, MixtureFitKeepsEveryMeanInsideTheHistogramsRange)
{
    const boost::math::normal_distribution<double> z;
    std::vector<int> intervals;
    for (int k = 0; k < 122; ++k)
        intervals.push_back(int(
            std::lround(10.0 * std::pow(10.0, std::log10(14.0) + 0.15 * boost::math::quantile(z, (k + 0.5) / 122.0)))));
    for (int k = 0; k < 32; ++k)
        intervals.push_back(int(
            std::lround(10.0 * std::pow(10.0, std::log10(250.0) + 0.3 * boost::math::quantile(z, (k + 0.5) / 32.0)))));
    std::vector<int> starts = {1000};
    for (std::size_t k = 0; k < intervals.size(); ++k)
        starts.push_back(starts.back() + intervals[(k * 37) % intervals.size()]);
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "far.skmr-dat").string();
    WriteHistRecording(path, starts, starts.back() + 1000);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    w->show();
    w->LogCheck()->click();
    QApplication::processEvents();
    w->MixtureCheck()->click();
    CFitHistMixtures* mix = w->MixtureWindow();
    ASSERT_NE(mix, nullptr);
    ASSERT_TRUE(ShowActive(mix));
    m_Host->messages.clear();
    CHistCursorsCurves* g = w->Graph();
    const double a = std::pow(10.0, g->GetXMin()), b = std::pow(10.0, g->GetXMax());
    TypeAndTab(mix->m_pNum, QStringLiteral("2"));
    TypeAndTab(mix->m_pProp[0], QStringLiteral("0.798"));
    TypeAndTab(mix->m_pMean[0], QStringLiteral("17.1"));
    TypeAndTab(mix->m_pSD[0], QStringLiteral("8"));
    TypeAndTab(mix->m_pMean[1], QStringLiteral("779"));
    TypeAndTab(mix->m_pSD[1], QStringLiteral("500"));
    const double before = mix->m_Figures.m_NegLL;
    mix->m_pFit->click();
    QApplication::processEvents();
    EXPECT_LT(mix->m_Figures.m_NegLL, before);
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(mix->m_Mix.m_m[k], a) << k;
        EXPECT_LE(mix->m_Mix.m_m[k], b) << k;
    }
    EXPECT_NEAR(mix->m_Mix.m_m[0], 13.9, 0.5);
    EXPECT_NEAR(mix->m_Mix.m_m[1], a, 1e-3 * (b - a));
    EXPECT_NEAR(mix->m_Mix.m_p[0] + mix->m_Mix.m_p[1], 1.0, 1e-12);
    ASSERT_FALSE(m_Host->messages.empty());
    EXPECT_EQ(
        m_Host->LastMessage().rfind("The fit reached the edge of the histogram's range: the mean of mixture 2", 0), 0u)
        << m_Host->LastMessage();
    ExpectLineIsTheFittedDensity(mix, g, true, "far");
    w->close();
    QApplication::processEvents();
}

// Return in the bin-number edit takes the number and moves on, as in every edit of the program's
// dialogs: it does not press "List", which would list the bins of before the change.
TEST_F(EventHistGraphMenuTest, ReturnInTheBinNumberTakesTheNumberWithoutListing)
{
    auto* w = qobject_cast<CEventHist*>(Launch("Histogram/statistics", kEventHist));
    ASSERT_NE(w, nullptr);
    QString listed;
    QTimer::singleShot(300, [&listed] {
        if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            listed = m->windowTitle();
            m->reject();
        }
    });
    TypeAndPress(w->BinsEdit(), QStringLiteral("10"), Qt::Key_Return);
    QTest::qWait(400);
    EXPECT_TRUE(listed.isEmpty()) << listed.toStdString();
    EXPECT_FALSE(w->BinsEdit()->hasFocus());
    EXPECT_EQ(w->Graph()->GetNumBins(), 10);
    w->close();
    QApplication::processEvents();
}

}   // namespace
