// Event-channel functions, statistics helpers and trace searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "DocTestUtil.h"
#include "doc/EventFunctions.h"
#include "doc/EventStats.h"
#include "doc/TraceSearch.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"


TEST(EventStats, MediansAndSpreads)
{
    // An even count averages the two middle values, (2 + 3) / 2; an odd count takes the middle
    // one.
    EXPECT_EQ(Median(std::vector<float>{4, 1, 3, 2}), 2.5f);
    EXPECT_EQ(Median(std::vector<float>{5, 1, 3}), 3.0f);
    EXPECT_EQ(Median(std::valarray<double>{7.0, -1.0}), 3.0);
    // The fixed seed makes the values repeatable. A full sort serves as the reference: with 40
    // values the middle pair is at 19 and 20.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-10, 10);
    std::vector<float> forty(40);
    for (float& x : forty)
        x = u(rng);
    std::vector<float> sorted = forty;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Median(forty), (sorted[19] + sorted[20]) / 2);

    // The median starts at -1 so that the check shows it was written. A valarray takes the value
    // first and the count second, so this one holds seven 3s.
    float median = -1;
    EXPECT_EQ(RobustSD(std::valarray<float>(3.0f, 7), median), 0.0f);
    EXPECT_EQ(median, 3.0f);
    // Four of the five values equal the median, so the median absolute deviation is zero and the
    // mean absolute deviation is used in its place.
    EXPECT_FLOAT_EQ(RobustSD(std::valarray<float>{1, 1, 1, 1, 5}, median), 1.0f);   // (4 / 5) / 0.8
    // The deviations from 3 are 2, 1, 0, 1 and 97, whose median is 1, so the outlier has no pull
    // on the result.
    const auto mr = MedianAndRobustSD({1, 2, 3, 4, 100});
    EXPECT_EQ(mr.first, 3.0f);
    EXPECT_FLOAT_EQ(mr.second, 1.0f / 0.6745f);
    EXPECT_EQ(MedianAndMAD({1, 2, 3, 4, 100}), std::make_pair(3.0f, 1.0f));

    double mean, sd;
    // The squared deviations from 5 add up to 32 and are divided by 7, one less than the count. A
    // single value would make that divisor zero; the result is then 0.
    MeanAndSD(std::vector<float>{2, 4, 4, 4, 5, 5, 7, 9}, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 5.0);
    EXPECT_NEAR(sd, std::sqrt(32.0 / 7), 1e-12);
    const int one = 3;
    MeanAndSD(&one, 1, mean, sd);
    EXPECT_EQ(sd, 0.0);

    std::valarray<float> p{5, 1, 4, 2, 3};
    EXPECT_EQ(PercentileInPlace(p, 0.5), 3.0f);
    EXPECT_EQ(PercentileInPlace(p, 0.0), 1.0f);
    // Ranks start at 1, and the two 20s share ranks 3 and 4 as 3.5.
    const std::valarray<double> r = RankWithTies({10, 20, 20, 5});
    EXPECT_EQ(std::vector<double>(std::begin(r), std::end(r)), (std::vector<double>{2, 3.5, 3.5, 1}));
    // The pair is the first index of the run and the index just past it, so a run up to the last
    // element ends at the size of the input.
    EXPECT_EQ(FindRunAtOrBelow({5, 1, 0, 7, 0}, 0, 1), std::make_pair(1, 3));
    EXPECT_EQ(FindRunAtOrBelow({5, 1, 0, 7, 0}, 3, 1), std::make_pair(4, 5));
    EXPECT_EQ(FindRunAtOrBelow({5, 7}, 0, 1), std::make_pair(-1, -1));
    EXPECT_FLOAT_EQ(RegressionSlope({0, 1, 2, 3}, {1, 3, 5, 7}), 2.0f);
    EXPECT_FLOAT_EQ(SlopeAgainstIndex({1, 3, 5, 7}), 2.0f);
    // The old 99 must be gone afterwards. The return value counts the unreadable x as a field, so
    // it can exceed the number of values stored.
    std::vector<double> nums{99};
    EXPECT_EQ(ParseNumberList("1, x  3", ", ", nums), 3);
    EXPECT_EQ(nums, (std::vector<double>{1, 3}));
    EXPECT_EQ(Quartiles({}), (std::vector<int>(5, 0)));
    EXPECT_EQ(Quartiles({7}), (std::vector<int>(5, 7)));
    EXPECT_EQ(Quartiles({8, 1, 5, 3, 9, 2, 7, 4}), (std::vector<int>{1, 3, 5, 8, 9}));   // at 2, 4, 6 of the order
}

