// Colour scales and their pictures' arithmetic: colour by relative time, the colour matrix levels,
// cells, diagonals, value under the mouse and text; the metal and monochrome heat-map scales; the
// density counts against a brute-force count; the 2-D raster levels and labels; the circular plot.
#include <gtest/gtest.h>

#include <random>

#include "app/ProgramColourMap.h"
#include "graphs/CircularPlotGeometry.h"
#include "graphs/ColourMatrixData.h"
#include "graphs/DensityCounts.h"
#include "graphs/MetalHeatScale.h"

TEST(ColourScales, TimeColourIndex)
{
    EXPECT_EQ(TimeColourIndex(500, 1000), 128);
    EXPECT_EQ(TimeColourIndex(50, 101), 126);
    EXPECT_EQ(TimeColourIndex(0, 1000), 0);
    EXPECT_EQ(TimeColourIndex(999, 1000), 255);
    EXPECT_EQ(TimeColourIndex(5, 0), 0);
}

TEST(ColourMatrix, LevelsCellsAndDiagonals)
{
    // Equal values: every cell at level 0, in automatic and in equal fixed limits alike.
    CSharedFloatMatrix flat(3, 4, 2.5f);
    float upper = 0, lower = 0;
    ResolveMatrixScale(flat, 0, 0, upper, lower);
    EXPECT_EQ(MatrixColourLevel(2.5f, lower, upper - lower), 0);
    EXPECT_EQ(MatrixColourLevel(7.0f, 3.0f, 0.0f), 0);
    EXPECT_EQ(LevelColour(0, false, true), ProgramColourMap[255]);
    EXPECT_EQ(LevelColour(200, true, false), RGB(200, 200, 200));
    // A lower limit of 0 with another upper limit is fixed; outside values take the end colours.
    ResolveMatrixScale(flat, 10, 0, upper, lower);
    EXPECT_EQ(upper, 10.0f);
    EXPECT_EQ(MatrixColourLevel(5.0f, 0, 10), 128);
    EXPECT_EQ(MatrixColourLevel(-1.0f, 0, 10), 0);
    EXPECT_EQ(MatrixColourLevel(11.0f, 0, 10), 255);

    // 10 x 10 cells of 20 pixels: row 0 at the bottom.
    EXPECT_EQ(MatrixCellRect(0, 0, 10, 10, 200, 200), CRect(0, 180, 20, 200));
    EXPECT_EQ(MatrixCellRect(9, 9, 10, 10, 200, 200), CRect(180, 0, 200, 20));
    // Offsets +2 and -2 meet the left and bottom edges 3 cells from the bottom-left corner.
    CPoint a, b;
    MatrixDiagonalLine(2, 10, 10, 200, 200, a, b);
    EXPECT_EQ(a, CPoint(0, 140));
    EXPECT_EQ(b, CPoint(140, 0));
    MatrixDiagonalLine(-2, 10, 10, 200, 200, a, b);
    EXPECT_EQ(a, CPoint(60, 200));
    EXPECT_EQ(b, CPoint(200, 60));
    MatrixDiagonalLine(0, 10, 10, 200, 200, a, b);
    EXPECT_EQ(a, CPoint(0, 200));
    EXPECT_EQ(b, CPoint(200, 0));

    CSharedFloatMatrix m(2, 3);
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) m[r][c] = float(10 * r + c);
    EXPECT_EQ(MatrixValueAt(m, 0, 0, 300, 100), 10.0f);     // the top pixel row is the last row
    EXPECT_EQ(MatrixValueAt(m, 299, 99, 300, 100), 2.0f);   // the bottom one is row 0
    EXPECT_EQ(MatrixValueAt(CSharedFloatMatrix(), 5, 5, 300, 100), 0.0f);
    EXPECT_EQ(MatrixAsText(m), "0\t1\t2\t\n10\t11\t12\t\n");
}

TEST(MetalHeatScale, Colours)
{
    struct Case {
        int level;
        COLORREF colour;
    };
    const Case metal[] = {{0, RGB(0, 0, 0)},        {255, RGB(0, 0, 255)},   {511, RGB(255, 0, 255)},
                          {512, RGB(255, 0, 255)},  {767, RGB(255, 0, 0)},   {1023, RGB(255, 255, 0)},
                          {1279, RGB(255, 255, 255)}};
    for (const Case& c : metal) EXPECT_EQ(CMetalHeatScale::GetMetalColour(c.level), c.colour) << c.level;

    CMetalHeatScale s;
    // Fraction 0 gives metal level 225, fraction 1 level 1199.
    EXPECT_EQ(s.FractionToColour(0.0f, false), CMetalHeatScale::GetMetalColour(225));
    EXPECT_EQ(s.FractionToColour(1.0f, false), CMetalHeatScale::GetMetalColour(1199));
    // Just above upper: white; equal to upper: mapped (level 1199); below lower: black.
    EXPECT_EQ(s.GetHeatColour(10.000001, 0, 10, false), 0xFFFFFFu);
    EXPECT_EQ(s.GetHeatColour(10.0, 0, 10, false), CMetalHeatScale::GetMetalColour(1199));
    EXPECT_EQ(s.GetHeatColour(-0.1, 0, 10, false), 0u);
    // Monochrome fraction 0.5: level 135, lightness index 134.
    EXPECT_EQ(s.FractionToColour(0.5f, true), s.GetHueColour(134));
    EXPECT_EQ(s.GetHueColour(255), RGB(255, 255, 255));
    EXPECT_EQ(s.GetHueColour(0), RGB(0, 0, 0));
    EXPECT_EQ(s.GetHueColour(128), RGB(255, 128, 1));   // the default hue at lightness 0.5
    // Range lines at the ends of a 256-pixel bar reverse the scale.
    const int top = 10, h = 256;
    s.m_nMonoLow = CMetalHeatScale::RangeFromLineY(top, 256, top, h);
    s.m_nMonoHigh = CMetalHeatScale::RangeFromLineY(top + h, 256, top, h);
    EXPECT_EQ(s.m_nMonoLow, 256);
    EXPECT_EQ(s.m_nMonoHigh, 0);
    EXPECT_EQ(s.FractionToColour(0.0f, true), s.GetHueColour(255));
    EXPECT_EQ(s.FractionToColour(1.0f, true), s.GetHueColour(0));
    EXPECT_EQ(CMetalHeatScale::RangeLineY(240, 256, top, h), top + 16);

    EXPECT_EQ(CMetalHeatScale::GetGreyColour(10, 0, 10), 0xFFFFFFu);
    EXPECT_EQ(CMetalHeatScale::GetGreyColour(-1, 0, 10), 0u);
    EXPECT_EQ(CMetalHeatScale::GetGreyColour(5, 0, 10), RGB(127, 127, 127));
}

