// The graph window base through its controls: limit edits with their decimals, locks and read-only
// states, typed limits and the rescale notices, Tab leaving the graph, cursor lines dragged with the
// mouse, the selection rectangle and its tracker, the modal line drags, and the frame's pixels.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "GraphTestSupport.h"
#include "app/Globals.h"
#include "graphs/SelectionOutline.h"
#include "graphs/XYGraph.h"
#include "support/ScriptedHost.h"

namespace {

QString EditText(CGraph& g, int id) { return g.Edit(id)->text(); }

} // namespace

TEST(GraphWindow, LimitEditsShowTheirValuesWithAutomaticDecimals)
{
    CXYGraph g;
    g.resize(400, 300);
    struct Case {
        double value;
        const char* text;
    };
    for (const Case c : {Case{0.00123, "0.0012"}, Case{7.5, "7.50"}, Case{55.0, "55.0"}, Case{250.0, "250"}, Case{0.0, "0"}}) {
        g.SetXMax(c.value);
        EXPECT_EQ(EditText(g, IDC_GRAPH_XMAX), QString::fromLatin1(c.text)) << c.value;
    }
    g.SetXDecimals(3);
    EXPECT_EQ(EditText(g, IDC_GRAPH_XMAX), QStringLiteral("0.000"));
    EXPECT_EQ(EditText(g, IDC_GRAPH_YMAX), QStringLiteral("10.0"));   // y keeps automatic decimals

    // Rounding and bounds apply through the setters and show at once.
    g.SetXRounding(2);
    g.SetXMax(3.7);
    EXPECT_EQ(g.GetXMax(), 4.0);
    g.SetXLowerBound(0.0);
    g.SetXMin(-5.0);
    EXPECT_EQ(g.GetXMin(), 0.0);
    // The second axis' edits exist only with a second axis.
    EXPECT_TRUE(g.Edit(IDC_GRAPH_Y2MAX)->isHidden());
    g.SetHasY2Axis(1);
    EXPECT_FALSE(g.Edit(IDC_GRAPH_Y2MAX)->isHidden());
    EXPECT_EQ(g.GetPlotRect(), CRect(70, 10, 330, 245));
}

