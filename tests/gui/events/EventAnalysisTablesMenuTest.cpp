// Through their menu items on a native recording open in its view: the event parameter list (listed,
// saved, and saved in a batch beside the data file), the evoked counts, the integration of the trace
// around events with its cursors, the Lorenz return plot with its 3-D form, and the 3-D scatter
// graph of event parameters with its click actions.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/Globals.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "commands/OwnedWindows.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/analysis/Event3D.h"
#include "events/analysis/EventEvokedCount.h"
#include "events/analysis/EventIntegrate.h"
#include "events/analysis/EventList.h"
#include "events/analysis/EventLorenzPlot.h"
#include "events/analysis/StimRespRaster.h"
#include "graphs/Gl3DGeometry.h"
#include "graphs/Gl3DScatter.h"
#include "graphs/RasterPlot.h"
#include "graphs/XYGraph.h"
#include "graphs/gl/GLScatterGraph.h"
#include "graphs/gl/Gl3DScatterControls.h"
#include "graphs/gl/Small3DGraphs.h"
#include "kit/DoubleEdit.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// One ramp trace (sample k holds k) of 20,000 samples at 0.1 ms. Channel a: events of 10 samples at
// 100, 200, 350 and 600 ms, the first two red, the others green, the second tagged; channel b:
// stimuli at 99.5, 199.5 and 499 ms.
void WriteRampRecording(const std::string& path)
{
    class CRampDoc : public CDataDoc {
    public:
        CRampDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(20000);
            SetTraceMax(0, 20000.0);
            SetTraceMin(0, 0.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = float(r.start + k);
            EndCacheBlock();
        }
    } doc;
    const int starts[4] = {1000, 2000, 3500, 6000};
    for (int i = 0; i < 4; ++i)
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(starts[i], starts[i] + 10, 0.0f, i == 1 ? 1 : 0,
                                                                i < 2 ? 0x0000FF : 0x00FF00));
    for (int s : {995, 1995, 4990}) doc.EventChans().AddEvent(1, std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, 0));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(1000.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QPushButton* FindTextButton(QWidget* w, const QString& text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The pixel of point i of a 3-D scatter graph.
QPoint ScatterPointPixel(const CGLScatterGraph& g, int i)
{
    float m[3];
    GlScatterToModel(g.Ranges(), g.GetX(i), g.GetY(i), g.GetZ(i), m);
    const CPoint p = CGl3DProjector::Pixel(CGl3DProjector(g.GetView()).Project(m[0], m[1], m[2]));
    return QPoint(p.x, p.y);
}

void ClickAt(QWidget* w, QPoint p)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

class EventAnalysisTablesMenuTest : public ShellTest {
protected:
    EventAnalysisTablesMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "list.skmr-dat").string();
        WriteRampRecording(m_Path);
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
    QAction* Item(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        return FindMenuItem(m_Shell.MainFrame(), path);
    }
    // Runs the menu item; the modal dialog it opens gets action.
    template <typename T>
    bool RunModal(const QStringList& path, std::function<void(T*)> action)
    {
        QAction* item = Item(path);
        if (!item || !item->isEnabled()) return false;
        bool seen = false;
        OnNextModal([&seen, action](QWidget* w) {
            auto* dlg = qobject_cast<T*>(w);
            if (dlg) {
                seen = true;
                action(dlg);
            }
            if (w->isVisible()) qobject_cast<QDialog*>(w)->reject();
        });
        item->trigger();
        return seen;
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
    CSkelmora* m_View = nullptr;
};

const char* const kRampListText = "Event parameters: list.skmr-dat\r\n#ID\tInterval\tArea\r\n"
                                  "  1\t     100.0000\t    1004.5000\r\n  2\t     150.0000\t    2004.5000\r\n"
                                  "  3\t     250.0000\t    3504.5000\r\n  4\t\t    6004.5000\r\n";

TEST_F(EventAnalysisTablesMenuTest, ParameterListIsListedSavedAndSavedInABatch)
{
    const auto choose = [](CEventList* dlg) {
        dlg->m_pTraceEdit->SetTrace(0, true, false);
        QApplication::processEvents();
        dlg->m_pChoices[CEventListSettings::kOnTime]->click();   // on by default: off
        dlg->m_pChoices[CEventListSettings::kID]->click();
        dlg->m_pChoices[CEventListSettings::kInterval]->click();
        dlg->m_pChoices[CEventListSettings::kArea]->click();
    };
    // Analyse > Measure Data > Measure re events: "List" shows the text, "Save" writes it.
    const std::string saved = (std::filesystem::path(m_Dir.path().toStdString()) / "params.txt").string();
    ASSERT_TRUE(RunModal<CEventList>({"Analyse", "Measure Data", "Measure re events"}, [&](CEventList* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Event Parameter List"));
        choose(dlg);
        // The second channel is wanted only by the choices that relate the two channels.
        EXPECT_FALSE(dlg->m_pSecondEdit->isEnabled());
        dlg->m_pChoices[CEventListSettings::kCountIn]->click();
        EXPECT_TRUE(dlg->m_pSecondEdit->isEnabled());
        dlg->m_pChoices[CEventListSettings::kCountIn]->click();
        dlg->m_pListButton->click();
        EXPECT_EQ(m_Host->LastMessage(), kRampListText);
        m_Host->fileChoices.push_back({saved});
        dlg->m_pSaveListButton->click();
    }));
    EXPECT_EQ(m_Doc->GetEventChanParentTrace(0), 0);   // the trace chosen became the channel's parent
    std::string crlf = kRampListText;
    EXPECT_EQ(ReadWholeFile(saved), crlf);
    // Event analyse > Measure re events opens the same list.
    EXPECT_TRUE(RunModal<CEventList>({"Event analyse", "Measure re events"}, [](CEventList*) {}));
    // Event analyse > List/save event parameters in batch mode: a list file beside each chosen file.
    ASSERT_TRUE(RunModal<CEventList>({"Event analyse", "List/save event parameters"}, [&](CEventList* dlg) {
        choose(dlg);
        dlg->m_pBatchCheck->click();
        m_Host->fileChoices.push_back({m_Path});
        dlg->m_pSaveListButton->click();
    }));
    EXPECT_EQ(ReadWholeFile((std::filesystem::path(m_Dir.path().toStdString()) / "list.txt").string()), crlf);
}

TEST_F(EventAnalysisTablesMenuTest, EvokedCountsPerStimulus)
{
    ASSERT_TRUE(RunModal<CEventEvokedCount>({"Event analyse", "List evoked counts"}, [](CEventEvokedCount* dlg) {
        // Responses a after stimuli b within 100 ms: 100 after 99.5, 200 after 199.5, none after 499
        // (the next response, 600 ms, is 101 ms later).
        EXPECT_EQ(dlg->m_Result, QStringLiteral("Base ID\tCount\r\n1\t1\r\n2\t1\r\n3\t0\r\n"));
        EXPECT_EQ(dlg->m_pResponseCount->text(), QStringLiteral("4"));
        EXPECT_EQ(dlg->m_pStimulusCount->text(), QStringLiteral("3"));
        dlg->m_pSearchTime->setText(QStringLiteral("101"));
        emit dlg->m_pSearchTime->KillFocus(0);
        EXPECT_EQ(dlg->m_Result, QStringLiteral("Base ID\tCount\r\n1\t1\r\n2\t1\r\n3\t1\r\n"));
        // Swapped channels: stimuli after responses.
        dlg->m_pBaseChan->SetChan(0, true);
        dlg->m_pResponseChan->SetChan(1, true);
        QApplication::processEvents();
        EXPECT_EQ(dlg->m_Result, QStringLiteral("Base ID\tCount\r\n1\t1\r\n2\t0\r\n3\t0\r\n4\t0\r\n"));
    }));
}

// A response exactly the search time after its stimulus counts, wherever the stimulus lies: at
// 0.1 ms samples the times of samples 1 and 1001 sum with 100 ms to unequal doubles (0.1 + 100 <
// 100.1000...01), and the response after the stimulus at sample 1 was once missed.
TEST_F(EventAnalysisTablesMenuTest, EvokedCountTakesAResponseAtTheSearchTime)
{
    for (const auto& [chan, starts] : {std::pair{2, std::vector<int>{1001, 6000}}, {3, std::vector<int>{1, 5000}}})
        for (const int s : starts) m_Doc->EventChans().AddEvent(chan, std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, 0));
    QApplication::processEvents();
    ASSERT_TRUE(RunModal<CEventEvokedCount>({"Event analyse", "List evoked counts"}, [](CEventEvokedCount* dlg) {
        dlg->m_pResponseChan->SetChan(2, true);
        dlg->m_pBaseChan->SetChan(3, true);
        QApplication::processEvents();
        EXPECT_EQ(dlg->m_Result, QStringLiteral("Base ID\tCount\r\n1\t1\r\n2\t1\r\n"));
    }));
}

TEST_F(EventAnalysisTablesMenuTest, IntegrationAroundEventsAndItsCursors)
{
    ASSERT_NE(Item({"Event analyse", "Integrate re events"}), nullptr);
    ASSERT_TRUE(RunModal<CEventIntegrate>({"Analyse", "Integrate re events"}, [](CEventIntegrate* dlg) {
        // Defaults: one sweep of 10 ms from the first event (sample 1000); the region 1 to 9 ms holds
        // samples 1010 .. 1089, whose sum is 80 x 1049.5.
        FindTextButton(dlg, QStringLiteral("Integrate"))->click();
        EXPECT_EQ(dlg->Result(0)->text(), QStringLiteral("83960"));
        EXPECT_EQ(dlg->Result(1)->text(), QStringLiteral("8396"));
        EXPECT_EQ(dlg->Result(2)->text(), QStringLiteral("8.396"));
        // A count beyond the events left is reduced to them.
        dlg->m_pCount->setText(QStringLiteral("99"));
        emit dlg->m_pCount->KillFocus(0);
        EXPECT_EQ(dlg->m_Count, 4);
        EXPECT_EQ(dlg->Sweeps().sweeps.size(), 4u);
        EXPECT_TRUE(dlg->Result(0)->text().isEmpty());
        // Dragging the start cursor past the end cursor: the old end becomes the start.
        CEventIntegrateGraph* g = dlg->Graph();
        g->repaint();
        QTest::mousePress(g, Qt::LeftButton, Qt::NoModifier, QPoint(g->m_StartX, g->height() / 2));
        QTest::mouseMove(g, QPoint(g->width() * 19 / 20, g->height() / 2));
        QTest::mouseRelease(g, Qt::LeftButton, Qt::NoModifier, QPoint(g->width() * 19 / 20, g->height() / 2));
        EXPECT_DOUBLE_EQ(dlg->m_IntegStart, 9.0);
        EXPECT_NEAR(dlg->m_IntegDuration, 0.5, 0.02);
        // A display of 5 ms with the region at 9 + 0.5 ms: the region moves inside it.
        dlg->m_pDisplayDuration->setText(QStringLiteral("5"));
        emit dlg->m_pDisplayDuration->KillFocus(0);
        EXPECT_DOUBLE_EQ(dlg->m_IntegStart, 0.5);
        EXPECT_DOUBLE_EQ(dlg->m_IntegDuration, 4.0);
    }));
}

TEST_F(EventAnalysisTablesMenuTest, LorenzPlotOfIntervalsAndItsThreeDForm)
{
    ASSERT_TRUE(
        RunModal<CEventLorenzPlot>({"Event analyse", "Lorenz (Poincaré) return plot"}, [](CEventLorenzPlot* dlg) {
            // "Average" of a channel without parent trace: the graph says so.
            EXPECT_EQ(dlg->m_nParamKind, kEvParamAverage);
            EXPECT_EQ(dlg->Graph()->GetNumSeries(), 0);
            dlg->ParamCombo()->SelectParam(10, GetEvParamName);   // "Interval"
            dlg->OnParamChanged();
            // Intervals 100, 150 and 250 ms: the pairs (100, 150) and (150, 250).
            ASSERT_EQ(dlg->Graph()->GetNumSeries(), 1);
            EXPECT_EQ(dlg->Graph()->GetPointX(0, 0), 100.0);
            EXPECT_EQ(dlg->Graph()->GetPointY(0, 0), 150.0);
            EXPECT_EQ(dlg->Graph()->GetPointX(0, 1), 150.0);
            EXPECT_EQ(dlg->Graph()->GetPointY(0, 1), 250.0);
            // In 3-D the time of the event that ends each pair's first interval is z.
            bool seen = false;
            OnNextModal([&seen](QWidget* w) {
                auto* plot = qobject_cast<C3DLorenzPlot*>(w);
                ASSERT_NE(plot, nullptr);
                seen = true;
                ASSERT_EQ(plot->m_nCount, 2);
                EXPECT_FLOAT_EQ(plot->m_pX[1], 150.0f);
                EXPECT_FLOAT_EQ(plot->m_pY[1], 250.0f);
                EXPECT_FLOAT_EQ(plot->m_pZ[0], 200.0f);
                EXPECT_FLOAT_EQ(plot->m_pZ[1], 350.0f);
                plot->reject();
            });
            dlg->findChild<QPushButton*>(QStringLiteral("show3D"))->click();
            EXPECT_TRUE(seen);
        }));
}

// A click on a point of the return plot highlights its event in the view and centres the view on
// it: with a 100 ms display, point 1 (event 1 at 200 ms) moves the start to 150 ms and point 0
// (event 0 at 100 ms) to 50 ms.
TEST_F(EventAnalysisTablesMenuTest, LorenzPlotPointClickCentresTheViewOnItsEvent)
{
    ASSERT_TRUE(
        RunModal<CEventLorenzPlot>({"Event analyse", "Lorenz (Poincaré) return plot"}, [this](CEventLorenzPlot* dlg) {
            dlg->ParamCombo()->SelectParam(10, GetEvParamName);   // "Interval"
            dlg->OnParamChanged();
            m_View->SetTimeWindow({500.0, 600.0});
            QApplication::processEvents();
            CXYGraph* g = dlg->Graph();
            ASSERT_EQ(g->GetNumSeries(), 1);
            g->repaint();
            const SGraphMap map = g->FirstAxisMap();
            const struct {
                int point;
                double start;
            } cases[] = {{1, 150.0}, {0, 50.0}};
            for (const auto& c : cases) {
                const CPoint p(map.PixelX(g->GetPointX(0, c.point)), map.PixelY(g->GetPointY(0, c.point)));
                emit g->GraphLButtonDown(g, p);
                QApplication::processEvents();
                EXPECT_DOUBLE_EQ(m_View->GetStartTime(), c.start) << c.point;
                EXPECT_EQ(m_View->GetHighlightChan(), 0) << c.point;
                EXPECT_EQ(m_View->GetHighlightEvent(), c.point);
            }
        }));
}

TEST_F(EventAnalysisTablesMenuTest, ThreeDScatterPointsAndClickActions)
{
    QAction* item = Item({"Event analyse", "3-D scatter graph"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CEvent3D*>(m_Shell.Commands().Host().OwnedWindow(kEvent3D));
    ASSERT_NE(w, nullptr);
    const auto axis = [w](int a, int code) {
        w->AxisCombo(a)->SelectParam(code, GetEvParamName);
        w->OnAxisChanged(a);
    };
    axis(0, 4);    // Time
    axis(1, 10);   // Interval
    axis(2, 2);    // ID
    ASSERT_EQ(w->Values(0), (std::vector<float>{100.0f, 200.0f, 350.0f, 600.0f}));
    EXPECT_FLOAT_EQ(w->Values(1)[2], 250.0f);
    // The range edits show the automatic bounds of the data: x the event times, z the IDs 1 to 4.
    EXPECT_FLOAT_EQ(w->Controls3D().m_pLimits[0]->text().toFloat(), 100.0f);
    EXPECT_FLOAT_EQ(w->Controls3D().m_pLimits[1]->text().toFloat(), 600.0f);
    EXPECT_FLOAT_EQ(w->Controls3D().m_pLimits[4]->text().toFloat(), 1.0f);
    EXPECT_FLOAT_EQ(w->Controls3D().m_pLimits[5]->text().toFloat(), 4.0f);
    EXPECT_TRUE(std::isnan(w->Values(1)[3]));
    EXPECT_EQ(w->PointColours(), (std::vector<COLORREF>{0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00}));
    // "pick col": the colour of the point under the mouse becomes the target; the action returns to "ignore".
    CGLSelectableScatterGraph* g = w->Graph();
    g->resize(300, 300);
    w->ClickCombo()->setCurrentIndex(2);
    w->OnClickActionChanged();
    axis(1, 2);   // every point visible: x time, y and z the ID
    ClickAt(g, ScatterPointPixel(*g, 2));
    EXPECT_EQ(w->m_TargetColour, COLORREF(0x00FF00));
    EXPECT_EQ(w->m_nClickAction, 0);
    // "go to": the view centres the event under the mouse.
    w->ClickCombo()->setCurrentIndex(1);
    w->OnClickActionChanged();
    const double width = m_View->GetEndTime() - m_View->GetStartTime();
    ClickAt(g, ScatterPointPixel(*g, 3));
    EXPECT_NEAR(m_View->GetStartTime(), 600.0 - width / 2.0, 0.11);
    // A trace measure without a parent trace says so and leaves the graph empty.
    axis(0, kEvParamArea);
    EXPECT_EQ(w->MessageText(), QStringLiteral("No parent trace"));
    EXPECT_EQ(g->GetCount(), 0);
    w->close();
    QApplication::processEvents();
}

TEST_F(EventAnalysisTablesMenuTest, IntegrationWindowButtonsAndExtremeTimes)
{
    ASSERT_TRUE(RunModal<CEventIntegrate>({"Analyse", "Integrate re events"}, [this](CEventIntegrate* dlg) {
        const auto type = [](CEditEnter* e, const char* text) {
            e->setText(QString::fromLatin1(text));
            emit e->KillFocus(0);
        };
        // Halving the display from 10 to 5 ms by its button keeps the region 1 + 8 ms inside: 1 +
        // (5 - 1) x 0.9 ms, samples 1010 .. 1045 of the first event's window.
        FindTextButton(dlg, QStringLiteral("<>"))->click();
        EXPECT_DOUBLE_EQ(dlg->m_IntegDuration, 3.6);
        FindTextButton(dlg, QStringLiteral("Integrate"))->click();
        EXPECT_EQ(dlg->Result(0)->text(), QStringLiteral("36990"));
        // The shortest display leaves a region whose duration its own box still accepts, so that the
        // next entry is taken.
        type(dlg->m_pDisplayDuration, "0.001");
        ASSERT_GE(dlg->m_pIntegDuration->text().toDouble(), 0.001);
        type(dlg->m_pDisplayDuration, "10");
        EXPECT_EQ(dlg->Sweeps().average.size(), 100u);
        // Windows that start far beyond the recording hold no data (NaN), not the file's first samples.
        for (const char* start : {"214748300", "1e308"}) {
            const std::size_t said = m_Host->messages.size();
            type(dlg->m_pDisplayStart, start);
            ASSERT_EQ(dlg->Sweeps().average.size(), 100u) << start;
            EXPECT_TRUE(std::isnan(dlg->Sweeps().average[0])) << start;
            EXPECT_EQ(m_Host->messages.size(), said) << start;
        }
        // A display longer than the recording (2 s) is refused rather than read: one of 10,000 s would
        // take minutes and gigabytes for a window of NaN.
        type(dlg->m_pDisplayStart, "0");
        type(dlg->m_pDisplayDuration, "3000");
        EXPECT_TRUE(dlg->Sweeps().average.empty());
        FindTextButton(dlg, QStringLiteral("Integrate"))->click();
        EXPECT_TRUE(dlg->Result(0)->text().isEmpty());
    }));
}

// The raster's x minimum typed in its axis box sets where each stimulus's window starts: -100 ms
// moves the response at 100 ms into the second stimulus's row; one far beyond the recording (more
// samples than an int holds) leaves every row empty instead of wrapping to a start far before it.
TEST_F(EventAnalysisTablesMenuTest, LatencyRasterWindowsFollowTheTypedXMinimum)
{
    QAction* item = Item({"Event analyse", "Stim response latency raster"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CStimRespRaster*>(m_Shell.Commands().Host().OwnedWindow(kStimRespRaster));
    ASSERT_NE(w, nullptr);
    w->Chan1Edit()->SetChan(1, true);   // stimuli at 99.5, 199.5 and 499 ms
    w->Chan2Edit()->SetChan(0, true);   // responses at 100, 200, 350 and 600 ms
    QApplication::processEvents();
    const auto rowSizes = [w] {
        std::vector<std::size_t> sizes;
        for (const auto& row : w->Raster()->GetTrials()) sizes.push_back(row.size());
        return sizes;
    };
    EXPECT_EQ(rowSizes(), (std::vector<std::size_t>{1, 2, 1}));
    const auto typeLimit = [w](int id, const char* value) {
        CDoubleEdit* e = w->Raster()->Edit(id);
        e->setText(QString::fromLatin1(value));
        emit e->EditLostFocus(id);
        QApplication::processEvents();
    };
    typeLimit(IDC_GRAPH_XMIN, "-100");
    EXPECT_EQ(rowSizes(), (std::vector<std::size_t>{0, 3, 1}));
    EXPECT_FLOAT_EQ(w->Raster()->GetTrials()[1][0].latency, -99.5f);
    // An x minimum far beyond any sample count (below a larger maximum) leaves every row empty.
    typeLimit(IDC_GRAPH_XMAX, "1.7e308");
    typeLimit(IDC_GRAPH_XMIN, "1e308");
    EXPECT_EQ(rowSizes(), (std::vector<std::size_t>{0, 0, 0}));
    w->close();
}

// A limit typed below its axis's lower bound (intervals are never negative) is refused with the range
// message and neither drawn nor shown: the graph keeps the limit its box shows.
TEST_F(EventAnalysisTablesMenuTest, LorenzPlotRefusesALimitBelowItsBound)
{
    ASSERT_TRUE(
        RunModal<CEventLorenzPlot>({"Event analyse", "Lorenz (Poincaré) return plot"}, [](CEventLorenzPlot* dlg) {
            dlg->ParamCombo()->SelectParam(10, GetEvParamName);   // "Interval"
            dlg->OnParamChanged();
            CXYGraph* g = dlg->Graph();
            for (QCheckBox* cb : dlg->findChildren<QCheckBox*>())
                if ((cb->text() == "X" || cb->text() == "Y") && cb->isChecked()) cb->click();
            ASSERT_FALSE(g->Edit(IDC_GRAPH_XMIN)->isReadOnly());
            const double before = g->GetXMin();
            CMessageCatcher catcher;
            TypeAndPress(g->Edit(IDC_GRAPH_XMIN), QStringLiteral("-5"), Qt::Key_Tab);
            ASSERT_TRUE(catcher.WaitFor(1));
            EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number between 0 and 1.79769313486232e+308."));
            EXPECT_EQ(g->GetXMin(), before);
            EXPECT_EQ(g->Edit(IDC_GRAPH_XMIN)->text().toDouble(), before);
            // Within the bound the typed minimum is taken.
            TypeAndPress(g->Edit(IDC_GRAPH_XMIN), QStringLiteral("50"), Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(g->GetXMin(), 50.0);
        }));
}

}   // namespace
