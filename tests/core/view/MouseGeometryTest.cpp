// What the mouse hits and what its drags do: the trace hit test through the display envelope, event
// channel lines, bands and events, markers, annotations, the status text, the trace and
// expand/compress drags (with the zero divisors), the slider and the add-in drops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "view/MouseDrags.h"
#include "view/MouseHitTests.h"

namespace {

// Left 70, top 10: a fraction f of the width is column 70 + 800 x f and of the height row 10 + 400
// x f. The pixel numbers expected below rest on these four values.
const CRect kMouseArea(70, 10, 870, 410);   // 800 x 400

TEST(MouseGeometryTest, TraceHitThroughTheEnvelope)
{
    // Two traces, 10 points of 4 samples from sample 100: trace 0 rises 0, 10, 20 ...; trace 1 is
    // flat at 5 except a spike to 50 in point 6; point 8 lies past the end of the data (NaN).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Point i of trace 0 covers values 10i to 10i + 5, so values such as 7 lie in a gap that no
    // point reaches. Trace 1 has equal minimum and maximum except in point 6.
    std::vector<float> max0, min0, max1, min1;
    for (int i = 0; i < 10; ++i) {
        max0.push_back(10.0f * i + 5.0f);
        min0.push_back(10.0f * i);
        max1.push_back(i == 6 ? 50.0f : 5.0f);
        min1.push_back(5.0f);
    }
    // NaN compares false with every number, so even the widest band (-1e9 to 1e9) must not report
    // a hit here.
    max0[8] = min0[8] = max1[8] = min1[8] = nan;
    const float* maxRows[2] = {max0.data(), max1.data()};
    const float* minRows[2] = {min0.data(), min1.data()};
    // The span is samples 100 to 139, and sample s belongs to point (s - 100) / 4: sample 108 is
    // in point 2, where trace 0 covers 20 to 25 and so meets the band 21 to 22.
    const CEnvelopeRef env{maxRows, minRows, 2, 100, 4, 10};
    auto band = [](double lo, double hi) { return CTraceBand{true, lo, hi}; };
    struct Row {
        const char* what;
        // The range is half-open: 110 to 110 is empty, and 0 to 100 stops just before the first
        // sample of the span.
        std::int64_t s0, s1;
        // One band for each trace, in that trace's own values; a hit needs the point's minimum to
        // maximum to overlap it. At point 6 both traces do (60 to 65 and 5 to 50), so the search
        // order decides.
        std::vector<CTraceBand> bands;
        int expect;
    } rows[] = {
        {"trace 0 stroke", 108, 112, {band(21, 22), band(100, 101)}, 0},
        {"trace 1 flat", 100, 104, {band(100, 101), band(4, 6)}, 1},
        {"first point wins over trace order", 120, 128, {band(52, 53), band(45, 46)}, 0},
        {"trace order within a point", 124, 128, {band(60, 61), band(49, 51)}, 0},
        {"hidden trace is skipped", 124, 128, {CTraceBand{false, 60, 61}, band(49, 51)}, 1},
        {"no sample in range", 110, 110, {band(-1e9, 1e9), band(-1e9, 1e9)}, -1},
        {"before the span", 0, 100, {band(-1e9, 1e9), band(-1e9, 1e9)}, -1},
        {"NaN point past the end", 132, 136, {band(-1e9, 1e9), band(-1e9, 1e9)}, -1},
        {"span end clamps", 136, 1000000000, {band(90, 95), band(-1, 0)}, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TraceAtSamples(env, r.s0, r.s1, r.bands), r.expect) << r.what;
}

// Channels 0 and 1 share one row, so the tests can tell which is searched first. Channel 2 has a
// position but no events, and channel 3 has an event but is hidden; neither may be hit.
struct EventChannels : ::testing::Test {
    CDataDoc doc;
    void SetUp() override
    {
        doc.SetNumTraces(1);
        doc.SetNumSamples(10000);
        doc.SetEventChanDisplayPos(0, 0.25);   // line at row 110
        doc.SetEventChanDisplayPos(1, 0.25);   // the same row
        doc.SetEventChanDisplayPos(2, 0.5);    // row 210, no events
        doc.SetEventChanDisplayPos(3, 0.75);   // row 310, hidden
        Add(0, 100, 200);
        Add(0, 300, 400);
        Add(1, 250, 260);
        Add(3, 100, 200);
        doc.SetEventChanShown(3, 0);
    }
    void Add(int c, int s, int e)
    {
        // A refused event is a fatal failure. It leaves only this helper, so SetUp goes on to its
        // next line, but gtest then skips the test body. The set takes over ownership of the
        // event.
        ASSERT_TRUE(doc.EventChans().AddEvent(c, std::make_unique<CEventSK>(s, e, 0.0f, 0, 0)));
    }
};

using EventHitTest = EventChannels;

TEST_F(EventHitTest, LinesBandsAndEvents)
{
    const CEventChanSet& ch = doc.EventChans();
    // 10 + 0.25 x 400 = 110; below, 10 + 0.999 x 400 = 409.6 becomes 409, the last row inside the
    // area.
    EXPECT_EQ(EventChanYIn(kMouseArea, 0.25), 110);
    EXPECT_EQ(EventChanYIn(kMouseArea, 0.999), 409);   // truncated
    struct LineRow {
        int y, expect;
    } lines[] = {{110, 0}, {112, 0}, {113, -1}, {108, 0}, {107, -1}, {210, -1}, {310, -1}};
    // The tolerance of 3 is exclusive: rows 108 and 112 are two away and hit, 107 and 113 are
    // three away and miss. Channel 0 wins the row it shares with channel 1.
    for (const LineRow& r : lines) EXPECT_EQ(EventChanLineAt(ch, 26, kMouseArea, r.y, 3), r.expect) << r.y;
    struct RowRow {
        int y, expect;
    } bands[] = {{101, 0}, {109, 0}, {100, -1}, {110, -1}, {305, -1}};
    // The band lies above the line and excludes it: rows 101 and 109 hit, while 100 and the line's
    // own row 110 miss. Row 305 would be in channel 3's band if that channel were shown.
    for (const RowRow& r : bands) EXPECT_EQ(EventChanAtRow(ch, 26, kMouseArea, r.y), r.expect) << r.y;

    struct EvRow {
        int s, chan, index;
        bool hit;
    } events[] = {
        {150, 0, 0, true},
        {200, 0, 0, true},   // the end sample itself
        {350, 0, 1, true},
        // Between the two events of channel 0: its next event starts later, so nothing is hit,
        // not even channel 1's event at that sample.
        {255, -1, -1, false},
        {500, -1, -1, false},   // every event of both channels ends before: nothing left
    };
    for (const EvRow& r : events) {
        int c = -1, i = -1;
        // Row 105 is in the band of both channel 0 and channel 1, so the sample alone decides the
        // result.
        CEventSK* ev = EventAt(ch, 26, kMouseArea, 105, r.s, c, i);
        EXPECT_EQ(ev != nullptr, r.hit) << r.s;
        // On a miss the outputs are not compared; the -1 entries in the table are only fillers.
        if (r.hit) {
            EXPECT_EQ(c, r.chan) << r.s;
            EXPECT_EQ(i, r.index) << r.s;
        }
    }
    // Channel 1 is hit once channel 0 hands the search on (its events all end before the sample).
    doc.EventChans().DeleteEvent(0, 1);
    // Channel 0 now holds only samples 100 to 200, which end before 255, so the search reaches
    // channel 1's event 250 to 260. The reference ch sees the deletion without being fetched
    // again.
    int c = -1, i = -1;
    EXPECT_NE(EventAt(ch, 26, kMouseArea, 105, 255, c, i), nullptr);
    EXPECT_EQ(c, 1);
}

TEST(MouseGeometryTest, MarkersAnnotationsAndTheStatusText)
{
    CDocMarks marks;
    marks.AddMarker(std::make_unique<CMarker>(100.0, "a"));   // x offset 80 in a 0..1000 ms window
    marks.AddMarker(std::make_unique<CMarker>(102.0, "b"));
    const CTimeWindow w{0, 1000};
    struct Row {
        int x, y;
        int expect;
    } rows[] = {{150, 15, 0}, {152, 11, 0}, {153, 19, 1}, {147, 15, -1}, {150, 10, -1}, {150, 20, -1}};
    // Marker a stands at column 70 + 80 = 150, and b, 1.6 pixels further on, is also near column
    // 152, where the first marker wins. Three columns away is a miss, so 153 goes to b and 147 to
    // nothing. Rows 11 and 19 hit; 10 and 20 do not.
    for (const Row& r : rows) EXPECT_EQ(MarkerAt(marks, kMouseArea, w, r.x, r.y, true, 3), r.expect) << r.x << "," << r.y;
    EXPECT_EQ(MarkerAt(marks, kMouseArea, w, 150, 15, false, 3), -1);
    // Locking comes last because it makes the same press miss even with the flag still true.
    marks.SetMarkersLocked(true);
    EXPECT_EQ(MarkerAt(marks, kMouseArea, w, 150, 15, true, 3), -1);

    auto a = std::make_unique<CAnnotation>();
    a->m_Time = 500.0;
    marks.AddTraceAnnotation(1, std::move(a));
    // The same rectangle comes back for whatever trace and index are asked, so the filter and the
    // time window decide the later misses, not the position.
    auto rect = [](int, int) { return CRect(470, 190, 530, 202); };
    int t = -1, i = -1;
    CPoint grab;
    // With an empty filter no trace is left out. The grab offset is the point minus the corner
    // (470, 202): 480 - 470 = 10 and 195 - 202 = -7.
    EXPECT_TRUE(AnnotationAt(marks, 2, w, CPoint(480, 195), {}, rect, t, i, grab));
    EXPECT_EQ(t, 1);
    EXPECT_EQ(grab, CPoint(10, -7));   // from the bottom-left corner
    EXPECT_FALSE(AnnotationAt(marks, 2, w, CPoint(480, 195), [](int tr) { return tr != 1; }, rect, t, i, grab));
    // The annotation's time, 500 ms, is outside the window 600 to 900, so it misses although the
    // point is in its rectangle.
    EXPECT_FALSE(AnnotationAt(marks, 2, {600, 900}, CPoint(480, 195), {}, rect, t, i, grab));

    // Scale-bar rectangles are taken normalised (a bar of negative amplitude stores them upside down).
    EXPECT_TRUE(RectHoldsPoint(CRect(98, 100, 102, 60), CPoint(100, 80)));
    // The right edge is exclusive: column 102 is already outside.
    EXPECT_FALSE(RectHoldsPoint(CRect(98, 60, 102, 100), CPoint(102, 80)));

    const std::string label = "Vm";
    EXPECT_EQ(FormatPointValues(12.3456, &label, -65.25, false), "t = 12.346, Vm = -65.250");
    EXPECT_EQ(FormatPointValues(12.3456, &label, -65.25, true), "t\t12.346\tVm\t-65.250\r\n");
    // Without a label the value is dropped as well, and only the time remains.
    EXPECT_EQ(FormatPointValues(1.0, nullptr, 0.0, false), "t = 1.000");
}

TEST(MouseGeometryTest, TraceDragShiftsTheAxis)
{
    const CAxisRows rows{20, 120};   // 100 rows for a span of 10: 0.1 per row
    const CAxisRange r{5.0, -5.0};
    // Both limits move by 20 x 0.1 = 2, so the span stays 10. With the first limit on the first
    // row, value 0 goes from row 70 to row 90, following the mouse down.
    EXPECT_EQ(DragAxisRange(r, rows, 20), (CAxisRange{7.0, -3.0}));
    EXPECT_EQ(DragAxisRange(r, rows, -10), (CAxisRange{4.0, -6.0}));
    EXPECT_EQ(DragAxisRange(r, CAxisRows{50, 50}, 20), r);   // rows on one line: no division by zero
}

TEST(MouseGeometryTest, ExpandCompressDrag)
{
    // The span scales by the start's distance from the reference divided by the release's. From
    // the left edge, 200 / 400 turns 80 ms into 40 ms; from the centre, 100 / 200 keeps the middle
    // at 140 ms. The clamped row would give -20 to 300 and is shifted to 0 to 320, keeping its
    // span.
    const CRect area(70, 10, 870, 410);   // centre column 470
    const CTimeWindow w{100, 180};        // 10 ms per division
    struct Row {
        const char* what;
        bool focusLeft;
        int startX, x;
        std::optional<CTimeWindow> expect;
    } rows[] = {
        {"left edge, drag right expands", true, 270, 470, CTimeWindow{100, 140}},
        {"left edge, drag left compresses", true, 470, 270, CTimeWindow{100, 260}},
        {"centre, away expands", false, 570, 670, CTimeWindow{120, 160}},
        {"centre, towards compresses", false, 670, 570, CTimeWindow{60, 220}},
        {"centre, start clamped", false, 270, 420, CTimeWindow{0, 320}},
        {"release on the left edge", true, 270, 70, std::nullopt},
        {"release on the centre", false, 570, 470, std::nullopt},
        {"start on the left edge", true, 70, 270, std::nullopt},
        {"start on the centre", false, 470, 570, std::nullopt},
        {"crossing the reference", true, 270, 60, std::nullopt},
    };
    for (const Row& r : rows) {
        const auto got = ExpandDragWindow(w, area, r.focusLeft, r.startX, r.x);
        // This must be an ASSERT: the lines below read r.expect, which is only valid once both
        // sides are known to hold a window.
        ASSERT_EQ(got.has_value(), r.expect.has_value()) << r.what;
        if (got) {
            EXPECT_NEAR(got->start, r.expect->start, 1e-9) << r.what;
            EXPECT_NEAR(got->end, r.expect->end, 1e-9) << r.what;
        }
    }
    struct CursorRow {
        bool focusLeft;
        int startX, x;
        EExpandCursor expect;
    } cursors[] = {
        {true, 300, 310, EExpandCursor::MagnifyIn},   {true, 300, 300, EExpandCursor::MagnifyOut},
        {false, 600, 610, EExpandCursor::MagnifyIn},  {false, 600, 590, EExpandCursor::MagnifyOut},
        {false, 300, 290, EExpandCursor::MagnifyIn},  {false, 300, 310, EExpandCursor::MagnifyOut},
        {false, 300, 300, EExpandCursor::Magnify},
    };
    // Focused on the centre, moving away from column 470 magnifies on either side, so left of it a
    // falling x does. An unmoved mouse gives the plain cursor there, but MagnifyOut with the left
    // focus.
    for (const CursorRow& r : cursors)
        EXPECT_EQ(ExpandDragCursor(area, r.focusLeft, r.startX, r.x), r.expect) << r.startX << "->" << r.x;
    const CRect axis(70, 410, 870, 440);
    EXPECT_EQ(ExpandDragClip(axis, area, true, 300), axis);
    EXPECT_EQ(ExpandDragClip(axis, area, false, 600), CRect(470, 410, 870, 440));
    // A drag about the centre stays in the half where it started. The right edge is exclusive, so
    // 471 keeps column 470 itself reachable, as it is from the other half.
    EXPECT_EQ(ExpandDragClip(axis, area, false, 300), CRect(70, 410, 471, 440));
}

TEST(MouseGeometryTest, SliderPressesAndTimes)
{
    const CRect thumb(200, 492, 300, 500);
    struct Row {
        int x;
        ESliderPress expect;
    } rows[] = {{197, ESliderPress::StartEdge}, {203, ESliderPress::StartEdge}, {204, ESliderPress::Move},
                {297, ESliderPress::EndEdge},   {302, ESliderPress::EndEdge},   {303, ESliderPress::None},
                {196, ESliderPress::None}};
    // The start edge takes 197 to 203, both included. The end edge takes 297 to 302, because 303
    // is already outside.
    for (const Row& r : rows) EXPECT_EQ(SliderPressAt(thumb, CPoint(r.x, 495)), r.expect) << r.x;
    // A thumb of 10 pixels or fewer can only be moved.
    EXPECT_EQ(SliderPressAt(CRect(200, 492, 210, 500), CPoint(200, 495)), ESliderPress::Move);
    // The dragged edge stops 20 pixels short of the opposite one: 300 - 20 = 280 here, 200 + 20 =
    // 220 below.
    EXPECT_EQ(SliderEdgeClip(thumb, kMouseArea, ESliderPress::StartEdge), CRect(70, 492, 280, 500));
    EXPECT_EQ(SliderEdgeClip(thumb, kMouseArea, ESliderPress::EndEdge), CRect(220, 492, 870, 500));
    EXPECT_DOUBLE_EQ(SliderTimeAt(270, kMouseArea, 8000.0), 2000.0);
    // An area without width gives time 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(SliderTimeAt(270, CRect(70, 0, 70, 10), 8000.0), 0.0);
    EXPECT_EQ(SliderCursorAt(thumb, kMouseArea, CPoint(201, 495)), ESliderCursor::Edge);
    EXPECT_EQ(SliderCursorAt(thumb, kMouseArea, CPoint(250, 495)), ESliderCursor::SizeWE);
    // A thumb as wide as the area has nowhere to go, so it offers no cursor even in its middle.
    EXPECT_EQ(SliderCursorAt(CRect(70, 492, 870, 500), kMouseArea, CPoint(450, 495)), ESliderCursor::None);
}

TEST(MouseGeometryTest, AddInDrops)
{
    const CTimeWindow w{1000, 1800};   // 1 ms per pixel
    EXPECT_DOUBLE_EQ(MarkerDropTime(170, kMouseArea, w), 1100.0);
    EXPECT_DOUBLE_EQ(MarkerDropTime(900, kMouseArea, w), 1800.0);   // beyond the window: its edge
    EXPECT_DOUBLE_EQ(MarkerDropTime(0, kMouseArea, w), 1000.0);
    // A horizontal bar is placed by its left end and the middle of its height: 200 / 800 = 0.25
    // and (108 - 10) / 400 = 0.245.
    const CFractionPlace h = HorzScaleBarPlace(CRect(270, 106, 370, 110), kMouseArea);
    EXPECT_FLOAT_EQ(h.x, 0.25f);
    EXPECT_FLOAT_EQ(h.y, 0.245f);
    // A vertical bar is placed by the middle of its width and its top: (470 - 70) / 800 and (210 -
    // 10) / 400.
    const CFractionPlace v = VertScaleBarPlace(CRect(468, 210, 472, 310), kMouseArea);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 0.5f);
    // The inverse of EventChanYIn, which puts 0.25 on row 110. An area without height gives the
    // middle, 0.5.
    EXPECT_DOUBLE_EQ(EventChanPosAt(110, kMouseArea), 0.25);
    EXPECT_DOUBLE_EQ(EventChanPosAt(110, CRect(0, 10, 100, 10)), 0.5);
}

}   // namespace
