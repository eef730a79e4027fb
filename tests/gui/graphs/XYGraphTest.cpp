// The XY graph's picture at the pixels that matter (a point at its value, lines bridging NaN points,
// clipping, curves, interval marks), its auto-scaling through the series operations, and picking,
// selecting and zooming with the mouse.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "GraphTestSupport.h"
#include "graphs/XYGraph.h"
#include "support/ScriptedHost.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// 400 x 300: plot (70, 10)-(390, 245); x and y 0..10: px = 70 + trunc(32 x), py = 245 - trunc(23.5 y).
struct CXYFixture {
    CXYGraph g;
    CXYFixture()
    {
        g.resize(400, 300);
        g.ShowGrid(0);
    }
    static int Px(double x) { return 70 + int(32 * x); }
    static int Py(double y) { return 245 - int(23.5 * y); }
};

} // namespace

TEST(XYGraph, PointsAndSymbolsAtTheirValues)
{
    CXYFixture f;
    static const double x[] = {2.5};
    static const double y[] = {4.0};
    static const double sx[] = {5.0};
    f.g.AddSeriesDouble(x, y, 1, nullptr, kRed, 1, 0, 3, 0, nullptr, 0, true, false);        // a single pixel
    f.g.AddSeriesDouble(sx, sx, 1, nullptr, kBlue, 1, 2, 3, 0, nullptr, 0, true, false);      // a plus of size 3
    const QImage img = RenderGraph(f.g);
    const int px = f.Px(2.5), py = f.Py(4.0);
    EXPECT_EQ(img.pixel(px, py), Rgb(kRed));
    EXPECT_EQ(img.pixel(px + 1, py), kWhite);
    EXPECT_EQ(img.pixel(px, py - 1), kWhite);
    const int qx = f.Px(5), qy = f.Py(5);
    for (int d = -3; d <= 3; ++d) {
        EXPECT_EQ(img.pixel(qx, qy + d), Rgb(kBlue)) << d;
        EXPECT_EQ(img.pixel(qx + d, qy), Rgb(kBlue)) << d;
    }
    EXPECT_EQ(img.pixel(qx + 1, qy + 1), kWhite);

    // Per-point colours, and an int series drawn where the equal doubles are.
    CXYFixture h;
    static const int ix[] = {5};
    static const COLORREF colours[] = {RGB(0, 160, 0)};
    h.g.AddSeriesInt(ix, ix, 1, colours, kRed, 1, 0, 1, 0, nullptr, 0, true, false);
    EXPECT_EQ(RenderGraph(h.g).pixel(qx, qy), qRgb(0, 160, 0));
}

TEST(XYGraph, DenseSymbolsPaintAsEachDrawnInTurn)
{
    // Thousands of symbols crowded on a few pixels, their colours changing now and then: the series
    // must look exactly as when every symbol is drawn on its own, in order (here: one series each).
    std::vector<double> x, y;
    std::vector<COLORREF> colours;
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 3000; ++i) {
        x.push_back(5.0 + double(next() % 7) / 32.0);
        y.push_back(5.0 + double(next() % 5) / 23.5);
        colours.push_back(next() % 4 == 0 ? kBlue : kRed);
    }
    for (const int symbol : {0, 1, 2}) {
        CXYFixture together, apart;
        together.g.AddSeriesDouble(x.data(), y.data(), int(x.size()), colours.data(), kRed, 1, symbol, 3, 0, nullptr, 0,
                                   true, false);
        for (std::size_t i = 0; i < x.size(); ++i)
            apart.g.AddSeriesDouble(&x[i], &y[i], 1, nullptr, colours[i], 1, symbol, 3, 0, nullptr, 0, true, false);
        EXPECT_TRUE(RenderGraph(together.g) == RenderGraph(apart.g)) << "symbol " << symbol;
    }
}

