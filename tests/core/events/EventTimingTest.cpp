// Adjusting times, aligning on a crafted trace, durations and the time filter.
#include <gtest/gtest.h>

#include "events/edit/EventAdjustTimesSettings.h"
#include "events/edit/EventAlignSettings.h"
#include "events/edit/EventDurationSettings.h"
#include "events/edit/EventTimeFilterSettings.h"
#include "numerics/ProcessErrors.h"
#include "numerics/Random.h"
#include "EventTestDoc.h"

namespace {

// Runs the operations that shift, align, resize and merge or drop events on small in-memory
// documents, then compares the destination channel as a table of start and exclusive end samples.
// Settings hold times in milliseconds, which the document's sampling interval turns into samples.
// The helper routes time adjustments from channel 0 to channel 1, so the source table survives and
// one document can serve several runs. Warnings reach the scripted host, while failed operations
// write to the process error text, which outlives a single call and so is cleared around the
// checks that read it.
CEventAdjustTimesSettings AdjustSettings(int mode, float startParam, float endParam)
{
    CEventAdjustTimesSettings s;
    s.SetMode(mode);
    s.m_StartParam = startParam;
    s.m_EndParam = endParam;
    s.m_SourceChan = 0;
    s.m_DestChan = 1;
    return s;
}

}  // namespace

TEST(AdjustEventTimes, OffsetsAndTheirCorrections)
{
    CScriptedHost host;
    using M = CEventAdjustTimesSettings;
    struct cCase {
        const char* name;
        double dt;
        int mode;
        float startParam, endParam;
        CTable in, out;
        std::vector<std::string> messages;
    };
    // At 0.1 ms per sample, -5 ms is -50 samples: {20, 30} would start at -30, so it is moved to 0
    // and keeps its length of 10. Halves round away from zero: 1.25 / 0.5 = 2.5 gives 3, and -2.5
    // gives -3. In the relative mode the parameters are fractions of the event's duration: {100,
    // 110} with 0.5 and -0.5 would become {105, 105}, so the end is pushed to 106 and the
    // short-duration text appears.
    const cCase cases[] = {
        {"offset -5 ms", 0.1, M::kOffset, -5.0f, 0.0f, {{20, 30}, {100, 140}}, {{0, 10}, {50, 90}}, {kNegativeStartText}},
        {"offset half up", 0.5, M::kOffset, 1.25f, 0.0f, {{10, 20}}, {{13, 23}}, {}},
        {"offset half down", 0.5, M::kOffset, -1.25f, 0.0f, {{10, 20}}, {{7, 17}}, {}},
        {"start and end", 0.1, M::kStartEnd, -10.0f, 2.0f, {{30, 60}}, {{0, 80}}, {kNegativeStartText}},
        {"relative", 1.0, M::kRelative, 0.5f, -0.5f, {{100, 110}}, {{105, 106}}, {kShortDurationText}},
        {"relative grows", 1.0, M::kRelative, -0.25f, 0.25f, {{100, 120}}, {{95, 125}}, {}},
    };
    for (const cCase& c : cases) {
        // The host is shared by the cases, so messages left from the previous one would be
        // compared with this case's list.
        host.messages.clear();
        auto doc = CArrayDoc::Blank(1000, c.dt);
        PutEvents(*doc, 0, c.in);
        EXPECT_TRUE(AdjustEventTimes(*doc, AdjustSettings(c.mode, c.startParam, c.endParam))) << c.name;
        EXPECT_EQ(TableOf(*doc, 1), c.out) << c.name;
        std::vector<std::string> shown;
        for (const auto& m : host.messages) shown.push_back(m.text);
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_EQ(doc->GetEventChan(1)->GetEdited(), 1) << c.name;
    }
}

