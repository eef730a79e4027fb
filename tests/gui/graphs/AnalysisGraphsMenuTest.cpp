// The analysis graphs opened from their menu items on a recording in a trace view: the phase plane
// of the visible data (and its navigation of the view), trace versus trace over the visible screen,
// the moving line chart in its window slot, and the histogram of outside data (a new window each
// time) with its statistics, Knuth bin number and circular plot.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "app/MainFrame.h"
#include "app/ProgramColourMap.h"
#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "fitting/GeneralHist.h"
#include "graphs/AnalWnd.h"
#include "graphs/CircularPlot.h"
#include "graphs/HistCursorsCurves.h"
#include "graphs/MovingLineChart.h"
#include "graphs/PhasePlane.h"
#include "graphs/TraceVsTrace.h"
#include "graphs/XYGraph.h"
#include "graphs/gl/Small3DGraphs.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"
#include <QPushButton>
#include <QRadioButton>

class AnalysisGraphsMenuTest : public ShellTest {
protected:
    AnalysisGraphsMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        // Two traces of 20,000 samples at 0.1 ms: a sine and its cosine.
        CMemDoc source(2, 20000, 0.1, [](int t, int i) {
            return float(t == 0 ? std::sin(i * 0.01) : std::cos(i * 0.01));
        });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        CDocument* doc = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(doc, nullptr);
        m_Doc = doc->AsDataDoc();
        QApplication::processEvents();
        m_View = dynamic_cast<CSkelmora*>(GetActiveTraceView());
        ASSERT_NE(m_View, nullptr);
        m_View->SetStartTime(100.0);
        QApplication::processEvents();
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
    CSkelmora* m_View = nullptr;
};

TEST_F(AnalysisGraphsMenuTest, PhasePlaneOfTheVisibleDataFromItsMenuItem)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Phase-plane (dV/dt vs V)"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    const double start = m_View->GetStartTime(), width = m_View->GetEndTime() - m_View->GetStartTime();
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CPhasePlane*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // The view's samples: V against dV/dt of a sine of 0.1 per ms (its slope 0.1 cos).
        const int n = m_Doc->TimeToSample(width);
        EXPECT_EQ(dlg->NumPoints(), n);
        ASSERT_EQ(dlg->Graph()->GetNumSeries(), 1);
        const int first = m_Doc->TimeToSample(start);
        EXPECT_NEAR(dlg->Points().values[10], std::sin((first + 10) * 0.01), 1e-5);
        EXPECT_NEAR(dlg->Points().slopes[10], 0.1 * std::cos((first + 10) * 0.01), 1e-3);
        // The trace edit and its spin each carry their tooltip.
        ASSERT_NE(dlg->TraceEdit()->GetSpin(), nullptr);
        EXPECT_EQ(dlg->TraceEdit()->toolTip(), QStringLiteral("Enter ID of data trace."));
        EXPECT_EQ(dlg->TraceEdit()->GetSpin()->toolTip(), QStringLiteral("Increment or decrement ID of data trace."));
        // Page right moves the view and plots the new samples.
        EXPECT_TRUE(dlg->Navigate(33401));
        EXPECT_GT(m_View->GetStartTime(), start);
        const int moved = m_Doc->TimeToSample(m_View->GetStartTime());
        EXPECT_NEAR(dlg->Points().values[0], std::sin(moved * 0.01), 1e-5);
        dlg->accept();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

TEST_F(AnalysisGraphsMenuTest, TraceVsTraceAndMovingLineChartFromTheirMenuItems)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Trace vs trace"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CTraceVsTrace*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // It opens on the visible screen: the view's samples, end sample included; sine against cosine.
        const int a = m_Doc->TimeToSample(m_View->GetStartTime()), b = m_Doc->TimeToSample(m_View->GetEndTime());
        EXPECT_EQ(dlg->NumPoints(), b - a + 1);
        EXPECT_NEAR(dlg->XValues()[0], std::sin(a * 0.01), 1e-6);
        EXPECT_NEAR(dlg->YValues()[0], std::cos(a * 0.01), 1e-6);
        dlg->accept();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);

    QAction* chart = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "Moving line chart"});
    ASSERT_NE(chart, nullptr);
    chart->trigger();
    QApplication::processEvents();
    auto* window = qobject_cast<CMovingLineChart*>(commands.Host().OwnedWindow(kMovingLineChart));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->close();
    QApplication::processEvents();
}