TEST(EventFunctions, TimesAndDurations)
{
    CEventChan ch;
    // Intervals run from start to start: 10 and 20 here, mean 15. A single event has no interval,
    // which is marked by an SD of -1.
    FillSpans(ch, {{0, 5}, {10, 12}, {30, 40}});
    double mean, sd;
    auto all = GetEventsInRange(ch, 0, 100, 0);
    ASSERT_EQ(all.size(), 3u);
    GetEventIntervalStats(all, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 15.0);
    EXPECT_NEAR(sd, 7.0711, 1e-4);
    GetEventIntervalStats({all[0]}, mean, sd);
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(sd, -1.0);
    GetEventDurationStats(all, mean, sd);
    EXPECT_NEAR(mean, 17.0 / 3, 1e-12);
    GetEventDurationStats({}, mean, sd);
    EXPECT_EQ(sd, -1.0);
    // An event must start and end within the range. The event 30-40 is left out of 31 to 100 too,
    // since it starts too early.
    EXPECT_EQ(GetEventsInRange(ch, 5, 35, 0).size(), 1u);   // from 10; 30-40 ends after 35
    EXPECT_TRUE(GetEventsInRange(ch, 31, 100, 0).empty());
    // The sorted durations are 2, 5 and 10; the quartile indexes 3/4, 6/4 and 9/4 are cut to 0, 1
    // and 2.
    EXPECT_EQ(GetEventDurationQuartiles(ch), (std::vector<int>{2, 2, 5, 10, 10}));
}

TEST(EventFunctions, TraceInsideEvents)
{
    CArrayReader doc(0.5, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}});
    CEventChan ch;
    // The end sample is not part of an event: 2-6 covers samples 2 to 5, and 8-8 covers none.
    FillSpans(ch, {{2, 6}, {8, 8}});
    ch.SetParentTrace(0);
    std::vector<float> v;
    // Trace -1 stands for the channel's parent trace, here 0; an explicit number, as in the robust
    // SD call below, overrides it.
    GetEventSamplesVector(doc, ch, 0, -1, v);
    EXPECT_EQ(v, (std::vector<float>{2, 3, 4, 5}));
    const auto ms = GetEventTraceMeanSD(doc, ch, 0, -1);
    EXPECT_DOUBLE_EQ(ms.first, 3.5);
    EXPECT_NEAR(ms.second, std::sqrt(5.0 / 3), 1e-12);
    EXPECT_EQ(GetEventTraceMedian(doc, ch, 0, -1), 3.5);
    EXPECT_EQ(GetEventTraceMedian(doc, ch, 1, -1), 0.0);   // no samples
    EXPECT_EQ(GetEventTraceMedianRobustSD(doc, ch, 0, 1), std::make_pair(5.0, 0.0));
    // With no parent set, -1 leads to no trace. Single-event functions then return a marker, and
    // the channel version returns no entries.
    CEventChan orphan;
    FillSpans(orphan, {{0, 4}});
    EXPECT_EQ(GetEventTraceMeanSD(doc, orphan, 0, -1), std::make_pair(0.0, -1.0));
    EXPECT_EQ(GetEventAutoRhythm(doc, orphan, 0, -1, 0), std::make_pair(0.0f, -1));
    std::vector<float> means, sds;
    GetChannelTraceMeanSD(doc, orphan, -1, means, sds);
    EXPECT_TRUE(means.empty());
    GetChannelTraceMedians(doc, ch, -1, means);
    // An event without samples still gets an entry, so the results stay in step with the event
    // indexes.
    EXPECT_EQ(means, (std::vector<float>{3.5f, 0.0f}));
    // The caller must provide room for one float per event. Durations are in time units: 4 samples
    // at 0.5 give 2.0.
    float out[2];
    EXPECT_EQ(GetEventDurArray(doc, ch, out), 2);
    EXPECT_EQ(out[0], 2.0f);
    ch.GetEvent(1)->SetValue(7.5f);
    GetEventVariableArray(ch, out);
    EXPECT_EQ(out[1], 7.5f);
}