TEST(AdjustEventTimes, BatchModeShowsNothingAndJitterUsesTheSD)
{
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(100000, 1.0);
    CTable in;
    // Starts 100 samples apart, beginning at 1000, keep jitter with an S.D. of 5 from reaching
    // sample 0 or reordering neighbours, so index i still means the same event in both channels.
    for (int i = 0; i < 200; ++i) in.emplace_back(1000 + 100 * i, 1010 + 100 * i);
    PutEvents(*doc, 0, in);
    // With both offsets zero, the random part is the sole source of movement.
    auto s = AdjustSettings(CEventAdjustTimesSettings::kOffset, 0.0f, 0.0f);
    s.m_SD = 5.0f;
    s.SetBatchMode(1);
    // A fixed seed makes the statistical checks below repeatable.
    numerics::SeedRandomEngine(7);
    ASSERT_TRUE(AdjustEventTimes(*doc, s));
    EXPECT_TRUE(host.messages.empty());
    double sum2 = 0.0;
    int moved = 0;
    for (int i = 0; i < 200; ++i) {
        const int shift = doc->GetEventStart(1, i) - in[std::size_t(i)].first;
        // One draw moves both ends of an event, so its length stays 10; separate draws for start
        // and end would break this.
        EXPECT_EQ(doc->GetEventEnd(1, i) - doc->GetEventStart(1, i), 10);
        sum2 += double(shift) * shift;
        moved += shift != 0;
    }
    // This is the root mean square about zero, not about the sample mean, because the expected
    // shift is zero.
    const double sd = std::sqrt(sum2 / 200);
    EXPECT_GT(moved, 150);
    EXPECT_NEAR(sd, 5.0, 1.0);
}

TEST(AdjustEventTimes, BracketPeakOnACraftedTrace)
{
    // Trough at 2 (value 0), peak at 6 (value 10), trough at 10 (value 2).
    std::vector<float> t = {5, 3, 0, 2, 4, 8, 10, 9, 6, 4, 2, 3, 5, 5, 5};
    CArrayDoc doc({t}, 1.0);
    // The source event lies on the rising flank between the first trough and the peak. It stays in
    // channel 0 unchanged, so the three runs below start from the same place.
    PutEvents(doc, 0, {{4, 5}});
    // For this mode the parameters are percentages of the height between trough and peak: 0 is the
    // trough and 100 the peak, for the start on the rising side and for the end on the falling
    // side.
    auto s = AdjustSettings(CEventAdjustTimesSettings::kBracketPeak, 0.0f, 100.0f);
    s.m_ParentTrace = 0;
    ASSERT_TRUE(AdjustEventTimes(doc, s));
    EXPECT_EQ(TableOf(doc, 1), (CTable{{2, 7}}));   // the preceding trough, one sample after the peak
    s.m_StartParam = 100.0f;
    s.m_EndParam = 0.0f;
    ASSERT_TRUE(AdjustEventTimes(doc, s));
    EXPECT_EQ(TableOf(doc, 1), (CTable{{6, 11}}));  // the peak, one sample after the following trough
    // The two sides have their own levels because the troughs differ: 0 + 0.5 * 10 = 5 on the
    // left, 2 + 0.5 * 8 = 6 on the right. The start is the sample before the left crossing, the
    // end one past the right crossing.
    s.m_StartParam = 50.0f;                         // level 5: sample 5 (8) is the first not below
    s.m_EndParam = 50.0f;                           // level 6: sample 8 (6) is the first not above
    ASSERT_TRUE(AdjustEventTimes(doc, s));
    EXPECT_EQ(TableOf(doc, 1), (CTable{{4, 9}}));

    // Without a parent trace (a batch entry can bypass OK's check): a process error, no change.
    numerics::ProcessErrorText().clear();
    s.m_ParentTrace = -1;
    EXPECT_FALSE(AdjustEventTimes(doc, s));
    EXPECT_NE(numerics::ProcessErrorText().find("Source event needs a parent trace for Bracket Peak operation."), std::string::npos);
    // The table of the last successful run is still there, so the failure came before the
    // destination was touched.
    EXPECT_EQ(TableOf(doc, 1), (CTable{{4, 9}}));
    numerics::ProcessErrorText().clear();
}