// User times beyond the recording: an end far past any sample count is a window of that many samples,
// refused with its message rather than plotted as nothing; an end inside the int range past the end
// of the data plots the samples there are and NaN after them.
TEST_F(AnalysisGraphsMenuTest, TraceVsTraceUserTimesFarBeyondTheRecording)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Trace vs trace"});
    ASSERT_NE(item, nullptr);
    CMessageCatcher messages;
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CTraceVsTrace*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        cAnalWnd* window = dlg->AnalWnd();
        window->ModeButton(2)->click();
        TypeAndPress(window->StartEdit(), "10", Qt::Key_Tab);
        TypeAndPress(window->EndEdit(), "3000", Qt::Key_Tab);
        // Samples 100 to 30,000 of a recording of 20,000.
        ASSERT_EQ(dlg->NumPoints(), 29901);
        EXPECT_NEAR(dlg->XValues()[0], std::sin(1.0), 1e-6);
        EXPECT_TRUE(std::isnan(dlg->XValues()[29900]));
        EXPECT_TRUE(messages.texts.isEmpty());
        // 10^9 ms is 10^10 samples at 0.1 ms.
        TypeAndPress(window->EndEdit(), "1e9", Qt::Key_Tab);
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_TRUE(messages.Last().startsWith("You cannot plot this many samples")) << messages.Last().toStdString();
        EXPECT_EQ(dlg->NumPoints(), 0);
        dlg->accept();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}

// The "3D" buttons hand the curve to the 3-D phase plane with time (ms) as z: the phase plane of
// the view from 100 ms (sample 1,000 at 0.1 ms), trace versus trace over user times 10 to 20 ms.
TEST_F(AnalysisGraphsMenuTest, ThreeDButtonsShowTheCurveWithTimeAsZ)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* phase = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Phase-plane (dV/dt vs V)"});
    ASSERT_NE(phase, nullptr);
    QPointer<CPhasePlane> plane;
    bool shown = false;
    {
        CModalSequence dialogs({
            [&](QWidget* w) {
                plane = qobject_cast<CPhasePlane*>(w);
                ASSERT_NE(plane, nullptr);
                QMetaObject::invokeMethod(plane->ThreeDButton(), &QPushButton::click, Qt::QueuedConnection);
            },
            [&](QWidget* w) {
                auto* g = qobject_cast<C3DPhasePlaneGraph*>(w);
                ASSERT_NE(g, nullptr);
                shown = true;
                EXPECT_EQ(g->windowTitle(), QStringLiteral("3D Phase-Plane"));
                EXPECT_EQ(g->m_nCount, plane->NumPoints());
                ASSERT_GT(g->m_nCount, 10);
                EXPECT_NEAR(g->m_pX[10], std::sin(1010 * 0.01), 1e-5);
                EXPECT_NEAR(g->m_pY[10], 0.1 * std::cos(1010 * 0.01), 1e-3);
                EXPECT_NEAR(g->m_pZ[0], 100.0, 1e-4);
                EXPECT_NEAR(g->m_pZ[10], 101.0, 1e-4);
                EXPECT_EQ(g->m_pColours[0], ProgramColourMap[0]);
                g->reject();
                QMetaObject::invokeMethod(plane, [p = plane] { if (p) p->accept(); }, Qt::QueuedConnection);
            },
        });
        phase->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.Done());
    }
    EXPECT_TRUE(shown);

    QAction* tvt = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Trace vs trace"});
    ASSERT_NE(tvt, nullptr);
    QPointer<CTraceVsTrace> traces;
    shown = false;
    {
        CModalSequence dialogs({
            [&](QWidget* w) {
                traces = qobject_cast<CTraceVsTrace*>(w);
                ASSERT_NE(traces, nullptr);
                traces->AnalWnd()->SetTimes(10.0f, 20.0f);
                traces->AnalWnd()->ModeButton(2)->click();
                ASSERT_EQ(traces->NumPoints(), 101);
                QMetaObject::invokeMethod(traces->ThreeDButton(), &QPushButton::click, Qt::QueuedConnection);
            },
            [&](QWidget* w) {
                auto* g = qobject_cast<C3DPhasePlaneGraph*>(w);
                ASSERT_NE(g, nullptr);
                shown = true;
                EXPECT_EQ(g->windowTitle(), QStringLiteral("Trace vs Trace"));
                ASSERT_EQ(g->m_nCount, 101);
                // Sample 150 (15 ms): sine against cosine; z from 10 ms in steps of 0.1 ms.
                EXPECT_NEAR(g->m_pX[50], std::sin(1.5), 1e-6);
                EXPECT_NEAR(g->m_pY[50], std::cos(1.5), 1e-6);
                EXPECT_NEAR(g->m_pZ[0], 10.0, 1e-5);
                EXPECT_NEAR(g->m_pZ[50], 15.0, 1e-5);
                EXPECT_NEAR(g->m_pZ[100], 20.0, 1e-5);
                EXPECT_EQ(g->m_pColours[50], ProgramColourMap[126]);
                g->reject();
                QMetaObject::invokeMethod(traces, [t = traces] { if (t) t->accept(); }, Qt::QueuedConnection);
            },
        });
        tvt->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.Done());
    }
    EXPECT_TRUE(shown);
}

