// XY graph data: ranges and auto-scale fits, the point filter, the nearest point, the points inside
// a selection, and the data texts (exact, in the C locale).
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>

#include "graphs/SelectionOutline.h"
#include "graphs/XYGraphData.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMaxD = std::numeric_limits<double>::max();

// Plot (70, 10)-(390, 250), x 0..10 and y 0..10: 32 and 24 pixels per unit.
struct SMapFixture {
    CRect plot{70, 10, 390, 250};
    CGraphAxes axes;
    SGraphMap Map() const { return GraphMap(plot, axes, GraphScales(plot, axes)); }
};

CXYGraphData::SSeriesStyle Style(bool secondAxis = false)
{
    CXYGraphData::SSeriesStyle s;
    s.secondAxis = secondAxis;
    return s;
}

} // namespace

TEST(XYGraphData, RangesAndAutoScaleFits)
{
    CXYGraphData d;
    EXPECT_EQ(d.GetXDataRange(), std::make_pair(-kMaxD, kMaxD));
    EXPECT_FALSE(d.AutoScaleXLimits());
    CGraphAxes axes;
    EXPECT_EQ(d.AutoScaleAxisLimits(0, true, axes), std::make_pair(1.0, 0.0));   // no point: 0 to 1

    // All y 5: widened by 1e-10 and rounded out to 4.9 .. 5.1.
    const double x[] = {1.0, 2.0, 3.0, kNaN};
    const double y5[] = {5.0, 5.0, 5.0, 5.0};
    d.AddSeries(x, y5, 4, Style());
    const auto fit5 = d.AutoScaleAxisLimits(0, true, axes);
    EXPECT_DOUBLE_EQ(fit5.first, 5.1);
    EXPECT_DOUBLE_EQ(fit5.second, 4.9);
    EXPECT_EQ(d.GetXDataRange(), std::make_pair(3.0, 1.0));   // the NaN x point does not count
    EXPECT_EQ(d.GetYDataRange(), std::make_pair(5.0, 5.0));
    EXPECT_EQ(*d.AutoScaleXLimits(), std::make_pair(3.0, 1.0));
    // All y 0 (a spectrum of no segment): -1 .. 1, not limits that read 0 and -0.
    CXYGraphData z;
    const double y0[] = {0.0, 0.0, 0.0, 0.0};
    z.AddSeries(x, y0, 4, Style());
    EXPECT_EQ(z.AutoScaleAxisLimits(0, true, axes), std::make_pair(1.0, -1.0));

    // With x auto-scaling off only points inside the x limits count (a NaN x is not outside).
    CXYGraphData e;
    const double ex[] = {0.0, 5.0, 20.0, kNaN};
    const double ey[] = {1.0, 2.0, 100.0, 3.0};
    e.AddSeries(ex, ey, 4, Style());
    EXPECT_EQ(e.AutoScaleAxisLimits(0, false, axes), std::make_pair(3.0, 1.0));
    EXPECT_EQ(e.AutoScaleAxisLimits(0, true, axes), std::make_pair(100.0, 1.0));
    // Second-axis series fit only the second axis.
    const double sy[] = {-40.0, 123.0, 11.0, 0.0};
    e.AddSeries(ex, sy, 4, Style(true));
    EXPECT_EQ(e.AutoScaleAxisLimits(1, true, axes), std::make_pair(130.0, -40.0));
    EXPECT_EQ(e.AutoScaleAxisLimits(0, true, axes), std::make_pair(100.0, 1.0));
    EXPECT_EQ(e.GetYDataRange(), std::make_pair(100.0, 1.0));

    // x fitted to the points whose y is shown: y 0..10 on the first axis and the second's 0..10.
    EXPECT_EQ(e.AutoScaleXToVisibleYLimits(false, axes), std::make_pair(5.0, 0.0));
    EXPECT_EQ(e.AutoScaleXToVisibleYLimits(true, axes), std::make_pair(20.0, 0.0));
}

