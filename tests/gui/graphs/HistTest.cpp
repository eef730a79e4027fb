// The histogram windows: bars at their counts in each style, error bars and markers, loading values
// and counts, the requests for data, typed limits, cursors dragged with the mouse, and curves.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "GraphTestSupport.h"
#include "graphs/HistCursorsCurves.h"
#include "support/ScriptedHost.h"

namespace {

constexpr COLORREF kBar = 0x808000;

// 400 x 300: plot (70, 10)-(390, 245), height 235; three bins over 0..3 at x 71..176, 177..282,
// 283..389 with their error bars at x 123, 229 and 336.
struct CHistFixture {
    CHistCursorsCurves h;
    CHistFixture()
    {
        h.resize(400, 300);
        h.ShowGrid(0);
        h.SetNumBins(3, false);
        h.SetAxes(0, 3, 0, 10, {}, {});
    }
};

int BarTop(const QImage& img, int x)
{
    for (int y = 10; y < 245; ++y)
        if (img.pixel(x, y) == Rgb(kBar)) return y;
    return -1;
}

} // namespace

TEST(Hist, BarsReachTheirCounts)
{
    CHistFixture f;
    f.h.SetCounts({2, 5, 10});
    QImage img = RenderGraph(f.h);
    // Heights RoundToInt(235 k / 10): 47, 118 (117.5), 235.
    EXPECT_EQ(BarTop(img, 123), 245 - 47);
    EXPECT_EQ(BarTop(img, 229), 245 - 118);
    EXPECT_EQ(BarTop(img, 336), 10);
    EXPECT_EQ(img.pixel(123, 244), Rgb(kBar));   // down to the plot's bottom
    EXPECT_EQ(img.pixel(123, 245), kWhite);
    EXPECT_EQ(img.pixel(176, 200), kWhite);      // one pixel between bars
    EXPECT_EQ(img.pixel(175, 200), Rgb(kBar));
    EXPECT_EQ(img.pixel(177, 200), Rgb(kBar));
    EXPECT_EQ(f.h.GetTotal(), 17);

    // Style 2 draws no bar for an empty bin; style 0 draws one of no height.
    f.h.SetCounts({0, 5, 15});
    f.h.SetDrawStyle(2);   // 25 % and 75 %
    f.h.SetYMax(100);
    img = RenderGraph(f.h);
    EXPECT_EQ(BarTop(img, 123), -1);
    EXPECT_EQ(BarTop(img, 229), 245 - 59);   // RoundToInt(235 x 25 / 100) = 59
    f.h.SetDrawStyle(0);
    EXPECT_EQ(BarTop(RenderGraph(f.h), 123), -1);

    // Style 6: signed bars about the zero row.
    f.h.SetNumBins(2, false);
    f.h.SetCounts({-5, 5});
    f.h.SetDrawStyle(6);
    f.h.SetYMin(-10);
    f.h.SetYMax(10);
    img = RenderGraph(f.h);
    // Zero row 245 - trunc(235 x 10 / 20) = 128, heights RoundToInt(58.75) = 59.
    const std::vector<SHistBar> bars = HistBars(70, 320, 2);
    EXPECT_EQ(img.pixel(bars[0].centre, 128), Rgb(kBar));
    EXPECT_EQ(img.pixel(bars[0].centre, 186), Rgb(kBar));
    EXPECT_EQ(img.pixel(bars[0].centre, 187), kWhite);
    EXPECT_EQ(img.pixel(bars[0].centre, 127), kWhite);
    EXPECT_EQ(BarTop(img, bars[1].centre), 128 - 59);
    EXPECT_EQ(img.pixel(bars[1].centre, 128), kWhite);
}

// Limits typed far beyond the counts: bars run off the plot, none wraps round to the other side.
TEST(Hist, LimitsFarBeyondTheCountsDrawBarsRunningOffThePlot)
{
    struct Case {
        int style;
        double ymin, ymax;
        int top;
    };   // -1: no bar drawn
    const Case cases[] = {
        {0, 0, 1e-300, 10}, {0, -1e300, 1e300, 245 - 118}, {6, -1e-300, 1e-300, 10}, {0, 0, 1e308, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ymax);
        CHistFixture f;
        f.h.SetCounts({2, 5, 10});
        f.h.SetUpperErrors({1, 1, 1});
        f.h.SetLowerErrors({2, 2, 2});
        f.h.SetShowErrorBars(true);
        f.h.SetDrawStyle(c.style);
        f.h.SetYMin(c.ymin);
        f.h.SetYMax(c.ymax);
        const QImage img = RenderGraph(f.h);
        // Bar 2 (count 10): to the plot's top, half way up (235 x 1e300 / 2e300 = 117.5), or no height.
        EXPECT_EQ(BarTop(img, 229), c.top);
    }
}

