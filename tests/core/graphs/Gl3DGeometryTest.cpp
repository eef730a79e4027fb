// The CPU geometry of the 3-D graphs: projection and rotation, mouse and timer rotation, the scatter
// graphs' ranges, masks, runs, picking and lasso.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphs/Gl3DGeometry.h"
#include "graphs/Gl3DScatter.h"

namespace {

struct SProjCase {
    bool perspective;
    float aboutX, aboutY;
    double mx, my, mz;   // model point
    double x, y, depth;  // client position and window depth, 200 x 100 window
};

// Hand-computed from the matrices of gluPerspective (fovy 25, aspect 2, near 1, far 15) and glOrtho
// (-1, 1, -1, 1, 2, 10), each followed by glTranslatef(0, 0, -4), and the viewport transform.
TEST(Gl3DProjection, Table)
{
    const SProjCase cases[] = {
        {false, 0, 0, 0.5, 0, 0, 150, 50, 0.25},
        {false, 0, 0, 0, 0.5, 0, 100, 25, 0.25},
        {false, 0, 0, 0, 0, 0.5, 100, 50, 0.1875},
        {false, 0, 0, 0.5, 0.5, -0.5, 150, 25, 0.3125},
        {true, 0, 0, 0.5, 0, 0, 128.191928, 50, 0.803571},
        {true, 0, 0, 0, 0.5, 0, 100, 21.808072, 0.803571},
        {true, 0, 0, 0, 0, 0.5, 100, 50, 0.765306},
        {true, 0, 0, 0.5, 0.5, -0.5, 125.059492, 24.940508, 0.833333},
        // about y by 90 degrees: x goes into the screen, z comes to the right
        {false, 0, 90, 0.5, 0, 0, 100, 50, 0.3125},
        {false, 0, 90, 0, 0, 0.5, 150, 50, 0.25},
        // the top view: the far end of z is drawn at the top
        {false, 90, 0, 0, 0, -0.5, 100, 25, 0.25},
        {false, 90, 0, 0, 0.5, 0, 100, 50, 0.1875},
    };
    for (const SProjCase& c : cases) {
        SGl3DView view;
        view.perspective = c.perspective;
        view.aboutX = c.aboutX;
        view.aboutY = c.aboutY;
        view.width = 200;
        view.height = 100;
        const SGlProjected p = CGl3DProjector(view).Project(c.mx, c.my, c.mz);
        SCOPED_TRACE(testing::Message() << c.perspective << " " << c.aboutX << " " << c.aboutY << " (" << c.mx << ", "
                                        << c.my << ", " << c.mz << ")");
        EXPECT_FALSE(p.clipped);
        EXPECT_NEAR(p.x, c.x, 1e-5);
        EXPECT_NEAR(p.y, c.y, 1e-5);
        EXPECT_NEAR(p.depth, c.depth, 1e-5);
    }
}

TEST(Gl3DProjection, ClippingAndAspect)
{
    SGl3DView view;
    view.width = 200;
    view.height = 100;
    // Orthographic: the box is -1..1 whatever the window's shape; beyond it nothing is drawn.
    EXPECT_TRUE(CGl3DProjector(view).Project(1.5, 0, 0).clipped);
    EXPECT_FALSE(CGl3DProjector(view).Project(0.99, 0, 0).clipped);
    // A point behind the near plane (2 units from the eye) is clipped.
    EXPECT_TRUE(CGl3DProjector(view).Project(0, 0, 2.5).clipped);
    // Perspective in a tall narrow window: the corner of the cube falls outside the view.
    view.perspective = true;
    view.width = 50;
    view.height = 400;
    EXPECT_TRUE(CGl3DProjector(view).Project(0.5, 0, 0).clipped);
    EXPECT_FALSE(CGl3DProjector(view).Project(0.0, 0.4, 0).clipped);
    EXPECT_EQ(CGl3DProjector::Pixel(SGlProjected{12.7, 3.2, 0, false}), CPoint(12, 3));
}

TEST(Gl3DRotation, DragTicksAndFilm)
{
    float ax = 0, ay = 0;
    GlRotationDrag(ax, ay, CPoint(100, 100), CPoint(130, 100));   // 30 pixels to the right
    EXPECT_FLOAT_EQ(ay, 10.f);
    EXPECT_FLOAT_EQ(ax, 0.f);
    GlRotationDrag(ax, ay, CPoint(130, 100), CPoint(130, 70));    // 30 pixels up
    EXPECT_FLOAT_EQ(ax, -10.f);

    ax = ay = 0;
    for (int i = 0; i < 18; ++i) GlRotationTick(kRotateAutoY, kGlDefaultRotationStep, ax, ay);
    EXPECT_FLOAT_EQ(ay, -18.f);
    EXPECT_FLOAT_EQ(ax, 0.f);
    for (int i = 18; i < 360; ++i) GlRotationTick(kRotateAutoY, kGlDefaultRotationStep, ax, ay);
    EXPECT_EQ(ay, 0.f);
    GlRotationTick(kRotateAutoX, 2.5f, ax, ay);
    EXPECT_FLOAT_EQ(ax, 2.5f);
    for (int i = 0; i < 143; ++i) GlRotationTick(kRotateAutoX, 2.5f, ax, ay);
    EXPECT_NEAR(ax, 0.f, 1e-4);   // 144 x 2.5 = 360, wrapped

    EXPECT_FLOAT_EQ(GlVideoStepAngle(120), -3.f);
    EXPECT_EQ(GlVideoFrameWidth(203), 200);
    EXPECT_EQ(GlVideoFrameWidth(200), 200);
    EXPECT_EQ(GlVideoFrameWidth(3), 0);
}

TEST(Gl3DScatter, AutoScaleFiveDigits)
{
    const float x[] = {0.12345678f, 5.f, 9.87654321f};
    const float y[] = {-2.f, 0.f, 1.f};
    const float z[] = {100.f, 250.f, 300.f};
    CGlScatterPoints p;
    p.SetPointArrays(3, x, y, z, nullptr, nullptr);
    SGl3DRanges r;
    ASSERT_TRUE(GlScatterAutoScale(p, nullptr, true, true, true, r));
    EXPECT_FLOAT_EQ(r.xMin, 0.12345f);
    EXPECT_FLOAT_EQ(r.xMax, 9.8766f);
    EXPECT_FLOAT_EQ(r.yMin, -2.f);
    EXPECT_FLOAT_EQ(r.yMax, 1.f);
    EXPECT_FLOAT_EQ(r.zMin, 100.f);
    EXPECT_FLOAT_EQ(r.zMax, 300.f);

    // Only x auto-scaled over the included points; y and z keep their ranges.
    SGl3DRanges r2;
    const int include[] = {0, 1, 1};
    ASSERT_TRUE(GlScatterAutoScale(p, include, true, false, false, r2));
    EXPECT_FLOAT_EQ(r2.xMin, 5.f);
    EXPECT_FLOAT_EQ(r2.xMax, 9.8766f);
    EXPECT_FLOAT_EQ(r2.yMax, 1.f);
    EXPECT_FLOAT_EQ(r2.zMin, 0.f);

    // All auto-scaling off: new data keep the current ranges.
    SGl3DRanges r3;
    EXPECT_FALSE(GlScatterAutoScale(p, nullptr, false, false, false, r3));
    EXPECT_FLOAT_EQ(r3.xMax, 1.f);
    CGlScatterPoints none;
    EXPECT_FALSE(GlScatterAutoScale(none, nullptr, true, true, true, r3));
}

TEST(Gl3DScatter, InterleavedGroupedAndMapping)
{
    const float xyz[] = {0, 0, 0, 1, 2, 3, 4, 5, 6};
    const int sizes[] = {1, 2};
    const COLORREF groupColours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    CGlScatterPoints p;
    p.SetGroupedPoints(2, sizes, groupColours, xyz, nullptr);
    EXPECT_EQ(p.GetCount(), 3);
    EXPECT_EQ(p.Colours(), nullptr);
    EXPECT_FLOAT_EQ(p.GetY(1), 2.f);
    EXPECT_FLOAT_EQ(p.GetZ(2), 6.f);

    SGl3DRanges r{0, 4, 0, 10, 0, 6};
    float m[3];
    GlScatterToModel(r, 4, 5, 6, m);
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[1], 0.0f);
    EXPECT_FLOAT_EQ(m[2], -0.5f);   // larger z lies further away
    GlScatterToModel(r, 0, 0, 0, m);
    EXPECT_FLOAT_EQ(m[2], 0.5f);
    // An empty range puts its axis in the middle instead of dividing by zero.
    SGl3DRanges flat{2, 2, 0, 1, 0, 1};
    GlScatterToModel(flat, 2, 0, 0, m);
    EXPECT_FLOAT_EQ(m[0], 0.f);
}

