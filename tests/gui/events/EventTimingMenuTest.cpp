// The timing analyses through their menu items on a real recording (two wavemark channels of
// motor units, 25 kHz): the correlation index, the stimulus-response latency raster, sojourn
// analysis, multi-channel latency, value-at-time classification and the burst dialog's interval
// histogram.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <cmath>

#include "app/MainFrame.h"
#include "app/NumberLists.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventChan.h"
#include "doc/EventCollation.h"
#include "events/analysis/EventBurstDetect.h"
#include "events/analysis/EventCorrelIdx.h"
#include "events/analysis/EventMultiChanPattern.h"
#include "events/analysis/EventSojournAnalysis.h"
#include "events/analysis/EventValAtTime.h"
#include "events/analysis/StimRespRaster.h"
#include "events/edit/EventBurstDetectSettings.h"
#include "graphs/AnalWnd.h"
#include "graphs/GraphGeometry.h"
#include "graphs/HistCursorsCurves.h"
#include "graphs/RasterPlot.h"
#include "graphs/gl/Generic3DSelGraph.h"
#include "kit/DoubleEdit.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "scopes/ScopeWnd.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/RadioCheck.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"
#include <QListWidget>
#include <QPointer>

class EventTimingMenuTest : public ShellTest {
protected:
    EventTimingMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        m_pQuestions = std::make_unique<CScriptedReaderQuestions>();
    }
    // The motor-unit recording with its two event channels (in channel order).
    CDataDoc* OpenMotorUnits()
    {
        CDocument* d = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/smr/motor_units.smr");
        QApplication::processEvents();
        CDataDoc* doc = d ? d->AsDataDoc() : nullptr;
        if (!doc) return nullptr;
        for (int c = 0; c < kMaxEventChans && m_Chans.size() < 2; ++c)
            if (doc->GetNumEvents(c) > 0) m_Chans.push_back(c);

        return m_Chans.size() == 2 ? doc : nullptr;
    }
    QAction* Item(const char* name)
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", QString::fromLatin1(name)});
        EXPECT_NE(item, nullptr) << name;
        EXPECT_TRUE(item && item->isEnabled()) << name;
        return item;
    }
    // Event analyse > Stim response latency raster on the two channels (stimuli, responses).
    CStimRespRaster* OpenRaster()
    {
        QAction* item = Item("Stim response latency raster");
        if (!item) return nullptr;
        item->trigger();
        QApplication::processEvents();
        auto* w = qobject_cast<CStimRespRaster*>(m_Shell.Commands().Host().OwnedWindow(kStimRespRaster));
        if (!w) return nullptr;
        w->Chan1Edit()->SetChan(m_Chans[0], true);
        w->Chan2Edit()->SetChan(m_Chans[1], true);
        QApplication::processEvents();
        return w;
    }
    // Event analyse > Correlation index on the two channels: the index's text (with an end time typed
    // first, when one is given) and the STTC's for the half-window typed.
    struct SCorrelationTexts {
        QString index, sttc;
    };
    SCorrelationTexts CorrelationTexts(const QString& end, const QString& halfWindow)
    {
        SCorrelationTexts texts;
        QAction* item = Item("Correlation index");
        if (!item) return texts;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CEventCorrelIdx*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->m_pListEdit->SetChanList(m_Chans, true);
            QApplication::processEvents();
            if (!end.isEmpty()) {
                dlg->EndEdit()->setText(end);
                dlg->EndEdit()->KillFocus(0);
            }
            texts.index = dlg->ResultText();
            dlg->MethodButton(1)->click();
            dlg->HalfWindowEdit()->setText(halfWindow);
            dlg->HalfWindowEdit()->KillFocus(0);
            texts.sttc = dlg->ResultText();
            static_cast<QDialog*>(dlg)->accept();
        });
        item->trigger();
        return texts;
    }
    std::unique_ptr<CScriptedReaderQuestions> m_pQuestions;
    std::vector<int> m_Chans;
};