TEST_F(AnalysisGraphsMenuTest, HistogramOfOutsideDataFromItsMenuItem)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "Histogram"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    QPointer<CGeneralHist> window = qobject_cast<CGeneralHist*>(commands.Host().OwnedWindow(kGeneralHist));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Histogram: External Data");
    // The command is greyed while its window is open.
    commands.UpdateAll();
    EXPECT_FALSE(item->isEnabled());

    // Pasted numbers, one per line after a header; the second number of a line is ignored.
    QApplication::clipboard()->setText("interval\n1\n2\n2 7\n3\n3\n3\n4\n4\n5\n9\n");
    window->OnBnClickedPaste();
    EXPECT_EQ(window->CountEdit()->text(), "10");
    EXPECT_EQ(window->SourceLabel()->text(), "clipboard");
    CHistCursorsCurves* graph = window->Graph();
    EXPECT_EQ(graph->GetTotal(), 10);
    // The x range fitted to the data: 9 + 9 / 500 rounded up to 3 digits.
    EXPECT_DOUBLE_EQ(graph->GetXMin(), 1.0);
    EXPECT_NEAR(graph->GetXMax(), 9.02, 1e-9);
    // Mean 3.6, s.d. 2.221111 (numpy std, ddof 1).
    EXPECT_TRUE(window->StatsText().startsWith("mean val in hist\t3.600000\r\ns.d. of vals in hist\t2.221111"))
        << window->StatsText().toStdString();

    // Knuth's rule over 6 bins at most chooses 2 (log posteriors from scipy's gammaln).
    TypeAndPress(window->BinsEdit(), "6", Qt::Key_Tab);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();   // the queued request for data
    EXPECT_EQ(graph->GetNumBins(), 6);
    window->OptButton()->click();
    EXPECT_EQ(graph->GetNumBins(), 2);
    EXPECT_EQ(window->BinsEdit()->text(), "2");
    EXPECT_EQ(graph->GetCount(0) + graph->GetCount(1), 10.0f);

    // The circular plot shows the bins round the circle; the statistics become circular ones.
    window->OnBnClickedCircPlot();
    ASSERT_NE(window->CircularPlot(), nullptr);
    EXPECT_EQ(window->CircularPlot()->Plot()->GetCounts().size(), 2u);
    EXPECT_TRUE(window->StatsText().startsWith("CIRCULAR STATISTICS")) << window->StatsText().toStdString();
    window->CircularPlot()->reject();   // its Close asks the histogram to close it
    EXPECT_EQ(window->CircularPlot(), nullptr);
    EXPECT_TRUE(window->StatsText().startsWith("mean val in hist"));

    // Text without numbers empties the histogram with the message.
    {
        CMessageCatcher messages;
        QApplication::clipboard()->setText("none\nhere\n");
        window->OnBnClickedPaste();
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Last(), "Unable to read any numbers from the selected data source.");
    }
    EXPECT_EQ(graph->GetTotal(), 0);
    window->close();
    QApplication::processEvents();
}