TEST(XYGraph, JoinedLinesBridgeNaNAndStartAtTheFirstValidPoint)
{
    CXYFixture f;
    static const double x[] = {1, 2, 3, 4};
    static const double y[] = {kNaN, 2, kNaN, 6};
    f.g.AddSeriesDouble(x, y, 4, nullptr, kRed, 1, 0, 2, 1, nullptr, 0, true, false);
    const QImage img = RenderGraph(f.g);
    // From (2, 2) = (134, 198) to (4, 6) = (198, 104), across the NaN at 3.
    EXPECT_EQ(img.pixel(134, 198), Rgb(kRed));
    EXPECT_EQ(img.pixel(198, 104), Rgb(kRed));
    EXPECT_EQ(img.pixel(166, 151), Rgb(kRed));
    for (int r = 11; r < 245; ++r) ASSERT_EQ(img.pixel(f.Px(1), r), kWhite) << r;   // nothing at x = 1

    // Symbol 0 on a joined series draws only the lines: a lone point shows nothing.
    CXYFixture lone;
    static const double one[] = {5};
    lone.g.AddSeriesDouble(one, one, 1, nullptr, kRed, 1, 0, 2, 1, nullptr, 0, true, false);
    EXPECT_EQ(RenderGraph(lone.g).pixel(f.Px(5), f.Py(5)), kWhite);
}

TEST(XYGraph, ContentIsClippedOnePixelOutsideThePlot)
{
    CXYFixture f;
    static const double x[] = {5, 20};
    static const double y[] = {5, 5};
    static const double far[] = {1e300, -1e300};
    f.g.AddSeriesDouble(x, y, 2, nullptr, kRed, 1, 0, 2, 1, nullptr, 0, true, false);
    f.g.AddSeriesDouble(far, far, 2, nullptr, kBlue, 1, 1, 2, 1, nullptr, 0, true, false);   // through the plot
    const QImage img = RenderGraph(f.g);
    const int row = f.Py(5);
    EXPECT_EQ(img.pixel(389, row), Rgb(kRed));
    EXPECT_EQ(img.pixel(390, row), Rgb(kRed));   // one pixel beyond the plot's last column
    for (int c = 392; c < 400; ++c) EXPECT_EQ(img.pixel(c, row), kWhite) << c;
    // The line through far points is drawn across the plot's diagonal.
    int blue = 0;
    for (int c = 70; c < 390; ++c)
        for (int r = 10; r < 246; ++r) blue += img.pixel(c, r) == Rgb(kBlue) ? 1 : 0;
    EXPECT_GT(blue, 200);
}

TEST(XYGraph, CurvesAndIntervalMarks)
{
    CXYFixture f;
    f.g.AddPolyLine({5.0}, kBlue, 1);        // y = 5
    f.g.AddPolyLine({0.0, 1.0}, kRed, 1);    // y = x
    f.g.SetIntervalMarks({{-5.0, 2.5}, {8.0, 20.0}, {30.0, 40.0}}, RGB(192, 0, 192));
    const QImage img = RenderGraph(f.g);
    EXPECT_EQ(img.pixel(100, f.Py(5)), Rgb(kBlue));
    EXPECT_EQ(img.pixel(100, f.Py(5) - 2), kWhite);
    EXPECT_EQ(img.pixel(f.Px(7.5), f.Py(7.5)), Rgb(kRed));
    // Marks on row 250, cut at the plot's edges: 70..150 and 326..390.
    const QRgb mark = qRgb(192, 0, 192);
    EXPECT_EQ(img.pixel(71, 250), mark);
    EXPECT_EQ(img.pixel(149, 250), mark);
    EXPECT_EQ(img.pixel(200, 250), kWhite);
    EXPECT_EQ(img.pixel(330, 250), mark);
    EXPECT_EQ(img.pixel(389, 250), mark);
    EXPECT_EQ(img.pixel(395, 250), kWhite);
}