// The STTC of the two motor units over the whole file with a 10 ms half-window, against the numpy
// implementation of Cutts & Eglen (2014) on the channels' 50 and 62 start samples:
// T = samples within +/-250 of a spike over 327858, P = spikes within +/-250 of the other train.
TEST_F(EventTimingMenuTest, CorrelationIndexOfTwoMotorUnits)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_NE(OpenMotorUnits(), nullptr);
    const auto [indexText, sttcText] = CorrelationTexts({}, QStringLiteral("10"));
    const QString a = QString::fromStdString(EventChanLabel(m_Chans[0])),
                  b = QString::fromStdString(EventChanLabel(m_Chans[1]));
    EXPECT_TRUE(indexText.startsWith(QStringLiteral("Reference\tother\tIndex\tp\tsig\r\n") + a + "\t" + b + "\t"))
        << indexText.toStdString();
    const QStringList lines = sttcText.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2) << sttcText.toStdString();
    EXPECT_EQ(lines[0], "\t" + b + "\t");
    const QStringList cells = lines[1].split(QLatin1Char('\t'));
    ASSERT_GE(cells.size(), 2);
    EXPECT_EQ(cells[0], a);
    EXPECT_NEAR(cells[1].toDouble(), 0.0781321673208511, 2e-6);   // numpy 1.24.2
}

// User times whose samples lie beyond the int range: a start far past the recording holds no event,
// an end far past it holds every event from the start on (not none, nor all of them).
TEST_F(EventTimingMenuTest, CorrelationIndexUserTimesFarBeyondTheRecording)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item("Correlation index");
    ASSERT_NE(item, nullptr);
    const int c = m_Chans[0], n = doc->GetNumEvents(c);
    // A start a quarter of a sample after the start of the middle event.
    ASSERT_GT(n, 2);
    const int s = doc->GetEventStart(c, n / 2);
    const QString start = QString::number((s + 0.25) * doc->GetSampleInterval(), 'f', 4);
    int first = 0;
    while (doc->GetEventStart(c, first) < s) ++first;
    ASSERT_GT(first, 0);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CEventCorrelIdx*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        cAnalWnd* window = dlg->AnalysisWindow();
        window->ModeButton(2)->click();
        // Each box is taken as its focus leaves it, through the window's event loop.
        TypeAndPress(window->StartEdit(), start, Qt::Key_Tab);
        Pump();
        TypeAndPress(window->EndEdit(), "1e12", Qt::Key_Tab);
        (void)QTest::qWaitFor([&] { return window->GetEventRange(c) == std::make_pair(first, n - 1); }, 3000);
        EXPECT_EQ(window->GetEventRange(c), std::make_pair(first, n - 1));
        EXPECT_EQ(window->GetDocEventRange(c), std::make_pair(first, n - 1));
        TypeAndPress(window->EndEdit(), "2e12", Qt::Key_Tab);
        Pump();
        TypeAndPress(window->StartEdit(), "1e12", Qt::Key_Tab);
        (void)QTest::qWaitFor([&] { return window->GetEventRange(c).first == -1; }, 3000);
        EXPECT_EQ(window->GetEventRange(c).first, -1);
        EXPECT_EQ(window->GetDocEventRange(c).first, -1);
        static_cast<QDialog*>(dlg)->accept();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// Windows far beyond the recording (1e30 ms, more samples than an int holds) cover every event: the
// index finds too few events expected outside them (not a window ending before it starts), and the
// STTC, every event of each unit inside the other's window (P = 1), is 1 (the half-window's sample
// count once overflowed when negated).
TEST_F(EventTimingMenuTest, CorrelationWindowsBeyondTheRecording)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_NE(OpenMotorUnits(), nullptr);
    const auto [indexText, sttcText] = CorrelationTexts(QStringLiteral("1e30"), QStringLiteral("1e30"));
    const std::string a = EventChanLabel(m_Chans[0]), b = EventChanLabel(m_Chans[1]);
    const std::vector<std::string> lines = {
        "Reference\tother\tIndex\tp\tsig",
        a + "\t" + b + "\ttoo few " + b + " events expected NOT within window of " + a + " events ",
        b + "\t" + a + "\ttoo few " + a + " events expected NOT within window of " + b + " events "};
    EXPECT_EQ(indexText.toStdString(), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
    EXPECT_EQ(sttcText.toStdString(), "\t" + b + "\t\r\n" + a + "\t1.000000\t\r\n\r\n");
}

