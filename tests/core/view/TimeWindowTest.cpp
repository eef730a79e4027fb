// The time window's rules: pixel mapping, navigation steps, the precision of the time edits, the
// first window of a view, envelope indices, the slider thumb, and the zoom level with its reload
// rule as the view applies them.
#include <gtest/gtest.h>

#include "doc/DisplayEnvelope.h"
#include "view/TimeWindow.h"

namespace {

const CRect kTimeArea(70, 10, 870, 400);   // 800 pixels wide

TEST(TimeWindowTest, PixelsAndTimesMapLinearly)
{
    const CTimeWindow w{100.0, 500.0};   // 0.5 ms per pixel
    struct Row {
        int x;
        double t;
    } rows[] = {{70, 100.0}, {870, 500.0}, {470, 300.0}, {71, 100.5}, {60, 95.0}};
    for (const Row& r : rows) {
        EXPECT_DOUBLE_EQ(XToTimeIn(r.x, kTimeArea, w), r.t) << r.x;
        EXPECT_EQ(TimeToXIn(r.t, kTimeArea, w), r.x) << r.t;
    }
    // Halves away from zero: 100.25 ms is half a pixel right of the left edge, 99.75 half a pixel left.
    EXPECT_EQ(TimeToXIn(100.25, kTimeArea, w), 71);
    EXPECT_EQ(TimeToXIn(99.75, kTimeArea, w), 69);
}

TEST(TimeWindowTest, DegenerateMappingsDoNotDivideByZero)
{
    EXPECT_DOUBLE_EQ(XToTimeIn(500, CRect(70, 10, 70, 400), {10, 20}), 10.0);
    EXPECT_EQ(TimeToXIn(15.0, kTimeArea, {10, 10}), 70);
    // A time millions of widths away stays within 32-bit pixels and keeps its side.
    EXPECT_GT(TimeToXIn(1e15, kTimeArea, {0, 1}), 1000000);
    EXPECT_LT(TimeToXIn(-1e15, kTimeArea, {0, 1}), -1000000);
    EXPECT_EQ(TimeToEnvelopeIndexIn(5.0, 3.0, 3.0), 0);
}

TEST(TimeWindowTest, EnvelopeIndexRoundsAndStopsAtTheLastPoint)
{
    // A span of 400 ms: 0.1 ms per point.
    EXPECT_EQ(TimeToEnvelopeIndexIn(0.0, 0.0, 400.0), 0);
    EXPECT_EQ(TimeToEnvelopeIndexIn(0.05, 0.0, 400.0), 1);   // 0.5 rounds away from zero
    EXPECT_EQ(TimeToEnvelopeIndexIn(123.44, 0.0, 400.0), 1234);
    EXPECT_EQ(TimeToEnvelopeIndexIn(400.0, 0.0, 400.0), 3999);
    EXPECT_EQ(TimeToEnvelopeIndexIn(900.0, 0.0, 400.0), 3999);
}

TEST(TimeWindowTest, NavigationSteps)
{
    // Compress at start 0 with the centre kept: the start stays at 0 and the end doubles.
    EXPECT_EQ(CompressWindow({0, 100}, false), (CTimeWindow{0, 200}));
    EXPECT_EQ(CompressWindow({100, 200}, false), (CTimeWindow{50, 250}));
    EXPECT_EQ(CompressWindow({100, 200}, true), (CTimeWindow{100, 300}));
    // Expand of 0-100: 25-75 (centre), 0-50 (left edge).
    EXPECT_EQ(ExpandWindow({0, 100}, false), (CTimeWindow{25, 75}));
    EXPECT_EQ(ExpandWindow({0, 100}, true), (CTimeWindow{0, 50}));
    // End on a 60 ms document with a 100 ms window starts at 0.
    EXPECT_EQ(GoEndWindow({200, 300}, 60.0), (CTimeWindow{0, 100}));
    EXPECT_EQ(GoEndWindow({0, 100}, 1000.0), (CTimeWindow{900, 1000}));
    EXPECT_EQ(ShowAllWindow(1234.5), (CTimeWindow{0, 1234.5}));
    EXPECT_EQ(MoveWindowTo({10, 30}, -5), (CTimeWindow{0, 20}));
    // Percent scrolls: none left of 0, 20 % of the width otherwise.
    EXPECT_FALSE(ScrollPercentStart({0, 100}, -20).has_value());
    EXPECT_DOUBLE_EQ(*ScrollPercentStart({0, 100}, 20), 20.0);
    EXPECT_DOUBLE_EQ(*ScrollPercentStart({50, 150}, -20), 30.0);
    // A pan past the start keeps the width.
    EXPECT_EQ(PanWindow({10, 60}, 5), (CTimeWindow{5, 55}));
    EXPECT_EQ(PanWindow({10, 60}, 30), (CTimeWindow{0, 50}));
    // Magnify: a drag from 10 ms to 10.05 ms gives 10 to 10.1 ms.
    EXPECT_EQ(MagnifyWindow(10.0, 10.05), (CTimeWindow{10.0, 10.1}));
    EXPECT_EQ(MagnifyWindow(-3.0, 20.0), (CTimeWindow{0.0, 20.0}));
    // Per viewport, 40 ms entered as 80: the time per division 10, 80 ms about the old centre.
    EXPECT_EQ(TimePerDivWindow({100, 140}, 10.0, false), (CTimeWindow{80, 160}));
    EXPECT_EQ(TimePerDivWindow({100, 140}, 10.0, true), (CTimeWindow{100, 180}));
    EXPECT_EQ(TimePerDivWindow({0, 40}, 10.0, false), (CTimeWindow{0, 80}));
}

TEST(TimeWindowTest, FirstWindowOfANewView)
{
    // No stored window: 1,000 sample intervals, or 1,000 x 2^x for a stored exponent x.
    EXPECT_EQ(InitialViewWindow(0.0, -1.0, 0.1, 0), (CTimeWindow{0, 100}));
    EXPECT_EQ(InitialViewWindow(0.0, -1.0, 0.1, 2), (CTimeWindow{0, 400}));
    EXPECT_EQ(InitialViewWindow(5.0, 30.0, 0.1, 0), (CTimeWindow{5, 30}));
    // A fraction of a ms above 0.999 is rounded up: 1,000 x 0.0499995 ms = 49.9995 ms becomes 50.
    EXPECT_EQ(InitialViewWindow(0.0, -1.0, 0.0499995, 0), (CTimeWindow{0, 50}));
    // 1,000 x 0.0449 = 44.9 stays.
    EXPECT_DOUBLE_EQ(InitialViewWindow(0.0, -1.0, 0.0449, 0).end, 44.9);
}

TEST(TimeWindowTest, TimeEditsKeepTheWindowAtTheirPrecision)
{
    struct Row {
        double interval;
        int units;
        int decimals;
        double ms;
        const char* text;
        double kept;
    } rows[] = {
        {0.1, 0, 2, 12.3456, "12.35", 12.35},
        {0.1, 1, 5, 1234.5678, "1.23457", 1234.57},
        {0.1, 2, 6, 61234.0, "1.020567", 61234.02},
        {0.05, 0, 3, 1.23456, "1.235", 1.235},
        {1.0, 0, 2, 7.0, "7.00", 7.0},
        {50.0, 0, 1, 1234.44, "1234.4", 1234.4},
        {200.0, 0, 0, 1234.4, "1234", 1234.0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TimeEditDecimals(r.interval, r.units), r.decimals) << r.interval << " " << r.units;
        EXPECT_EQ(FormatTimeEdit(r.ms, r.interval, r.units), r.text);
        EXPECT_NEAR(RoundTimeToEdit(r.ms, r.interval, r.units), r.kept, 1e-9) << r.text;
    }
    EXPECT_DOUBLE_EQ(TimePerDivShown(5.0, 0), 5.0);
    EXPECT_DOUBLE_EQ(TimePerDivShown(5.0, 1), 40.0);
}

TEST(TimeWindowTest, ReadingTheTimeEdits)
{
    struct Row {
        ETimeEdit which;
        const char* text;
        int units;
        int metric;
        bool ok;
        double value;
        const char* message;
    } rows[] = {
        {ETimeEdit::Start, "30", 0, 0, true, 30.0, ""},
        {ETimeEdit::Start, " 1.5", 1, 0, true, 1500.0, ""},   // seconds
        {ETimeEdit::Start, "0.5 ms", 2, 0, true, 30000.0, ""},
        {ETimeEdit::Start, "-5", 0, 0, false, 0, "View start time must be non-negative."},
        {ETimeEdit::Start, "abc", 0, 0, false, 0, "Couldn't read a number for the View start time."},
        {ETimeEdit::End, "0", 0, 0, false, 0, "View end time must be positive."},
        {ETimeEdit::End, "", 0, 0, false, 0, "Couldn't read a number for the View end time."},
        {ETimeEdit::End, "12.5", 0, 0, true, 12.5, ""},
        {ETimeEdit::PerDiv, "0", 0, 0, false, 0, "View time per division/viewport must be non-negative."},
        {ETimeEdit::PerDiv, "x", 0, 0, false, 0, "Couldn't read a number for the View time per division/viewport."},
        {ETimeEdit::PerDiv, "80", 0, 1, true, 10.0, ""},   // per viewport: divided by 8
        {ETimeEdit::PerDiv, "2", 1, 0, true, 2000.0, ""},
        {ETimeEdit::End, "inf", 0, 0, false, 0, "Couldn't read a number for the View end time."},
    };
    for (const Row& r : rows) {
        const CTimeEditRead got = ReadTimeEdit(r.which, r.text, r.units, r.metric);
        EXPECT_EQ(got.ok, r.ok) << r.text;
        EXPECT_EQ(got.message, r.message) << r.text;
        if (r.ok) {
            EXPECT_DOUBLE_EQ(got.value, r.value) << r.text;
        }
    }
}

TEST(TimeWindowTest, SliderThumb)
{
    // A window showing 10 % of the recording is a tenth of the data-area width.
    CSliderThumb s = ComputeSliderThumb(kTimeArea, 500, {200, 300}, 1000.0);
    EXPECT_FALSE(s.full);
    EXPECT_EQ(s.rect, CRect(230, 492, 310, 500));
    // The whole recording: the bar spans the data area.
    s = ComputeSliderThumb(kTimeArea, 500, {0, 1000}, 1000.0);
    EXPECT_TRUE(s.full);
    EXPECT_EQ(s.rect, CRect(70, 492, 870, 500));
    // A window past the end stays inside the data area.
    s = ComputeSliderThumb(kTimeArea, 500, {1500, 1600}, 1000.0);
    EXPECT_EQ(s.rect, CRect(790, 492, 870, 500));
    // A recording without length draws the full bar instead of dividing by zero.
    EXPECT_TRUE(ComputeSliderThumb(kTimeArea, 500, {0, 10}, 0.0).full);
}

// The zoom level and reload decisions the view makes from its window (sampling 0.1 ms).
TEST(TimeWindowTest, ZoomLevelAndReloadAsTheViewAppliesThem)
{
    const double si = 0.1;
    struct Row {
        CTimeWindow w;
        int k;
    } rows[] = {{{0, 400}, 0},   {{0, 401}, 1},       {{0, 12.5}, -5}, {{0, 12.6}, -4},
                {{0, 800}, 1},   {{0, 800.1}, 2},     {{100, 500}, 0}, {{0, 400.0 * (1 << 19)}, 19},
                {{0, 400.0 * (1 << 19) + 1}, 20}};
    for (const Row& r : rows) EXPECT_EQ(ChooseEnvelopeZoom(r.w.start, r.w.end, si), r.k) << r.w.end;

    // Window 0-400 ms loaded at k = 0; widening to 401 ms needs k = 1 and a reload.
    const CEnvelopeSpan span = EnvelopeSpanFor(0.0, 0, si);
    EXPECT_DOUBLE_EQ(span.end, 400.0);
    EXPECT_TRUE(EnvelopeNeedsReload(span, 0, 0.0, 401.0, ChooseEnvelopeZoom(0.0, 401.0, si)));
    // Moving a k = 0 window inside the span reloads nothing; past its end it reloads.
    EXPECT_FALSE(EnvelopeNeedsReload(span, 0, 100.0, 300.0, 0));
    EXPECT_TRUE(EnvelopeNeedsReload(span, 0, 300.0, 500.0, 0));
    // k = -2 to k = 0 inside the span: no reload; k = 0 to 1: reload.
    EXPECT_FALSE(EnvelopeNeedsReload(span, -2, 0.0, 400.0, 0));
    EXPECT_TRUE(EnvelopeNeedsReload(EnvelopeSpanFor(0.0, 1, si), 0, 0.0, 401.0, 1));
}

} // namespace
