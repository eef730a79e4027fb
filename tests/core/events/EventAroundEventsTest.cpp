// Evoked event counts and the integration of a trace around events: boundary cases on small
// documents, and evoked counts on a real recording against a hand count. The document's event
// members that the analyses share (finding, moving, copying, ranges, samples to an array, the
// five-number summary).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "EventTestDoc.h"
#include "doc/EventStats.h"
#include "events/analysis/EventIntegrateCalc.h"
#include "events/analysis/EvokedCount.h"
#include "support/Fixtures.h"

TEST(EvokedCount, WindowBoundsAndTruncation)
{
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(1000, 1.0);
    // Stimuli (channel b) at 100, 200 and 230 ms; responses (channel a) at 100 (the stimulus itself),
    // 150, 200 (the next stimulus's start), 210 and 330 (exactly 100 ms after the last stimulus).
    PutEvents(*doc, 1, {{100, 101}, {200, 201}, {230, 231}});
    PutEvents(*doc, 0, {{100, 101}, {150, 151}, {200, 201}, {210, 211}, {330, 331}});
    // Search 150 ms. With truncation each window ends at the next stimulus, and a response at exactly
    // that start still counts for the current one. Without it the first window takes 150, 200 and
    // 210, and each response is counted once only, so the last stimulus has none left.
    EXPECT_EQ(CountEvokedEvents(*doc, 0, 1, 150.0, true), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(CountEvokedEvents(*doc, 0, 1, 150.0, false), (std::vector<int>{3, 1, 0}));
    // A response at the stimulus is not counted, one at the window's end (330 = 230 + 100) is.
    EXPECT_EQ(EvokedCountText(*doc, 0, 1, 100.0, true), "Base ID\tCount\r\n1\t2\r\n2\t1\r\n3\t1\r\n");
    EXPECT_EQ(EvokedCountText(*doc, 5, 1, 100.0, true), "No events in selected event channel\r\n");
    EXPECT_EQ(EvokedCountText(*doc, 5, 6, 100.0, true),
              "No events in selected event channel\r\nNo events in selected base channel\r\n");
}

TEST(EvokedCount, MagneticStimuliAfterEachHReflexStimulusOfARealRecording)
{
    SKM_REQUIRE_FIXTURES();
    CFileOpeningHost host;
    bool opened = false;
    CDataDoc* doc = host.FindOrCreateDocument(skmtest::FixturesDir() + "/smr/physiology.smr", &opened);
    ASSERT_NE(doc, nullptr);
    // Channel a: "Magnet" (10 events), channel b: "Hreflex" (20). Hand count from the event times the
    // fixture's reference (neo 0.11.1) lists: a magnetic stimulus follows the H-reflex stimuli 3, 5, 6,
    // 7, 11 to 15 and 18, each about 1 ms later; none of the others has one within 100 ms.
    ASSERT_EQ(doc->GetNumEvents(0), 10);
    ASSERT_EQ(doc->GetNumEvents(1), 20);
    const std::vector<int> expected = {0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(CountEvokedEvents(*doc, 0, 1, 100.0, true), expected);
    host.CloseTempDocument(doc);
}

TEST(EventIntegrate, DefaultWindowSumsEightySamplesOfTheFirstEvent)
{
    CScriptedHost host;
    // A ramp v[k] = k at 0.1 ms; events at 100 and 300.
    std::vector<float> ramp(1000);
    for (int k = 0; k < 1000; ++k) ramp[std::size_t(k)] = float(k);
    CArrayDoc doc({ramp}, 0.1);
    PutEvents(doc, 0, {{100, 110}, {300, 310}});
    const cIntegrateSweeps one = ReadIntegrateSweeps(doc, 0, 0, 0, 1, 0.0, 10.0);
    ASSERT_EQ(one.average.size(), 100u);
    // Samples 10 to 89 of the window from sample 100: sum of 110 .. 189 = 11960.
    const cIntegral r = IntegrateAverage(doc, one.average, 1.0, 8.0, 0.0f);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.i0, 10);
    EXPECT_EQ(r.i1, 90);
    EXPECT_FLOAT_EQ(r.sum, 11960.0f);
    // Two sweeps average 200 .. 299; a count beyond the events left is reduced.
    const cIntegrateSweeps two = ReadIntegrateSweeps(doc, 0, 0, 0, 5, 0.0, 10.0);
    EXPECT_EQ(two.sweeps.size(), 2u);
    EXPECT_FLOAT_EQ(two.average[0], 200.0f);
    // Relative to a baseline of 200 the first 10 samples sum to 0 + 1 + ... + 9.
    EXPECT_FLOAT_EQ(IntegrateAverage(doc, two.average, 0.0, 1.0, 200.0f).sum, 45.0f);
}

TEST(EventIntegrate, WindowsOutsideTheDataAndEmptyRegions)
{
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(200, 1.0);
    PutEvents(*doc, 0, {{5, 6}, {195, 196}});
    // Before the start: read from sample 0 and counted; past the end: NaN.
    const cIntegrateSweeps before = ReadIntegrateSweeps(*doc, 0, 0, 0, 1, -10.0, 20.0);
    EXPECT_EQ(before.beforeStart, 1);
    const cIntegrateSweeps after = ReadIntegrateSweeps(*doc, 0, 0, 1, 1, 0.0, 20.0);
    ASSERT_EQ(after.average.size(), 20u);
    EXPECT_TRUE(std::isnan(after.average[10]));
    // A window of fewer than two samples gives no sweeps; a region ending before it starts no sum.
    EXPECT_TRUE(ReadIntegrateSweeps(*doc, 0, 0, 0, 1, 0.0, 1.0).average.empty());
    const cIntegrateSweeps w = ReadIntegrateSweeps(*doc, 0, 0, 0, 1, 0.0, 20.0);
    EXPECT_FALSE(IntegrateAverage(*doc, w.average, 19.5, 5.0, 0.0f).ok);
    // A region reaching past the window ends at its last sample.
    const cIntegral r = IntegrateAverage(*doc, w.average, 10.0, 30.0, 0.0f);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.i1, 19);
}

