// Graph limits: bounds, locks and rounding modes of the setters, the effective y minimum of stacked
// axes, the decimals of the limit edits, and the layout and mapping of the graph window.
#include <gtest/gtest.h>

#include <cmath>

#include "graphs/GraphAxes.h"
#include "graphs/GraphGeometry.h"

// Exercises the axis limits of a graph and the pixel geometry built on them. The first tests write
// limits through CGraphAxes and read them back, so bounds, rounding, locks and stacking are seen
// only through its getters. The later ones pass a client size or plot rectangle, and where values
// matter a CGraphAxes, to free functions that return positions, data values or scales. Those
// functions read the axes at the time of the call, so a change such as SetStacked needs a new call
// to show.
TEST(GraphAxes, SettersApplyBoundThenRounding)
{
    struct Case {
        const char* name;
        EGraphLimit which;
        double lower, upper;   // bounds of the limit's axis
        int rounding;
        double value, stored;
    };
    const double big = CGraphAxes::kNoBound;
    // In "bound first, then rounding", -3.0 is raised to the bound 0.5 and then floored to 0.0, so
    // a stored limit may end up below its own lower bound. The other order would give 0.5.
    const Case cases[] = {
        {"below the lower bound", kXMin, 0.0, big, 0, -5.0, 0.0},
        {"above the upper bound", kXMax, -big, 15.0, 0, 20.0, 15.0},
        {"ceiling", kXMax, -big, big, 2, 3.7, 4.0},
        {"floor", kXMin, -big, big, 1, 2.5, 2.0},
        {"away from zero below zero", kXMax, -big, big, 3, -3.2, -4.0},
        {"away from zero above zero", kXMax, -big, big, 3, 3.2, 4.0},
        {"toward zero below zero", kXMax, -big, big, 4, -3.7, -3.0},
        {"toward zero above zero", kXMax, -big, big, 4, 3.7, 3.0},
        {"nearest, half away from zero", kXMin, -big, big, 5, 2.5, 3.0},
        {"nearest, negative half", kXMin, -big, big, 5, -2.5, -3.0},
        {"nearest beyond 32 bits", kXMin, -big, big, 5, 5e12 + 0.4, 5e12},
        {"unknown mode unchanged", kXMin, -big, big, 9, 2.5, 2.5},
        {"bound first, then rounding", kYMin, 0.5, big, 1, -3.0, 0.0},
        {"second axis maximum bound", kY2Max, -big, 1.0, 0, 3.0, 1.0},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, since bounds and rounding modes persist and would leak
        // into the next one.
        CGraphAxes a;
        const int axis = CGraphAxes::AxisOf(c.which);
        a.SetLowerBound(axis, c.lower);
        a.SetUpperBound(axis, c.upper);
        a.SetRounding(c.which, c.rounding);
        // The setter returns true even when it stores something other than the value passed; false
        // is for a locked limit.
        EXPECT_TRUE(a.SetLimit(c.which, c.value)) << c.name;
        EXPECT_EQ(a.GetLimit(c.which), c.stored) << c.name;
    }
}

TEST(GraphAxes, LockedLimitIgnoresItsSetter)
{
    CGraphAxes a;
    a.SetLimit(kYMax, 7.0);
    a.SetLock(kYMax, 1);
    EXPECT_FALSE(a.SetLimit(kYMax, 99.0));
    EXPECT_EQ(a.GetYMax(), 7.0);
    EXPECT_TRUE(a.SetLimit(kYMin, -1.0));   // the other limits are free
    EXPECT_EQ(a.GetStoredYMin(), -1.0);
    // Bounds set later do not re-clamp stored limits.
    a.SetLowerBound(1, 0.0);
    EXPECT_EQ(a.GetStoredYMin(), -1.0);
}

TEST(GraphAxes, StackedAxesLowerTheEffectiveMinimum)
{
    CGraphAxes a;   // y 0 to 10
    EXPECT_EQ(a.GetYMin(), 0.0);
    a.SetStacked(1);
    // The minimum drops by one full range, 0 - 10 = -10, while the stored minimum and GetYRange
    // keep describing the unstacked axis.
    EXPECT_EQ(a.GetYMin(), -10.0);
    EXPECT_EQ(a.GetStoredYMin(), 0.0);
    EXPECT_EQ(a.GetYRange(), 10.0);
}

