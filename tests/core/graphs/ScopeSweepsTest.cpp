// The event-triggered scope's sweeps on a small generated document: sample counts and offsets on
// the sample grid, the sequence selection, sweep samples against the document's own values (also
// near the file's start and end), event colours and tags, averages and the +/- average by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "AnalysisDocTest.h"
#include "scopes/ScopeSweeps.h"

namespace {

constexpr COLORREF kScopeRed = 0x0000FF;
constexpr COLORREF kScopeBlue = 0xFF0000;

// Trace 0: sample i has value i; trace 1: -2 i. 1,000 samples at 0.125 ms.
std::unique_ptr<CGraphsArrayDoc> ScopeRampDoc()
{
    auto doc = std::make_unique<CGraphsArrayDoc>(
        std::vector<std::vector<float>>{SamplesOf(1000, [](int i) { return i; }), SamplesOf(1000, [](int i) { return -2 * i; })},
        0.125);
    return doc;
}

void AddScopeEvent(CDataDoc& doc, int chan, int start, COLORREF colour, int tag = 0)
{
    doc.GetEventChan(chan)->AddEvent(std::make_unique<CEventSK>(start, start + 4, 0.0f, tag, colour));
}

TEST(ScopeSweeps, SampleCountsAndOffsetsOnTheSampleGrid)
{
    EXPECT_EQ(ScopeSweepSamples(3.0, 0.125), 25);   // 24 intervals + 1
    EXPECT_EQ(ScopeSweepSamples(3.1, 0.125), 25);   // 24.8 truncated
    EXPECT_EQ(ScopeSweepSamples(0.05, 0.125), 1);   // shorter than an interval: one sample
    // The longest duration the view accepts holds to the largest count instead of overflowing.
    EXPECT_EQ(ScopeSweepSamples(1e12, 0.125), std::numeric_limits<int>::max());
    EXPECT_EQ(ScopeSweepSamples(1e12, 1e-3), std::numeric_limits<int>::max());
    EXPECT_EQ(ScopeSweepOffset(-0.0625, 0.125), -1);   // half away from zero
    EXPECT_EQ(ScopeSweepOffset(0.0625, 0.125), 1);
    EXPECT_EQ(ScopeSweepOffset(-1.0, 0.125), -8);
    // Colours by place in the sequence: 5 sweeps spread over the map, one sweep at its start.
    const int expected[] = {0, 63, 127, 191, 255};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(ScopeSequenceColourIndex(k, 5), expected[k]);
    EXPECT_EQ(ScopeSequenceColourIndex(0, 1), 0);
}

TEST(ScopeSweeps, SequenceSelection)
{
    struct Case {
        int n, start, count, nth;
        std::vector<int> expected;
    } cases[] = {
        {8, 3, -1, 2, {2, 4, 6}},                        // event numbers 3, 5, 7
        {10, 1, 25, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // fewer events than asked for
        {10, 4, 3, 1, {3, 4, 5}},
        {10, 10, -1, 5, {9}},
        {5, 2, 0, 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectSequenceSweeps(c.n, c.start, c.count, c.nth), c.expected) << c.start << " " << c.nth;
}

TEST(ScopeSweeps, SweepsHoldTheDocumentSamplesAroundEachEvent)
{
    auto doc = ScopeRampDoc();
    AddScopeEvent(*doc, 0, 100, kScopeRed);
    AddScopeEvent(*doc, 0, 200, kScopeBlue, 1);
    AddScopeEvent(*doc, 0, 300, kScopeRed);
    CScopeSweeps sw;
    // 3 ms from 1 ms before each event: 25 samples from event start - 8.
    ASSERT_TRUE(sw.Gather(*doc, 0, {0, 1, 2}, ScopeSweepSamples(3.0, 0.125), ScopeSweepOffset(-1.0, 0.125)));
    ASSERT_EQ(sw.NumSweeps(), 3);
    EXPECT_EQ(sw.NumTraces(), 2);
    ASSERT_EQ(sw.NumSamples(), 25);
    EXPECT_FALSE(sw.FirstSweepBeforeStart());
    EXPECT_FLOAT_EQ(sw.Sweep(0, 0)[0], 92.0f);
    EXPECT_FLOAT_EQ(sw.Sweep(0, 0)[24], 116.0f);
    EXPECT_FLOAT_EQ(sw.Sweep(1, 0)[8], 200.0f);   // the trigger sample
    EXPECT_FLOAT_EQ(sw.Sweep(2, 1)[10], -2.0f * 302.0f);
    // Colours in first-seen order and the sweeps of each; tags.
    EXPECT_EQ(sw.EventColours(), (std::vector<COLORREF>{kScopeRed, kScopeBlue}));
    EXPECT_EQ(sw.SweepsByColour(), (std::vector<std::vector<int>>{{0, 2}, {1}}));
    EXPECT_EQ(sw.Colour(1), kScopeBlue);
    EXPECT_EQ(sw.Tag(0), 0);
    EXPECT_EQ(sw.Tag(1), 1);

    // Average of 92+j, 192+j, 292+j: 192+j, s.d. 100 (sample, n - 1); trace 1 twice that.
    std::vector<float> mean, sd;
    EXPECT_EQ(AverageScopeSweeps(sw, 0, {0, 1, 2}, mean, sd), 3);
    EXPECT_FLOAT_EQ(mean[0], 192.0f);
    EXPECT_FLOAT_EQ(mean[24], 216.0f);
    EXPECT_NEAR(sd[5], 100.0f, 1e-3);
    AverageScopeSweeps(sw, 1, {0, 1, 2}, mean, sd);
    EXPECT_FLOAT_EQ(mean[0], -384.0f);
    EXPECT_NEAR(sd[0], 200.0f, 1e-3);
    // One sweep: no s.d.
    EXPECT_EQ(AverageScopeSweeps(sw, 0, {1}, mean, sd), 1);
    EXPECT_FLOAT_EQ(mean[3], 195.0f);
    EXPECT_FLOAT_EQ(sd[3], -1.0f);

    // +/- average of three sweeps: (sweep 0 - sweep 1) / 2 = -50, the third left out.
    std::vector<float> pm;
    EXPECT_EQ(PlusMinusScopeAverage(sw, 0, {0, 1, 2}, pm), 2);
    EXPECT_FLOAT_EQ(pm[0], -50.0f);
    EXPECT_FLOAT_EQ(pm[24], -50.0f);
    // A single sweep is taken as it is.
    EXPECT_EQ(PlusMinusScopeAverage(sw, 0, {2}, pm), 0);
    EXPECT_FLOAT_EQ(pm[0], 292.0f);

    // The highlighted sweep is any event of the channel, read as a sweep.
    sw.LoadHighlight(*doc, 0, 1, ScopeSweepOffset(-1.0, 0.125));
    ASSERT_NE(sw.Highlight(0), nullptr);
    EXPECT_FLOAT_EQ(sw.Highlight(0)[0], 192.0f);
    EXPECT_FLOAT_EQ(sw.Highlight(1)[1], -386.0f);
    sw.LoadHighlight(*doc, 0, -1, 0);
    EXPECT_EQ(sw.Highlight(0), nullptr);
    EXPECT_DOUBLE_EQ(ScopeInitialMean(sw.Sweep(0, 0), 4), 93.5);
}

TEST(ScopeSweeps, SweepsAtTheFilesStartAndEnd)
{
    auto doc = ScopeRampDoc();
    AddScopeEvent(*doc, 0, 3, kScopeRed);     // 8 samples before it start 5 before the recording
    AddScopeEvent(*doc, 0, 990, kScopeRed);   // runs past the last sample (999)
    CScopeSweeps sw;
    ASSERT_TRUE(sw.Gather(*doc, 0, {0, 1}, 25, -8));
    EXPECT_TRUE(sw.FirstSweepBeforeStart());
    const float* first = sw.Sweep(0, 1);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(first[j], 0.0f) << j;
    EXPECT_FLOAT_EQ(first[5], 0.0f);   // document sample 0
    EXPECT_FLOAT_EQ(first[6], -2.0f);
    EXPECT_FLOAT_EQ(first[24], -38.0f);
    const float* last = sw.Sweep(1, 0);
    EXPECT_FLOAT_EQ(last[0], 982.0f);
    EXPECT_FLOAT_EQ(last[17], 999.0f);
    EXPECT_TRUE(std::isnan(last[18]));
    EXPECT_TRUE(std::isnan(last[24]));
    // A sweep wholly before the recording is all zeros.
    ASSERT_TRUE(sw.Gather(*doc, 0, {0}, 4, -100));
    for (int j = 0; j < 4; ++j) EXPECT_EQ(sw.Sweep(0, 0)[j], 0.0f);
}

TEST(ScopeSweeps, SweepsLongerThanTheMachineHoldsAreRefusedAtOnce)
{
    auto doc = ScopeRampDoc();
    AddScopeEvent(*doc, 0, 100, kScopeRed);
    CScopeSweeps sw;
    ASSERT_TRUE(sw.Gather(*doc, 0, {0}, 25, 0));
    const unsigned before = sw.Generation();
    // 100 sweeps of 2 traces of 2^31 - 1 samples (1.7 TB): refused before any is asked for.
    EXPECT_FALSE(sw.Gather(*doc, 0, std::vector<int>(100, 0), ScopeSweepSamples(1e12, 0.125), 0));
    EXPECT_FALSE(sw.HasData());
    EXPECT_NE(sw.Generation(), before);   // what was worked out of the old sweeps is stale
}

TEST(ScopeSweeps, ColourLayersOrderTheSweepsAndTheAveragedGroups)
{
    constexpr COLORREF kScopeGreen = 0x00FF00;
    auto doc = ScopeRampDoc();
    // Sweeps 0 and 2 red (A), 1 blue (B), 3 green.
    AddScopeEvent(*doc, 0, 100, kScopeRed);
    AddScopeEvent(*doc, 0, 200, kScopeBlue);
    AddScopeEvent(*doc, 0, 300, kScopeRed);
    AddScopeEvent(*doc, 0, 400, kScopeGreen);
    CScopeSweeps sw;
    ASSERT_TRUE(sw.Gather(*doc, 0, {0, 1, 2, 3}, 5, 0));
    ASSERT_EQ(sw.EventColours(), (std::vector<COLORREF>{kScopeRed, kScopeBlue, kScopeGreen}));
    // Red chosen in the first and third lists, blue in the second: the third list fixes red's
    // place, so blue is the top layer.
    const int lists[5] = {0, 1, 0, -1, -1};
    const std::vector<COLORREF> layers = ScopeLayerColoursFromLists(sw.EventColours(), lists);
    ASSERT_EQ(layers, (std::vector<COLORREF>{kScopeRed, kScopeBlue}));
    struct Case {
        int colourMode, layering;
        std::vector<int> order;
    } cases[] = {
        {2, 0, {0, 1, 2, 3}}, {2, 1, {3, 2, 1, 0}},
        {2, 2, {3, 0, 2, 1}},   // the green one first, then red, blue on top
        {2, 3, {0, 2, 1}},      // only the layers
        {0, 3, {0, 1, 2, 3}},   // layers count only with colours from the events
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScopeLayerOrder(sw, c.colourMode, c.layering, layers), c.order) << c.colourMode << " " << c.layering;
    EXPECT_FALSE(ScopeSweepInLayers(sw, 3, 2, 3, layers));
    EXPECT_TRUE(ScopeSweepInLayers(sw, 3, 2, 2, layers));
    EXPECT_TRUE(ScopeSweepInLayers(sw, 3, 1, 3, layers));
    // Averaged groups: the colours not layered first, then the layers; layering 3 only the layers.
    const auto groups = ScopeAverageGroups(sw, 2, 2, layers);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].colour, kScopeGreen);
    EXPECT_EQ(groups[1].sweeps, (std::vector<int>{0, 2}));
    EXPECT_EQ(groups[2].colour, kScopeBlue);
    EXPECT_EQ(ScopeAverageGroups(sw, 2, 3, layers).size(), 2u);
    const auto one = ScopeAverageGroups(sw, 1, 3, layers);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].sweeps, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ScopeSweeps, TextOfSweepsAndOfAnAverage)
{
    auto doc = ScopeRampDoc();
    AddScopeEvent(*doc, 0, 10, kScopeRed);
    AddScopeEvent(*doc, 0, 20, kScopeRed);
    AddScopeEvent(*doc, 0, 40, kScopeRed);
    CScopeSweeps sw;
    ASSERT_TRUE(sw.Gather(*doc, 0, {0, 1, 2}, 4, 0));
    EXPECT_EQ(ScopeSweepsText(sw, 1), "sweep: 1\tsweep: 2\tsweep: 3\t\n"
                                      "-20.000000\t-40.000000\t-80.000000\t\n"
                                      "-22.000000\t-42.000000\t-82.000000\t\n"
                                      "-24.000000\t-44.000000\t-84.000000\t\n"
                                      "-26.000000\t-46.000000\t-86.000000\t\n");
    std::vector<float> mean, sd, pm;
    ASSERT_EQ(AverageScopeSweeps(sw, 0, {0, 1, 2}, mean, sd), 3);
    ASSERT_EQ(PlusMinusScopeAverage(sw, 0, {0, 1, 2}, pm), 2);
    // Means 23.333333 + j, s.d. of {10, 20, 40} = 15.275252 (numpy std ddof=1); +/-: (10 - 20) / 2.
    EXPECT_EQ(ScopeAverageText(mean, sd, true, nullptr).substr(0, 33), "average\ts.d.\n23.333334\t15.275252\n");
    EXPECT_EQ(ScopeAverageText(mean, sd, false, nullptr).substr(0, 19), "average\t\n23.333334\n");
    EXPECT_EQ(ScopeAverageText(mean, sd, false, &pm).substr(0, 41), "average\t\t+/-average\n23.333334\t\t-5.000000\n");
}

TEST(ScopeSweeps, AnEmptyChannelGivesNoSweeps)
{
    auto doc = ScopeRampDoc();
    CScopeSweeps sw;
    ASSERT_TRUE(sw.Gather(*doc, 0, {}, 25, -8));
    EXPECT_FALSE(sw.HasData());
    EXPECT_EQ(sw.NumSweeps(), 0);
    EXPECT_TRUE(sw.EventColours().empty());
    sw.LoadHighlight(*doc, 0, 0, 0);
    EXPECT_EQ(sw.Highlight(0), nullptr);
}

}   // namespace
