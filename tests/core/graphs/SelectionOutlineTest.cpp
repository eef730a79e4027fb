// Selection geometry: what lies inside an outline, its bounds, and how a moved or resized selection
// rectangle is kept inside the plot.
#include <gtest/gtest.h>

#include "graphs/SelectionOutline.h"

TEST(SelectionOutline, RectangleKeepsLeftAndTopEdgesOnly)
{
    const std::vector<CPoint> r = RectCorners(CRect(10, 20, 30, 40));
    EXPECT_EQ(r, (std::vector<CPoint>{{10, 20}, {30, 20}, {30, 40}, {10, 40}}));
    struct Case {
        CPoint p;
        bool inside;
    };
    for (const Case c : {Case{{10, 20}, true}, Case{{29, 39}, true}, Case{{20, 30}, true}, Case{{30, 30}, false},
                         Case{{20, 40}, false}, Case{{9, 30}, false}, Case{{20, 19}, false}})
        EXPECT_EQ(OutlineContains(r, c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(OutlineBounds(r), CRect(10, 20, 30, 40));
}

TEST(SelectionOutline, FreehandOutlines)
{
    // A triangle and a self-crossing bow tie whose lobes lie left and right of its crossing.
    const std::vector<CPoint> tri{{0, 0}, {100, 0}, {0, 100}};
    EXPECT_TRUE(OutlineContains(tri, {10, 10}));
    EXPECT_TRUE(OutlineContains(tri, {49, 49}));
    EXPECT_FALSE(OutlineContains(tri, {51, 51}));
    const std::vector<CPoint> bow{{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    EXPECT_TRUE(OutlineContains(bow, {20, 50}));
    EXPECT_TRUE(OutlineContains(bow, {80, 50}));
    EXPECT_FALSE(OutlineContains(bow, {50, 20}));
    EXPECT_FALSE(OutlineContains(bow, {50, 80}));
    // Fewer than three points hold nothing; one point has no bounds.
    EXPECT_FALSE(OutlineContains({{0, 0}, {10, 10}}, {5, 5}));
    EXPECT_EQ(OutlineBounds({{5, 5}}), CRect());
    EXPECT_EQ(OutlineBounds({}), CRect());
    EXPECT_EQ(OutlineBounds(bow), CRect(0, 0, 100, 100));
}

TEST(SelectionOutline, TrackerRectangleStaysInsideThePlot)
{
    const CRect plot(70, 10, 390, 245);
    struct Case {
        const char* name;
        CRect r;
        bool moved;
        CRect fitted;
    };
    const Case cases[] = {
        {"moved partly out left: shifted back, size kept", {50, 50, 100, 80}, true, {70, 50, 120, 80}},
        {"moved out at the bottom right", {360, 230, 400, 260}, true, {350, 215, 390, 245}},
        {"resized beyond the right edge: cut", {300, 50, 420, 80}, false, {300, 50, 390, 80}},
        {"resized above the top: cut", {100, -5, 150, 40}, false, {100, 10, 150, 40}},
        {"inside: unchanged", {100, 50, 150, 80}, true, {100, 50, 150, 80}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitSelectionRect(c.r, c.moved, plot), c.fitted) << c.name;
}
