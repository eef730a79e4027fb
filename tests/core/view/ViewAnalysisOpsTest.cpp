// The operations the view carries out for analysis windows, with hand-computed results: the interval
// prediction (mean interval and duration, best phase, the timing table), the baseline alignment of
// the axes, and the matrix view's cell layout.
#include <gtest/gtest.h>

#include <memory>

#include "ExportTestDoc.h"
#include "doc/EventChan.h"
#include "view/ViewAnalysisOps.h"

namespace {

struct PredictionDoc : ::testing::Test {
    CExportTestDoc doc{1, 2000, 1.0, [](int, int i) { return float(i); }};
    void AddEvents(int chan, std::initializer_list<int> starts, int duration = 10)
    {
        for (const int s : starts)
            doc.EventChans().AddEvent(chan, std::make_unique<CEventSK>(s, s + duration, 0.0f, 0, COLORREF(0)));
    }
    std::vector<int> Starts(int chan) const
    {
        std::vector<int> v;
        for (int i = 0; i < doc.GetNumEvents(chan); ++i)
            v.push_back(doc.GetEventStart(chan, i));
        return v;
    }
};

TEST_F(PredictionDoc, RegularEventsGiveTheirOwnTrainTwiceAsLong)
{
    // Events at 100, 200, 300, 400 (10 samples long) bracketed; 520 and 610 lie after the bracket.
    AddEvents(0, {100, 200, 300, 400, 520, 610});
    doc.GetEventChan(1)->SetParentTrace(0);
    std::string error;
    const std::string table = PredictEventIntervals(doc, 0, 1, 450.0, 50.0, error);   // cursors in either order
    EXPECT_EQ(error, "");
    EXPECT_EQ(Starts(1), (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800}));
    EXPECT_EQ(doc.GetEventEnd(1, 7), 810);
    EXPECT_EQ(doc.GetEventChan(1)->GetParentTrace(), -1);
    EXPECT_EQ(table, "source event\t\tpredicted event\r\nID\ton-time\t\tID\ton-time\r\n"
                     "1\t100.00\t\t1\t100.00\r\n2\t200.00\t\t2\t200.00\r\n3\t300.00\t\t3\t300.00\r\n"
                     "4\t400.00\t\t4\t400.00\r\n5\t520.00\t\t5\t500.00\r\n6\t610.00\t\t6\t600.00\r\n"
                     "\t\t\t7\t700.00\r\n\t\t\t8\t800.00\r\n");
}

TEST_F(PredictionDoc, IrregularStartsTakeTheRoundedMeanIntervalAndTheBestPhase)
{
    // Intervals 105, 95, 110: mean 103.33 gives 103; durations 10, 12, 10, 13: mean 11.25 gives 11.
    // The summed error |4p + 6 x 103 - 1015| is least at p = 99.
    doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(100, 110, 0.0f, 0, COLORREF(0)));
    doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(205, 217, 0.0f, 0, COLORREF(0)));
    doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(300, 310, 0.0f, 0, COLORREF(0)));
    doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(410, 423, 0.0f, 0, COLORREF(0)));
    std::string error;
    PredictEventIntervals(doc, 0, 2, 0.0, 1000.0, error);
    EXPECT_EQ(Starts(2), (std::vector<int>{99, 202, 305, 408, 511, 614, 717, 820}));
    EXPECT_EQ(doc.GetEventEnd(2, 0), 110);
}

TEST_F(PredictionDoc, TooFewEventsAreRefusedAndNothingChanges)
{
    AddEvents(0, {100, 200});
    std::string error;
    EXPECT_EQ(PredictEventIntervals(doc, 0, 1, 50.0, 150.0, error), "");
    EXPECT_EQ(error, "Need at least 2 events to perform this operation.");
    EXPECT_EQ(PredictEventIntervals(doc, 0, 1, 250.0, 900.0, error), "");
    EXPECT_EQ(error, "No events are selected.");
    EXPECT_EQ(doc.GetNumEvents(1), 0);
}