TEST(GraphWindow, LocksAndAutoScaleMakeEditsReadOnly)
{
    CXYGraph g;
    g.resize(400, 300);
    g.SetYMax(7.0);
    g.LockYMax(1);
    EXPECT_TRUE(g.Edit(IDC_GRAPH_YMAX)->isReadOnly());
    g.SetYMax(3.0);
    g.SetAxes(0, 5, 0, 5, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(g.GetYMax(), 7.0);
    EXPECT_EQ(g.GetXMax(), 5.0);
    g.LockYMax(0);
    EXPECT_FALSE(g.Edit(IDC_GRAPH_YMAX)->isReadOnly());

    g.SetAutoScaleY(1);
    EXPECT_TRUE(g.Edit(IDC_GRAPH_YMAX)->isReadOnly());
    EXPECT_TRUE(g.Edit(IDC_GRAPH_YMIN)->isReadOnly());
    g.SetAutoScaleY(0);
    EXPECT_FALSE(g.Edit(IDC_GRAPH_YMIN)->isReadOnly());
    g.LockY2Min(1);   // no second axis: no effect
    EXPECT_FALSE(g.Edit(IDC_GRAPH_Y2MIN)->isReadOnly());

    // Stacked: the effective y minimum lies a y range below the stored one.
    g.SetAxes(0, 10, 0, 10, {}, {});
    g.SetStackedAxes(1);
    EXPECT_EQ(g.GetYMin(), -10.0);
    double x = 0, y = 1, y2 = 0;
    const CPoint middle(200, 10 + 235 / 2);
    g.ClientToDataWithY2(&middle, &x, &y, &y2);
    EXPECT_NEAR(y, 0.0, 0.1);
}

TEST(GraphWindow, TypedLimitsAndTheRescaleNotices)
{
    CScriptedHost host;
    CGraphHost<CXYGraph> h;
    CXYGraph& g = *h.graph;
    static const double x[] = {1.0, 5.0, 9.0};
    static const double y[] = {1.0, 5.0, 20.0};
    g.SetAxes(0, 10, 0, 10, {}, {});
    g.AddSeriesDouble(x, y, 3, nullptr, RGB(0, 0, 255), 1, 1, 3, 0, nullptr, 0, true, false);
    g.SetAutoScaleY(1);
    EXPECT_EQ(g.GetYMax(), 20.0);
    EXPECT_EQ(g.GetYMin(), 1.0);
    QSignalSpy xs(&g, &CXYGraph::XYGraphXRescaled);
    QSignalSpy ys(&g, &CXYGraph::XYGraphYRescaled);

    // A new x maximum: the notice, and y refitted to the points inside 0..6.
    h.Focus(g.Edit(IDC_GRAPH_XMAX));
    TypeAndPress(g.Edit(IDC_GRAPH_XMAX), QStringLiteral("6"), Qt::Key_Return);
    Settle();
    ASSERT_EQ(xs.count(), 1);
    EXPECT_EQ(xs.at(0).at(0).toInt(), IDC_GRAPH_XMAX);
    EXPECT_EQ(g.GetXMax(), 6.0);
    EXPECT_EQ(g.GetYMax(), 5.0);
    EXPECT_EQ(EditText(g, IDC_GRAPH_YMAX), QStringLiteral("5.00"));
    // The same value again: nothing.
    h.Focus(g.Edit(IDC_GRAPH_XMAX));
    TypeAndPress(g.Edit(IDC_GRAPH_XMAX), QStringLiteral("6.00000001"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(xs.count(), 1);

    // A y limit with x auto-scaling off: no notice.
    g.SetAutoScaleY(0);
    h.Focus(g.Edit(IDC_GRAPH_YMAX));
    TypeAndPress(g.Edit(IDC_GRAPH_YMAX), QStringLiteral("50"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(g.GetYMax(), 50.0);
    EXPECT_EQ(ys.count(), 0);
    // With x auto-scaling on, x follows the points shown in the new y range (only (1, 1) in 0..4).
    g.SetYMin(0.0);
    g.SetAutoScaleX(1, 0);
    EXPECT_TRUE(g.Edit(IDC_GRAPH_XMAX)->isReadOnly());
    h.Focus(g.Edit(IDC_GRAPH_YMAX));
    TypeAndPress(g.Edit(IDC_GRAPH_YMAX), QStringLiteral("4"), Qt::Key_Return);
    Settle();
    ASSERT_EQ(ys.count(), 1);
    EXPECT_EQ(ys.at(0).at(0).toInt(), IDC_GRAPH_YMAX);
    EXPECT_DOUBLE_EQ(g.GetXMax(), 1.1);
    EXPECT_DOUBLE_EQ(g.GetXMin(), 0.99);

    // Not a number: the class library's message, the limit kept.
    g.SetAutoScaleX(0, 0);
    CMessageCatcher catcher;
    h.Focus(g.Edit(IDC_GRAPH_XMIN));
    TypeAndPress(g.Edit(IDC_GRAPH_XMIN), QStringLiteral("abc"), Qt::Key_Return);
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number."));
    EXPECT_DOUBLE_EQ(g.GetXMin(), 0.99);
}

TEST(GraphWindow, TabMovesThroughTheEditsAndLeavesTheGraph)
{
    CGraphHost<CXYGraph> h;
    CXYGraph& g = *h.graph;
    ASSERT_TRUE(ShowActive(&h.window));
    struct Case {
        int from;
        Qt::Key key;
        QWidget* to;
    };
    const Case cases[] = {
        {IDC_GRAPH_YMAX, Qt::Key_Tab, g.Edit(IDC_GRAPH_YMIN)},
        {IDC_GRAPH_YMIN, Qt::Key_Tab, g.Edit(IDC_GRAPH_XMIN)},
        {IDC_GRAPH_XMIN, Qt::Key_Tab, g.Edit(IDC_GRAPH_XMAX)},
        {IDC_GRAPH_XMAX, Qt::Key_Tab, h.after},
        {IDC_GRAPH_YMAX, Qt::Key_Backtab, h.before},
        {IDC_GRAPH_XMAX, Qt::Key_Backtab, g.Edit(IDC_GRAPH_XMIN)},
    };
    for (const Case& c : cases) {
        g.Edit(c.from)->setFocus();
        Settle();
        QTest::keyClick(g.Edit(c.from), c.key);
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), c.to) << c.from << (c.key == Qt::Key_Tab ? " Tab" : " Shift+Tab");
    }
    // Focus given to the graph itself goes to its first edit, or to its last when tabbing backwards.
    g.setFocus(Qt::OtherFocusReason);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), g.Edit(IDC_GRAPH_YMAX));
    g.setFocus(Qt::BacktabFocusReason);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), g.Edit(IDC_GRAPH_XMAX));
}

