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

}   // namespace