// The raster from the menu: one row per stimulus (the first unit), each response of the second
// unit in the row of the last stimulus at or before it, at its latency; a click above the rows
// picks nothing; tagging a mark tags both its events.
TEST_F(EventTimingMenuTest, StimResponseRasterOfTwoMotorUnits)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    CStimRespRaster* w = OpenRaster();
    ASSERT_NE(w, nullptr);
    const int ns = doc->GetNumEvents(m_Chans[0]), nr = doc->GetNumEvents(m_Chans[1]);
    const auto trials = w->Raster()->GetTrials();
    ASSERT_EQ(int(trials.size()), ns);
    // Worked out here by brute force: the last stimulus starting at or before each response.
    int placed = 0;
    for (int k = 0; k < nr; ++k) {
        const int t = doc->GetEventStart(m_Chans[1], k);
        int row = -1;
        for (int i = 0; i < ns; ++i)
            if (doc->GetEventStart(m_Chans[0], i) <= t) row = i;
        if (row < 0) continue;
        ++placed;
        bool found = false;
        for (const RasterEvent& e : trials[std::size_t(row)])
            if (e.id == k) {
                found = true;
                EXPECT_NEAR(e.latency, (t - doc->GetEventStart(m_Chans[0], row)) * doc->GetSampleInterval(), 1e-3);
            }
        EXPECT_TRUE(found) << k;
    }
    int marks = 0;
    for (const auto& r : trials) marks += int(r.size());
    EXPECT_EQ(marks, placed);

    // A click above the plot area (trial n) changes nothing and does not fail.
    w->OnRasterClick(CPoint(w->Raster()->GetPlotRect().left + 5, 1));
    w->OnRasterMouseMove(CPoint(w->Raster()->GetPlotRect().left + 5, 1));
    EXPECT_TRUE(w->StimReadout()->text().isEmpty());

    int row = 0;
    while (row < ns && trials[std::size_t(row)].empty()) ++row;
    ASSERT_LT(row, ns);
    const int resp = trials[std::size_t(row)][0].id;
    w->TagPairs({{row, resp}});
    EXPECT_EQ(doc->GetEventTag(m_Chans[0], row), 1);
    EXPECT_EQ(doc->GetEventTag(m_Chans[1], resp), 1);
    EXPECT_EQ(w->ListText({{row, resp}}).count(QStringLiteral("Stim:")), 1);
    w->close();
}

