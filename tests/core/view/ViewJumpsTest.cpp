// The Navigation jumps: next and previous event, tagged and labelled event, marker and annotation,
// restricted to one channel or over all channels in use, with the focus at the left edge or the
// centre; and the centring on an event.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "doc/DataDoc.h"
#include "view/ViewJumps.h"

namespace {

// 1 ms per sample, 2 traces of 100,000 samples.
struct JumpDoc : ::testing::Test {
    CDataDoc doc;
    void SetUp() override
    {
        doc.SetNumTraces(2);
        doc.SetSampleInterval(1.0);
        doc.SetNumSamples(100000);
    }
    void Add(int chan, int start, int tag = 0, const std::string& label = {})
    {
        auto ev = std::make_unique<CEventSK>(start, start + 5, 0.0f, tag, 0);
        ev->SetLabel(label);
        ASSERT_TRUE(doc.EventChans().AddEvent(chan, std::move(ev)));
    }
    void Annotate(int trace, double time)
    {
        auto a = std::make_unique<CAnnotation>();
        a->m_Time = time;
        doc.AddTraceAnnotation(trace, a.release());
    }
};

using ViewJumpsTest = JumpDoc;

TEST_F(ViewJumpsTest, EventSearchesByKindAndChannel)
{
    Add(0, 100);
    Add(0, 300, 1);
    Add(3, 200, 0, "stim");
    Add(3, 500);
    Add(30, 150);   // beyond 26 channels in use
    struct Row {
        bool next;
        double t;
        int kind, chan, numChans;
        double expect;
    } rows[] = {
        {true, 0, kJumpAnyEvent, -1, 26, 100},
        {true, 100, kJumpAnyEvent, -1, 26, 200},   // an event at t itself is passed over
        {true, 99.9995, kJumpAnyEvent, -1, 26, 200},   // t + 0.001 rounds to the event's sample
        {true, 0, kJumpAnyEvent, -1, 999, 100},
        {true, 120, kJumpAnyEvent, -1, 999, 150},
        {true, 120, kJumpAnyEvent, -1, 26, 200},
        {true, 0, kJumpTaggedEvent, -1, 26, 300},
        {true, 0, kJumpLabelledEvent, -1, 26, 200},
        {true, 0, kJumpAnyEvent, 3, 26, 200},      // one channel only
        {true, 500, kJumpAnyEvent, -1, 26, -1},
        {false, 1000, kJumpAnyEvent, -1, 26, 500},
        {false, 500, kJumpAnyEvent, -1, 26, 300},
        {false, 400, kJumpTaggedEvent, -1, 26, 300},
        {false, 300, kJumpTaggedEvent, -1, 26, -1},
        {false, 1000, kJumpLabelledEvent, -1, 26, 200},
        {false, 1000, kJumpAnyEvent, 0, 26, 300},
        {false, 100, kJumpAnyEvent, -1, 26, -1},
    };
    for (const Row& r : rows) {
        const double got = r.next ? GetTimeOfNextTypeEvent(doc, r.t, r.kind, r.chan, r.numChans)
                                  : GetTimeOfPrevTypeEvent(doc, r.t, r.kind, r.chan, r.numChans);
        EXPECT_DOUBLE_EQ(got, r.expect) << (r.next ? "next " : "prev ") << r.t << " kind " << r.kind << " chan "
                                        << r.chan;
    }
}

TEST_F(ViewJumpsTest, MarkersNeedMoreThanAHundredthOfAMillisecond)
{
    doc.AddMarker(new CMarker(10.0, "a"));
    doc.AddMarker(new CMarker(10.005, "b"));
    doc.AddMarker(new CMarker(20.0, "c"));
    EXPECT_DOUBLE_EQ(GetNextMarkerTime(doc, 10.0), 20.0);   // the second one is too near
    EXPECT_DOUBLE_EQ(GetNextMarkerTime(doc, 0.0), 10.0);
    EXPECT_DOUBLE_EQ(GetPrevMarkerTime(doc, 20.0), 10.005);
    EXPECT_DOUBLE_EQ(GetPrevMarkerTime(doc, 10.0), -1.0);
    EXPECT_DOUBLE_EQ(GetNextMarkerTime(doc, 20.0), -1.0);
}

TEST_F(ViewJumpsTest, AnnotationsOfHiddenTracesAreSkipped)
{
    Annotate(0, 50.0);
    Annotate(1, 30.0);
    Annotate(0, 10.0);
    auto all = [](int) { return true; };
    auto onlyTrace0 = [](int t) { return t == 0; };
    EXPECT_DOUBLE_EQ(GetNextAnnotationTime(doc, 10.0, all), 30.0);
    EXPECT_DOUBLE_EQ(GetNextAnnotationTime(doc, 10.0, onlyTrace0), 50.0);
    EXPECT_DOUBLE_EQ(GetPrevAnnotationTime(doc, 50.0, all), 30.0);
    EXPECT_DOUBLE_EQ(GetPrevAnnotationTime(doc, 50.0, onlyTrace0), 10.0);
    EXPECT_DOUBLE_EQ(GetNextAnnotationTime(doc, 50.0, all), -1.0);
}

TEST_F(ViewJumpsTest, JumpCommandsPlaceTheItemAtTheFocusPoint)
{
    const auto Query = [](EJumpTarget target, bool next, std::function<bool(int)> traceVisible = {}) {
        cJumpQuery q;
        q.target = target;
        q.next = next;
        q.traceVisible = std::move(traceVisible);
        return q;
    };
    Add(0, 2);
    Add(0, 400);
    doc.AddMarker(new CMarker(250.0, "m"));
    Annotate(0, 300.0);
    Annotate(0, 300.2);
    auto visible = [](int) { return true; };
    struct Row {
        const char* what;
        cJumpWindow win;
        cJumpQuery q;
        std::optional<double> expect;
    } rows[] = {
        {"next event, left edge", {100, 200, 1}, Query(kJumpEvent, true), 400.0},
        {"next event, centre", {100, 200, 0}, Query(kJumpEvent, true), 350.0},
        // Previous event 2 ms into the recording with a 100 ms window centred: the start is 0.
        {"prev event, centre", {100, 200, 0}, Query(kJumpEvent, false), 0.0},
        {"prev event, nothing before", {0, 100, 1}, Query(kJumpEvent, false), std::nullopt},
        {"next marker, centre", {0, 100, 0}, Query(kJumpMarker, true), 200.0},
        {"prev marker, left edge", {300, 400, 1}, Query(kJumpMarker, false), 250.0},
        // From an annotation's own time the next one is found half a sample beyond it, but the one
        // 0.2 ms later (under half of the 1 ms interval) is passed over too.
        {"next annotation", {300, 400, 1}, Query(kJumpAnnotation, true, visible), std::nullopt},
        {"next annotation from before", {299, 400, 1}, Query(kJumpAnnotation, true, visible), 300.0},
        {"prev annotation", {301, 400, 1}, Query(kJumpAnnotation, false, visible), 300.2},
    };
    for (const Row& r : rows) {
        const std::optional<double> got = FindJumpStart(doc, r.win, r.q);
        ASSERT_EQ(got.has_value(), r.expect.has_value()) << r.what;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *r.expect) << r.what;
        }
    }
    // The update handler's search runs from the focus point itself: an annotation at the start
    // enables Prev from just after it.
    const cJumpQuery prevAnnot = Query(kJumpAnnotation, false, visible);
    EXPECT_DOUBLE_EQ(FindJumpItem(doc, {300.5, 400, 1}, prevAnnot), 300.2);
}

TEST_F(ViewJumpsTest, CentringOnAnEvent)
{
    EXPECT_DOUBLE_EQ(CentredStartFor(10.0, 100.0), 0.0);   // 10 ms into the recording: start 0
    EXPECT_DOUBLE_EQ(CentredStartFor(500.0, 100.0), 450.0);
}

}   // namespace