TEST(DensityCounts, AgainstBruteForce)
{
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    const int samples = 40, height = 50;
    const double lo = -5.0, hi = 5.0;
    std::vector<std::vector<float>> sweeps(30, std::vector<float>(samples));
    for (auto& s : sweeps)
        for (float& v : s) v = noise(rng);
    sweeps.push_back(std::vector<float>(samples, 100.0f));   // wholly above the range: adds nothing
    const CSharedIntMatrix counts = CountDensity(sweeps, samples, lo, hi, height);
    ASSERT_EQ(counts.GetNumRows(), std::uint32_t(samples));
    ASSERT_EQ(counts.GetNumCols(), std::uint32_t(height));
    // Brute force: a value belongs to the pixel row whose centre is nearest to it.
    long total = 0;
    for (int j = 0; j < samples; ++j)
        for (int bin = 0; bin < height; ++bin) {
            int n = 0;
            for (const auto& s : sweeps) {
                const double pos = (double(s[std::size_t(j)]) - lo) * height / (hi - lo);
                if (pos >= bin - 0.5 && pos < bin + 0.5) ++n;
            }
            EXPECT_EQ(counts.At(std::uint32_t(j), std::uint32_t(bin)), n) << j << "," << bin;
            total += n;
        }
    EXPECT_GT(total, 0);

    // Every sweep through the same bin in each column: occupied cells 255, others 0.
    const CSharedIntMatrix same = CountDensity({{0, 1, 2}, {0, 1, 2}}, 3, 0, 10, 10);
    EXPECT_EQ(DensityLevel(same.At(1, 1), same.Max(), false), 255);
    EXPECT_EQ(DensityLevel(same.At(1, 2), same.Max(), false), 0);
    EXPECT_EQ(DensityLevel(same.At(1, 2), same.Max(), true), 255);
    EXPECT_EQ(DensityLevel(0, 0, false), 0);   // nothing counted
    EXPECT_EQ(DensityAsText(CountDensity({{0.0f, 1.5f}}, 2, 0, 2, 2), 0.5, 0, 2, 2),
              "\t0.00\t0.50\t\n1.000000\t0\t0\t\n0.000000\t1\t0\t\n");
}

TEST(RasterAndCircle, LevelsLabelsGeometry)
{
    EXPECT_EQ(RasterCellLevel(5, 0, 10, false), 128);
    EXPECT_EQ(RasterCellLevel(5, 3, 3, false), 0);   // saturation equal to threshold
    EXPECT_EQ(RasterCellLevel(5, 3, 3, true), 255);
    EXPECT_EQ(RasterSweepLabel(250, 100), "250 sweeps shown in 100 rows. MISSING SWEEPS.");
    EXPECT_EQ(RasterSweepLabel(1, 100), "1 sweep shown in 100 rows.");
    EXPECT_EQ(RasterValueLabel(100, 300), "100 vals shown in 300 columns.");

    const SCircleGeometry g = CircleGeometry(300, 200);
    EXPECT_FLOAT_EQ(g.radius, 65.0f);
    EXPECT_EQ(g.centre, CPoint(100, 100));
    CPoint a0, a1;
    // 36 bins over one turn: bin 0 runs from the top, 10 degrees clockwise; full count = radius.
    WedgePoints(g, 0, 36, 4, 4, 0, 1, true, a0, a1);
    EXPECT_EQ(a0, CPoint(100, 35));
    EXPECT_EQ(a1, CPoint(100 + 11, 100 - 64));
    // Start 0.25: the first bin begins at 3 o'clock.
    WedgePoints(g, 0, 18, 2, 4, 0.25f, 0.75f, true, a0, a1);
    EXPECT_EQ(a0, CPoint(133, 100));
    std::string labels[4];
    CircleLabels(-0.5f, 0.5f, false, labels);
    EXPECT_EQ(labels[0], "0.5/-0.5");
    EXPECT_EQ(labels[2], "0.0");
    EXPECT_EQ(CircularCountsAsText({1, 2}, 0, 1, false), "start A\tend A\tcount\n0.000000\t0.500000\t1.000000\n"
                                                         "0.500000\t1.000000\t2.000000\n");
}