TEST(XYGraph, AutoScalingFollowsTheSeries)
{
    CXYFixture f;
    // x auto-scaling on an empty graph: 0..1, the x edits left writable.
    f.g.SetAutoScaleX(1, 0);
    EXPECT_EQ(f.g.GetXMin(), 0.0);
    EXPECT_EQ(f.g.GetXMax(), 1.0);
    EXPECT_FALSE(f.g.Edit(IDC_GRAPH_XMAX)->isReadOnly());
    f.g.SetAutoScaleY(1);

    // y all 5: 4.9 .. 5.1; x 1 .. 3 and now read-only.
    static const double x[] = {1, 2, 3};
    static const double y[] = {5, 5, 5};
    EXPECT_EQ(f.g.AddSeriesDouble(x, y, 3, nullptr, kRed, 1, 1, 2, 0, nullptr, 0, true, false), 1);
    EXPECT_DOUBLE_EQ(f.g.GetYMin(), 4.9);
    EXPECT_DOUBLE_EQ(f.g.GetYMax(), 5.1);
    EXPECT_EQ(f.g.Edit(IDC_GRAPH_YMIN)->text(), QStringLiteral("4.90"));
    EXPECT_EQ(f.g.Edit(IDC_GRAPH_YMAX)->text(), QStringLiteral("5.10"));
    EXPECT_EQ(f.g.GetXMin(), 1.0);
    EXPECT_EQ(f.g.GetXMax(), 3.0);
    EXPECT_TRUE(f.g.Edit(IDC_GRAPH_XMAX)->isReadOnly());

    // A second-axis series refits only the second axis.
    f.g.SetHasY2Axis(1);
    f.g.SetAutoScaleY2(1);
    static const float y2[] = {-40.0f, 123.0f, 7.0f};
    static const float x2[] = {1, 2, 3};
    f.g.AddSeriesFloat(x2, y2, 3, nullptr, kBlue, 1, 1, 2, 0, nullptr, 0, true, true);
    EXPECT_EQ(f.g.GetY2Max(), 130.0);
    EXPECT_EQ(f.g.GetY2Min(), -40.0);
    EXPECT_DOUBLE_EQ(f.g.GetYMax(), 5.1);

    // Removing series refits; removing the last leaves 0..1 on auto-scale.
    EXPECT_EQ(f.g.RemoveSeries(1), 1);
    EXPECT_EQ(f.g.RemoveSeries(0), 0);
    EXPECT_EQ(f.g.GetYMax(), 1.0);
    EXPECT_EQ(f.g.GetYMin(), 0.0);

    // Without auto-scaling nothing moves.
    CXYFixture fixed;
    fixed.g.AddSeriesDouble(x, y, 3, nullptr, kRed, 1, 1, 2, 0, nullptr, 0, true, false);
    fixed.g.RemoveAllSeries();
    EXPECT_EQ(fixed.g.GetYMax(), 10.0);
    EXPECT_THROW(fixed.g.SetSeriesSymbol(1, 0), std::out_of_range);
}

TEST(XYGraph, SeriesSettingsForOneOrAll)
{
    CXYFixture f;
    static const double x[] = {5};
    f.g.AddSeriesDouble(x, x, 1, nullptr, kRed, 1, 0, 2, 0, nullptr, 0, true, false);
    f.g.AddSeriesDouble(x, x, 1, nullptr, kRed, 1, 0, 2, 0, nullptr, 0, true, false);
    f.g.SetSeriesSymbol(3, -1);
    f.g.SetSeriesColour(kBlue, 1);
    EXPECT_EQ(f.g.Data().Series(0).m_nSymbol, 3);
    EXPECT_EQ(f.g.Data().Series(1).m_nSymbol, 3);
    EXPECT_EQ(f.g.Data().Series(0).m_Colour, kRed);
    EXPECT_EQ(f.g.Data().Series(1).m_Colour, kBlue);
    EXPECT_THROW(f.g.SetSeriesPointColours(nullptr, -1), std::out_of_range);
    // A hidden series is not drawn.
    f.g.ShowSeries(0, false);
    f.g.ShowSeries(1, false);
    const QImage img = RenderGraph(f.g);
    EXPECT_EQ(img.pixel(f.Px(5) + 2, f.Py(5) + 2), kWhite);
    f.g.ShowSeries(1, true);
    EXPECT_EQ(RenderGraph(f.g).pixel(f.Px(5) + 2, f.Py(5) + 2), Rgb(kBlue));
}