TEST(GraphAxes, EditDecimals)
{
    struct Case {
        int axisDecimals;
        double value;
        int decimals;
    };
    // An axis setting of 0 or more is taken as it is, even when 0 decimals hide a value like
    // 0.00123. With -1 the size of the value decides, its sign ignored, and smaller values get
    // more decimals, except that 0 gets none.
    for (const Case c : {Case{-1, 0.00123, 4}, Case{-1, 7.5, 2}, Case{-1, 55.0, 1}, Case{-1, 250.0, 0}, Case{-1, 0.0, 0},
                         Case{-1, 0.5, 2}, Case{-1, -7.5, 2}, Case{3, 250.0, 3}, Case{0, 0.00123, 0}})
        EXPECT_EQ(LimitEditDecimals(c.axisDecimals, c.value), c.decimals) << c.value << " with " << c.axisDecimals;
}

TEST(GraphGeometry, LayoutOfEditsAndLabels)
{
    // Client 400 x 300: plot (70, 10)-(390, 245), 320 x 235.
    const SGraphLayout g = GraphLayout(400, 300, false, false);
    EXPECT_EQ(g.plot, CRect(70, 10, 390, 245));
    // The edits are indexed by control ID relative to IDC_GRAPH_YMAX, so the IDs must stay
    // consecutive and in the order of the array.
    auto at = [&](int id) { return g.edits[std::size_t(id - IDC_GRAPH_YMAX)]; };
    EXPECT_EQ(at(IDC_GRAPH_XMIN), CPoint(70, 265));
    EXPECT_EQ(at(IDC_GRAPH_XMAX), CPoint(340, 265));
    EXPECT_EQ(at(IDC_GRAPH_YMAX), CPoint(2, 16));
    EXPECT_EQ(at(IDC_GRAPH_YMIN), CPoint(2, 226));
    EXPECT_EQ(g.xLabel, CPoint(230, 270));
    EXPECT_EQ(g.yLabel, CPoint(25, 10 + 235 / 2 - 5));

    // A second y axis makes the plot 60 pixels narrower.
    const SGraphLayout g2 = GraphLayout(400, 300, true, false);
    EXPECT_EQ(g2.plot.Width(), g.plot.Width() - 60);
    EXPECT_EQ(g2.edits[IDC_GRAPH_Y2MAX - IDC_GRAPH_YMAX], CPoint(348, 16));
    EXPECT_EQ(g2.edits[IDC_GRAPH_Y2MIN - IDC_GRAPH_YMAX], CPoint(348, 226));
    EXPECT_EQ(g2.y2Label, CPoint(375, 10 + 235 / 2 - 5));

    // Stacked: the first axis' minimum edit at the middle, the second axis' maximum just below it.
    const SGraphLayout s = GraphLayout(400, 300, true, true);
    EXPECT_EQ(s.edits[IDC_GRAPH_YMIN - IDC_GRAPH_YMAX], CPoint(2, 10 + 235 / 2 - 19));
    EXPECT_EQ(s.edits[IDC_GRAPH_Y2MAX - IDC_GRAPH_YMAX], CPoint(348, 10 + 235 / 2 + 6));
    EXPECT_EQ(s.yLabel, CPoint(25, 10 + 235 / 4 - 5));
    // Multiplied before dividing: 3 * 235 / 4 is 176 in integers, whereas 3 * (235 / 4) would be
    // 174.
    EXPECT_EQ(s.y2Label, CPoint(375, 10 + 3 * 235 / 4 - 5));
}

TEST(GraphGeometry, ClientToData)
{
    CGraphAxes a;   // 0 to 10 on every axis; client 400 x 300: plot (70, 10)-(390, 245)
    struct Case {
        CPoint p;
        double x, y;
    };
    // Each coordinate is clamped to the plot on its own, so a point left of it still gets a proper
    // y. Pixels grow downwards, hence y is measured up from the bottom edge 245.
    const Case cases[] = {
        {{10, 100}, 0.0, 10.0 * (245 - 100) / 235.0},   // left of the plot: the x minimum
        {{230, 290}, 5.0, 0.0},                           // below the plot: the y minimum
        {{230, 2}, 5.0, 10.0},                            // above: the y maximum
        {{395, 10}, 10.0, 10.0},                          // right of the plot: the x maximum
        {{70, 245}, 0.0, 0.0},
        {{390, 245}, 10.0, 0.0},
    };
    for (const Case& c : cases) {
        const auto [x, y] = GraphClientToData(c.p, 400, 300, a);
        EXPECT_DOUBLE_EQ(x, c.x) << c.p.x << "," << c.p.y;
        EXPECT_DOUBLE_EQ(y, c.y) << c.p.x << "," << c.p.y;
    }
}

