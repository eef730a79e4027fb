// Reading traces for the plots: the interpolated block reader (a sample at k times its index, the
// reload before the block, the range limit, NaN past the end also when interpolating), the
// five-point derivative, the phase plane's visible, averaged and superimposed sweeps, and trace
// versus trace with its window and its limit.
#include <gtest/gtest.h>

#include <cmath>

#include "AnalysisDocTest.h"
#include "app/ProgramColourMap.h"
#include "graphs/PhasePlaneData.h"
#include "graphs/TraceBlockReader.h"
#include "numerics/FivePointDerivative.h"

TEST(TraceBlockReader, BlocksAndRanges)
{
    // A slow sine: FFT interpolation returns the samples themselves at multiples of k.
    CGraphsArrayDoc doc({SamplesOf(100000, [](int i) { return std::sin(i * 0.01); })});
    CTraceBlockReader r1(doc, 0, 1, 50000);
    EXPECT_EQ(r1.GetFirstIndex(), 50000);
    EXPECT_FLOAT_EQ(r1.Value(50010), float(std::sin(500.1)));
    EXPECT_EQ(r1.GetLoadCount(), 1);
    EXPECT_FLOAT_EQ(r1.Value(0), 0.0f);   // before the block: reloads from sample 0
    EXPECT_EQ(r1.GetFirstIndex(), 0);
    EXPECT_EQ(r1.GetLoadCount(), 2);
    (void)r1.Value(40000);                  // past the block: starts 327 samples before
    EXPECT_EQ(r1.GetFirstIndex(), 40000 - 327);
    EXPECT_TRUE(std::isnan(r1.Value(-1)));
    EXPECT_TRUE(std::isnan(r1.Value(100000)));   // past the end of the trace

    CTraceBlockReader r4(doc, 0, 4, 0);
    EXPECT_NEAR(r4.Value(4 * 1000), std::sin(10.0), 1e-4);
    EXPECT_NEAR(r4.Value(4 * 1000 + 2), std::sin(10.005), 1e-4);   // half-way between samples
    // A block that runs past the end: the samples before the end stay finite.
    (void)r4.Value(4 * 99990);
    EXPECT_NEAR(r4.Value(4 * 99990), std::sin(999.9), 1e-3);
    EXPECT_TRUE(std::isnan(r4.Value(4 * 100001)));

    std::valarray<float> out;
    EXPECT_EQ(r4.MaxRange(), (32768 - 327) * 4);
    EXPECT_FALSE(r4.Range(out, 0, r4.MaxRange() + 1));
    EXPECT_FALSE(r4.Range(out, -4, 8));
    ASSERT_TRUE(r4.Range(out, 4 * 500, 9));
    EXPECT_NEAR(out[0], std::sin(5.0), 1e-4);
    EXPECT_NEAR(out[8], std::sin(5.02), 1e-4);

    EXPECT_THROW(CTraceBlockReader(doc, 1, 1, 0), std::invalid_argument);
    EXPECT_THROW(CTraceBlockReader(doc, 0, 3, 0), std::invalid_argument);
}

TEST(PhasePlane, FivePointDerivative)
{
    // Cubic t^3 at dt 0.5: the five-point difference is exact inside, the ends take neighbours.
    std::valarray<float> x(8), d;
    for (int i = 0; i < 8; ++i) x[std::size_t(i)] = float(std::pow(i * 0.5, 3));
    numerics::FivePointDerivative(x, d, 0.5f);
    ASSERT_EQ(d.size(), 8u);
    for (int i = 2; i < 6; ++i) EXPECT_NEAR(d[std::size_t(i)], 3 * std::pow(i * 0.5, 2), 1e-4) << i;
    EXPECT_FLOAT_EQ(d[0], (x[1] - x[0]) / 0.5f);
    EXPECT_FLOAT_EQ(d[1], (x[2] - x[1]) / 0.5f);
    EXPECT_FLOAT_EQ(d[6], (x[6] - x[5]) / 0.5f);
    EXPECT_FLOAT_EQ(d[7], (x[7] - x[6]) / 0.5f);
    // Short series stay inside their arrays.
    std::valarray<float> three{1, 2, 4}, d3;
    numerics::FivePointDerivative(three, d3, 1.0f);
    EXPECT_EQ(d3.size(), 3u);
    EXPECT_FLOAT_EQ(d3[1], 1.5f);
    std::valarray<float> none, d0;
    numerics::FivePointDerivative(none, d0, 1.0f);
    EXPECT_EQ(d0.size(), 0u);
}