TEST(XYGraph, PickSelectAndZoomWithTheMouse)
{
    CScriptedHost host;
    CXYFixture f;
    ShowExposed(&f.g);
    static const double x[] = {1, 2, 5, 8, 9};
    static const double y[] = {1, 8, 5, 2, 9};
    f.g.AddSeriesDouble(x, y, 5, nullptr, kRed, 1, 1, 3, 0, nullptr, 0, true, false);
    RenderGraph(f.g);

    // A click picks the nearest point.
    std::pair<int, int> picked{-2, -2};
    auto pick = QObject::connect(&f.g, &CGraph::GraphLButtonDown, &f.g, [&](CGraph*, CPoint p) { picked = f.g.GetNearestItem(p.x, p.y); });
    SendMouse(&f.g, {SMouseStep::press, f.Px(5) + 4, f.Py(5) - 3});
    SendMouse(&f.g, {SMouseStep::release, f.Px(5) + 4, f.Py(5) - 3});
    QObject::disconnect(pick);
    EXPECT_EQ(picked, std::make_pair(2, 0));

    // A rectangle dragged from a press selects the points inside it.
    auto sel = QObject::connect(&f.g, &CGraph::GraphLButtonDown, &f.g, [&] { f.g.SelectRegion(); });
    ScriptMouse(&f.g, {{SMouseStep::press, f.Px(0.5), f.Py(9.5)}, {SMouseStep::move, f.Px(6), f.Py(4)},
                       {SMouseStep::release, f.Px(6), f.Py(4)}});
    Settle();
    QObject::disconnect(sel);
    f.g.GetPointsInSel();
    ASSERT_EQ(f.g.GetNumSelected(), 2);   // (2, 8) and (5, 5); (1, 1) lies below the rectangle
    EXPECT_EQ(f.g.GetSelectedPoint(0), 1);
    EXPECT_EQ(f.g.GetSelectedPoint(1), 2);
    EXPECT_EQ(f.g.GetSeriesInSel(), (std::vector<int>{0}));

    // Zoom to the selection: the limits of its corners.
    f.g.ZoomToSelection();
    EXPECT_NEAR(f.g.GetXMin(), 0.5, 0.02);
    EXPECT_NEAR(f.g.GetXMax(), 6.0, 0.02);
    EXPECT_NEAR(f.g.GetYMin(), 4.0, 0.05);
    EXPECT_NEAR(f.g.GetYMax(), 9.5, 0.05);
    f.g.ClearSelection();
    EXPECT_EQ(f.g.GetNumSelected(), 0);
    EXPECT_FALSE(f.g.HasSelOutline());

    // Zooms that would leave no range keep the limits: no selection, an empty rectangle, a
    // rectangle beside the plot.
    f.g.SetAxes(0, 10, 0, 10, {}, {});
    f.g.ZoomToSelection();
    f.g.ZoomToRect(CRect(100, 100, 100, 150));
    f.g.ZoomToRect(CRect(0, 50, 60, 150));
    f.g.ZoomToRect(CRect(100, 250, 200, 290));
    EXPECT_EQ(f.g.GetXMin(), 0.0);
    EXPECT_EQ(f.g.GetXMax(), 10.0);
    EXPECT_EQ(f.g.GetYMin(), 0.0);
    EXPECT_EQ(f.g.GetYMax(), 10.0);

    // A zoom rectangle cancelled with Escape changes nothing.
    ScriptMouse(&f.g, {{SMouseStep::press, 100, 100}, {SMouseStep::move, 200, 200}, {SMouseStep::escape}});
    f.g.ZoomByRect();
    EXPECT_EQ(f.g.GetXMax(), 10.0);
    EXPECT_FALSE(f.g.HasSelOutline());
    // Dragged to the end, it zooms and leaves no selection behind.
    ScriptMouse(&f.g, {{SMouseStep::press, f.Px(2), f.Py(8)}, {SMouseStep::move, f.Px(4), f.Py(6)}, {SMouseStep::release, f.Px(4), f.Py(6)}});
    f.g.ZoomByRect();
    EXPECT_NEAR(f.g.GetXMin(), 2.0, 0.02);
    EXPECT_NEAR(f.g.GetXMax(), 4.0, 0.02);
    EXPECT_FALSE(f.g.HasSelOutline());

    // Without series the selection says so and is cleared.
    CXYGraph empty;
    empty.resize(400, 300);
    empty.GetPointsInSel();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "You don't seem to have any points on the graph");
    EXPECT_TRUE(empty.GetSeriesInSel().empty());
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST(XYGraph, MouseNotices)
{
    CXYFixture f;
    ShowExposed(&f.g);
    QSignalSpy pos(&f.g, &CGraph::GraphMousePos);
    QSignalSpy leave(&f.g, &CGraph::GraphMouseLeave);
    QSignalSpy right(&f.g, &CGraph::GraphRButtonDown);
    SendMouse(&f.g, {SMouseStep::move, 150, 100});
    ASSERT_EQ(pos.count(), 1);
    EXPECT_EQ(pos.at(0).at(1).value<CPoint>(), CPoint(150, 100));
    const auto [x, y] = f.g.ClientToData(CPoint(150, 100));
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_DOUBLE_EQ(y, 10.0 * 145 / 235);
    SendMouse(&f.g, {SMouseStep::rightPress, 150, 100});
    EXPECT_EQ(right.count(), 1);
    QEvent leaveEvent(QEvent::Leave);
    QCoreApplication::sendEvent(&f.g, &leaveEvent);
    EXPECT_EQ(leave.count(), 1);
}