TEST(DocumentEventMembers, FindMoveCopyAndRangesWithTheLockRespected)
{
    CScriptedHost host;
    std::vector<float> ramp(100);
    for (int k = 0; k < 100; ++k) ramp[std::size_t(k)] = float(k);
    CArrayDoc doc({ramp}, 1.0);
    PutEvents(doc, 0, {{10, 12}, {20, 25}, {40, 41}});
    // Strictly after: an event starting at the position is passed over.
    EXPECT_EQ(doc.FindEventAfter(0, 20, 0), 2);
    EXPECT_EQ(doc.FindEventAfter(0, 19, 0), 1);
    EXPECT_EQ(doc.FindEventAfter(0, 40, 0), -1);
    // Gaps 8 and 15, durations 2, 5 and 1: (largest, smallest); nothing to measure gives (0, INT_MAX).
    EXPECT_EQ(doc.GetEventGapRange(0), std::make_pair(15, 8));
    EXPECT_EQ(doc.GetEventDurationRange(0), std::make_pair(5, 1));
    EXPECT_EQ(doc.GetEventGapRange(4), std::make_pair(0, INT_MAX));
    // Ends moved in place; copies appended.
    EXPECT_TRUE(doc.SetEventStart(0, 1, 18));
    EXPECT_TRUE(doc.SetEventEnd(0, 1, 30));
    EXPECT_TRUE(doc.CopyEvents(0, 3));
    EXPECT_EQ(TableOf(doc, 3), (CTable{{10, 12}, {18, 30}, {40, 41}}));
    // A locked channel changes nothing and its refusal writes no history.
    doc.GetEventChan(3)->SetLocked(true);
    const std::string history = doc.GetHistoryText();
    EXPECT_FALSE(doc.SetEventStart(3, 0, 5));
    EXPECT_FALSE(doc.CopyEvents(0, 3));
    EXPECT_EQ(TableOf(doc, 3), (CTable{{10, 12}, {18, 30}, {40, 41}}));
    EXPECT_EQ(doc.GetHistoryText(), history);
    // Samples from the read position, NaN past the end; nothing read with skip.
    double v[4] = {-1, -1, -1, -1};
    doc.SetReadPosition(98);
    doc.GetSamplesToArray(0, 3, v, false);
    EXPECT_EQ(v[0], 98.0);
    EXPECT_EQ(v[1], 99.0);
    EXPECT_TRUE(std::isnan(v[2]));
    doc.GetSamplesToArray(0, 4, v, true);
    EXPECT_EQ(v[3], -1.0);
}

TEST(DocumentEventMembers, FiveNumberSummary)
{
    const struct {
        std::vector<int> values;
        std::array<int, 5> summary;
    } cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4, 4}},
        {{}, {0, 0, 0, 0, 0}},
        {{7}, {7, 7, 7, 7, 7}},
        {{9, 1, 5, 3, 7, 2, 8, 4}, {1, 3, 5, 8, 9}},
    };
    for (const auto& c : cases) EXPECT_EQ(FiveNumberSummary(c.values), c.summary);
}