// The raster's latency limits typed in its boxes: a new range refetches the trials; a maximum at or
// below the minimum (or a minimum at or above the maximum) is refused aloud and the range in force kept.
TEST_F(EventTimingMenuTest, StimResponseRasterRefusesCrossedLatencyLimits)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    CStimRespRaster* w = OpenRaster();
    ASSERT_NE(w, nullptr);
    CRasterPlot* r = w->Raster();
    TypeAndPress(r->Edit(IDC_GRAPH_XMAX), QStringLiteral("50"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(r->GetXMax(), 50.0);
    EXPECT_EQ(int(r->GetTrials().size()), doc->GetNumEvents(m_Chans[0]));
    struct SCase {
        int id;
        const char* typed;
    };
    for (const SCase c : {SCase{IDC_GRAPH_XMAX, "-5"}, SCase{IDC_GRAPH_XMAX, "0"}, SCase{IDC_GRAPH_XMIN, "1e308"}}) {
        m_Host->messages.clear();
        TypeAndPress(r->Edit(c.id), QString::fromLatin1(c.typed), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(m_Host->LastMessage(),
                  "Maximum value should be greater than minimum value.\nPlease change one of them.")
            << c.typed;
        EXPECT_EQ(r->GetXMin(), 0.0) << c.typed;
        EXPECT_EQ(r->GetXMax(), 50.0) << c.typed;
        EXPECT_EQ(r->Edit(c.id)->text(), c.id == IDC_GRAPH_XMAX ? QStringLiteral("50.0") : QStringLiteral("0"))
            << c.typed;
    }
    w->close();
}

// Sojourn analysis of the first unit's closed times (its inter-spike gaps): the one-exponential
// start takes their mean; a two-exponential fit does not lower the likelihood.
TEST_F(EventTimingMenuTest, SojournAnalysisOfAMotorUnit)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item("Sojourn analysis");
    ASSERT_NE(item, nullptr);
    double mean = 0.0, llStart = 0.0, llFit = 0.0;
    QString caption;
    bool fitEnabledWithOne = true;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CEventSojournAnalysis*>(w);
        ASSERT_NE(dlg, nullptr);
        // The display and the sojourn type each show their choice (they share one parent).
        for (int i = 0; i < 3; ++i) EXPECT_EQ(dlg->DisplayButton(i)->isChecked(), i == dlg->m_nDisplay) << i;
        for (int i = 0; i < 2; ++i) EXPECT_EQ(dlg->TypeButton(i)->isChecked(), i == dlg->m_nType) << i;
        dlg->ChanEdit()->SetChan(m_Chans[0], true);
        dlg->TypeButton(1)->click();
        QApplication::processEvents();
        EXPECT_TRUE(dlg->TypeButton(1)->isChecked());
        EXPECT_TRUE(dlg->DisplayButton(dlg->m_nDisplay)->isChecked());
        dlg->OneExponentialReset();
        mean = dlg->MeanSojournMs();
        fitEnabledWithOne = dlg->FitButton()->isEnabled();
        dlg->NumExpEdit()->SetIntValue(2, true);
        dlg->PropEdit(0)->setText(QStringLiteral("0.5"));
        dlg->MeanEdit(1)->setText(QString::number(mean * 2.0));
        dlg->PropEdit(0)->textEdited(QString());
        dlg->PropEdit(0)->KillFocus(0);
        dlg->MeanEdit(1)->textEdited(QString());
        dlg->MeanEdit(1)->KillFocus(0);
        llStart = dlg->LLReadout()->text().toDouble();
        dlg->OnBnClickedFit();
        llFit = dlg->LLReadout()->text().toDouble();
        static_cast<QDialog*>(dlg)->accept();
    });
    item->trigger();
    const int c = m_Chans[0];
    double sum = 0.0;
    for (int i = 1; i < doc->GetNumEvents(c); ++i)
        sum += (doc->GetEventStart(c, i) - doc->GetEventEnd(c, i - 1)) * doc->GetSampleInterval();
    EXPECT_NEAR(mean, sum / (doc->GetNumEvents(c) - 1), 1e-3);
    EXPECT_FALSE(fitEnabledWithOne);
    EXPECT_GE(llFit, llStart - 1e-3);
}

// The expected counts drawn over a histogram whose x range the user narrowed scale with every
// sojourn supplied, those above the range included: N p (F(hi) - F(lo)) with F the exponential
// cumulative distribution of the closed times' mean (scipy.stats.expon, values below).
TEST_F(EventTimingMenuTest, SojournCurveCountsEverySojournOfANarrowedRange)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item("Sojourn analysis");
    ASSERT_NE(item, nullptr);
    std::vector<float> curve;
    int total = 0, above = 0;
    double xmax = 0.0, mean = 0.0;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CEventSojournAnalysis*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->ChanEdit()->SetChan(m_Chans[0], true);
        dlg->TypeButton(1)->click();
        dlg->DisplayButton(0)->click();
        QApplication::processEvents();
        dlg->OneExponentialReset();
        for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("X") && c->isChecked()) c->click();
        CHistCursorsCurves* g = dlg->Graph();
        for (CEditEnter* e : g->findChildren<CEditEnter*>())
            if (e->GetDlgCtrlID() == IDC_GRAPH_XMAX) {
                e->setText(QStringLiteral("100"));
                emit static_cast<CDoubleEdit*>(e)->EditLostFocus(IDC_GRAPH_XMAX);
            }
        QApplication::processEvents();
        total = g->GetTotal();
        above = g->GetCountAbove();
        xmax = g->GetXMax();
        mean = dlg->MeanSojournMs();
        if (g->GetNumCurves() > 0) curve.assign(std::begin(g->GetCurve(0).m_Y), std::end(g->GetCurve(0).m_Y));
        static_cast<QDialog*>(dlg)->accept();
    });
    item->trigger();
    // 49 closed times, 45 of them inside [43.7, 100), 4 above; mean 201.2073517 ms.
    ASSERT_EQ(total, 45);
    ASSERT_EQ(above, 4);
    ASSERT_DOUBLE_EQ(xmax, 100.0);
    ASSERT_NEAR(mean, 201.2073517, 1e-4);
    ASSERT_EQ(curve.size(), 50u);
    EXPECT_NEAR(curve[0], 0.2200655471, 1e-5);
    EXPECT_NEAR(curve[1], 0.2188374521, 1e-5);
    EXPECT_NEAR(curve[49], 0.1672869850, 1e-5);
}