TEST(AlignEvents, PeaksAndTroughsLineUpWithTheMaster)
{
    std::vector<float> t(100, 0.0f);
    t[13] = 5;   // event 0 [10, 20]: peak at offset 3
    t[47] = 6;   // event 1 [40, 50]: offset 7
    t[71] = 7;   // event 2 [70, 80]: offset 1
    t[16] = -4;  // troughs at offsets 6, 2, 9
    t[42] = -4;
    t[79] = -4;
    CArrayDoc doc({t}, 0.5);
    PutEvents(doc, 0, {{10, 20}, {40, 50}, {70, 80}});
    CEventAlignSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 0;   // in place
    s.m_ParentTrace = 0;
    // Master numbers count from 1, so this is event 0 with its peak at offset 3. The others start
    // at their own peak minus 3: 47 - 3 = 44 and 71 - 3 = 68.
    s.m_MasterEvent = 1;
    ASSERT_TRUE(AlignEventsToData(doc, s));
    EXPECT_EQ(TableOf(doc, 0), (CTable{{10, 20}, {44, 54}, {68, 78}}));
    EXPECT_EQ(doc.GetEventChanParentTrace(0), 0);

    CArrayDoc doc2({t}, 0.5);
    PutEvents(doc2, 0, {{10, 20}, {40, 50}, {70, 80}});
    s.m_DestChan = 3;
    // Alignment 1 uses the minimum instead of the maximum. With event 1 as master, starts become
    // 16 - 2 = 14 and 79 - 2 = 77, while the master stays at 40.
    s.m_Alignment = 1;
    s.m_MasterEvent = 2;   // trough offset 2
    ASSERT_TRUE(AlignEventsToData(doc2, s));
    EXPECT_EQ(TableOf(doc2, 3), (CTable{{14, 24}, {40, 50}, {77, 87}}));
}

TEST(AlignEvents, FirstOfEqualMaximaAndMissingMaster)
{
    std::vector<float> t = {0, 1, 9, 3, 9, 0, 0, 0, 0, 9, 0, 0};
    // The value 9 occurs at samples 2 and 4 within the searched stretch, and the earlier one wins.
    // The temporary document lives until the end of the full expression, long enough for the call.
    EXPECT_EQ(FindAlignOffset(*std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{t}), 0, 0, 5, 0), 2);

    CScriptedHost host;
    CArrayDoc doc({t});
    PutEvents(doc, 0, {{0, 5}});
    CEventAlignSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 1;
    s.m_ParentTrace = 0;
    // Master 2 is one past the single event in the channel. The settings check answers with a
    // message, while the operation itself reports through the process error text and adds no
    // events.
    s.m_MasterEvent = 2;
    EXPECT_FALSE(s.ValidateMaster(doc));
    EXPECT_EQ(host.LastMessage(),
              "There are only 1 events in the selected channel: enter an event number in this range.");
    numerics::ProcessErrorText().clear();
    EXPECT_FALSE(AlignEventsToData(doc, s));   // a batch file with too few events
    EXPECT_EQ(doc.GetNumEvents(1), 0);
    EXPECT_NE(numerics::ProcessErrorText().find("no master event 2"), std::string::npos);
    numerics::ProcessErrorText().clear();
}

TEST(SetEventDurations, RoundingAndTheOneSampleFloor)
{
    auto doc = CArrayDoc::Blank(10000, 0.1);
    PutEvents(*doc, 0, {{100, 150}, {300, 301}, {500, 900}});
    doc->GetEvent(0, 1)->SetLabel("kept");
    CEventDurationSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 0;
    // The second event is already one sample long and must keep that length, as an end equal to
    // its start would leave it empty.
    s.m_Duration = 0.05f;   // half a sample: rounds to 1
    ASSERT_TRUE(SetEventDurations(*doc, s));
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{100, 101}, {300, 301}, {500, 501}}));
    EXPECT_EQ(doc->GetEvent(0, 1)->GetLabel(), "kept");

    s.m_Duration = 2.0f;
    ASSERT_TRUE(SetEventDurations(*doc, s));
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{100, 120}, {300, 320}, {500, 520}}));

    // The 200 copies share one start and differ in the result just by their random draw. At 0.1 ms
    // per sample the mean is 10 samples and the S.D. 100, so many draws fall below the one-sample
    // floor.
    PutEvents(*doc, 2, CTable(200, {50, 60}));
    s.m_SourceChan = 2;
    s.m_DestChan = 3;
    s.m_Duration = 1.0f;
    s.m_SD = 10.0f;
    numerics::SeedRandomEngine(3);
    ASSERT_TRUE(SetEventDurations(*doc, s));
    int ones = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_GE(doc->GetEventChan(3)->GetEventDuration(i), 1);
        ones += doc->GetEventChan(3)->GetEventDuration(i) == 1;
    }
    EXPECT_GT(ones, 60);   // about half of the draws are negative
}