TEST(Gl3DScatter, MasksAndRanges)
{
    const float x[] = {0.1f, 0.2f, 0.3f, 0.4f, 2.0f};
    const unsigned char mask[] = {1, 0, 2, 1, 1};
    CGlScatterPoints p;
    p.SetPointArrays(5, x, x, x, nullptr, mask);
    const SGl3DRanges r;   // 0..1 on every axis
    const bool expected[] = {true, false, false, true, false};   // mask 0 and 2 hidden; 2.0 out of range
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.IsVisible(i, r), expected[i]) << i;
    p.SetPointArrays(5, x, x, x, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(p.IsVisible(i, r)) << i;
    // Hidden points are neither picked nor selected.
    SGl3DView view;
    view.width = view.height = 200;
    p.SetPointArrays(5, x, x, x, nullptr, mask);
    const SGl3DRanges all{0, 1, 0, 1, 0, 1};
    float m[3];
    GlScatterToModel(all, 0.2f, 0.2f, 0.2f, m);
    const CPoint at = CGl3DProjector::Pixel(CGl3DProjector(view).Project(m[0], m[1], m[2]));
    EXPECT_EQ(GlScatterNearestPoint(p, all, view, at), 0);   // 0.1 is nearer than 0.4; 0.2 is hidden
}

