// The measurement texts on a small document whose values are known by hand: trace 1 holds its
// sample index (0, 1, ... 9 at 1 ms per sample), trace 2 ten times that. Tabs, line ends and digits
// are compared whole.
#include <gtest/gtest.h>

#include "ExportTestDoc.h"
#include "view/MeasureTexts.h"

namespace {

struct MeasureDoc : ::testing::Test {
    CExportTestDoc doc{2, 10, 1.0, [](int t, int i) { return float(i * (t == 0 ? 1 : 10)); }};
};

TEST_F(MeasureDoc, TracesAtCursorsSingleSamplesAndAverages)
{
    // n = 0: the sample nearest each cursor (4.4 ms is sample 4).
    EXPECT_EQ(MeasureTracesAtCursorsText(doc, {2.0, 4.4}, 0, {0, 1}),
              "\tV:1\tV:2\r\n"
              "Time (ms)\t2.00\t4.00\r\n"
              "Tr 1: Trace 1\t2.000000\t4.000000\r\n"
              "Tr 2: Trace 2\t20.000000\t40.000000\r\n");
    // n = 1: mean and s.d. of three samples; the window at the last sample slides back to 7..9.
    EXPECT_EQ(MeasureTracesAtCursorsText(doc, {2.0, 9.0}, 1, {1}),
              "\tV:1\ts.d.\tV:2\ts.d.\r\n"
              "Start time (ms)\t1.00\t\t7.00\t\r\n"
              "Tr 2: Trace 2\t20.000000\t10.000000\t80.000000\t10.000000\r\n");
    // A window wider than the recording starts at sample 0.
    EXPECT_EQ(MeasureTracesAtCursorsText(doc, {5.0}, 20, {}), "\tV:1\ts.d.\r\nStart time (ms)\t0.00\t\r\n");
    EXPECT_EQ(MeasureTracesAtCursorsLabel(1, 1.0), "Sample count, time to average per cursor: 3, 3.00 ms");
}

TEST_F(MeasureDoc, MeasureBox)
{
    // 2.2 ms and 5.6 ms go to samples 2 and 6. Statistics of samples 2..6: mean 4, s.d. sqrt(2.5).
    EXPECT_EQ(MeasureBoxText(doc, 2.2, 5.6, {{1, "mV", 5.5, -1.25}}),
              "T1 =\t2.000\tT2 =\t6.000\tT2-T1 = \t4.000\tms\tFreq =\t250.000\tHz\r\n"
              "\r\nAxis\tlabel\tV(top)\tV(bot)\tV(top-bot)\r\n"
              "1\tmV\t5.500\t-1.250\t6.750\r\n"
              "\r\nTrace\tV(T1)\tV(T2)\tV(T2-T1)\tmax\tmin\tpk-2-pk\tavg\ts.d.\tcount\r\n"
              "1\t2.000\t6.000\t4.000\t6.000\t2.000\t4.000\t4.000\t1.581\t5\r\n"
              "2\t20.000\t60.000\t40.000\t60.000\t20.000\t40.000\t40.000\t15.811\t5\r\n");
}

TEST_F(MeasureDoc, ListValues)
{
    EXPECT_EQ(ListValuesText(doc, 6.6, 3, {1}),
              "time\tTrace(2)\t\r\n7.000\t70.00000\t\r\n8.000\t80.00000\t\r\n9.000\t90.00000\t\r\n");
}

// ---- The Measure window's log ----

struct MeasureLog : MeasureDoc {
    SMeasureView View(std::vector<double> cursors = {2.0, 4.4})
    {
        SMeasureView v;
        v.doc = &doc;
        v.docName = "run";
        v.traceShown = {true, true};
        v.vertCursorTimes = std::move(cursors);
        v.startTime = 1.0;
        v.endTime = 8.0;
        return v;
    }
    CMeasureLog log;
};

TEST_F(MeasureLog, ValuesWriteTheNameAndHeaderOnceThenOneLinePerCursor)
{
    SMeasureSettings s;   // values at the cursors, sequence shown
    EXPECT_EQ(log.Measure(s, View()),
              "run\r\n"
              "Seq ID\tcur ID\ttrace ID\tval\ttime\r\n"
              "1\t1\t  1\t2.0000\t2.0000\r\n"
              "1\t2\t  1\t4.0000\t4.4000\r\n");   // sample 4's value, the cursor's own time
    // The same measure again: no name, no header, the next sequence number.
    EXPECT_EQ(log.Measure(s, View()), "2\t1\t  1\t2.0000\t2.0000\r\n2\t2\t  1\t4.0000\t4.4000\r\n");
    // Averaged over 2 ms after each point (3 samples: 2, 3, 4 and 4, 5, 6), sequence off, one row;
    // the mid-time is the point's time plus half the samples averaged: 2 + 3 x 1 / 2 = 3.5 and
    // 4.4 + 1.5 = 5.9.
    s.m_AvgTime = 2.0;
    s.m_ShowSequence = false;
    s.m_OneRow = true;
    log.ResetHeader();
    EXPECT_EQ(log.Measure(s, View()),
              "ID\ttraceID\tavg\ts.d.\tcount\tmid-time\tID\ttraceID\tavg\ts.d.\tcount\tmid-time\t\r\n"
              "1\t  1\t3.0000\t1.0000\t3\t3.5000\t2\t  1\t5.0000\t1.0000\t3\t5.9000\t\r\n");
    // After Clear the document's name comes again and the sequence starts at 1.
    log.Clear();
    s = SMeasureSettings();
    s.m_Using = SMeasureSettings::kUseScreen;   // the window's start and end, 1 and 8 ms
    EXPECT_EQ(log.Measure(s, View()),
              "run\r\nSeq ID\tcur ID\ttrace ID\tval\ttime\r\n1\t1\t  1\t1.0000\t1.0000\r\n1\t2\t  1\t8.0000\t8.0000\r\n");
}

TEST_F(MeasureLog, RangeMeasuresOrderTheirTwoMarkers)
{
    SMeasureSettings s;
    s.m_ShowSequence = false;
    s.m_Using = SMeasureSettings::kUseTimes;
    s.m_TimeA = 5.0f;   // B before A: the range is still 1 to 5 ms
    s.m_TimeB = 1.0f;
    s.m_What = SMeasureSettings::kAverage;   // samples 1..5: mean 3, s.d. sqrt(2.5)
    EXPECT_EQ(log.Measure(s, View()), "run\r\ntrace ID\tavg\ts.d.\tcount\tmid-time\r\n  1\t3.00\t1.58\t5\t3.00\r\n");
    s.m_What = SMeasureSettings::kMaxMin;
    s.m_Trace = 1;   // ten times the index: max 50 at 5 ms, min 10 at 1 ms
    EXPECT_EQ(log.Measure(s, View()),
              "trace ID\tmax time\tmax val\tmin time\tmin val\t\r\n2\t5.0000\t50.0000\t1.0000\t10.0000\r\n");
    s.m_What = SMeasureSettings::kDiffs;
    s.m_ShowSequence = true;
    s.m_TimeA = 2.0f;
    s.m_TimeB = 6.0f;
    EXPECT_EQ(log.Measure(s, View()), "Seq ID\t3\ttrace ID\t2\ttime diff (msec, Hz)\t4.00\t250.00\t"
                                      "val diff\t40.0000\tslope\t10.0000\tval/msec\r\n");
}

TEST_F(MeasureLog, IntegralAgainstATypedValueOrAHorizontalCursor)
{
    SMeasureSettings s;
    s.m_ShowSequence = false;
    s.m_What = SMeasureSettings::kIntegral;
    s.m_Using = SMeasureSettings::kUseTimes;
    s.m_TimeA = 2.0f;
    s.m_TimeB = 5.0f;
    s.m_BaselineMode = 1;
    s.m_BaselineValue = 1.0f;   // (2 - 1) + (3 - 1) + (4 - 1) = 6, times 1 ms
    EXPECT_EQ(log.Measure(s, View()), "run\r\ntrace ID\t1\tintegral over (ms)\t3.00\t6.0000\tval.msec\r\n");
    s.m_BaselineMode = 0;
    s.m_BaselineCursor = 2;   // the second horizontal cursor, at 2: 0 + 1 + 2
    SMeasureView v = View();
    v.horzCursorValues = {0.5, 2.0};
    EXPECT_EQ(log.Measure(s, v), "trace ID\t1\tintegral over (ms)\t3.00\t3.0000\tval.msec\r\n");
    s.m_BaselineCursor = 3;
    EXPECT_EQ(log.Measure(s, v), "The selected horizontal cursor does not exist\r\n");
    // Shorter than one sample interval: nothing summed.
    EXPECT_EQ(IntegralBetween(doc, 2.0, 2.5, 0, 0.0), 0.0);
}

TEST_F(MeasureLog, RefusalsGoIntoTheLogAndStillCountAsTheLastHeader)
{
    SMeasureSettings s;
    EXPECT_EQ(log.Measure(s, SMeasureView()), "No active view or document.\r\n");
    s.m_Trace = 2;
    EXPECT_EQ(log.Measure(s, View()), "run\r\nSelected data channel non-existent\r\n");
    s.m_Trace = 1;
    SMeasureView hidden = View();
    hidden.traceShown = {true, false};
    EXPECT_EQ(log.Measure(s, hidden), "Selected data channel not visible\r\n");
    EXPECT_EQ(log.Measure(s, View({})), "There are no vertical cursors\r\n");
    EXPECT_EQ(log.GetSequence(), 0);
    // Cursor B beyond the two cursors: the message uses up sequence number 1 ...
    s.m_What = SMeasureSettings::kAverage;
    s.m_CursorB = 3;
    EXPECT_EQ(log.Measure(s, View()), "A selected cursor does not exist\r\n");
    EXPECT_EQ(log.GetSequence(), 1);
    // ... and counts as the average's header: the next average writes none (cursors 1 and 2: samples
    // 2..4 of trace 2).
    s.m_CursorB = 2;
    EXPECT_EQ(log.Measure(s, View()), "2\t  2\t30.00\t10.00\t3\t3.20\r\n");
}

// ---- Click-and-list ----

TEST_F(MeasureDoc, ClickAndListHeaderAndLines)
{
    EXPECT_EQ(ClickListHeader("/data/run.dat", {0, 1}),
              "/data/run.dat\r\nTime\tTrace 1\t\tTrace 2\t\t\r\n\tval\ts.d.\tval\ts.d.\r\n");
    bool nearStart = true;
    // 5.2 ms is sample 5; one sample either side: 4, 5, 6.
    EXPECT_EQ(ClickListLine(doc, 5.2, 1, {0, 1}, nearStart), "5.000\t5.000000\t1.000000\t50.000000\t10.000000\t\r\n");
    EXPECT_FALSE(nearStart);
    // Too near the start for two samples either side: samples 0..4, listed at sample 2's time.
    EXPECT_EQ(ClickListLine(doc, 0.4, 2, {0}, nearStart), "2.000\t2.000000\t1.581139\t\r\n");
    EXPECT_TRUE(nearStart);
    EXPECT_EQ(ClickListLine(doc, 7.0, 0, {1}, nearStart), "7.000\t70.000000\t0.000000\t\r\n");
}

}   // namespace