TEST(BaselineAlignment, ListedAxesShiftSoThatTheirValuesSitAtTheMastersHeight)
{
    // Master (trace 1) at 4 on 0..10: 40 % of its axis.
    std::vector<SAxisLimits> limits = {{0, 10}, {0, 20}, {-5, 5}};
    const std::vector<double> values = {4.0, 10.0, -3.0};
    EXPECT_EQ(AlignTraceBaselines(1, {0, 1, 2}, {0, 1, 2}, values, limits), "");
    EXPECT_DOUBLE_EQ(limits[0].min, 0.0);   // the master stays
    EXPECT_DOUBLE_EQ(limits[1].min, 2.0);   // 10 - 0.4 x 20
    EXPECT_DOUBLE_EQ(limits[1].max, 22.0);
    EXPECT_DOUBLE_EQ(limits[2].min, -7.0);  // -3 - 0.4 x 10
    EXPECT_DOUBLE_EQ(limits[2].max, 3.0);
}

TEST(BaselineAlignment, RefusalsChangeNoAxis)
{
    const std::vector<SAxisLimits> before = {{0, 10}, {0, 20}};
    struct Case {
        int master;
        std::vector<int> axes;
        std::vector<double> values;
        const char* message;
    } cases[] = {
        {0, {0, 1}, {4, 1}, "Master trace must be between 1 and the number of traces."},
        {3, {0, 1}, {4, 1}, "Master trace must be between 1 and the number of traces."},
        {1, {0, 0}, {4, 1}, "This only works if each trace is displayed on its own axis."},
        {1, {0, 1}, {12, 1}, "The master trace must be within its axis range."},
    };
    for (const Case& c : cases) {
        std::vector<SAxisLimits> limits = before;
        EXPECT_EQ(AlignTraceBaselines(c.master, {1}, c.axes, c.values, limits), c.message);
        EXPECT_DOUBLE_EQ(limits[1].min, 0.0);
        EXPECT_DOUBLE_EQ(limits[1].max, 20.0);
    }
}

TEST(MatrixLayout, CellsByRowsByColumnsWithSkipAndCorners)
{
    // 60 traces on 8 x 8 from cell 2 with blank corners: cells 0, 7, 56 and 63 stay empty.
    EXPECT_EQ(MatrixViewStartSide(1, 1, 60, true), 8);
    EXPECT_EQ(MatrixViewStartSide(3, 4, 60, false), 4);
    const std::vector<int> cells = MatrixViewCells(8, 8, false, 1, true, 60);
    std::vector<int> expected(64, -1);
    int t = 0;
    for (int c = 0; c < 64; ++c)
        if (c != 0 && c != 7 && c != 56 && c != 63)
            expected[std::size_t(c)] = t++;
    EXPECT_EQ(t, 60);
    EXPECT_EQ(cells, expected);
    // By columns on 2 rows x 3 columns: down each column first.
    EXPECT_EQ(MatrixViewCells(2, 3, true, 0, false, 5), (std::vector<int>{0, 2, 4, 1, 3, -1}));
    // 2 x 3 by rows from cell 2 with blank corners: the top right and bottom left corners follow
    // each other and both stay empty, so 5 traces leave only cells 1 and 4 for traces 1 and 2.
    EXPECT_EQ(MatrixViewCells(2, 3, false, 1, true, 5), (std::vector<int>{-1, 0, -1, -1, 1, -1}));
    // 3 x 3 by columns with blank corners (cells 2, 6 and 8): cell order 0, 3, 6, 1, 4, 7, 2, 5, 8.
    EXPECT_EQ(MatrixViewCells(3, 3, true, 0, true, 9), (std::vector<int>{0, 2, -1, 1, 3, 5, -1, 4, -1}));
    // Traces beyond the grid are not shown.
    EXPECT_EQ(MatrixViewCells(2, 2, false, 0, false, 6), (std::vector<int>{0, 1, 2, 3}));
}

}   // namespace