TEST(Gl3DScatter, ColourRunsAndLineRuns)
{
    const float v[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f};
    const COLORREF c3[] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0)};
    CGlScatterPoints p;
    p.SetPointArrays(3, v, v, v, c3, nullptr);
    const std::vector<SGlColourRun> runs = GlScatterColourRuns(p);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[0].end, 2);
    EXPECT_EQ(runs[0].colour, RGB(255, 0, 0));
    EXPECT_EQ(runs[1].first, 2);
    EXPECT_EQ(runs[1].end, 3);
    EXPECT_EQ(runs[1].colour, RGB(0, 255, 0));

    COLORREF c10[10] = {};
    p.SetPointArrays(10, v, v, v, c10, nullptr);
    const SGl3DRanges r;
    using Segs = std::vector<std::pair<int, int>>;
    EXPECT_EQ(GlScatterLineSegments(p, r, 4), (Segs{{0, 1}, {1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 7}}));
    const Segs all = GlScatterLineSegments(p, r, -1);
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.back(), std::make_pair(8, 9));
    // A hidden point breaks the line on both sides.
    const unsigned char mask[10] = {1, 1, 0, 1, 1, 1, 1, 1, 1, 1};
    p.SetPointArrays(10, v, v, v, c10, mask);
    EXPECT_EQ(GlScatterLineSegments(p, r, 5), (Segs{{0, 1}, {3, 4}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}));
}

// The pixel where the projection puts data point (x, y, z).
CPoint GlTestPixel(const SGl3DView& view, const SGl3DRanges& r, float x, float y, float z)
{
    float m[3];
    GlScatterToModel(r, x, y, z, m);
    return CGl3DProjector::Pixel(CGl3DProjector(view).Project(m[0], m[1], m[2]));
}

TEST(Gl3DScatter, PickingInBothProjections)
{
    const float x[] = {0.1f, 0.5f, 0.9f, 0.2f, 0.7f};
    const float y[] = {0.2f, 0.5f, 0.8f, 0.9f, 0.1f};
    const float z[] = {0.3f, 0.5f, 0.1f, 0.6f, 0.9f};
    CGlScatterPoints p;
    p.SetPointArrays(5, x, y, z, nullptr, nullptr);
    const SGl3DRanges r{0, 1, 0, 1, 0, 1};
    for (bool perspective : {false, true}) {
        SGl3DView view;
        view.perspective = perspective;
        view.aboutX = 10;
        view.aboutY = -15;
        view.width = 400;
        view.height = 300;
        for (int i = 0; i < 5; ++i) {
            const CPoint at = GlTestPixel(view, r, x[i], y[i], z[i]);
            EXPECT_EQ(GlScatterNearestPoint(p, r, view, at), i) << perspective << " " << i;
            EXPECT_EQ(GlScatterNearestPoint(p, r, view, CPoint(at.x + 2, at.y - 1)), i) << perspective << " " << i;
        }
    }
    // No visible point: nothing is picked.
    const unsigned char hidden[5] = {0, 0, 0, 0, 0};
    p.SetPointArrays(5, x, y, z, nullptr, hidden);
    SGl3DView view;
    EXPECT_EQ(GlScatterNearestPoint(p, r, view, CPoint(0, 0)), -1);
}