TEST(PhasePlane, VisibleAndSweeps)
{
    // Trace 0: i^2 / 100 at 0.1 ms, so V = t^2 (t in ms) and dV/dt = 2 t; trace 1: -i.
    CGraphsArrayDoc doc({SamplesOf(5000, [](int i) { return double(i) * i / 100.0; }),
                         SamplesOf(5000, [](int i) { return -i; })});
    doc.PutEvents(0, {{1000, 1010}, {2000, 2010}, {3000, 3010}});
    SPhasePlanePoints pp;
    FillPhasePlaneVisible(doc, 0, 100, 1000, pp);   // 100 ms at 0.1 ms
    ASSERT_EQ(pp.values.size(), 1000u);
    EXPECT_EQ(pp.colours[500], ProgramColourMap[128]);
    EXPECT_NEAR(pp.slopes[500], 2.0 * 60.0, 1e-2);   // t = 60 ms
    EXPECT_FLOAT_EQ(pp.z[0], 10.0f);

    // Three superimposed sweeps of 10 ms: 300 points; each sweep's ends use adjacent differences.
    FillPhasePlaneSweeps(doc, 0, 0, {0, 1, 2}, 0, 100, false, pp);
    ASSERT_EQ(pp.values.size(), 300u);
    EXPECT_FLOAT_EQ(pp.values[100], 40000.0f);   // sweep 1 starts at sample 2000
    EXPECT_FLOAT_EQ(pp.slopes[100], (pp.values[101] - pp.values[100]) / 0.1f);
    EXPECT_FLOAT_EQ(pp.slopes[199], (pp.values[199] - pp.values[198]) / 0.1f);
    EXPECT_NEAR(pp.slopes[150], 2.0 * 205.0, 0.5);
    EXPECT_EQ(pp.colours[0], ProgramColourMap[0]);
    EXPECT_EQ(pp.colours[299], ProgramColourMap[255]);
    EXPECT_FLOAT_EQ(pp.z[100], 200.0f);

    // Averaged with an offset of -2 ms (20 samples): each sweep starts 20 samples before its event.
    FillPhasePlaneSweeps(doc, 1, 0, {0, 1, 2}, -20, 100, true, pp);
    ASSERT_EQ(pp.values.size(), 100u);
    EXPECT_FLOAT_EQ(pp.values[0], -(980.0f + 1980.0f + 2980.0f) / 3.0f);
    EXPECT_NEAR(pp.slopes[50], -10.0, 1e-3);   // -1 per sample at 0.1 ms
}

TEST(TraceVsTrace, WindowAndLimit)
{
    CGraphsArrayDoc doc({SamplesOf(1000, [](int i) { return i; }), SamplesOf(1000, [](int i) { return 2 * i; })});
    std::valarray<float> x, y;
    std::valarray<COLORREF> c;
    // A 10 .. 20 ms window at 0.1 ms: samples 100 .. 200, 101 points; point 50 takes entry 126.
    ASSERT_TRUE(FillTraceVsTrace(doc, 0, 1, 100, 201, x, y, c));
    ASSERT_EQ(x.size(), 101u);
    EXPECT_FLOAT_EQ(x[0], 100.0f);
    EXPECT_FLOAT_EQ(y[100], 400.0f);
    EXPECT_EQ(c[50], ProgramColourMap[126]);
    ASSERT_TRUE(FillTraceVsTrace(doc, 0, 0, 0, 1000, x, y, c));   // the same trace: the diagonal
    EXPECT_TRUE(std::equal(std::begin(x), std::end(x), std::begin(y)));
    // Past the end: NaN.
    ASSERT_TRUE(FillTraceVsTrace(doc, 0, 1, 990, 1010, x, y, c));
    EXPECT_TRUE(std::isnan(x[15]));
    // More than the limit is refused and leaves nothing.
    EXPECT_FALSE(FillTraceVsTrace(doc, 0, 1, 0, kTraceVsTraceMaxPoints + 1, x, y, c));
    EXPECT_EQ(x.size(), 0u);
}
