// Histogram bins: bin edges and indexes (a value just below the maximum stays in the last bin), the
// x range taken from data, the draw styles and their inverse, the y auto-scale table, the bar
// geometry and the bins as text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale.h>
#include <vector>

#include "graphs/HistData.h"

namespace {
std::vector<float> Counts(const CHistData& h) { return std::vector<float>(std::begin(h.GetCounts()), std::end(h.GetCounts())); }
} // namespace

TEST(HistData, BinningOverTheRange)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<float> counts;
        int below, above, total;
    };
    // Three bins over [0, 3): [0, 1), [1, 2), [2, 3).
    const double justBelow3 = std::nextafter(3.0, 0.0);
    const Case cases[] = {
        {"the minimum goes into bin 0", {0.0}, {1, 0, 0}, 0, 0, 1},
        {"the maximum is counted above", {3.0}, {0, 0, 0}, 0, 1, 0},
        {"below the minimum", {-0.001}, {0, 0, 0}, 1, 0, 0},
        {"bin edges belong to the upper bin", {1.0, 2.0, 0.999, 1.999}, {1, 2, 1}, 0, 0, 4},
        {"just below the maximum stays in the last bin", {justBelow3}, {0, 0, 1}, 0, 0, 1},
        {"NaN is counted nowhere", {std::nan(""), 1.5}, {0, 1, 0}, 0, 0, 1},
        {"infinities are outside", {INFINITY, -INFINITY}, {0, 0, 0}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        CHistData h;
        h.SetNumBins(3);
        h.AddData(std::span<const double>(c.values), 0.0, 3.0);
        EXPECT_EQ(Counts(h), c.counts) << c.name;
        EXPECT_EQ(h.GetCountBelow(), c.below) << c.name;
        EXPECT_EQ(h.GetCountAbove(), c.above) << c.name;
        EXPECT_EQ(h.GetTotal(), c.total) << c.name;
    }

    // A range where the division rounds up: 5 bins over [0, 0.9) and the largest double below 0.9
    // (5 x (0.9 - 1ulp) / 0.9 is exactly 5.0 in floating point).
    const double v = std::nextafter(0.9, 0.0);
    ASSERT_EQ(std::trunc(5.0 * (v - 0.0) / 0.9), 5.0);
    CHistData h;
    h.SetNumBins(5);
    h.AddData(std::span<const double>(&v, 1), 0.0, 0.9);
    EXPECT_EQ(h.GetCount(4), 1.0f);
    EXPECT_EQ(h.GetTotal(), 1);
    EXPECT_EQ(CHistData::BinIndex(v, 0.0, 0.9, 5), 4);

    // Floats are binned as floats widened to double.
    CHistData f;
    f.SetNumBins(2);
    const float fv[] = {0.5f, 1.5f, 1.99f};
    f.AddData(std::span<const float>(fv), 0.0, 2.0);
    EXPECT_EQ(Counts(f), (std::vector<float>{1, 2}));
}

TEST(HistData, BinIndexAndRangeFromData)
{
    struct Case {
        double x;
        int index;
    };
    for (const Case c : {Case{0.0, 0}, Case{0.99, 0}, Case{1.0, 1}, Case{2.5, 2}, Case{3.0, 3}, Case{4.5, 4},
                         Case{std::nextafter(3.0, 0.0), 2}, Case{-0.5, 0}, Case{-1.5, -1}})
        EXPECT_EQ(CHistData::BinIndex(c.x, 0.0, 3.0, 3), c.index) << c.x;

    struct Range {
        double mn, mx, xmin, xmax;
    };
    for (const Range r : {Range{0, 0, 0, 1}, Range{10, 10, 10, 10.1}, Range{1.234, 98.76, 1.23, 99.0}, Range{-5, -2, -5, -1.99}}) {
        const auto [xmin, xmax] = CHistData::XRangeFromData(r.mn, r.mx);
        EXPECT_DOUBLE_EQ(xmin, r.xmin) << r.mn << ".." << r.mx;
        EXPECT_DOUBLE_EQ(xmax, r.xmax) << r.mn << ".." << r.mx;
    }
}

TEST(HistData, StylesAndTheirInverse)
{
    CHistData h;
    h.SetNumBins(2);
    const float counts[] = {150.0f, 50.0f};
    h.SetCounts(std::span<const float>(counts));
    ASSERT_EQ(h.GetTotal(), 200);
    const double w = 0.5;
    struct Case {
        int style;
        double count;
        bool drawn;
        double value;
    };
    const Case cases[] = {
        {0, 20, true, 20},       {0, 0, true, 0},          {1, 20, true, std::log(20.0)}, {1, 0, false, 0},
        {2, 20, true, 10},       {2, 0, false, 0},         {3, 20, true, 0.2},            {3, 0, false, 0},
        {4, 16, true, 4},        {4, 0, true, 0},          {5, 20, true, 50},             {6, -20, true, -20},
    };
    h.m_ScaleFactor = 2.5f;
    for (const Case& c : cases) {
        h.m_nStyle = c.style;
        const auto v = h.StyleValue(c.count, w);
        ASSERT_EQ(bool(v), c.drawn) << "style " << c.style << " count " << c.count;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, c.value) << "style " << c.style;
            EXPECT_NEAR(h.StyleInverse(*v, w), c.count, 1e-12) << "style " << c.style;
        }
    }
    // A horizontal cursor dropped at the 10 % level with 200 counted stores the count 20.
    h.m_nStyle = CHistData::kPercent;
    EXPECT_DOUBLE_EQ(h.StyleInverse(10.0, w), 20.0);
    // A cursor level of 0 or below has no line under the log style.
    h.m_nStyle = CHistData::kLog;
    EXPECT_FALSE(h.CursorLevelValue(0.0, w));
    EXPECT_TRUE(h.CursorLevelValue(1.0, w));
}

