// The raster plot (trial labels, event ticks at their latencies, the zero line, selected events,
// requests for new trials) and the multi-line chart (lines and markers, the point count fixed when
// a line is added, its fit, typed limits, Tab and mouse notices, and what an export shows).
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

#include "GraphTestSupport.h"
#include "graphs/RasterPlot.h"
#include "graphs/XYGraphMultiLine.h"

namespace {

std::vector<std::vector<RasterEvent>> Trials(int n)
{
    std::vector<std::vector<RasterEvent>> t(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) t[std::size_t(i)].push_back({i, 10.0f, kBlue});
    return t;
}

} // namespace

TEST(RasterPlot, TrialLabelsAndHiddenYEdits)
{
    CRasterPlot r;
    r.resize(400, 300);
    EXPECT_TRUE(r.Edit(IDC_GRAPH_YMAX)->isHidden());
    EXPECT_TRUE(r.Edit(IDC_GRAPH_YMIN)->isHidden());
    struct Case {
        int n;
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        {7, {"1", "2", "3", "4", "5", "6", "7", "", "", ""}},
        {25, {"1", "4", "7", "10", "13", "16", "19", "22", "25", ""}},
        {250, {"1", "26", "51", "76", "101", "126", "151", "176", "201", "226"}},
    };
    for (const Case& c : cases) {
        r.SetTrials(Trials(c.n));
        EXPECT_EQ(r.GetYMax(), double(c.n));
        const std::vector<QString> texts = r.GetTrialLabelTexts();
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(texts[i], QString::fromLatin1(c.labels[i])) << c.n << " trials, label " << i;
    }
    // Label "1" of 7 trials sits with its bottom on trial 0's row line (row 245).
    r.SetTrials(Trials(7));
    const QList<QLabel*> labels = r.findChildren<QLabel*>();
    bool found = false;
    for (QLabel* l : labels)
        if (l->text() == QStringLiteral("1") && !l->isHidden()) {
            EXPECT_EQ(l->geometry(), QRect(5, 225, 40, 20));
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(RasterPlot, TicksAtTheirLatenciesAndTheZeroLine)
{
    CRasterPlot r;
    r.resize(400, 300);
    r.ShowGrid(0);
    r.SetXMin(-50);
    r.SetXMax(200);   // 1.28 pixels per ms: latency 0 at x 134
    std::vector<std::vector<RasterEvent>> trials(4);
    trials[1] = {{7, 10.0f, kBlue}, {8, 100.0f, kRed}};
    trials[3] = {{9, 150.0f, kRed}};
    r.SetTrials(trials);   // y 0..4: 58.75 pixels per trial, ticks 46 high
    const QImage img = RenderGraph(r);
    // Trial 1 at 10 ms (x 70 + 76): the tick's foot 2 pixels above its row line 245 - 58 = 187.
    EXPECT_EQ(img.pixel(146, 185), Rgb(kBlue));
    EXPECT_EQ(img.pixel(146, 185 - 45), Rgb(kBlue));
    EXPECT_EQ(img.pixel(146, 186), kWhite);
    EXPECT_EQ(img.pixel(147, 185), kWhite);
    EXPECT_EQ(img.pixel(70 + 192, 160), Rgb(kRed));   // latency 100
    EXPECT_EQ(img.pixel(70 + 256, 245 - 176 + 8 - 10), Rgb(kRed));   // trial 3 at 150 ms
    // The grey zero line where no tick covers it.
    EXPECT_EQ(img.pixel(134, 30), qRgb(0x7F, 0x7F, 0x7F));
    // Axis ticks beside the y axis for every trial.
    EXPECT_EQ(img.pixel(55, 245 - 58), qRgb(0, 0, 0));

    // Every trial empty: no zero line either.
    r.SetTrials(std::vector<std::vector<RasterEvent>>(4));
    EXPECT_EQ(RenderGraph(r).pixel(134, 30), kWhite);
    r.SetShowZeroLine(false);
    r.SetTrials(trials);
    EXPECT_EQ(RenderGraph(r).pixel(134, 30), kWhite);
}

TEST(RasterPlot, SelectedEventsAndRequestsForTrials)
{
    CGraphHost<CRasterPlot> host;
    CRasterPlot& r = *host.graph;
    r.SetXMin(-50);
    r.SetXMax(200);
    std::vector<std::vector<RasterEvent>> trials(4);
    trials[1] = {{7, 10.0f, kBlue}, {8, 100.0f, kRed}};
    trials[3] = {{9, 150.0f, kRed}};
    r.SetTrials(trials);
    // An outline around the left part of the plot takes the event at 10 ms of trial 1 only.
    auto c = QObject::connect(&r, &CGraph::GraphLButtonDown, &r, [&r] { r.SelectRegion(); });
    ScriptMouse(&r, {{SMouseStep::press, 100, 20}, {SMouseStep::move, 200, 240}, {SMouseStep::release, 200, 240}});
    Settle();
    QObject::disconnect(c);
    EXPECT_EQ(r.GetSelectedEvents(), (std::vector<std::pair<int, int>>{{1, 7}}));

    QSignalSpy need(&r, &CRasterPlot::NeedData);
    host.Focus(r.Edit(IDC_GRAPH_XMAX));
    TypeAndPress(r.Edit(IDC_GRAPH_XMAX), QStringLiteral("300"), Qt::Key_Return);
    Settle();
    ASSERT_EQ(need.count(), 1);
    EXPECT_EQ(r.GetXMax(), 300.0);
    host.Focus(r.Edit(IDC_GRAPH_XMAX));
    TypeAndPress(r.Edit(IDC_GRAPH_XMAX), QStringLiteral("300.00000001"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(need.count(), 1);
}

TEST(MultiLineChart, LinesMarkersAndThePointCount)
{
    CXYGraphMultiLine c;
    c.resize(400, 300);
    c.SetShowGrid(false);
    std::vector<float> x{1, 5, 9, 20, 30}, y{1, 5, 9, 20, 30};
    EXPECT_EQ(c.AddLine(&x, &y, kRed, kBlue, 1, 3, 0), 1);
    EXPECT_EQ(c.GetLine(0).m_nPoints, 5u);
    x.push_back(2);   // the line keeps its 5 points
    y.push_back(8);
    // Plot (70, 10)-(390, 245): px = 70 + trunc(32 x), py = 10 + 235 - trunc(23.5 y).
    QImage img = c.grab().toImage();
    EXPECT_EQ(img.pixel(70 + 160, 10 + 235 - 117), Rgb(kRed));        // on the line through (5, 5)
    EXPECT_EQ(img.pixel(70 + 32, 10 + 235 - 23), Rgb(kBlue));         // the first marker, filled
    EXPECT_EQ(img.pixel(70 + 64, 10 + 235 - 188), kWhite);             // (2, 8) not drawn

    // Auto-scale reads the whole current vectors.
    c.AutoScale();
    EXPECT_DOUBLE_EQ(c.GetXMax(), 30.0);
    EXPECT_DOUBLE_EQ(c.GetXMin(), 1.0);
    EXPECT_EQ(c.Edit(IDC_GRAPH_XMAX)->text(), QStringLiteral("30.0"));

    // A polyline of pen width 0 shows nothing on screen but a thin line in an export.
    CXYGraphMultiLine thin;
    thin.resize(400, 300);
    thin.SetShowGrid(false);
    std::vector<float> tx{0, 10}, ty{5, 5};
    thin.AddLine(&tx, &ty, kRed, kRed, 0, 3, 1);
    img = thin.grab().toImage();
    EXPECT_EQ(img.pixel(200, 10 + 235 - 117), kWhite);
    QImage exported(thin.size(), QImage::Format_RGB32);
    exported.fill(Qt::white);
    {
        QPainter dc(&exported);
        thin.DrawChart(dc);
    }
    EXPECT_EQ(exported.pixel(200, 10 + 235 - 117), Rgb(kRed));
    EXPECT_EQ(thin.RemoveLine(0), 0);
}

TEST(MultiLineChart, EditsTabAndMouse)
{
    CGraphHost<CXYGraphMultiLine> host;
    CXYGraphMultiLine& c = *host.graph;
    ASSERT_TRUE(ShowActive(&host.window));
    host.Focus(c.Edit(IDC_GRAPH_YMAX));
    TypeAndPress(c.Edit(IDC_GRAPH_YMAX), QStringLiteral("25"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(c.GetYMax(), 25.0);
    EXPECT_EQ(QApplication::focusWidget(), c.Edit(IDC_GRAPH_YMIN));
    c.Edit(IDC_GRAPH_XMAX)->setFocus();
    Settle();
    QTest::keyClick(c.Edit(IDC_GRAPH_XMAX), Qt::Key_Tab);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), host.after);
    c.Edit(IDC_GRAPH_YMAX)->setFocus();
    Settle();
    QTest::keyClick(c.Edit(IDC_GRAPH_YMAX), Qt::Key_Backtab);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), host.before);

    QSignalSpy inside(&c, &CXYGraphMultiLine::GraphMousePos);
    QSignalSpy outside(&c, &CXYGraphMultiLine::GraphMouseOutside);
    SendMouse(&c, {SMouseStep::move, 150, 100});
    SendMouse(&c, {SMouseStep::move, 20, 100});
    EXPECT_EQ(inside.count(), 1);
    EXPECT_EQ(outside.count(), 1);
    const auto [x, y] = c.ClientToData(150, 100);
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_DOUBLE_EQ(y, 25.0 * 145 / 235);

    // A band dragged across x returns its ends.
    ScriptMouse(&c, {{SMouseStep::press, 134, 100}, {SMouseStep::move, 230, 100}, {SMouseStep::release, 230, 100}});
    const auto range = c.TrackXRange();
    EXPECT_DOUBLE_EQ(range.first, 2.0);
    EXPECT_DOUBLE_EQ(range.second, 5.0);
}
