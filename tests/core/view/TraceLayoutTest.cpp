// The vertical geometry of the trace view: the layout of data area, trace area and time-axis strip;
// value to row and back; axis limit changes; the scale drag; autoscale from the envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "doc/DisplayEnvelope.h"
#include "view/TraceLayout.h"

namespace {

TEST(TraceLayoutTest, LayoutTable)
{
    struct Row {
        int W, H, N;
        float f;
        bool axes, slider;
        CRect draw, trace, timeAxis;
        int n, margin;
        bool place;
    } rows[] = {
        // H = 460, f = 0.5, 3 axes: A = 400, T = 200, n = 66, top 210, bottom 408.
        {800, 460, 3, 0.5f, true, true, {70, 10, 790, 408}, {70, 210, 790, 408}, {70, 408, 790, 452}, 66, 10, true},
        // The whole height, one axis; no slider keeps the strip to the bottom.
        {800, 460, 1, 1.0f, true, false, {70, 10, 790, 410}, {70, 10, 790, 410}, {70, 410, 790, 460}, 400, 10, true},
        // 20 axes in 500 pixels: n = 22 < 26, so the margin is 0.
        {600, 500, 20, 1.0f, true, true, {70, 10, 590, 450}, {70, 10, 590, 450}, {70, 450, 590, 492}, 22, 0, true},
        // Rounded down: 400 / 3 = 133, one pixel unused.
        {600, 460, 3, 1.0f, true, true, {70, 10, 590, 409}, {70, 10, 590, 409}, {70, 409, 590, 452}, 133, 10, true},
        // Axes hidden: the client area; f = 0.25 puts the trace area in the lower quarter.
        {800, 400, 2, 0.25f, false, true, {0, 0, 800, 400}, {0, 300, 800, 400}, {0, 400, 800, 392}, 50, 10, true},
        // Axes shown, f = 0: the trace area has height 0 (and no margin).
        {800, 460, 2, 0.0f, true, true, {70, 10, 790, 410}, {70, 410, 790, 410}, {70, 410, 790, 452}, 0, 0, true},
        // No visible axis: no division by zero, an empty trace area.
        {800, 460, 0, 1.0f, true, true, {70, 10, 790, 10}, {70, 10, 790, 10}, {70, 10, 790, 452}, 0, 0, true},
        {800, 460, 0, 1.0f, false, true, {0, 0, 800, 0}, {0, 0, 800, 0}, {0, 0, 800, 452}, 0, 0, true},
    };
    for (const Row& r : rows) {
        const CViewLayout L = ComputeViewLayout({r.W, r.H, r.N, r.f, r.axes, r.slider});
        SCOPED_TRACE(testing::Message() << r.W << "x" << r.H << " N " << r.N << " f " << r.f);
        EXPECT_EQ(L.drawArea, r.draw);
        EXPECT_EQ(L.traceArea, r.trace);
        EXPECT_EQ(L.timeAxisArea, r.timeAxis);
        EXPECT_EQ(L.axisHeight, r.n);
        EXPECT_EQ(L.axisMargin, r.margin);
        EXPECT_EQ(L.placeAxes, r.place);
    }
    // Axis windows of the first row stand at 210-276, 276-342, 342-408.
    const CViewLayout L = ComputeViewLayout({800, 460, 3, 0.5f, true, true});
    for (int k = 0; k < 3; ++k) EXPECT_EQ(L.traceArea.top + k * L.axisHeight, 210 + 66 * k);
    // Axes hidden and f = 0: nothing is placed.
    const CViewLayout none = ComputeViewLayout({800, 460, 3, 0.0f, false, true});
    EXPECT_FALSE(none.placeAxes);
    EXPECT_EQ(none.drawArea, CRect(0, 0, 800, 460));
}

TEST(TraceLayoutTest, BandRowsOfTheGridAndPicture)
{
    const CRect trace(70, 210, 790, 408);
    EXPECT_EQ(AxisBandRows(trace, 3, 0, 10).top, 220);
    EXPECT_EQ(AxisBandRows(trace, 3, 0, 10).bottom, 266);
    EXPECT_EQ(AxisBandRows(trace, 3, 2, 10).top, 352);
    EXPECT_EQ(AxisBandRows(trace, 3, 2, 10).bottom, 398);
    EXPECT_EQ(AxisBandRows(trace, 0, 0, 10).top, 220);   // no axes: no division by zero
}

TEST(TraceLayoutTest, ValueToRowAndBack)
{
    const CAxisRows rows{20, 120};   // 100 rows for -1000..1000: 20 per row
    struct Row {
        double v;
        int y;
    } table[] = {{1000, 20}, {-1000, 120}, {0, 70}, {10, 69}, {-10, 70}, {30, 68}, {2000, -30}, {-3000, 220}};
    for (const Row& r : table) {
        EXPECT_EQ(ValueToRow(r.v, rows, 1000, -1000), r.y) << r.v;
        EXPECT_EQ(ValueToRowF(float(r.v), rows, 1000, -1000), r.y) << r.v;
    }
    EXPECT_DOUBLE_EQ(RowToValue(20, rows, 1000, -1000), 1000.0);
    EXPECT_DOUBLE_EQ(RowToValue(120, rows, 1000, -1000), -1000.0);
    EXPECT_DOUBLE_EQ(RowToValue(45, rows, 1000, -1000), 500.0);
}

TEST(TraceLayoutTest, ZeroScaleAndFarValuesAreSafe)
{
    const CAxisRows rows{20, 120};
    // Maximum equal to minimum: every value on the middle row.
    EXPECT_EQ(ValueToRow(5.0, rows, 5.0, 5.0), 70);
    EXPECT_EQ(ValueToRowF(7.0f, rows, 5.0, 5.0), 70);
    // Rows on one line (axes too short for their margins).
    EXPECT_EQ(ValueToRow(5.0, {50, 50}, 10.0, 0.0), 50);
    EXPECT_DOUBLE_EQ(RowToValue(50, {50, 50}, 10.0, 0.0), 5.0);
    // NaN gives the middle; huge values keep their side without wrapping.
    EXPECT_EQ(ValueToRow(std::numeric_limits<double>::quiet_NaN(), rows, 1, -1), 70);
    EXPECT_LT(ValueToRow(1e30, rows, 1, -1), -1000000);
    EXPECT_GT(ValueToRow(-1e30, rows, 1, -1), 1000000);
    EXPECT_LT(ValueToRowF(3e38f, rows, 1, -1), -1000000);
}

TEST(TraceLayoutTest, MoveGainAndOutwardRounding)
{
    const CAxisRange r{1000, -1000};
    EXPECT_EQ(MoveRangeUp(r), (CAxisRange{600, -1400}));
    EXPECT_EQ(MoveRangeDown(r), (CAxisRange{1400, -600}));
    EXPECT_EQ(IncreaseRangeGain(r), (CAxisRange{500, -500}));
    EXPECT_EQ(DecreaseRangeGain(r), (CAxisRange{2000, -2000}));
    // 0 to 0.3: 0.075 to 0.225 rounded outward in hundredths (the minimum is above -0.1).
    const CAxisRange g = IncreaseRangeGain({0.3, 0.0});
    EXPECT_NEAR(g.max, 0.23, 1e-12);
    EXPECT_NEAR(g.min, 0.07, 1e-12);
    // -0.5 to 0.5: -0.25 and 0.25 rounded outward in tenths.
    const CAxisRange h = IncreaseRangeGain({0.5, -0.5});
    EXPECT_NEAR(h.max, 0.3, 1e-12);
    EXPECT_NEAR(h.min, -0.3, 1e-12);
    // The step follows the limits, not the span: 10 to 20 takes hundredths.
    const CAxisRange k = RoundRangeOutward({20.004, 10.006});
    EXPECT_NEAR(k.max, 20.01, 1e-12);
    EXPECT_NEAR(k.min, 10.0, 1e-12);
    EXPECT_EQ(RoundRangeOutward({3.2, -1.5}), (CAxisRange{4, -2}));
}

TEST(TraceLayoutTest, ScaleDrag)
{
    // Centre row 100. Moving away from the centre shrinks the range (factor below 1).
    EXPECT_DOUBLE_EQ(*ScaleDragFactor(100, 150, 200), 0.5);
    EXPECT_DOUBLE_EQ(*ScaleDragFactor(100, 50, 75), 2.0);
    EXPECT_DOUBLE_EQ(*ScaleDragFactor(100, 150, 150), 1.0);
    // On or across the centre row: refused, nothing divides by zero.
    EXPECT_FALSE(ScaleDragFactor(100, 150, 100).has_value());
    EXPECT_FALSE(ScaleDragFactor(100, 100, 150).has_value());
    EXPECT_FALSE(ScaleDragFactor(100, 150, 50).has_value());
    // The range scales about 0, then is rounded outward.
    EXPECT_EQ(ScaleRange({1000, -500}, 0.5), (CAxisRange{500, -250}));
    EXPECT_EQ(ScaleRange({3, 1}, 0.5), (CAxisRange{1.5, 0.5}));
}

TEST(TraceLayoutTest, PadFlatRange)
{
    double hi = 5.0, lo = 5.0;
    PadFlatRange(hi, lo, 20);
    EXPECT_DOUBLE_EQ(hi, 5.25);
    EXPECT_DOUBLE_EQ(lo, 4.75);
    hi = lo = 0.0;
    PadFlatRange(hi, lo, 20);
    EXPECT_DOUBLE_EQ(hi, 0.1);
    EXPECT_DOUBLE_EQ(lo, -0.1);
    hi = -2.0, lo = -2.0;
    PadFlatRange(hi, lo, 20);
    EXPECT_DOUBLE_EQ(hi, -1.9);
    EXPECT_DOUBLE_EQ(lo, -2.1);
    hi = 3.0, lo = 1.0;   // not flat: exact
    PadFlatRange(hi, lo, 20);
    EXPECT_DOUBLE_EQ(hi, 3.0);
    EXPECT_DOUBLE_EQ(lo, 1.0);
}

TEST(TraceLayoutTest, AutoscaleFromEnvelope)
{
    std::vector<float> flatMax(kEnvelopePoints, 5.0f), flatMin(kEnvelopePoints, 5.0f);
    const float* mx[] = {flatMax.data()};
    const float* mn[] = {flatMin.data()};
    auto r = AutoscaleFromEnvelope(mx, mn, 1, 0, 3999);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->max, 5.25);
    EXPECT_DOUBLE_EQ(r->min, 4.75);

    // Two traces on one axis; only the points of the window count; NaN past the end is skipped.
    std::vector<float> aMax(kEnvelopePoints, 1.0f), aMin(kEnvelopePoints, -1.0f);
    std::vector<float> bMax(kEnvelopePoints, 0.5f), bMin(kEnvelopePoints, 0.0f);
    aMax[10] = 7.0f;      // outside the window below
    bMin[200] = -3.0f;
    for (int i = 300; i < kEnvelopePoints; ++i) aMax[i] = aMin[i] = std::numeric_limits<float>::quiet_NaN();
    const float* mx2[] = {aMax.data(), bMax.data()};
    const float* mn2[] = {aMin.data(), bMin.data()};
    r = AutoscaleFromEnvelope(mx2, mn2, 2, 100, 3999);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->max, 1.0);
    EXPECT_DOUBLE_EQ(r->min, -3.0);

    // No trace on the axis, or nothing but NaN: no limits.
    EXPECT_FALSE(AutoscaleFromEnvelope(mx, mn, 0, 0, 3999));
    EXPECT_FALSE(AutoscaleFromEnvelope(mx2, mn2, 1, 300, 3999));
}

} // namespace