TEST(Gl3DScatter, ClippedPointDoesNotShiftPicks)
{
    // In a tall narrow perspective window point 0 (at the right face of the cube) is outside the
    // view; picking point 1 must still give 1, and the lasso flags must stay on their points.
    const float x[] = {1.0f, 0.5f, 0.5f};
    const float y[] = {0.5f, 0.5f, 0.9f};
    const float z[] = {0.5f, 0.5f, 0.5f};
    CGlScatterPoints p;
    p.SetPointArrays(3, x, y, z, nullptr, nullptr);
    const SGl3DRanges r{0, 1, 0, 1, 0, 1};
    SGl3DView view;
    view.perspective = true;
    view.width = 50;
    view.height = 400;
    float m[3];
    GlScatterToModel(r, 1.0f, 0.5f, 0.5f, m);
    ASSERT_TRUE(CGl3DProjector(view).Project(m[0], m[1], m[2]).clipped);
    const CPoint at1 = GlTestPixel(view, r, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(GlScatterNearestPoint(p, r, view, at1), 1);
    const CPoint at2 = GlTestPixel(view, r, 0.5f, 0.9f, 0.5f);
    EXPECT_EQ(GlScatterNearestPoint(p, r, view, at2), 2);
    std::vector<int> sel;
    const std::vector<CPoint> lasso = {{at2.x - 5, at2.y - 5}, {at2.x + 5, at2.y - 5}, {at2.x + 5, at2.y + 5},
                                       {at2.x - 5, at2.y + 5}};
    EXPECT_EQ(GlScatterPointsInLasso(p, r, view, lasso, sel), 1);
    EXPECT_EQ(sel, (std::vector<int>{0, 0, 1}));
}

TEST(Gl3DScatter, LassoAndZoom)
{
    // A 3 x 3 grid of points in the x-y plane, seen from the front in an orthographic 300 x 300
    // window: data (i, j) lies at client (112.5 + 37.5 i, 187.5 - 37.5 j).
    std::vector<float> x, y, z;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            x.push_back(float(i));
            y.push_back(float(j));
            z.push_back(0.5f);
        }
    CGlScatterPoints p;
    p.SetPointArrays(9, x.data(), y.data(), z.data(), nullptr, nullptr);
    SGl3DRanges r{-1, 3, -1, 3, 0, 1};
    SGl3DView view;
    view.width = view.height = 300;
    EXPECT_EQ(GlTestPixel(view, r, 0, 0, 0.5f), CPoint(112, 187));
    // An outline around points (1, 1), (2, 1) and (2, 2) only.
    const std::vector<CPoint> lasso = {{135, 165}, {200, 165}, {200, 100}, {170, 100}};
    std::vector<int> sel;
    EXPECT_EQ(GlScatterPointsInLasso(p, r, view, lasso, sel), 3);
    EXPECT_EQ(sel, (std::vector<int>{0, 0, 0, 0, 1, 1, 0, 0, 1}));
    // Fewer than three lasso points select nothing and leave the flags alone.
    std::vector<int> untouched{7};
    EXPECT_EQ(GlScatterPointsInLasso(p, r, view, {{0, 0}, {299, 299}}, untouched), 0);
    EXPECT_EQ(untouched, std::vector<int>{7});

    // Zoom to the selection: ranges of the three points, 5 digits outwards.
    SGl3DRanges zoomed = r;
    ASSERT_TRUE(GlScatterZoomRanges(p, sel, zoomed));
    EXPECT_FLOAT_EQ(zoomed.xMin, 1.f);
    EXPECT_FLOAT_EQ(zoomed.xMax, 2.f);
    EXPECT_FLOAT_EQ(zoomed.yMin, 1.f);
    EXPECT_FLOAT_EQ(zoomed.yMax, 2.f);
    // Points outside the new ranges are no longer visible; a second lasso works on the rest.
    EXPECT_FALSE(p.IsVisible(0, zoomed));
    EXPECT_TRUE(p.IsVisible(8, zoomed));
    // An empty selection keeps the ranges.
    SGl3DRanges kept = r;
    EXPECT_FALSE(GlScatterZoomRanges(p, std::vector<int>(9, 0), kept));
    EXPECT_FLOAT_EQ(kept.xMin, -1.f);
    EXPECT_FLOAT_EQ(kept.yMax, 3.f);
}

TEST(Gl3DScatter, DataTextAndLassoColour)
{
    const float xyz[] = {1.5f, -2.f, 0.25f, 3.f, 4.f, 5.f};
    CGlScatterPoints p;
    p.SetPoints(2, xyz, nullptr, nullptr);
    EXPECT_EQ(GlScatterDataText(p), "X\tY\tZ\n1.500000\t-2.000000\t0.250000\n3.000000\t4.000000\t5.000000\n");
    p.Clear();
    EXPECT_EQ(GlScatterDataText(p), "X\tY\tZ\n");
    EXPECT_EQ(GlLassoColour(RGB(255, 255, 255)), RGB(0, 0, 0));
    EXPECT_EQ(GlLassoColour(RGB(0, 0, 129)), RGB(0, 0, 0));   // one light byte is enough
    EXPECT_EQ(GlLassoColour(RGB(0, 0, 128)), RGB(255, 255, 255));   // dark blue
    EXPECT_EQ(GlLassoColour(RGB(0, 0, 0)), RGB(255, 255, 255));
}

}   // namespace
