// Make analysis into data: time histograms in step bins and a sliding window, a measure per event
// laid out as steps, lines or only inside the events, the display ranges, the labels and the
// refusals; the files the runner writes, read back from disk.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "app/Globals.h"
#include "doc/EventChan.h"
#include "transforms/SelectEventAnalSettings.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

class EventAnalysisDataTest : public CTransformFileTest {
protected:
    static std::vector<float> Trace(CDataDoc& doc, int t) { return ReadAllSamples(doc)[std::size_t(t)]; }
    static void AddEvent(CDataDoc& doc, int chan, int start, int end, float value = 0.0f, int tag = 0)
    {
        doc.EventChans().AddEvent(chan, std::make_unique<CEventSK>(start, end, value, tag, 0));
    }
    // Samples from .. to - 1 all equal to v.
    static void ExpectRun(const std::vector<float>& t, int from, int to, float v)
    {
        for (int i = from; i < to; ++i) EXPECT_FLOAT_EQ(t[std::size_t(i)], v) << "sample " << i;
    }
};

TEST_F(EventAnalysisDataTest, TimeHistogramInStepBinsAndInASlidingWindow)
{
    // 1 ms per sample, events at 10, 20 and 250 ms, bins of 100 ms.
    CMemDoc doc(1, 400, 1.0, [](int, int i) { return float(i); });
    for (int start : {10, 20, 250}) AddEvent(doc, 0, start, start + 5);
    CSelectEventAnalSettings s;
    s.m_Code = 37;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 2);
    std::vector<float> t = Trace(*out, 1);
    ASSERT_EQ(t.size(), 400u);
    ExpectRun(t, 0, 100, 2.0f);
    ExpectRun(t, 100, 200, 0.0f);
    ExpectRun(t, 200, 300, 1.0f);
    ExpectRun(t, 300, 400, 0.0f);
    EXPECT_EQ(Trace(*out, 0), Trace(doc, 0));
    EXPECT_EQ(out->GetTraceInfo(1), "Ev chan a: Count in bin");
    EXPECT_DOUBLE_EQ(out->GetTraceMax(1), 350.0);
    EXPECT_DOUBLE_EQ(out->GetTraceMin(1), 0.0);
    EXPECT_NE(out->GetHistoryText().find("Primary event chan: a (1)\r\nAnalysis: Count in time bin\r\n\tStep time "
                                         "bin width (ms): 100.000000\r\nType to write: All\r\n\r\n"),
              std::string::npos)
        << out->GetHistoryText();

    // As a rate: counts x 1000 / 100 ms.
    s.m_Code = 9;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    t = Trace(*out, 1);
    ExpectRun(t, 0, 100, 20.0f);
    ExpectRun(t, 100, 200, 0.0f);
    ExpectRun(t, 200, 300, 10.0f);
    EXPECT_EQ(out->GetTraceInfo(1), "Ev chan a: Freq hist");

    // Sliding: sample o counts the events starting in [o - 50, o + 50).
    s.m_Code = 37;
    s.m_Sliding = 1;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    t = Trace(*out, 1);
    ExpectRun(t, 0, 61, 2.0f);     // 10 and 20 until 10 leaves at 61
    ExpectRun(t, 61, 71, 1.0f);
    ExpectRun(t, 71, 201, 0.0f);   // 250 enters at 201
    ExpectRun(t, 201, 301, 1.0f);
    ExpectRun(t, 301, 400, 0.0f);
    EXPECT_NE(out->GetHistoryText().find("\tSliding time bin width (ms): 100.000000\r\n"), std::string::npos);
}