TEST(TimeFilterEvents, MergeGapsAndDurationLimits)
{
    struct cCase {
        const char* name;
        float minOff, minOn, maxOn;
        CTable in, out;
    };
    // With 1 ms samples, times equal sample counts. Events merge when the gap is strictly below
    // the minimum off time: 25 - 20 = 5 merges at 6 but not at 5. An overlap is a negative gap and
    // merges even at 0, and the merged end is the largest end so far. Duration limits are
    // inclusive: 10 passes a minimum of 10 and 20 a maximum of 20, while 9 and 21 are dropped. A
    // maximum of 1e30 lies far beyond the int range and must still act as no limit.
    const cCase cases[] = {
        {"gap 5: not merged", 5, 0, 1e6f, {{10, 20}, {25, 30}}, {{10, 20}, {25, 30}}},
        {"gap 6: merged", 6, 0, 1e6f, {{10, 20}, {25, 30}}, {{10, 30}}},
        {"inner event does not shorten", 0, 0, 1e6f, {{10, 40}, {15, 20}, {38, 50}}, {{10, 50}}},
        {"touching kept apart", 0, 0, 1e6f, {{10, 20}, {20, 30}}, {{10, 20}, {20, 30}}},
        {"chain collapses", 3, 0, 1e6f, {{0, 10}, {12, 20}, {22, 30}, {40, 45}}, {{0, 30}, {40, 45}}},
        {"min on", 0, 10, 1e6f, {{0, 9}, {20, 30}, {40, 60}}, {{20, 30}, {40, 60}}},
        {"max on", 0, 0, 20, {{0, 9}, {20, 40}, {50, 71}}, {{0, 9}, {20, 40}}},
        {"huge max", 0, 0, 1e30f, {{0, 9}, {20, 400}}, {{0, 9}, {20, 400}}},
    };
    for (const cCase& c : cases) {
        auto doc = CArrayDoc::Blank(1000, 1.0);
        PutEvents(*doc, 0, c.in);
        CEventTimeFilterSettings s;
        s.m_SourceChan = 0;
        s.m_DestChan = 0;
        s.m_MinOffTime = c.minOff;
        s.m_MinOnTime = c.minOn;
        s.m_MaxOnTime = c.maxOn;
        EXPECT_TRUE(TimeFilterEvents(*doc, s)) << c.name;
        EXPECT_EQ(TableOf(*doc, 0), c.out) << c.name;
    }
}

TEST(EventOperations, EmptySourceReportsAndLeavesTheDestination)
{
    numerics::ProcessErrorText().clear();
    auto doc = CArrayDoc::Blank(100);
    // A table already in the destination shows whether a refused operation would clear it.
    PutEvents(*doc, 1, {{1, 2}});
    CEventTimeFilterSettings t;
    t.m_SourceChan = 0;
    t.m_DestChan = 1;
    EXPECT_FALSE(TimeFilterEvents(*doc, t));
    CEventDurationSettings d;
    d.m_SourceChan = 0;
    d.m_DestChan = 1;
    d.m_Duration = 1.0f;
    EXPECT_FALSE(SetEventDurations(*doc, d));
    EXPECT_EQ(TableOf(*doc, 1), (CTable{{1, 2}}));
    // Both reports are in one text, in call order, so a failed operation appends rather than
    // overwrites.
    EXPECT_EQ(numerics::ProcessErrorText(), "test.skmr-dat\r\n\tEvent time filter: No events in source channel.\r\n"
                                  "test.skmr-dat\r\n\tSet event duration: No events in source channel.\r\n");
    EXPECT_TRUE(doc->GetHistoryText().empty());
    numerics::ProcessErrorText().clear();
}