TEST(GraphWindow, CursorLimitsAndHitMargin)
{
    CXYGraph g;
    g.resize(400, 300);
    g.SetVertCursorLimits(10.0f, 0.0f);
    g.AddCursor(true, 12.0f, RGB(255, 0, 0), 0, 1, true, true, false);
    EXPECT_EQ(g.GetVertCursorPos(0), 10.0f);
    g.SetVertCursorLimits(5.0f, 1.0f);
    EXPECT_EQ(g.GetVertCursorPos(0), 5.0f);
    g.SetVertCursorPos(0, -3.0f);
    EXPECT_EQ(g.GetVertCursorPos(0), 1.0f);

    // Hit only once drawn, within the hit margin, enabled and visible; the first in the list wins.
    const int saved = HitMargin;
    HitMargin = 3;
    g.SetVertCursorLimits(10.0f, 0.0f);
    g.SetVertCursorPos(0, 5.0f);
    g.AddCursor(true, 5.05f, RGB(0, 255, 0), 0, 1, true, true, false);
    EXPECT_EQ(g.HitTestVertCursor(230, 100), -1);   // not drawn yet: nowhere
    EXPECT_EQ(g.HitTestVertCursor(0, 100), -1);
    RenderGraph(g);
    EXPECT_EQ(g.HitTestVertCursor(231, 100), 0);   // 230 and 231: the first added
    EXPECT_EQ(g.HitTestVertCursor(234, 100), 1);
    EXPECT_EQ(g.HitTestVertCursor(235, 100), -1);
    HitMargin = saved;
}

TEST(GraphWindow, CursorsDraggedWithTheMouse)
{
    CXYGraph g;
    g.resize(400, 300);
    ShowExposed(&g);
    g.AddCursor(true, 5.0f, RGB(255, 0, 0), 0, 1, true, true, false);
    g.AddCursor(false, 5.0f, RGB(0, 0, 255), 0, 1, true, true, false);
    g.AddCursor(true, 2.0f, RGB(0, 255, 0), 0, 1, false, true, false);   // visible, not enabled
    RenderGraph(g);
    QSignalSpy vMoved(&g, &CGraph::GraphVCursorMoved);
    QSignalSpy hMoved(&g, &CGraph::GraphVCursor2Moved);
    QSignalSpy pressed(&g, &CGraph::GraphLButtonDown);

    // The vertical cursor at 5 is drawn at x 230; dragged to 310 it moves to 7.5.
    ScriptMouse(&g, {{SMouseStep::press, 230, 100}, {SMouseStep::move, 300, 100}, {SMouseStep::release, 310, 100}});
    Settle();
    ASSERT_EQ(vMoved.count(), 1);
    EXPECT_EQ(vMoved.at(0).at(0).toInt(), 0);
    EXPECT_FLOAT_EQ(g.GetVertCursorPos(0), 7.5f);
    EXPECT_EQ(pressed.count(), 0);

    // Dragging beyond the plot stops at its edge.
    RenderGraph(g);
    ScriptMouse(&g, {{SMouseStep::press, 310, 100}, {SMouseStep::move, 395, 100}, {SMouseStep::release, 395, 100}});
    Settle();
    EXPECT_FLOAT_EQ(g.GetVertCursorPos(0), float(10.0 * 319 / 320));

    // The horizontal cursor at 5 lies on row 245 - 117 = 128; dropped on row 151 it reads 4.
    RenderGraph(g);
    ScriptMouse(&g, {{SMouseStep::press, 150, 128}, {SMouseStep::move, 150, 151}, {SMouseStep::release, 150, 151}});
    Settle();
    ASSERT_EQ(hMoved.count(), 1);
    EXPECT_EQ(hMoved.at(0).at(2).toBool(), false);
    EXPECT_FLOAT_EQ(g.GetHorzCursorPos(0), 4.0f);

    // The disabled cursor at 2 (x 134): the press reaches the parent instead.
    RenderGraph(g);
    SendMouse(&g, {SMouseStep::press, 134, 60});
    SendMouse(&g, {SMouseStep::release, 134, 60});
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(1).value<CPoint>(), CPoint(134, 60));
    EXPECT_EQ(g.GetVertCursorPos(1), 2.0f);
}