TEST_F(EventAnalysisDataTest, DurationsAsStepsLinesAndGaps)
{
    // Events 2-4, 8-11 and 14-15 (durations 2, 3 and 1 ms) in 20 samples.
    CMemDoc doc(1, 20, 1.0, [](int, int i) { return float(i); });
    AddEvent(doc, 0, 2, 4);
    AddEvent(doc, 0, 8, 11);
    AddEvent(doc, 0, 14, 15);
    CSelectEventAnalSettings s;
    s.m_Code = 6;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, -1, -1, -1, -1}));
    EXPECT_EQ(out->GetTraceInfo(1), "dur (ev chan a)");
    EXPECT_DOUBLE_EQ(out->GetTraceMax(1), 3.0);
    EXPECT_DOUBLE_EQ(out->GetTraceMin(1), -1.0);   // the tail counts
    EXPECT_NE(out->GetHistoryText().find("Analysis: On Dur\r\nType to write: All\r\nInterpolation: Step\r\n"),
              std::string::npos);

    s.m_Interp = CSelectEventAnalSettings::kLinear;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    const std::vector<float> line = Trace(*out, 1);
    const std::vector<float> expected = {2, 2, 2, 2, 2, 2 + 1 / 7.0f, 2 + 2 / 7.0f, 2 + 3 / 7.0f, 2 + 4 / 7.0f,
                                         2 + 5 / 7.0f, 2 + 6 / 7.0f, 3, 2.5f, 2, 1.5f, -1, -1, -1, -1, -1};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(line[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(out->GetTraceMax(1), 3.0);
    EXPECT_DOUBLE_EQ(out->GetTraceMin(1), 1.5);   // the tail does not count

    // Gaps: a valid run over each event, drawn as dots.
    s.m_Interp = CSelectEventAnalSettings::kGap;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->HasGaps());
    EXPECT_EQ(out->GetTraceSegments(1), (std::vector<int>{0, 2, 2, 4, 3, 3, 1, 5}));
    EXPECT_EQ(out->GetTraceSegments(0), std::vector<int>{20});
    EXPECT_EQ(out->GetTraceLineMode(1), 0);
    const std::vector<float> gaps = Trace(*out, 1);
    for (int i : {2, 3}) EXPECT_FLOAT_EQ(gaps[std::size_t(i)], 2.0f);
    for (int i : {8, 9, 10}) EXPECT_FLOAT_EQ(gaps[std::size_t(i)], 3.0f);
    EXPECT_FLOAT_EQ(gaps[14], 1.0f);
    EXPECT_EQ(Trace(*out, 0), Trace(doc, 0));
}

TEST_F(EventAnalysisDataTest, PointMeasuresFlatRangesAndTaggedEvents)
{
    // Events at 0, 4 and 10 ms: intervals 4 and 6 ms, the first taking the second's.
    CMemDoc doc(1, 16, 1.0, [](int, int i) { return float(i); });
    AddEvent(doc, 0, 0, 2, 5.0f, 1);
    AddEvent(doc, 0, 4, 5, 5.0f, 0);
    AddEvent(doc, 0, 10, 12, 5.0f, 1);
    CSelectEventAnalSettings s;
    s.m_Code = 10;
    s.m_Interp = CSelectEventAnalSettings::kGap;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    // One sample at each start; the first event at sample 0 gives an empty valid run and an empty gap.
    EXPECT_EQ(out->GetTraceSegments(1), (std::vector<int>{0, 0, 1, 3, 1, 5, 1, 5}));
    const std::vector<float> t = Trace(*out, 1);
    EXPECT_FLOAT_EQ(t[0], 4.0f);
    EXPECT_FLOAT_EQ(t[4], 4.0f);
    EXPECT_FLOAT_EQ(t[10], 6.0f);
    EXPECT_EQ(out->GetTraceInfo(1), "interval (ev chan a)");

    // All values 5: lines and gaps 4.5 to 5.5; steps -1 to 5 (the tail); all 0: -0.1 to 0.1.
    s.m_Code = 12;
    struct Case {
        int interp;
        double max, min;
    } cases[] = {{CSelectEventAnalSettings::kLinear, 5.5, 4.5},
                 {CSelectEventAnalSettings::kGap, 5.5, 4.5},
                 {CSelectEventAnalSettings::kStep, 5.0, -1.0}};
    for (const Case& c : cases) {
        s.m_Interp = c.interp;
        out = Run(doc, s);
        ASSERT_TRUE(out);
        EXPECT_FLOAT_EQ(float(out->GetTraceMax(1)), float(c.max)) << c.interp;
        EXPECT_FLOAT_EQ(float(out->GetTraceMin(1)), float(c.min)) << c.interp;
        EXPECT_EQ(out->GetTraceInfo(1), "variable (ev chan a)");
    }
    s.m_Code = 6;   // durations 2, 1, 2: only the tagged ones, as steps
    s.m_Interp = CSelectEventAnalSettings::kStep;
    s.m_Kind = CSelectEventAnalSettings::kTagged;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(Trace(*out, 1), (std::vector<float>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, -1, -1, -1}));
    EXPECT_NE(out->GetHistoryText().find("Type to write: Tagged\r\n"), std::string::npos);

    CMemDoc flat(1, 16, 1.0, [](int, int) { return 0.0f; });
    AddEvent(flat, 0, 3, 6);
    AddEvent(flat, 0, 9, 12);
    s = CSelectEventAnalSettings{};
    s.m_Code = 12;
    s.m_Interp = CSelectEventAnalSettings::kLinear;
    out = Run(flat, s);
    ASSERT_TRUE(out);
    EXPECT_FLOAT_EQ(float(out->GetTraceMax(1)), 0.1f);
    EXPECT_FLOAT_EQ(float(out->GetTraceMin(1)), -0.1f);

    // No tagged event: a message and no file.
    s.m_Kind = CSelectEventAnalSettings::kTagged;
    EXPECT_FALSE(Run(flat, s));
    EXPECT_EQ(host.LastMessage(), "There are no events in the selected event channel.");
    EXPECT_FALSE(fs::exists(dir.File("in_tr.skmr-dat")));
}