// Latencies from the first unit's spikes to the nearest spike of the second, brute force here;
// an earliest equal to latest draws and counts nothing.
TEST_F(EventTimingMenuTest, MultiChannelLatencyOfTwoMotorUnits)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item("Multi-Channel Latency");
    ASSERT_NE(item, nullptr);
    std::vector<std::vector<float>> lat;
    int shownAll = -1, shownNone = -1;
    int shownByType[3] = {-1, -1, -1};
    std::vector<float> pc1;
    std::vector<COLORREF> liveColours;
    const std::vector<COLORREF> before = doc->GetEventChan(m_Chans[0])->GetEventColours();
    std::string text;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CEventMultiChanPattern*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->m_pSourceEdit->SetChan(m_Chans[0], true);
        dlg->m_pListEdit->SetChanList({m_Chans[1]}, true);
        QApplication::processEvents();
        lat = dlg->Latencies();
        dlg->PlotWidget()->repaint();
        shownAll = dlg->DisplayCount();
        text = dlg->GetDataAsText();
        // The histogram and the overlap heat count the same latencies as the heat plot.
        for (int type : {2, 1}) {
            dlg->DisplayRadio(type)->click();
            dlg->PlotWidget()->repaint();
            shownByType[type] = dlg->DisplayCount();
        }
        dlg->DisplayRadio(0)->click();
        // "PCs" to the 3-D dialog: with one channel, its latencies less their mean. A clustering result
        // colours the events while the 3-D dialog is open; closing it without OK puts the colours back.
        dlg->ValuesRadio(1)->click();
        OnNextModal([&](QWidget* w3) {
            auto* g = qobject_cast<CGeneric3DSelGraph*>(w3);
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(g->GetDataSetCount(), 1);
            pc1.assign(g->m_DataSets[0], g->m_DataSets[0] + g->GetNumPoints());
            SetCluster3DRunner([](const std::vector<double>&, int r, int, int, COLORREF* col, bool, QWidget*,
                                  std::vector<int>& numbers) {
                for (int i = 0; i < r; ++i) col[i] = i % 2 ? 0xFF0000 : 0x00FF00;
                numbers.assign(std::size_t(r), 0);
                return true;
            });
            g->ClusterButton()->click();
            for (int i = 0; i < doc->GetNumEvents(m_Chans[0]); ++i)
                liveColours.push_back(doc->GetEventChan(m_Chans[0])->GetEventColour(i));
            static_cast<QDialog*>(g)->reject();
        });
        dlg->OnBnClicked3D();
        SetCluster3DRunner({});
        dlg->AutoscaleCheck()->click();
        dlg->m_Earliest = dlg->m_Latest = 5.0;
        dlg->PlotWidget()->repaint();
        shownNone = dlg->DisplayCount();
        static_cast<QDialog*>(dlg)->accept();
    });
    item->trigger();
    const int a = m_Chans[0], b = m_Chans[1];
    ASSERT_EQ(lat.size(), 1u);
    ASSERT_EQ(int(lat[0].size()), doc->GetNumEvents(a));
    for (int i = 0; i < doc->GetNumEvents(a); ++i) {
        const int s = doc->GetEventStart(a, i);
        // Of two equally near spikes, the later.
        long best = 0, bestDist = -1;
        for (int k = 0; k < doc->GetNumEvents(b); ++k) {
            const long d = std::labs(long(doc->GetEventStart(b, k)) - s);
            if (bestDist < 0 || d <= bestDist) {
                bestDist = d;
                best = doc->GetEventStart(b, k);
            }
        }
        EXPECT_NEAR(lat[0][std::size_t(i)], (best - s) * doc->GetSampleInterval(), 1e-3) << i;
    }
    EXPECT_EQ(shownAll, doc->GetNumEvents(a));   // autoscaled: every latency is on the axis
    EXPECT_EQ(shownByType[1], shownAll);
    EXPECT_EQ(shownByType[2], shownAll);
    EXPECT_EQ(shownNone, 0);
    ASSERT_EQ(pc1.size(), lat[0].size());
    double mean = 0.0;
    for (float v : lat[0]) mean += v;
    mean /= double(lat[0].size());
    for (std::size_t i = 0; i < pc1.size(); ++i) EXPECT_NEAR(pc1[i], lat[0][i] - mean, 1e-3) << i;
    ASSERT_EQ(int(liveColours.size()), doc->GetNumEvents(a));
    for (std::size_t i = 0; i < liveColours.size(); ++i)
        EXPECT_EQ(liveColours[i], i % 2 ? COLORREF(0xFF0000) : COLORREF(0x00FF00)) << i;
    EXPECT_EQ(doc->GetEventChan(a)->GetEventColours(), before);
    EXPECT_EQ(text.rfind(EventChanName(b) + "\t\n", 0), 0u);
}

