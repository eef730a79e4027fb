// The raster plot's trial labels, axis ticks and tick height, and the multi-line chart's fit and
// mapping.
#include <gtest/gtest.h>

#include "graphs/MultiLineData.h"
#include "graphs/RasterLayout.h"

// Checks layout arithmetic without drawing anything: expected label positions, tick positions and
// pixel heights are written out by hand and compared with what the raster helpers return. The
// multi-line part fits limits to one line's data, then maps client pixels back to data values
// through limits left at their defaults.
TEST(RasterLayout, TrialLabels)
{
    struct Case {
        int n;
        std::vector<int> labels;   // one-based, as shown
    };
    // The label step is the trial count over ten, rounded up, so at most ten labels appear: 10
    // trials step by 1, 11 by 2, 25 by 3.
    const Case cases[] = {
        {0, {}},
        {7, {1, 2, 3, 4, 5, 6, 7}},
        {25, {1, 4, 7, 10, 13, 16, 19, 22, 25}},
        {250, {1, 26, 51, 76, 101, 126, 151, 176, 201, 226}},
        {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {11, {1, 3, 5, 7, 9, 11}},
    };
    for (const Case& c : cases) {
        std::vector<int> shown;
        for (int t : RasterLabelTrials(c.n)) shown.push_back(t + 1);
        EXPECT_EQ(shown, c.labels) << c.n << " trials";
    }
}

TEST(RasterLayout, AxisTicksAndTickHeight)
{
    auto ticks = [](int n) {
        std::vector<int> t;
        for (int i = 0; i < n; ++i)
            if (RasterTickTrial(i, n)) t.push_back(i);
        return t;
    };
    std::vector<int> sixty;
    for (int i = 0; i <= 56; i += 4) sixty.push_back(i);
    EXPECT_EQ(ticks(60), sixty);
    std::vector<int> many;
    for (int i = 0; i <= 5500; i += 500) many.push_back(i);
    EXPECT_EQ(ticks(6000), many);
    EXPECT_EQ(ticks(3), (std::vector<int>{0, 1, 2}));
    // Only the counts are checked here: 30 ticks over 300 trials is one in 10, 50 over 1000 one in
    // 20.
    EXPECT_EQ(ticks(300).size(), 30u);
    EXPECT_EQ(ticks(1000).size(), 50u);
    EXPECT_EQ(ticks(5000).size(), 50u);

    EXPECT_EQ(RasterTickHeight(100, 500), 2);   // 0.8 x 0 rounds to 0, raised to 2
    EXPECT_EQ(RasterTickHeight(235, 10), 18);   // 0.8 x 23 = 18.4
    EXPECT_EQ(RasterTickHeight(235, 1), 188);
}

TEST(MultiLineData, AutoScaleAndMapping)
{
    const std::vector<float> x5{5, 5, 5}, y{1, 2, 30};
    std::vector<cXYLine> lines(1);
    // The line is given the addresses of both vectors, so they must outlive its use.
    lines[0].m_pX = &x5;
    lines[0].m_pY = &y;
    SMultiLineLimits l;
    ASSERT_TRUE(MultiLineAutoScale(lines, l));
    // x all 5: widened to 4.95 .. 5.05, then rounded out to two significant digits.
    EXPECT_FLOAT_EQ(float(l.xmin), 4.9f);
    EXPECT_FLOAT_EQ(float(l.xmax), 5.1f);
    EXPECT_FLOAT_EQ(float(l.ymin), 1.0f);
    EXPECT_FLOAT_EQ(float(l.ymax), 30.0f);

    // Without lines the limits stay.
    SMultiLineLimits keep;
    EXPECT_FALSE(MultiLineAutoScale({}, keep));
    EXPECT_EQ(keep.xmax, 10.0);

    // Client 400 x 300: plot (70, 10)-(390, 245).
    struct Case {
        int x, y;
        double dx, dy;
    };
    SMultiLineLimits m;   // 0..10
    // Points outside the plot clamp to its edge, and pixel y grows downwards: x 230 gives (230 -
    // 70) / 320 of 10 = 5, while y 5 lies above the top and gives 10.
    for (const Case c : {Case{10, 300, 0, 0}, Case{230, 5, 5, 10}, Case{395, 245, 10, 0}, Case{70, 10, 0, 10}}) {
        const auto [dx, dy] = MultiLineClientToData(c.x, c.y, 400, 300, m);
        EXPECT_DOUBLE_EQ(dx, c.dx) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(dy, c.dy) << c.x << "," << c.y;
    }
}