TEST(GraphGeometry, ClientToDataWithY2)
{
    CGraphAxes a;
    // For a moment the minimum 100 exceeds the default maximum 10; the setter accepts this, so the
    // two limits can be set in either order.
    a.SetLimit(kY2Min, 100.0);
    a.SetLimit(kY2Max, 200.0);
    const CRect plot(70, 10, 390, 250);   // height 240
    SGraphValues v = GraphClientToDataWithY2({230, 130}, plot, a);
    EXPECT_DOUBLE_EQ(v.x, 5.0);
    EXPECT_DOUBLE_EQ(v.y, 5.0);
    EXPECT_DOUBLE_EQ(v.y2, 150.0);
    v = GraphClientToDataWithY2({60, 300}, plot, a);
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.y2, 100.0);

    // Stacked, y 0 to 10: the middle of the plot is y = 0 and the second axis' maximum.
    a.SetStacked(1);
    // Each axis now spans twice its range over the full height. Halfway up, y is -10 + 0.5 * 20 =
    // 0 and y2 is 100 + 0.5 * 200 = 200.
    v = GraphClientToDataWithY2({230, 130}, plot, a);
    EXPECT_DOUBLE_EQ(v.y, 0.0);
    EXPECT_DOUBLE_EQ(v.y2, 200.0);
    v = GraphClientToDataWithY2({230, 250}, plot, a);   // the bottom edge
    EXPECT_EQ(v.y, -10.0);
    EXPECT_EQ(v.y2, 100.0);
    v = GraphClientToDataWithY2({230, 5}, plot, a);     // above the top
    EXPECT_EQ(v.y, 10.0);
    // The top of the plot lies one range above the second axis' maximum: 200 + 100.
    EXPECT_EQ(v.y2, 300.0);
}

TEST(GraphGeometry, TabOrderAndGridAndScales)
{
    struct Case {
        int id;
        bool back;
        int target;
    };
    // A target of 0 means there is no edit to move to. The two directions are not mirror images:
    // 5005 goes back to 5004, but 5004 does not go forward to 5005.
    for (const Case c : {Case{5001, false, 5002}, Case{5002, false, 5003}, Case{5003, false, 5004}, Case{5004, false, 0},
                         Case{5005, false, 0}, Case{5006, false, 0}, Case{5001, true, 0}, Case{5002, true, 5001},
                         Case{5004, true, 5003}, Case{5005, true, 5004}, Case{5006, true, 5005}})
        EXPECT_EQ(GraphTabTarget(c.id, c.back), c.target) << c.id << (c.back ? " back" : "");

    const CRect plot(70, 10, 390, 245);
    EXPECT_EQ(GraphGridX(plot, 5), (std::vector<int>{70, 150, 230, 310, 390}));
    // Each line is truncated from its exact position, 10 + i * 58.75, so the last one lands on the
    // edge 245. Adding a truncated step of 58 would end at 242.
    EXPECT_EQ(GraphGridY(plot, 5), (std::vector<int>{10, 68, 127, 186, 245}));

    CGraphAxes a;
    a.SetLimit(kXMax, 4.0);
    SGraphScales s = GraphScales(plot, a);
    EXPECT_DOUBLE_EQ(s.x, 80.0);
    EXPECT_DOUBLE_EQ(s.y, 23.5);
    a.SetStacked(1);
    s = GraphScales(plot, a);
    // Stacking halves the pixels per unit, 235 / 20 instead of 235 / 10, because the axis covers a
    // doubled span.
    EXPECT_DOUBLE_EQ(s.y, 11.75);
    EXPECT_DOUBLE_EQ(s.y2, 11.75);
}

TEST(GraphGeometry, PixelOffsetsTruncateAndStayRepresentable)
{
    EXPECT_EQ(GraphPixelOffset(2.9), 2);
    EXPECT_EQ(GraphPixelOffset(-2.9), -2);
    EXPECT_EQ(GraphPixelOffset(1e300), 1 << 30);
    EXPECT_EQ(GraphPixelOffset(-1e300), -(1 << 30));
    // NaN fails every comparison, so a plain clamp could let it through to the integer conversion,
    // which is undefined for it; here it must give the lower limit.
    EXPECT_EQ(GraphPixelOffset(std::nan("")), -(1 << 30));
}