// The base channel and the dependent channels are separate choices: the dialog opens with no
// dependent channel, a typed dependent list leaves the base channel alone, and a new base channel
// leaves the dependent list alone.
TEST_F(EventTimingMenuTest, MultiChannelLatencyBaseAndDependentsAreSeparate)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_NE(OpenMotorUnits(), nullptr);
    QAction* item = Item("Multi-Channel Latency");
    ASSERT_NE(item, nullptr);
    const int a = m_Chans[0], b = m_Chans[1];
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CEventMultiChanPattern*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_TRUE(dlg->m_pListEdit->GetChanList().empty()) << dlg->m_pListEdit->text().toStdString();
        EXPECT_TRUE(dlg->Latencies().empty());
        dlg->m_pSourceEdit->SetChan(a, true);
        dlg->m_pListEdit->SetChanList({b}, true);
        QApplication::processEvents();
        EXPECT_EQ(dlg->m_pSourceEdit->GetChan(), a);
        EXPECT_EQ(dlg->m_pListEdit->GetChanList(), std::vector<int>{b});
        dlg->m_pListEdit->SetChanList({a, b}, true);
        QApplication::processEvents();
        dlg->m_pSourceEdit->SetChan(b, true);
        QApplication::processEvents();
        EXPECT_EQ(dlg->m_pSourceEdit->GetChan(), b);
        EXPECT_EQ(dlg->m_pListEdit->GetChanList(), (std::vector<int>{a, b}));
        EXPECT_EQ(dlg->Latencies().size(), 2u);
        static_cast<QDialog*>(dlg)->accept();
    });
    item->trigger();
    EXPECT_TRUE(seen);
}

// Value-at-time on the first unit with the recording's trace as parent: the sweeps of the first 25
// spikes, cursor A on sample round(0.25 (L - 1)); the values at the cursors (also the event measures
// 42 to 44) are the trace's samples there; extra cursors come and go, A, B and C stay.
TEST_F(EventTimingMenuTest, ValueAtTimeOfAMotorUnit)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    m_Shell.Commands().UpdateAll();
    QAction* item =
        FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Shape classification/clustering", "Value-at-Time"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CEventValAtTime*>(m_Shell.Commands().Host().OwnedWindow(kEventValAtTime));
    ASSERT_NE(w, nullptr);
    const int c = m_Chans[0];
    w->Chan1Edit()->SetChan(c, true);
    w->ParentTraceEdit()->SetTrace(0, true, false);
    QApplication::processEvents();
    CScopeWnd* sweeps = w->SweepWnd();
    ASSERT_EQ(sweeps->GetNumEvents(), 25);
    const int len = sweeps->GetSweepLength();
    ASSERT_EQ(len, int(std::lround(3.0 / 0.04)) + 1);
    ASSERT_EQ(w->CursorList()->count(), 3);
    const int a = int(std::lround((len - 1) * 0.25));
    EXPECT_EQ(w->CursorList()->item(0)->text(), QString::number(a + 1));
    // Event 40 is not among the shown sweeps; its value is still read.
    for (int ev : {0, 40}) {
        const int start = std::max(0, doc->GetEventStart(c, ev) - 25);
        EXPECT_DOUBLE_EQ(w->GetValAtTimeA(ev), doc->GetSampleValue(0, start + a)) << ev;
    }
    CEventBlock block = CEventBlock::WholeFile(*doc, c, -1, 0);
    std::vector<float> measure;
    CollateEventData(43, block, measure);
    ASSERT_EQ(int(measure.size()), doc->GetNumEvents(c));
    EXPECT_FLOAT_EQ(measure[7], float(w->GetValAtTimeB(7)));
    // The histogram holds the 25 sweeps' values at the tracked cursor's sample.
    EXPECT_EQ(w->SampleEdit()->GetIntValue(), a + 1);
    EXPECT_EQ(w->Histogram()->GetTotal(), 25);
    w->AddExtraCursor();
    EXPECT_EQ(w->CursorList()->count(), 4);
    w->DeleteExtraCursors();
    w->DeleteExtraCursors();
    EXPECT_EQ(w->CursorList()->count(), 3);
    // Colouring two shown events with the target colour.
    w->ColourEvents({3, 1, 3});
    EXPECT_EQ(doc->GetEventChan(c)->GetEventColour(1), w->TargetColour());
    EXPECT_EQ(doc->GetEventChan(c)->GetEventColour(3), w->TargetColour());
    w->close();
    QApplication::processEvents();
    measure.clear();
    CollateEventData(43, block, measure);
    EXPECT_TRUE(std::isnan(measure[7]));   // the window is gone: no value
}

