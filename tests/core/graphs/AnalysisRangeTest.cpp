// Analysis regions and time windows on a small document (1,000 samples at 0.1 ms): the regions of
// each mode, the events wholly inside them (also after an event that overruns the region), the time
// window's sample and event ranges, the document's time look-ups and the view centring of a click.
#include <gtest/gtest.h>

#include "AnalysisDocTest.h"
#include "graphs/AnalysisRegion.h"
#include "graphs/AnalysisTimeWindow.h"

namespace {
std::unique_ptr<CGraphsArrayDoc> SmallDoc()
{
    auto doc = std::make_unique<CGraphsArrayDoc>(std::vector<std::vector<float>>{SamplesOf(1000, [](int i) { return i; })});
    // Channel 0: the events the region tests look at; channel 2: two gate events.
    doc->PutEvents(0, {{90, 110}, {100, 150}, {180, 210}, {190, 199}, {300, 310}});
    doc->PutEvents(2, {{80, 200}, {290, 320}});
    return doc;
}
} // namespace

TEST(AnalysisRegion, RegionsOfEachMode)
{
    auto doc = SmallDoc();
    struct Case {
        const char* name;
        SAnalysisRegionSettings s;
        double viewStart, viewEnd;
        std::vector<SAnalysisRegion> regions;
    };
    const Case cases[] = {
        {"whole file", {0, 0, 100, 2}, 10, 20, {{0, 1000}}},
        {"visible screen 10..20 ms", {1, 0, 100, 2}, 10, 20, {{100, 101}}},
        {"visible screen without a view", {1, 0, 100, 2}, -1, -1, {}},
        {"user time 5 ms for 0 ms: one sample", {2, 5, 0, 2}, 10, 20, {{50, 1}}},
        {"user time 5 ms for 10 ms", {2, 5, 10, 2}, 10, 20, {{50, 101}}},
        {"gate channel", {3, 0, 100, 2}, 10, 20, {{80, 120}, {290, 30}}},
        {"gate channel without events", {3, 0, 100, 5}, 10, 20, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildAnalysisRegions(*doc, c.s, c.viewStart, c.viewEnd), c.regions) << c.name;
}

TEST(AnalysisRegion, EventsWhollyInside)
{
    auto doc = SmallDoc();
    // Region 100..200: (90,110) starts before it, (180,210) overruns its end; (190,199) after the
    // overrunning event lies wholly inside and is taken.
    EXPECT_EQ(EventsWhollyInRegion(*doc, 0, {100, 100}), (std::vector<int>{1, 3}));
    // A zero-duration user span is one sample long: only an event from 100 to at most 101.
    EXPECT_TRUE(EventsWhollyInRegion(*doc, 0, {100, 1}).empty());
    // Gate regions overlap nothing here; event 4 (300..310) lies in the second gate region.
    SRegionEvents ev;
    GatherRegionEvents(*doc, {{80, 120}, {290, 30}}, 0, -1, ev);
    EXPECT_EQ(ev.evIdx1, (std::vector<int>{0, 1, 3, 4}));
    ASSERT_EQ(ev.rgnEvIdx1.size(), 2u);
    EXPECT_EQ(ev.rgnEvIdx1[1], (std::vector<int>{4}));
    EXPECT_TRUE(ev.evIdx2.empty());
    EXPECT_EQ(ev.rgnEvIdx2.size(), 2u);
    // An event inside two overlapping regions is listed once per region.
    GatherRegionEvents(*doc, {{0, 400}, {290, 30}}, 0, 2, ev);
    EXPECT_EQ(ev.evIdx1, (std::vector<int>{0, 1, 2, 3, 4, 4}));
    EXPECT_EQ(ev.evIdx2, (std::vector<int>{0, 1, 1}));
    // No regions (a gate channel without events): empty lists.
    GatherRegionEvents(*doc, {}, 0, 2, ev);
    EXPECT_TRUE(ev.evIdx1.empty());
    EXPECT_TRUE(ev.rgnEvIdx1.empty());
}

TEST(AnalysisTimeWindow, SampleAndTimeRanges)
{
    auto doc = SmallDoc();
    CAnalWndRange w;
    struct Case {
        int mode;
        float start, end;
        double vs, ve;
        std::pair<int, int> samples;
    };
    const Case cases[] = {
        {0, 0, 100, 10, 20, {0, 1000}},
        {1, 0, 100, 10, 20, {100, 201}},
        {1, 0, 100, -1, -1, {0, 0}},       // no view: nothing, and never a negative sample
        {2, 10, 20, -1, -1, {100, 201}},   // 101 points, the end sample included
        {3, 10, 20, 10, 20, {-1, -1}},
    };
    for (const Case& c : cases) {
        w.m_nMode = c.mode;
        w.m_fStart = c.start;
        w.m_fEnd = c.end;
        EXPECT_EQ(w.GetSampleRange(*doc, c.vs, c.ve), c.samples) << "mode " << c.mode << " view " << c.vs;
    }
    w.m_nMode = 0;
    EXPECT_EQ(w.GetTimeRange(*doc, 10, 20), std::make_pair(0.0f, float(doc->GetDuration())));
    w.m_nMode = 1;
    EXPECT_EQ(w.GetTimeRange(*doc, 10, 20), std::make_pair(10.0f, 20.0f));
}

TEST(AnalysisTimeWindow, EventRanges)
{
    auto doc = SmallDoc();
    CAnalWndRange w;
    w.m_nMode = 0;
    EXPECT_EQ(w.GetEventRange(*doc, 0, -1, -1), std::make_pair(0, 4));
    w.m_nMode = 2;
    // 22 .. 28 ms lies between events 3 and 4: last one below first.
    w.m_fStart = 22.0f;
    w.m_fEnd = 28.0f;
    EXPECT_EQ(w.GetEventRange(*doc, 0, -1, -1), std::make_pair(4, 3));
    // After the last event's start: first -1, last = the last event ending by 35 ms.
    w.m_fStart = 30.5f;
    w.m_fEnd = 35.0f;
    EXPECT_EQ(w.GetEventRange(*doc, 0, -1, -1), std::make_pair(-1, 4));
    // Truncation against rounding: 10.96 ms is sample 109 truncated (event 0 ends at 110, later),
    // 110 rounded.
    w.m_fStart = 0.0f;
    w.m_fEnd = 10.96f;
    EXPECT_EQ(w.GetEventRange(*doc, 0, -1, -1).second, -1);
    EXPECT_EQ(w.GetDocEventRange(*doc, 0, -1, -1).second, 0);
    // The scan for the last event stops at the first that ends later.
    EXPECT_EQ(FindLastEventEndingByTime(*doc, 0, 20.0), 1);
    EXPECT_EQ(FindLastEventEndingByTime(*doc, 0, 10.0), -1);
    EXPECT_EQ(FindEventAtOrAfterTime(*doc, 0, 18.5), 3);
    EXPECT_EQ(FindEventAtOrAfterTime(*doc, 0, 31.0), -1);
}

TEST(AnalysisRegion, ClickCentresTheView)
{
    EXPECT_DOUBLE_EQ(CentredViewStart(1000.0, 100.0), 950.0);
    EXPECT_DOUBLE_EQ(CentredViewStart(10.0, 100.0), 0.0);
}