TEST(GraphWindow, SecondAxisCursorStaysInTheLowerHalfWhenStacked)
{
    CXYGraph g;
    g.SetHasY2Axis(1);
    g.SetStackedAxes(1);
    g.resize(400, 300);
    ShowExposed(&g);
    g.AddCursor(false, 5.0f, RGB(0, 0, 255), 0, 1, true, true, true);
    RenderGraph(g);   // the lower half runs from row 127 to 245: the cursor on 245 - 59 = 186
    QSignalSpy moved(&g, &CGraph::GraphVCursor2Moved);
    ScriptMouse(&g, {{SMouseStep::press, 200, 186}, {SMouseStep::move, 200, 20}, {SMouseStep::release, 200, 20}});
    Settle();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(2).toBool(), true);
    EXPECT_FLOAT_EQ(g.GetY2HorzCursorPos(0), 10.0f);
}

TEST(GraphWindow, SelectionRectangleAndItsTracker)
{
    CXYGraph g;
    g.resize(400, 300);
    ShowExposed(&g);
    QSignalSpy notify(&g, &CGraph::GraphLButtonNotify);
    // The parent starts a selection from the press it is told of.
    auto connection = QObject::connect(&g, &CGraph::GraphLButtonDown, &g, [&g] { g.SelectRegion(); });
    ScriptMouse(&g, {{SMouseStep::press, 100, 50}, {SMouseStep::move, 180, 120}, {SMouseStep::release, 200, 150}});
    Settle();
    QObject::disconnect(connection);
    ASSERT_TRUE(g.IsTrackerShown());
    EXPECT_EQ(g.GetSelOutline(), RectCorners(CRect(100, 50, 200, 150)));
    CRect bounds;
    g.GetSelectionBounds(&bounds);
    EXPECT_EQ(bounds, CRect(100, 50, 200, 150));

    // Moved partly out of the plot: brought back inside with its size.
    ScriptMouse(&g, {{SMouseStep::press, 150, 100}, {SMouseStep::move, 90, 100}, {SMouseStep::release, 90, 100}});
    Settle();
    ASSERT_EQ(notify.count(), 1);
    EXPECT_EQ(g.GetSelOutline(), RectCorners(CRect(70, 50, 170, 150)));
    // Resized by its right handle beyond the plot: cut at the edge.
    ScriptMouse(&g, {{SMouseStep::press, 172, 100}, {SMouseStep::move, 398, 100}, {SMouseStep::release, 398, 100}});
    Settle();
    EXPECT_EQ(notify.count(), 2);
    EXPECT_EQ(g.GetSelOutline(), RectCorners(CRect(70, 50, 390, 150)));

    g.ClearSelectionRect();
    EXPECT_FALSE(g.HasSelOutline());
    EXPECT_FALSE(g.IsTrackerShown());
}