// The burst dialog's interval histogram on the second unit: log10 of its intervals; "Set" at the
// 90th percentile takes the interval at index floor(0.9 m) of the m sorted intervals; a cursor dragged
// to 2.0 (log) gives 100 ms; "Manual" relabels the maximum interval and switches the controls.
TEST_F(EventTimingMenuTest, BurstDetectIntervalHistogram)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event edit", "Burst detect"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CEventBurstDetect*>(m_Shell.Commands().Host().OwnedWindow(kEventBurstDetect));
    ASSERT_NE(w, nullptr);
    const int c = m_Chans[1];
    w->m_pSourceEdit->SetChan(c, true);
    QApplication::processEvents();
    std::vector<double> intervals;
    for (int i = 0; i + 1 < doc->GetNumEvents(c); ++i)
        intervals.push_back((doc->GetEventStart(c, i + 1) - doc->GetEventStart(c, i)) * doc->GetSampleInterval());
    ASSERT_EQ(w->Intervals().size(), intervals.size());
    EXPECT_NEAR(w->Intervals()[0], std::log10(intervals[0]), 1e-5);
    EXPECT_EQ(w->Graph()->GetTotal(), int(intervals.size()));
    w->m_pPercentileEdit->setText(QStringLiteral("90"));
    w->OnBnClickedSet();
    std::sort(intervals.begin(), intervals.end());
    const double p90 = intervals[std::size_t(intervals.size() * 9 / 10)];
    EXPECT_NEAR(w->m_pMaxInBurstEdit->text().toDouble(), p90, 1e-3);
    EXPECT_NEAR(w->m_pMaxContinuingEdit->text().toDouble(), p90, 1e-3);
    EXPECT_NEAR(w->Graph()->GetVertCursorPos(0), std::log10(p90), 1e-5);
    w->OnHistCursorMoved(2.0);
    EXPECT_NEAR(w->m_pMaxInBurstEdit->text().toDouble(), 100.0, 1e-3);
    w->m_pMethod[2]->click();
    EXPECT_FALSE(w->m_pSurpriseEdit->isEnabled());
    EXPECT_FALSE(w->m_pFilterCheck->isEnabled());
    EXPECT_TRUE(w->m_pMaxContinuingEdit->isEnabled());
    EXPECT_TRUE(w->m_pMinCountEdit->isEnabled());
    EXPECT_TRUE(w->m_pMaxInBurstEdit->toolTip().startsWith(QStringLiteral("Maximum interval that will trigger")));
    w->close();
}