TEST_F(EventAnalysisDataTest, TraceMeasuresAndTwoChannelMeasures)
{
    // Trace 2 holds 10 x i; the events 2-5 and 8-10 average 30 and 85.
    CMemDoc doc(2, 12, 1.0, [](int t, int i) { return t == 0 ? 0.0f : 10.0f * float(i); });
    AddEvent(doc, 0, 2, 5);
    AddEvent(doc, 0, 8, 10);
    AddEvent(doc, 1, 1, 2);   // base channel b: one event at 1 ms
    CSelectEventAnalSettings s;
    s.m_Code = 18;
    s.m_ParentTrace = 1;
    s.m_Interp = CSelectEventAnalSettings::kGap;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 3);
    const std::vector<float> avg = Trace(*out, 2);
    for (int i : {2, 3, 4}) EXPECT_FLOAT_EQ(avg[std::size_t(i)], 30.0f);
    for (int i : {8, 9}) EXPECT_FLOAT_EQ(avg[std::size_t(i)], 85.0f);
    EXPECT_EQ(out->GetTraceInfo(2), "avg (ev chan a)");
    EXPECT_NE(out->GetHistoryText().find("Parent trace: 2\r\n"), std::string::npos);
    // Without a parent trace the measure is refused.
    s.m_ParentTrace = -1;
    EXPECT_FALSE(Run(doc, s));
    EXPECT_EQ(host.LastMessage(), "This analysis needs a parent trace for the event channel.");

    // Paired latency: 2 - 1 = 1 ms for the first event, none for the second (no second base event).
    s.m_Code = 33;
    s.m_Interp = CSelectEventAnalSettings::kGap;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    const std::vector<float> lat = Trace(*out, 2);
    EXPECT_FLOAT_EQ(lat[2], 1.0f);
    EXPECT_TRUE(std::isnan(lat[8]));
    EXPECT_FLOAT_EQ(float(out->GetTraceMax(2)), 1.1f);   // the NaN stays out of the range
    EXPECT_EQ(out->GetTraceInfo(2), "paired latency (ev chan a from b)");
    EXPECT_NE(out->GetHistoryText().find("Secondary event chan: b (2)\r\n"), std::string::npos);

    // Phase needs base events.
    s.m_Code = 28;
    s.m_BaseChan = 5;
    EXPECT_FALSE(Run(doc, s));
    EXPECT_EQ(host.LastMessage(), "There are no events in the selected base event channel");

    // Channel 30 with numbered channels.
    EventChannelNumber = 999;
    CMemDoc many(1, 50, 1.0, [](int, int i) { return float(i); });
    AddEvent(many, 29, 5, 6);
    s = CSelectEventAnalSettings{};
    s.m_Chan = 29;
    s.m_Code = 37;
    out = Run(many, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceInfo(1), "Ev chan 30: Count in bin");
    EXPECT_NE(out->GetHistoryText().find("Primary event chan: 30\r\n"), std::string::npos);
}