TEST(GraphWindow, ModalLineDragsAndOutlines)
{
    CXYGraph g;
    g.resize(400, 300);
    ShowExposed(&g);
    // x from 2 (pixel 134) to 5 (pixel 230).
    ScriptMouse(&g, {{SMouseStep::press, 134, 100}, {SMouseStep::move, 230, 180}, {SMouseStep::release, 230, 180}});
    auto r = g.TrackDataLine();
    EXPECT_DOUBLE_EQ(r.first, 2.0);
    EXPECT_DOUBLE_EQ(r.second, 5.0);
    // y from the lower end to the upper end of the band.
    ScriptMouse(&g, {{SMouseStep::press, 100, 151}, {SMouseStep::move, 100, 128}, {SMouseStep::release, 100, 128}});
    r = g.TrackDataLineVert();
    EXPECT_DOUBLE_EQ(r.first, 4.0);
    EXPECT_DOUBLE_EQ(r.second, 10.0 * 117 / 235);
    // Escape cancels: (0, 0) and nothing changes.
    ScriptMouse(&g, {{SMouseStep::press, 134, 100}, {SMouseStep::move, 230, 100}, {SMouseStep::escape}});
    r = g.TrackDataLine();
    EXPECT_EQ(r, std::make_pair(0.0, 0.0));
    EXPECT_FALSE(g.HasSelOutline());

    // A freehand outline replaces the selection; the press the parent handles starts it.
    auto c = QObject::connect(&g, &CGraph::GraphLButtonDown, &g, [&g] { g.TrackRubberBand(); });
    ScriptMouse(&g, {{SMouseStep::press, 100, 50}, {SMouseStep::move, 200, 60}, {SMouseStep::move, 150, 200},
                     {SMouseStep::release, 150, 200}});
    Settle();
    QObject::disconnect(c);
    EXPECT_EQ(g.GetSelOutline(), (std::vector<CPoint>{{100, 50}, {200, 60}, {150, 200}}));
    EXPECT_FALSE(g.IsTrackerShown());
}

TEST(GraphWindow, FramePixels)
{
    CXYGraph g;
    g.resize(400, 300);
    g.ShowGrid(0);
    QImage img = RenderGraph(g);
    // The y bracket 10 pixels left of the plot with its ends and middle tick; the x bracket below.
    for (int y = 10; y <= 245; ++y) ASSERT_EQ(img.pixel(60, y), kBlack) << y;
    EXPECT_EQ(img.pixel(55, 10), kBlack);
    EXPECT_EQ(img.pixel(55, 245), kBlack);
    EXPECT_EQ(img.pixel(55, 10 + 235 / 2), kBlack);
    EXPECT_EQ(img.pixel(55, 100), kWhite);
    for (int x = 70; x <= 390; ++x) ASSERT_EQ(img.pixel(x, 255), kBlack) << x;
    EXPECT_EQ(img.pixel(230, 262), kBlack);   // the x middle tick
    EXPECT_EQ(img.pixel(200, 100), kWhite);   // no grid
    // No second axis: no right-hand bracket.
    for (int y = 10; y <= 245; ++y) ASSERT_EQ(img.pixel(395, y), kWhite) << y;

    // The grid: dotted lines at the edges, quarters and middle.
    g.ShowGrid(1);
    img = RenderGraph(g);
    int grid = 0;
    for (int y = 11; y < 245; ++y) grid += img.pixel(150, y) == qRgb(192, 192, 224) ? 1 : 0;
    EXPECT_GT(grid, 50);
    EXPECT_LT(grid, 200);   // dotted

    // Stacked with a second axis: the left bracket covers the upper half, the right one the lower.
    CXYGraph s;
    s.SetHasY2Axis(1);
    s.SetStackedAxes(1);
    s.resize(400, 300);
    s.ShowGrid(0);
    img = RenderGraph(s);
    const int mid = 10 + 235 / 2;
    EXPECT_EQ(img.pixel(60, mid), kBlack);
    EXPECT_EQ(img.pixel(60, mid + 20), kWhite);
    EXPECT_EQ(img.pixel(340, mid + 20), kBlack);
    EXPECT_EQ(img.pixel(340, mid - 20), kWhite);
    EXPECT_EQ(img.pixel(55, 10 + 235 / 4), kBlack);       // middle ticks at a quarter
    EXPECT_EQ(img.pixel(345, 10 + 3 * 235 / 4), kBlack);  // and three quarters
    EXPECT_EQ(img.pixel(200, 262), kBlack);               // the x middle tick is always drawn
}