TEST(XYGraphData, IntSeriesPlotLikeDoubles)
{
    CXYGraphData d;
    const int xi[] = {1, 2, 3};
    const int yi[] = {-4, 0, 9};
    const double xd[] = {1, 2, 3};
    const double yd[] = {-4, 0, 9};
    const float xf[] = {1, 2, 3};
    const float yf[] = {-4, 0, 9};
    d.AddSeries(xi, yi, 3, Style());
    d.AddSeries(xd, yd, 3, Style());
    EXPECT_EQ(d.AddSeries(xf, yf, 0, Style()), 3);   // an empty series still counts
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(d.GetPointX(0, j), d.GetPointX(1, j));
        EXPECT_EQ(d.GetPointY(0, j), d.GetPointY(1, j));
    }
    EXPECT_EQ(d.GetLongestSeries(), 0);
    EXPECT_THROW(d.Series(3), std::out_of_range);
    EXPECT_EQ(d.RemoveSeries(2), 2);
}

TEST(XYGraphData, PointFilter)
{
    CXYGraphData d;
    const double v[] = {0, 1, 2};
    const int flags[] = {0, 1, 2};
    CXYGraphData::SSeriesStyle st;
    st.pointFlags = flags;
    d.AddSeries(v, v, 3, st);
    const auto& s = d.Series(0);
    struct Case {
        int mode;
        bool pass[3];
    };
    for (const Case c : {Case{0, {true, true, true}}, Case{1, {false, true, true}}, Case{2, {true, false, true}}}) {
        d.m_nPointFilter = c.mode;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(d.PassesFilter(s, j), c.pass[j]) << "mode " << c.mode << " point " << j;
    }
}

