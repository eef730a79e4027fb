// The surface graphs' quads (columns and block surfaces) and the outside-data spreadsheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "graphs/Gl3DSheet.h"
#include "graphs/Gl3DSurfaces.h"
#include "support/TempDir.h"

namespace {

TEST(Gl3DColumns, RangeHeightsAndFaces)
{
    std::vector<C3DColumnRec> recs = {{-0.5f, -0.5f, 0.f, 0.f, 0.f}, {-0.5f, 0.f, 0.f, 0.5f, 1.f},
                                      {0.f, -0.5f, 0.5f, 0.f, 2.f}};
    float lo = 0, hi = 0;
    ASSERT_TRUE(ColumnValueRange(recs, lo, hi));
    EXPECT_FLOAT_EQ(lo, 0.f);
    EXPECT_FLOAT_EQ(hi, 2.f);
    SColumnScale s;
    s.valueMin = lo;
    s.valueMax = hi;
    const std::vector<SGlQuad> all = ColumnGraphQuads(recs, s);
    ASSERT_EQ(all.size(), 15u);
    // Column of 0: flat at the base level (-0.5); column of 2: its top at the top of the cube.
    for (const SGlVertex& v : all[1].v) EXPECT_FLOAT_EQ(v.y, -0.5f);
    for (const SGlVertex& v : all[11].v) EXPECT_FLOAT_EQ(v.y, 0.5f);
    // The top face's normal and the side's colours from base (grey 0) to value (grey 1).
    s.greyScale = true;
    const std::vector<SGlQuad> q = ColumnQuads(recs[2], s);
    EXPECT_FLOAT_EQ(q[1].v[0].ny, 1.f);
    EXPECT_FLOAT_EQ(q[0].v[0].r, 0.f);
    EXPECT_FLOAT_EQ(q[0].v[2].r, 1.f);
    EXPECT_FLOAT_EQ(q[0].v[2].y, 0.5f);

    // All values 5: the range becomes 5..5.001.
    std::vector<C3DColumnRec> fives(3, C3DColumnRec{0, 0, 0, 0, 5.f});
    ASSERT_TRUE(ColumnValueRange(fives, lo, hi));
    EXPECT_FLOAT_EQ(lo, 5.f);
    EXPECT_FLOAT_EQ(hi, 5.001f);
    EXPECT_FALSE(ColumnValueRange({}, lo, hi));
}

TEST(Gl3DColumns, HangingColumnAndColours)
{
    SColumnScale s;
    s.valueMin = -1.f;
    s.valueMax = 1.f;
    s.baseValue = 0.f;
    const std::vector<SGlQuad> q = ColumnQuads(C3DColumnRec{-0.1f, -0.1f, 0.1f, 0.1f, -1.f}, s);
    ASSERT_EQ(q.size(), 5u);
    // The second face is the bottom at the value's level, facing down.
    for (const SGlVertex& v : q[1].v) {
        EXPECT_FLOAT_EQ(v.y, -0.5f);
        EXPECT_FLOAT_EQ(v.ny, -1.f);
    }
    // The sides hang from the base level (0).
    EXPECT_FLOAT_EQ(q[0].v[0].y, 0.f);
    EXPECT_FLOAT_EQ(q[0].v[1].y, -0.5f);

    // Palette: the highest value takes the last entry, inverted the first.
    std::vector<COLORREF> pal(256);
    for (int i = 0; i < 256; ++i) pal[std::size_t(i)] = RGB(i, 255 - i, 0);
    s.palette = pal.data();
    float rgb[3];
    s.GetValueColour(1.f, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.f);
    EXPECT_FLOAT_EQ(rgb[1], 0.f);
    s.invert = true;
    s.GetValueColour(1.f, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0.f);
    EXPECT_FLOAT_EQ(rgb[1], 1.f);
    // Values beyond the range are clamped to the ends; grey scale has no effect with a palette.
    s.invert = false;
    s.greyScale = true;
    s.GetValueColour(7.f, rgb);
    EXPECT_FLOAT_EQ(rgb[0], 1.f);
    EXPECT_FLOAT_EQ(rgb[1], 0.f);
}

TEST(Gl3DColumns, DemoGrid)
{
    const std::vector<C3DColumnRec> g = ColumnDemoGrid(3, 4, 0.75f, [] { return 0.25f; });
    ASSERT_EQ(g.size(), 12u);
    for (const C3DColumnRec& c : g) {
        EXPECT_NEAR(c.rightX - c.leftX, 0.25f - 0.0001f, 1e-6);
        EXPECT_NEAR(c.frontZ - c.backZ, 1.f / 3.f - 0.0001f, 1e-6);
    }
    EXPECT_FLOAT_EQ(g[0].value, 0.75f);
    EXPECT_FLOAT_EQ(g[1].value, -0.25f);
    EXPECT_FLOAT_EQ(g[0].frontZ, 0.5f);
    EXPECT_FLOAT_EQ(g[0].leftX, -0.5f);
    EXPECT_FLOAT_EQ(g[11].leftX, 0.25f);
    EXPECT_NEAR(g[11].backZ, -0.5f + 0.0001f, 1e-6);
    // Neighbours stay 0.0001 apart.
    EXPECT_NEAR(g[1].leftX - g[0].rightX, 0.0001f, 1e-6);
    EXPECT_TRUE(ColumnDemoGrid(0, 4, 1.f, [] { return 0.f; }).empty());
}

TEST(Gl3DBlocks, QuadCountsWallsAndFloor)
{
    SBlockScale s;
    s.yMin = 0.f;
    s.yMax = 4.f;
    s.valueMin = 0.f;
    s.valueMax = 4.f;
    const float one = 2.f;
    // 1 x 1: left wall, top, right wall, front wall, back wall.
    const std::vector<SGlQuad> q1 = BlockSurfaceQuads(&one, 1, 1, s);
    ASSERT_EQ(q1.size(), 5u);
    for (const SGlVertex& v : q1[1].v) EXPECT_FLOAT_EQ(v.y, 0.f);   // top at MapValue(2) = 0
    EXPECT_FLOAT_EQ(q1[0].v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(q1[0].v[0].y, -0.5f);   // down to the floor
    EXPECT_FLOAT_EQ(q1[3].v[0].z, 0.5f);    // front wall
    EXPECT_FLOAT_EQ(q1[4].v[0].z, -0.5f);   // back wall
    // 2 x 3: per row 1 + 3 + 2 + 1 = 7 quads; then 3 front, 3 steps between the rows, 3 back.
    const float m[] = {1, 1, 3, 0, 2, 4};
    const std::vector<SGlQuad> q = BlockSurfaceQuads(m, 2, 3, s);
    ASSERT_EQ(q.size(), 23u);
    // Two equal neighbours still get a step wall, of zero height.
    const SGlQuad& step = q[2];
    EXPECT_FLOAT_EQ(step.v[0].x, -0.5f + 1.f / 3.f);
    EXPECT_FLOAT_EQ(step.v[0].y, step.v[2].y);
    // The minimum is a flat block on the floor in the floor colour (grey level 0 without palette).
    const SGlQuad& flat = q[8];   // top of cell (1, 0)
    for (const SGlVertex& v : flat.v) {
        EXPECT_FLOAT_EQ(v.y, -0.5f);
        EXPECT_FLOAT_EQ(v.r, 0.f);
    }
    // Inverted, the floor takes the palette's last colour.
    std::vector<COLORREF> pal(256, RGB(0, 0, 0));
    pal[255] = RGB(255, 0, 0);
    s.palette = pal.data();
    s.invert = true;
    const std::vector<SGlQuad> qi = BlockSurfaceQuads(&one, 1, 1, s);
    EXPECT_FLOAT_EQ(qi[0].v[0].r, 1.f);
    EXPECT_FLOAT_EQ(qi[0].v[0].g, 0.f);
    EXPECT_EQ(s.GetValueColour(4.f), RGB(0, 0, 0));   // level 255 inverted to 0
    EXPECT_TRUE(BlockSurfaceQuads(nullptr, 1, 1, s).empty());
}

TEST(Gl3DSheet, ParseCountsAndQuestions)
{
    struct SCase {
        const char* text;
        SSheetParse::EStatus status;
        std::size_t cols, rows;
        int empty, uneven, nonNumeric;
    } cases[] = {
        {"1,2,3\n4,5,6", SSheetParse::kOk, 3, 2, 0, 0, 0},
        {"1\t2\t3\r\n\r\n4\t5\t6\r\n", SSheetParse::kAsk, 3, 2, 1, 0, 0},   // a line of only CR is an empty row
        {"\n\n1\t2\n\n3\t4\n", SSheetParse::kOk, 2, 2, 0, 0, 0},            // blank lines vanish
        {"x\ty\tz\n1\t2\t3\n", SSheetParse::kAsk, 3, 1, 0, 0, 1},
        {"1\t2\t3\n4\t5\n7\t8\t9\n", SSheetParse::kAsk, 3, 2, 0, 1, 0},
        {"1;2;3\n4;5;6\n", SSheetParse::kOk, 1, 2, 0, 0, 0},                // semicolons: first number only
        {"1.5e3abc\t2\n", SSheetParse::kOk, 2, 1, 0, 0, 0},                 // a leading number is enough
        {"a\tb\n", SSheetParse::kFailed, 0, 0, 0, 0, 1},
        {"", SSheetParse::kFailed, 0, 0, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        const SSheetParse r = ParseSheetText(c.text);
        EXPECT_EQ(r.status, c.status);
        ASSERT_EQ(r.columns.size(), c.cols);
        if (c.cols) {
            EXPECT_EQ(r.columns[0].size(), c.rows);
        }
        EXPECT_EQ(r.emptyRows, c.empty);
        EXPECT_EQ(r.unevenRows, c.uneven);
        EXPECT_EQ(r.nonNumericRows, c.nonNumeric);
    }
    const SSheetParse h = ParseSheetText("x\ty\tz\n1\t2\t3\n");
    EXPECT_EQ(h.message, "Reading data skipped 0 empty rows, 0 uneven rows and 1 rows with non-numeric data.\nContinue?");
    EXPECT_EQ(ParseSheetText("a\n").message, "No data were read. Abandoning.");
    EXPECT_FLOAT_EQ(ParseSheetText("1,2,3\n4,5,6").columns[2][1], 6.f);
    EXPECT_FLOAT_EQ(ParseSheetText("1.5e3abc\t2\n").columns[0][0], 1500.f);
    // Skipping rows and columns.
    const SSheetParse skipped = ParseSheetText("h1\th2\th3\n9\t1\t2\n9\t3\t4\n", 1, 1);
    EXPECT_EQ(skipped.status, SSheetParse::kOk);
    ASSERT_EQ(skipped.columns.size(), 2u);
    EXPECT_FLOAT_EQ(skipped.columns[1][1], 4.f);
    EXPECT_EQ(ParseSheetText("1\n2\n", 2, 0).message, "You have skipped all the data rows! Abandoning.");
    EXPECT_EQ(ParseSheetText("1\t2\n", 0, 2).message, "You have skipped all the data columns! Abandoning.");
}

TEST(Gl3DSheet, PointCountTextAndFileCap)
{
    CSheetColumns cols = {{1.f, 2.f, 3.f}, {4.f, 5.f}};
    bool ragged = false;
    EXPECT_EQ(SheetPointCount(cols, ragged), 2);
    EXPECT_TRUE(ragged);
    EXPECT_EQ(SheetText(cols, 2), "1.000000\t4.000000\r\n2.000000\t5.000000\r\n");
    cols = {{1.f, 2.f}, {4.f, 5.f, 6.f}};
    EXPECT_EQ(SheetPointCount(cols, ragged), 2);
    EXPECT_FALSE(ragged);   // only a first column longer than the shortest counts as ragged
    EXPECT_EQ(SheetPointCount({}, ragged), 0);
    EXPECT_EQ(SheetText({}, 0), "");

    const TempDir temp;   // a folder of this run's own: test programs run side by side
    const std::filesystem::path& dir = temp.Path();
    for (int lines : {100000, 100001}) {
        const std::filesystem::path f = dir / ("rows" + std::to_string(lines) + ".txt");
        {
            std::ofstream out(f, std::ios::binary);
            for (int i = 0; i < lines; ++i) out << i << "\t" << (i % 7) << "\r\n";
        }
        std::string text;
        bool truncated = true;
        ASSERT_TRUE(ReadSheetFile(f.string(), text, truncated));
        EXPECT_EQ(truncated, lines > 100000);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100000);
        if (lines > 100000) {
            const SSheetParse r = ParseSheetText(text);
            ASSERT_EQ(r.columns.size(), 2u);
            EXPECT_EQ(r.columns[0].size(), 100000u);
            EXPECT_FLOAT_EQ(r.columns[0].back(), 99999.f);
        }
    }
    std::string text;
    bool truncated = false;
    EXPECT_FALSE(ReadSheetFile((dir / "missing.txt").string(), text, truncated));
}

}   // namespace