TEST(EventFunctions, RhythmOfASine)
{
    // A sine of period 20 samples: the autocorrelation's first peak after its trough is at lag 20.
    std::vector<float> s(400);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(std::sin(2 * M_PI * double(i) / 20.0));
    CArrayReader doc(0.25, {s});
    CEventChan ch;
    FillSpans(ch, {{0, 400}});
    // The peak is reported as a lag in samples; the period function multiplies it by the sampling
    // interval, 20 * 0.25 = 5.
    const auto r = GetEventAutoRhythm(doc, ch, 0, 0, 0);
    EXPECT_EQ(r.second, 20);
    EXPECT_GT(r.first, 0.8f);
    EXPECT_DOUBLE_EQ(GetEventAutoRhythmPeriod(doc, ch, 0, 0, 0), 5.0);
}

TEST(EventFunctions, ChannelEdits)
{
    // A merged event takes the end of the later one, so 0-100 with 10-50 becomes 0-50. Events that
    // share a boundary merge, and a gap of one sample keeps them apart.
    struct MergeCase {
        Spans_t in, out;
    } merges[] = {
        {{{0, 100}, {10, 50}}, {{0, 50}}},
        {{{0, 100}, {100, 200}}, {{0, 200}}},
        {{{0, 100}, {101, 150}}, {{0, 100}, {101, 150}}},
        {{{0, 10}, {5, 20}, {15, 30}}, {{0, 30}}},
    };
    for (const auto& c : merges) {
        CEventChan ch;
        FillSpans(ch, c.in);
        ASSERT_TRUE(MergeOverlappingEvents(ch));
        EXPECT_EQ(Spans(ch), c.out);
    }
    // Events across a limit are clipped to it, those outside are removed, and 150-160 is left as
    // it was.
    CEventChan crop;
    FillSpans(crop, {{50, 120}, {150, 160}, {190, 250}, {300, 310}});
    ASSERT_TRUE(CropEventChannel(crop, 100, 200));
    EXPECT_EQ(Spans(crop), (Spans_t{{100, 120}, {150, 160}, {190, 200}}));
    CEventChan cropAll;
    FillSpans(cropAll, {{0, 10}, {300, 310}});
    CropEventChannel(cropAll, 100, 200);
    EXPECT_EQ(cropAll.GetNumEvents(), 0);

    // Run lengths alternate between valid and invalid, starting with valid. In the first list the
    // valid run is empty and makes no event, 10 samples are skipped, 5 give 10-15, 3 are skipped
    // and 7 give 18-25.
    CEventChan runs1, runs2, runs3;
    AddEventsForValidRuns(runs1, {0, 10, 5, 3, 7});
    EXPECT_EQ(Spans(runs1), (Spans_t{{10, 15}, {18, 25}}));
    AddEventsForValidRuns(runs2, {4, 2, 3});
    EXPECT_EQ(Spans(runs2), (Spans_t{{0, 4}, {6, 9}}));
    AddEventsForValidRuns(runs3, {12});
    EXPECT_EQ(Spans(runs3), (Spans_t{{0, 12}}));

    CEventChan colours;
    // Classes number the colours present in palette order, with colours outside the palette last:
    // red 0, green 1 and the other 2.
    for (COLORREF c : {0x00FF00u, 0x123456u, 0x0000FFu, 0x00FF00u})
        colours.AddEvent(std::make_unique<CEventSK>(0, 1, 0.0f, 0, c));
    EXPECT_EQ(GetEventColourClasses(colours), (std::vector<int>{1, 2, 0, 1}));

    CScriptedHost host;
    CEventChan locked;
    FillSpans(locked, {{0, 10}, {5, 20}});
    // A locked channel is refused by both edits, each with its own message, and the events stay as
    // they were.
    locked.SetLocked(true);
    EXPECT_FALSE(MergeOverlappingEvents(locked));
    EXPECT_FALSE(CropEventChannel(locked, 3, 4));
    EXPECT_EQ(Spans(locked), (Spans_t{{0, 10}, {5, 20}}));
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST(EventFunctions, AdjustEventToPeakLevels)
{
    //                          0  1  2  3  4  5  6  7  8  9 10 11
    CArrayReader doc(1.0, {{5, 3, 1, 0, 4, 8, 10, 6, 2, 1, 3, 4}});
    // Percentages run from trough to peak, separately for each flank. At 50 the rise level is
    // halfway from 0 to 10, and the fall level is 1 + 0.5 * 9 = 5.5.
    struct Case {
        float startPct, endPct;
        int start, end;
    } cases[] = {
        {0, 0, 3, 10},      // trough before (3), one after the trough after (9)
        {100, 100, 6, 7},   // the peak, and one after it
        {50, 50, 4, 9},     // rise reaches 5 at 5 (start 4); the fall is at or below 5.5 at 8 (end 9)
    };
    for (const Case& c : cases) {
        CEventSK ev(5, 6, 0.0f, 0, 0);
        ASSERT_TRUE(AdjustEventToPeakLevels(ev, doc, 0, c.startPct, c.endPct)) << c.startPct;
        EXPECT_EQ(ev.GetStart(), c.start) << c.startPct;
        EXPECT_EQ(ev.GetEnd(), c.end) << c.startPct;
    }
    // A trace that only rises has no peak to work from; the function returns false and leaves the
    // event alone.
    CEventSK flat(1, 2, 0.0f, 0, 0);
    CArrayReader rising(1.0, {{0, 1, 2, 3, 4, 5}});
    EXPECT_FALSE(AdjustEventToPeakLevels(flat, rising, 0, 0, 0));
    EXPECT_EQ(flat.GetStart(), 1);
}

TEST(TraceSearch, TurningPoints)
{
    // A turning point on a flat stretch is placed at its middle, rounded down: samples 2 to 4 give
    // 3, samples 1 and 2 give 1. The last sample of a trace is not a turn, as the final 4 in the
    // second row shows.
    struct Case {
        std::vector<float> s;
        TurningPoints peaks, troughs;
    } cases[] = {
        {{0, 1, 2, 2, 2, 1}, {{3, 2.0f}}, {}},
        {{0, 0, 3, 1, 4}, {{2, 3.0f}}, {{3, 1.0f}}},
        {{5, 4, 4, 6}, {}, {{1, 4.0f}}},   // a flat bottom of two: its first sample
        {{1, 2, 2, 3}, {}, {}},            // a level step is no turn
        {{7, 7, 7}, {}, {}},
    };
    for (const Case& c : cases) {
        CArrayReader doc(1.0, {c.s});
        TurningPoints peaks, troughs;
        FindPeaksAndTroughs(doc, 0, peaks, troughs, 0, -1, false, nullptr);
        EXPECT_EQ(peaks, c.peaks);
        EXPECT_EQ(troughs, c.troughs);
    }
}

TEST(TraceSearch, TurningPointQuestionAndCancel)
{
    // Each odd sample is a peak, so 250000 peaks are reached near sample 500000 of 1200000, about
    // 41.6 percent. Cancelling the question stops the search there and keeps the peaks found.
    std::vector<float> zigzag(1200000);
    for (std::size_t i = 0; i < zigzag.size(); ++i)
        zigzag[i] = float(i % 2);
    CArrayReader doc(1.0, {zigzag});
    CScriptedHost host;
    host.answers = {IDCANCEL};
    TurningPoints peaks, troughs;
    FindPeaksAndTroughs(doc, 0, peaks, troughs, 0, -1, true, nullptr);
    EXPECT_EQ(peaks.size(), 250000u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("You have found 250000 peaks and are 41.6", 0), 0u);
    // With the question turned off, the progress object is what stops the search. A count below
    // 100000 also shows that the earlier 250000 peaks were cleared.
    host.cancelAfterPolls = 2;
    auto progress = host.BeginProgress("Finding peaks", true);
    FindPeaksAndTroughs(doc, 0, peaks, troughs, 0, -1, false, progress.get());
    EXPECT_LT(peaks.size(), 100000u);
}

TEST(TraceSearch, NextTroughAndPeak)
{
    //                          0  1  2  3  4  5  6  7  8
    CArrayReader doc(1.0, {{1, 3, 5, 4, 2, 2, 3, 6, 5}});
    float mx, mn, v;
    // From 0 the trace rises to 5 at index 2 and falls to the flat 2s at 4 and 5. A flat trough is
    // reported at the first sample met, so the forward search gives 4 and the backward one 5.
    EXPECT_EQ(FindTroughAfterPeak(doc, 0, 0, &mx, &mn), 4);
    EXPECT_EQ(mx, 5.0f);
    EXPECT_EQ(mn, 1.0f);   // every sample passed, the starting one too
    EXPECT_EQ(FindTroughAfterPeak(doc, 6, 0, &mx, &mn), -1);   // the trace ends first
    EXPECT_EQ(FindPeakAfterTrough(doc, 2, 0, &v), 7);
    EXPECT_EQ(v, 6.0f);
    EXPECT_EQ(FindTroughBeforePeak(doc, 8, 0, &mx, &mn), 5);   // backwards: up to 7, down to the flat 5-4
    EXPECT_EQ(FindTroughBeforePeak(doc, 1, 0, &mx, &mn), -1);
    EXPECT_EQ(FindTroughBeforePeak(doc, 3, 0, &mx, &mn), -1);   // the start comes first
}

TEST(TraceSearch, WindowsAreasAndOctaves)
{
    CArrayReader doc(0.5, {{1, 1, 5, 5, 0, 0, 9, 1}});
    std::pair<int, int> w;
    // The pair holds the start of the smallest window, then that of the largest; the last argument
    // switches from sums to spreads. On a tie the earliest start is kept. A window longer than the
    // trace gives -1 twice.
    FindExtremeWindows(doc, w, 0, 2, 0, -1, nullptr, false);
    EXPECT_EQ(w, std::make_pair(4, 2));   // sums 2 6 10 5 0 9 10: first of the largest wins
    FindExtremeWindows(doc, w, 0, 2, 0, -1, nullptr, true);
    EXPECT_EQ(w, std::make_pair(0, 5));   // spreads 0 8 0 12.5 0 40.5 32
    FindExtremeWindows(doc, w, 0, 20, 0, -1, nullptr, false);
    EXPECT_EQ(w, std::make_pair(-1, -1));
    // The level 1.0 is taken off each sample before summing, and the sample at the end time is not
    // counted.
    EXPECT_FLOAT_EQ(GetTraceAreaRelative(doc, 1.0, 2.0, 0, 1.0f), (4 + 4) * 0.5f);   // samples 2 and 3
    // Half of 22 is 11, first reached by the running sum of 12 at index 3.
    EXPECT_EQ(FindHalfAreaPosition(doc, 0, 8, 0), 3);   // |total| 22; running 1 2 7 12
    EXPECT_EQ(FindHalfAreaPosition(doc, 5, 6, 0), 5);
    // The end time's sample is counted here: 3.5 at 0.5 per sample gives samples 0 to 7. The
    // result is the number of whole doublings, so 8 samples give 3, 7 give 2 and a single one
    // gives 0.
    EXPECT_EQ(GetNumOctaves(doc, 0.0, 0.0), 0);
    EXPECT_EQ(GetNumOctaves(doc, 0.0, 3.5), 3);   // 8 samples
    EXPECT_EQ(GetNumOctaves(doc, 0.0, 3.0), 2);   // 7 samples
}