TEST(XYGraphData, NearestPointAndSelection)
{
    SMapFixture f;
    const SGraphMap m = f.Map();   // pixel of (x, y): (70 + 32 x, 250 - 24 y)
    CXYGraphData d;
    const double x0[] = {1.0, 5.0, 9.0, kNaN, 50.0};
    const double y0[] = {1.0, 5.0, 9.0, 2.0, 5.0};
    const double x1[] = {5.0};
    const double y1[] = {6.0};
    d.AddSeries(x0, y0, 5, Style());
    d.AddSeries(x1, y1, 1, Style());

    // The default hit-test series is the first: far clicks still find its nearest point.
    EXPECT_EQ(d.GetNearestItem(m.PixelX(5), m.PixelY(6), m, f.plot), std::make_pair(1, 0));
    EXPECT_EQ(d.GetNearestItem(0, 0, m, f.plot), std::make_pair(0, 0));
    d.m_nHitTestSeries = -1;
    EXPECT_EQ(d.GetNearestItem(m.PixelX(5), m.PixelY(6), m, f.plot), std::make_pair(0, 1));
    d.m_nHitTestSeries = 1;
    int series = -7;
    EXPECT_EQ(d.GetNearestPoint(0, 0, &series, m, f.plot), 0);
    EXPECT_EQ(series, 1);

    // Every point outside the plot: none.
    CXYGraphData out;
    const double ox[] = {-5.0, 20.0};
    out.AddSeries(ox, ox, 2, Style());
    EXPECT_EQ(out.GetNearestItem(100, 100, m, f.plot), std::make_pair(-1, 0));
    series = -7;
    EXPECT_EQ(out.GetNearestPoint(100, 100, &series, m, f.plot), -1);
    EXPECT_EQ(series, -7);

    // Two points on one pixel: the later one.
    CXYGraphData same;
    const double sx[] = {2.0, 2.01, 7.0};
    same.AddSeries(sx, sx, 3, Style());
    EXPECT_EQ(same.GetNearestItem(m.PixelX(2), m.PixelY(2), m, f.plot), std::make_pair(1, 0));

    // Nearest x: the first of equals; NaN never wins.
    const double nx[] = {kNaN, 4.0, 6.0, 8.0};
    CXYGraphData nd;
    nd.AddSeries(nx, nx, 4, Style());
    EXPECT_EQ(nd.FindNearestX(0, 5.0), 1);
    EXPECT_EQ(nd.FindNearestX(0, 100.0), 3);
    CXYGraphData empty;
    empty.AddSeries(nx, nx, 0, Style());
    EXPECT_EQ(empty.FindNearestX(0, 1.0), -1);

    // Selection: points are tested one pixel below where they are drawn. A rectangle whose bottom
    // edge is the drawn row of the point at (5, 5) leaves it out; one pixel lower takes it in.
    const int px = m.PixelX(5), py = m.PixelY(5);
    EXPECT_TRUE(d.PointsInOutline(RectCorners(CRect(px - 3, py - 5, px + 3, py + 1)), m).empty());
    EXPECT_EQ(d.PointsInOutline(RectCorners(CRect(px - 3, py - 5, px + 3, py + 2)), m), (std::vector<int>{1}));
    EXPECT_EQ(d.PointsInOutline(RectCorners(CRect(70, 10, 390, 251)), m), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(d.SeriesInOutline(RectCorners(CRect(px - 3, py - 40, px + 3, py + 2)), m), (std::vector<int>{0, 1}));
    EXPECT_EQ(d.SeriesInOutline(RectCorners(CRect(70, 200, 120, 250)), m), (std::vector<int>{0}));
}

TEST(XYGraphData, PolynomialsByHorner)
{
    EXPECT_EQ(CXYGraphData::PolyValue({1.0, 2.0, 3.0}, 2.0), 17.0);   // 1 + 2x + 3x^2
    EXPECT_EQ(CXYGraphData::PolyValue({}, 2.0), 0.0);
    EXPECT_EQ(CXYGraphData::PolyValue({-4.5}, 1e9), -4.5);
}

TEST(XYGraphData, DataTexts)
{
    // One series, no curve: "X\tY" and the points without NaN.
    CXYGraphData one;
    const double x[] = {0.0, 2.0};
    const double y[] = {1.5, kNaN};
    one.AddSeries(x, y, 2, Style());
    EXPECT_EQ(one.GetDataAsText(), "X\tY\n0.000000\t1.500000\n");

    // Two series of 3 and 2 points: side by side, the short one padded with tabs.
    CXYGraphData two;
    const double a[] = {1, 2, 3};
    const float b[] = {-0.5f, 10.25f};
    two.AddSeries(a, a, 3, Style());
    two.AddSeries(b, b, 2, Style());
    EXPECT_EQ(two.GetDataAsText(), "X1\tY1\tX2\tY2\t\n"
                                   "1.000000\t1.000000\t-0.500000\t-0.500000\t\n"
                                   "2.000000\t2.000000\t10.250000\t10.250000\t\n"
                                   "3.000000\t3.000000\t\t\t\n");

    // One series and a curve: the curve's coefficients first.
    one.AddPolyLine({0.5, -2.0}, 0, 1);
    EXPECT_EQ(one.GetDataAsText(), "Polynomial line series:\t1\nCoeff order\tCoeff value\n0\t0.500000\n1\t-2.000000\n\n"
                                   "X1\tY1\t\n0.000000\t1.500000\t\n2.000000\tnan\t\n");

    // No series: the header line alone.
    EXPECT_EQ(CXYGraphData().GetDataAsText(), "\n");

    // The visible text: the first series' points within the limits, bounds included.
    CXYGraphData vis;
    const double vx[] = {0.0, 10.0, 10.5, 5.0, 5.0};
    const double vy[] = {0.0, 10.0, 1.0, -0.1, kNaN};
    vis.AddSeries(vx, vy, 5, Style());
    EXPECT_EQ(vis.GetVisibleDataAsText(CGraphAxes()), "X\tY\n0.000000\t0.000000\n10.000000\t10.000000\n");
}

TEST(XYGraphData, TextsUseTheCLocaleWhateverTheProcessUses)
{
    const locale_t de = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!de) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps makes it)";
    const locale_t old = uselocale(de);
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    CXYGraphData d;
    const double x[] = {0.25};
    d.AddSeries(x, x, 1, Style());
    const std::string text = d.GetDataAsText();
    const std::string visible = d.GetVisibleDataAsText(CGraphAxes());
    uselocale(old);
    freelocale(de);
    EXPECT_STREQ(check, "1,5");   // the locale really writes commas
    EXPECT_EQ(text, "X\tY\n0.250000\t0.250000\n");
    EXPECT_EQ(visible, "X\tY\n0.250000\t0.250000\n");
}