TEST(HistData, AutoScaleY)
{
    CHistData h;
    h.SetNumBins(3);
    const float c[] = {4.0f, 16.0f, 1.0f};
    h.SetCounts(std::span<const float>(c));   // total 21
    const double w = 0.25;
    struct Case {
        int style;
        double ymax, ymin;
    };
    const Case cases[] = {
        {0, 16, 1}, {6, 16, 1}, {1, std::log(16.0), 0.0}, {2, 100.0 * 16 / 21, 100.0 / 21}, {3, 16.0 / 21 / w, 1.0 / 21 / w},
        {4, 4, 1},  {5, 40, 2.5},
    };
    h.m_ScaleFactor = 2.5f;
    for (const Case& k : cases) {
        h.m_nStyle = k.style;
        const auto [ymax, ymin] = h.AutoScaleY(w);
        EXPECT_DOUBLE_EQ(ymax, k.ymax) << "style " << k.style;
        EXPECT_DOUBLE_EQ(ymin, k.ymin) << "style " << k.style;
    }
    // Empty bins: the maxima fall back to 1 (0.1 for the log style), the log minimum to -0.5.
    CHistData empty;
    for (const Case& k : {Case{0, 1, 0}, Case{1, 0.1, -0.5}, Case{4, 1, 0}, Case{5, 1, 0}}) {
        empty.m_nStyle = k.style;
        EXPECT_EQ(empty.AutoScaleY(w), std::make_pair(k.ymax, k.ymin)) << "style " << k.style;
    }
}

TEST(HistData, CountsErrorsAndMaximum)
{
    CHistData h;
    EXPECT_EQ(h.GetNumBins(), 40);
    EXPECT_FALSE(h.SetNumBins(40));
    EXPECT_TRUE(h.SetNumBins(4));
    const float c[] = {1.4f, 3.0f, 3.0f, 0.4f};
    h.SetCounts(std::span<const float>(c));
    EXPECT_EQ(h.GetTotal(), 8);   // 7.8 rounded
    EXPECT_EQ(h.GetMaxBinIndex(), 1);   // ties keep the lower index
    const float five[] = {9, 9, 9, 9, 9};
    h.SetCounts(std::span<const float>(five));
    EXPECT_EQ(h.GetNumBins(), 5);
    const float e[] = {1, 2, 3, 4, 5, 6, 7};   // more than bins: the rest is ignored
    h.SetUpperErrors(std::span<const float>(e));
    EXPECT_EQ(h.GetUpperError(4), 5.0f);
    h.m_nStyle = CHistData::kSqrt;
    h.SetLowerErrors(std::span<const float>(e, 2));
    EXPECT_EQ(h.StyleErrors(1), std::make_pair(std::sqrt(2.0), std::sqrt(2.0)));
    h.ClearCounts();
    EXPECT_EQ(h.GetTotal(), 0);
    EXPECT_EQ(h.GetCount(0), 0.0f);
}

TEST(HistData, BarGeometry)
{
    // Plot 70..170 (width 100), 4 bins: w = (100 - 5) / 4 = 23.75.
    const std::vector<SHistBar> bars = HistBars(70, 100, 4);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].left, 71);
    EXPECT_EQ(bars[0].right, 94);    // 94.75
    EXPECT_EQ(bars[1].left, 95);     // 95.75
    EXPECT_EQ(bars[1].right, 119);   // 119.5
    EXPECT_EQ(bars[3].right, 169);   // 169 exactly
    EXPECT_EQ(bars[0].centre, 82);   // (71 + 94.75) / 2 = 82.875
    // Too narrow for the gaps: side by side.
    const std::vector<SHistBar> tight = HistBars(0, 10, 20);
    ASSERT_EQ(tight.size(), 20u);
    EXPECT_EQ(tight[19].right, 10);
    // Narrower than a pixel each (here 300 - 251 pixels for 250 bars, and the 20 above): every bar
    // keeps at least one.
    for (const auto& bars : {tight, HistBars(0, 300, 250)})
        for (const SHistBar& b : bars) EXPECT_GE(b.right - b.left, 1) << b.left;
}

TEST(HistData, Text)
{
    CHistData h;
    h.SetNumBins(3);
    const double v[] = {0.5, 1.5, 1.7, 2.0, 2.1, 2.9};
    h.AddData(std::span<const double>(v), 0.0, 3.0);
    const std::string text = h.GetDataAsText(0.0, 3.0);
    EXPECT_EQ(text, "Count <\t0.000000\t0\n"
                    "Count bin LB\t0.000000\t1.000000\n"
                    "Count bin LB\t1.000000\t2.000000\n"
                    "Count bin LB\t2.000000\t3.000000\n"
                    "Count >=\t3.000000\t0\n");

    const locale_t de = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!de) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps makes it)";
    const locale_t old = uselocale(de);
    const std::string inGerman = h.GetDataAsText(0.0, 3.0);
    uselocale(old);
    freelocale(de);
    EXPECT_EQ(inGerman, text);
}