// "Retrieve" takes the surprise level, the method and the source channel back from a burst channel
// that a run wrote, and the controls then show them (the source edit too, so the next run reads it).
TEST_F(EventTimingMenuTest, BurstDetectRetrieveRestoresSourceAndMethod)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event edit", "Burst detect"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CEventBurstDetect*>(m_Shell.Commands().Host().OwnedWindow(kEventBurstDetect));
    ASSERT_NE(w, nullptr);
    w->m_pSourceEdit->SetChan(m_Chans[0], true);
    w->m_pSurpriseEdit->setText(QStringLiteral("3"));
    w->m_pMaxInBurstEdit->setText(QStringLiteral("110"));
    QApplication::processEvents();
    ASSERT_TRUE(w->UpdateData(true));
    const int dest = w->Settings().GetDestChan();
    ASSERT_GE(dest, 0);
    w->OnBnClickedApply();
    QApplication::processEvents();
    ASSERT_GT(doc->GetNumEvents(dest), 0);

    w->m_pSourceEdit->SetChan(m_Chans[1], true);
    w->m_pSurpriseEdit->setText(QStringLiteral("7"));
    w->m_pMethod[1]->click();
    QApplication::processEvents();
    w->OnBnClickedRetrieve();
    QApplication::processEvents();
    EXPECT_EQ(w->m_pSourceEdit->GetChan(), m_Chans[0]);
    EXPECT_TRUE(w->m_pMethod[0]->isChecked());
    EXPECT_DOUBLE_EQ(w->m_pSurpriseEdit->text().toDouble(), 3.0);
    ASSERT_TRUE(w->UpdateData(true));
    EXPECT_EQ(w->Settings().m_SourceChan, m_Chans[0]);
    w->close();
}

// The modeless window's OK only closes it: the burst channel keeps what the last "Analyse" wrote,
// whatever the controls were changed to afterwards; the run button reads "Analyse".
TEST_F(EventTimingMenuTest, BurstDetectOkClosesWithoutRunning)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = OpenMotorUnits();
    ASSERT_NE(doc, nullptr);
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event edit", "Burst detect"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CEventBurstDetect*>(m_Shell.Commands().Host().OwnedWindow(kEventBurstDetect));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_pApplyButton, nullptr);
    EXPECT_EQ(w->m_pApplyButton->text(), QStringLiteral("Analyse"));
    w->m_pSourceEdit->SetChan(m_Chans[0], true);
    w->m_pMaxInBurstEdit->setText(QStringLiteral("110"));
    QApplication::processEvents();
    ASSERT_TRUE(w->UpdateData(true));
    const int dest = w->Settings().GetDestChan();
    ASSERT_GE(dest, 0);
    w->OnBnClickedApply();
    QApplication::processEvents();
    std::vector<std::pair<int, int>> bursts;
    for (int i = 0; i < doc->GetNumEvents(dest); ++i)
        bursts.emplace_back(doc->GetEventStart(dest, i), doc->GetEventEnd(dest, i));
    ASSERT_FALSE(bursts.empty());

    w->m_pSourceEdit->SetChan(m_Chans[1], true);
    QApplication::processEvents();
    const QPointer<CEventBurstDetect> window(w);
    QMetaObject::invokeMethod(w, "accept");
    QApplication::processEvents();
    std::vector<std::pair<int, int>> after;
    for (int i = 0; i < doc->GetNumEvents(dest); ++i)
        after.emplace_back(doc->GetEventStart(dest, i), doc->GetEventEnd(dest, i));
    EXPECT_EQ(after, bursts);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

// The method radios are one exclusive choice: clicks on Rank, Manual and then Poisson leave Poisson
// alone checked, and that is the method the dialog reads for its run.
TEST_F(EventTimingMenuTest, BurstDetectMethodIsOneExclusiveChoice)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_NE(OpenMotorUnits(), nullptr);
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Event edit", "Burst detect"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CEventBurstDetect*>(m_Shell.Commands().Host().OwnedWindow(kEventBurstDetect));
    ASSERT_NE(w, nullptr);
    for (int method : {1, 2, 0}) {
        QTest::mouseClick(w->m_pMethod[method], Qt::LeftButton, {}, QPoint(4, w->m_pMethod[method]->height() / 2));
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w->m_pMethod[i]->isChecked(), i == method) << method << " clicked";
    }
    ASSERT_TRUE(w->UpdateData(true));
    EXPECT_EQ(w->Settings().m_Method, CEventBurstDetectSettings::kPoisson);
    for (const std::string& f : RadioFaults(w)) ADD_FAILURE() << f;
    w->close();
}