TEST(Hist, ErrorBarsAndMarkers)
{
    CHistFixture f;
    f.h.SetCounts({2, 5, 10});
    f.h.SetUpperErrors({1, 1, 1});
    f.h.SetLowerErrors({2, 2, 2});
    f.h.SetShowErrorBars(true);
    const std::vector<float> markers{1.5f, 5.0f};
    f.h.SetMarkerValues(&markers);
    f.h.SetMarkerColour(RGB(255, 0, 0));
    const QImage img = RenderGraph(f.h);
    // Bar 0's top at 198; the error bar from 198 - 24 (23.5 rounded) to 198 + 47, in blue.
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(img.pixel(123, 198 - 24), blue);
    EXPECT_EQ(img.pixel(123, 198 - 25), kWhite);
    EXPECT_EQ(img.pixel(123, 198 + 47), blue);
    // The marker at 1.5 (x 230) from 3 to 10 pixels below the plot; 5.0 is outside the range.
    EXPECT_EQ(img.pixel(230, 250), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(230, 247), kWhite);
    int red = 0;
    for (int x = 60; x < 400; ++x) red += img.pixel(x, 250) == qRgb(255, 0, 0) ? 1 : 0;
    EXPECT_EQ(red, 1);
}

TEST(Hist, LoadingValuesWithAutoScale)
{
    CHistFixture f;
    f.h.SetAutoScaleX(1, 0);
    f.h.SetAutoScaleY(1);
    EXPECT_TRUE(f.h.Edit(IDC_GRAPH_XMIN)->isReadOnly());
    f.h.SetData(std::vector<float>(5, 0.0f));
    EXPECT_EQ(f.h.GetXMin(), 0.0);
    EXPECT_EQ(f.h.GetXMax(), 1.0);
    EXPECT_EQ(f.h.GetCount(0), 5.0f);
    EXPECT_EQ(f.h.GetYMax(), 5.0);
    f.h.SetData(std::valarray<double>(10.0, 4));
    EXPECT_EQ(f.h.GetXMin(), 10.0);
    EXPECT_DOUBLE_EQ(f.h.GetXMax(), 10.1);
    EXPECT_EQ(f.h.GetCount(0), 4.0f);
    // NaN among the values: the range comes from the numbers, and NaN is counted nowhere.
    f.h.SetData(std::vector<float>{NAN, 2.0f, 4.0f});
    EXPECT_EQ(f.h.GetXMin(), 2.0);
    EXPECT_DOUBLE_EQ(f.h.GetXMax(), 4.01);
    EXPECT_EQ(f.h.GetTotal(), 2);
    EXPECT_EQ(f.h.GetCountAbove() + f.h.GetCountBelow(), 0);
    // An empty sequence: zero counts and y 0 .. 0.1.
    f.h.SetData(std::vector<float>());
    EXPECT_EQ(f.h.GetTotal(), 0);
    EXPECT_EQ(f.h.GetCount(0), 0.0f);
    EXPECT_EQ(f.h.GetYMin(), 0.0);
    EXPECT_EQ(f.h.GetYMax(), 0.1);

    // AddData adds to the bins without clearing.
    f.h.SetAutoScaleX(0, 0);
    f.h.SetAutoScaleY(0);
    f.h.SetAxes(0, 3, 0, 10, {}, {});
    f.h.SetData(std::vector<float>{0.5f, 2.5f});
    f.h.AddData(std::vector<float>{0.7f, 3.0f, -1.0f});
    EXPECT_EQ(f.h.GetCount(0), 2.0f);
    EXPECT_EQ(f.h.GetCountAbove(), 1);
    EXPECT_EQ(f.h.GetCountBelow(), 1);
    EXPECT_EQ(f.h.GetTotal(), 3);
    EXPECT_EQ(f.h.GetMaxBinIndex(), 0);
    EXPECT_DOUBLE_EQ(f.h.GetBinCentre(1), 1.5);
    EXPECT_EQ(f.h.GetBinBounds(2), std::make_pair(2.0, 3.0));
    EXPECT_EQ(f.h.GetBinIndex(1.0), 1);

    // The count under a point; the plot's right edge is the last bin, not one past it.
    RenderGraph(f.h);
    EXPECT_EQ(f.h.GetCountAtPoint(CPoint(80, 100)), 2.0f);
    EXPECT_EQ(f.h.GetCountAtPoint(CPoint(390, 100)), 1.0f);
    EXPECT_EQ(f.h.DataToClient(1.5, 5.0), CPoint(230, 245 - 117));
}

TEST(Hist, RequestsForData)
{
    CHistFixture f;
    QSignalSpy feed(&f.h, &CHist::FeedHistogram);
    f.h.SetNumBins(3, true);    // the same number: nothing
    Settle();
    EXPECT_EQ(feed.count(), 0);
    f.h.SetNumBins(20, true);
    f.h.SetNumBins(20, true);
    EXPECT_EQ(feed.count(), 0);   // posted, not sent
    Settle();
    ASSERT_EQ(feed.count(), 1);
    EXPECT_EQ(feed.at(0).at(0).value<CHist*>(), &f.h);
    f.h.SetAutoScaleX(1, 1);
    Settle();
    EXPECT_EQ(feed.count(), 2);
}

TEST(Hist, TypedLimits)
{
    CGraphHost<CHist> host;
    CHist& h = *host.graph;
    h.SetAxes(0, 3, 0, 10, {}, {});
    QSignalSpy feed(&h, &CHist::FeedHistogram);
    QSignalSpy scaled(&h, &CHist::VertAxisScaled);

    // An x minimum typed above the maximum moves the maximum to it + 1, and asks for data.
    host.Focus(h.Edit(IDC_GRAPH_XMIN));
    TypeAndPress(h.Edit(IDC_GRAPH_XMIN), QStringLiteral("5"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(h.GetXMin(), 5.0);
    EXPECT_EQ(h.GetXMax(), 6.0);
    EXPECT_EQ(h.Edit(IDC_GRAPH_XMAX)->text(), QStringLiteral("6.00"));
    EXPECT_EQ(feed.count(), 1);
    // An x maximum typed below the minimum moves the minimum to it - 1.
    host.Focus(h.Edit(IDC_GRAPH_XMAX));
    TypeAndPress(h.Edit(IDC_GRAPH_XMAX), QStringLiteral("2"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(h.GetXMin(), 1.0);
    EXPECT_EQ(h.GetXMax(), 2.0);
    EXPECT_EQ(feed.count(), 2);
    // Only a y limit: VertAxisScaled, no request for data.
    host.Focus(h.Edit(IDC_GRAPH_YMAX));
    TypeAndPress(h.Edit(IDC_GRAPH_YMAX), QStringLiteral("20"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(h.GetYMax(), 20.0);
    EXPECT_EQ(scaled.count(), 1);
    EXPECT_EQ(feed.count(), 2);
    // A locked limit's edit takes no typing.
    h.LockXMax(1);
    EXPECT_TRUE(h.Edit(IDC_GRAPH_XMAX)->isReadOnly());
    host.Focus(h.Edit(IDC_GRAPH_XMAX));
    TypeAndPress(h.Edit(IDC_GRAPH_XMAX), QStringLiteral("9"), Qt::Key_Return);
    Settle();
    EXPECT_EQ(h.GetXMax(), 2.0);
    EXPECT_EQ(h.Edit(IDC_GRAPH_XMAX)->text(), QStringLiteral("2.00"));
    EXPECT_EQ(feed.count(), 2);
}

TEST(Hist, CursorsDraggedWithTheMouse)
{
    CHistFixture f;
    f.h.resize(400, 265);   // plot (70, 10)-(390, 210): 200 pixels high
    ShowExposed(&f.h);
    f.h.SetNumBins(2, false);
    f.h.SetCounts({150, 50});   // 200 counted
    f.h.AddVertCursor(1.5, RGB(255, 0, 0), 0, 1, true);
    f.h.AddVertCursor(2.0, RGB(0, 255, 0), 0, 1, false);
    QSignalSpy dropped(&f.h, &CHistWithCursors::HistLineDragged);
    QSignalSpy pressed(&f.h, &CGraph::GraphLButtonDown);

    // Vertical cursor 0 at x 230, dropped at 310: 0 + 3 x 240 / 320 = 2.25.
    ScriptMouse(&f.h, {{SMouseStep::press, 230, 100}, {SMouseStep::move, 280, 100}, {SMouseStep::release, 310, 100}});
    Settle();
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(f.h.GetVertCursorPos(0), 2.25);

    // A cursor that cannot be dragged is not grabbed: the press goes to the owner.
    const int x2 = 70 + int(320 * 2.0 / 3.0);
    SendMouse(&f.h, {SMouseStep::press, x2, 100});
    SendMouse(&f.h, {SMouseStep::release, x2, 100});
    EXPECT_EQ(f.h.GetVertCursorPos(1), 2.0);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_GE(pressed.count(), 1);

    // A horizontal cursor shown as a percentage stores a raw count: dropped at the 10 % level
    // (row 210 - 20 of 0..100) with 200 counted, it reads 20.
    f.h.SetDrawStyle(2);
    f.h.SetYMin(0);
    f.h.SetYMax(100);
    f.h.AddHorzCursor(100.0, RGB(0, 0, 255), 0, 1, true);   // 50 %: row 110
    int y = 0;
    ASSERT_TRUE(f.h.HorzCursorPixel(cHistCursor{100.0, 0, 0, 1, true, true}, &y));
    EXPECT_EQ(y, 110);
    ScriptMouse(&f.h, {{SMouseStep::press, 120, 111}, {SMouseStep::move, 120, 150}, {SMouseStep::release, 120, 190}});
    Settle();
    ASSERT_EQ(dropped.count(), 2);
    EXPECT_EQ(dropped.at(1).at(0).toInt(), -1);
    EXPECT_DOUBLE_EQ(f.h.GetHorzCursorPos(0), 20.0);

    // A horizontal and a vertical cursor near the press: the horizontal one wins.
    f.h.ResetCursors();
    f.h.AddVertCursor(1.5, 0, 0, 1, true);
    f.h.AddHorzCursor(100.0, 0, 0, 1, true);
    f.h.AddHorzCursor(101.0, 0, 0, 1, true);
    EXPECT_EQ(f.h.HitTestCursor(232, 112), -1);
    EXPECT_EQ(f.h.HitTestCursor(232, 150), 1);
    EXPECT_EQ(f.h.HitTestCursor(240, 150), 0);
    // Under the log style a level of 0 has no line and cannot be grabbed.
    f.h.ResetCursors();
    f.h.SetDrawStyle(1);
    f.h.AddHorzCursor(0.0, 0, 0, 1, true);
    EXPECT_FALSE(f.h.HorzCursorPixel(cHistCursor{0.0, 0, 0, 1, true, true}, &y));
    for (int r = 10; r < 210; ++r) ASSERT_EQ(f.h.HitTestCursor(100, r), 0) << r;
    EXPECT_THROW(f.h.RemoveVertCursor(0), std::out_of_range);
}

TEST(Hist, CurvesFollowTheDrawStyle)
{
    CHistFixture f;
    f.h.SetCounts({0, 0, 0});
    const COLORREF green = RGB(0, 160, 0);
    f.h.AddCurve({0.0f, 3.0f}, {5.0f, 5.0f}, green, 0, 1, true);
    QImage img = RenderGraph(f.h);
    EXPECT_EQ(img.pixel(150, 245 - 117), Rgb(green));
    EXPECT_EQ(f.h.GetCurveY(0, 1), 5.0f);
    EXPECT_THROW(f.h.GetCurveY(1, 0), std::out_of_range);

    // Log style: the point with y 0 is skipped and its neighbours joined: e^2 at x 0.5 and 2.5.
    f.h.SetDrawStyle(1);
    f.h.SetYMin(0);
    f.h.SetYMax(4);
    const float e2 = float(std::exp(2.0));
    f.h.SetCurveData(0, {0.5f, 1.5f, 2.5f}, {e2, 0.0f, e2});
    img = RenderGraph(f.h);
    const int row = 245 - int(2.0 * 235 / 4);
    EXPECT_EQ(img.pixel(230, row), Rgb(green));   // across the skipped point
    f.h.SetCurveVisible(0, false);
    EXPECT_EQ(RenderGraph(f.h).pixel(230, row), kWhite);
    f.h.RemoveAllCurves();
    EXPECT_EQ(f.h.GetNumCurves(), 0);
}
