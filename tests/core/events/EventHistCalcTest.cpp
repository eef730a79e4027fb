// The event histogram's and the 2-D scatter graph's computations: on hand-made documents (time
// bins, correlogram lags, PSTH, expected levels, partition colours, the scatter graph's edits) and
// on the spikes of a real recording against numpy, scipy and statsmodels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "EventTestDoc.h"
#include "app/Globals.h"
#include "doc/EventBlock.h"
#include "doc/EventCollation.h"
#include "events/analysis/EventGraphOps.h"
#include "events/analysis/EventHistCalc.h"
#include "fitting/HistogramStats.h"
#include "support/Fixtures.h"

namespace {

std::vector<float> Floats(std::initializer_list<float> v)
{
    return v;
}

}   // namespace

TEST(EventHistCalc, TimeBinsCountEachEventOnceAndNeverStall)
{
    // 1 ms samples, 1000 samples; events at 0, 10 (a boundary of 10-sample bins), 15, 999.
    auto doc = CArrayDoc::Blank(1000);
    PutEvents(*doc, 0, {{0, 1}, {10, 11}, {15, 16}, {999, 1000}});
    const CEventBlock block = CEventBlock::WholeFile(*doc, 0);
    SEventTimeBinHist h;
    double minDur = 0.0;
    // 100 bins of 10 samples: the boundary event counts in the earlier bin.
    ASSERT_TRUE(CalcEventTimeBinHist(block, kEvHistCountInBin, 100, 0.0, false, h, minDur));
    ASSERT_EQ(h.nBins, 100);
    EXPECT_EQ(h.binSamples, 10);
    EXPECT_EQ(h.counts[0], 2.0f);
    EXPECT_EQ(h.counts[1], 1.0f);
    EXPECT_EQ(h.counts[99], 1.0f);
    // Frequency: counts per second of 10 ms bins; mean and s.d. (numpy.mean, numpy.std(ddof=1) of
    // [200, 100, 0 x 97, 100]).
    ASSERT_TRUE(CalcEventTimeBinHist(block, kEvHistFreqInBin, 100, 0.0, false, h, minDur));
    EXPECT_FLOAT_EQ(h.counts[0], 200.0f);
    EXPECT_EQ(h.stats,
              "counts in hist\t4\r\nmean val in time bins\t4.000000\r\ns.d. of vals in time bins\t24.287836\r\n");

    // A region of 60 samples asked for 250 bins: one sample a bin instead of a width of 0.
    auto small = CArrayDoc::Blank(60);
    PutEvents(*small, 0, {{5, 6}, {59, 60}});
    ASSERT_TRUE(CalcEventTimeBinHist(CEventBlock::WholeFile(*small, 0), kEvHistCountInBin, 250, 0.0, false, h, minDur));
    EXPECT_EQ(h.nBins, 60);
    EXPECT_EQ(h.binSamples, 1);
    EXPECT_EQ(h.counts[4], 1.0f);   // (4, 5]
    EXPECT_EQ(h.counts[58], 1.0f);
    // Widths set by hand: below 10 samples it becomes 10; wider than the region, one bin.
    ASSERT_TRUE(CalcEventTimeBinHist(block, kEvHistCountInBin, 50, 3.0, true, h, minDur));
    EXPECT_EQ(h.binSamples, 10);
    ASSERT_TRUE(CalcEventTimeBinHist(block, kEvHistCountInBin, 50, 5000.0, true, h, minDur));
    EXPECT_EQ(h.nBins, 1);
    EXPECT_EQ(h.counts[0], 4.0f);
    // 49 samples are too short.
    auto tiny = CArrayDoc::Blank(49);
    EXPECT_FALSE(CalcEventTimeBinHist(CEventBlock::WholeFile(*tiny, 0), kEvHistCountInBin, 10, 0.0, false, h, minDur));
    EXPECT_DOUBLE_EQ(minDur, 50.0);
}

TEST(EventHistCalc, CorrelogramsAndPsth)
{
    auto doc = CArrayDoc::Blank(1000);
    // Channel a: 100, 100 (same sample), 130, 400; channel b (stimuli): 100, 120, 390.
    PutEvents(*doc, 0, {{100, 101}, {100, 102}, {130, 131}, {400, 401}});
    PutEvents(*doc, 1, {{100, 101}, {120, 121}, {390, 391}});
    const CEventBlock block = CEventBlock::WholeFile(*doc, 0, 1);
    // The auto-correlogram never holds a zero lag.
    EXPECT_EQ(CalcEventCorrelLags(block, kEvHistAutoCorr, 0.0, 100.0), Floats({30, 30}));
    // The cross-correlogram does: a about b within [-20, 20).
    EXPECT_EQ(CalcEventCorrelLags(block, kEvHistCrossCorr, -20.0, 20.0), Floats({0, 0, -20, -20, 10, 10}));
    // PSTH over [-10, 40) in 5 bins: stimuli 100 and 120 are 20 ms apart, closer than the range; each
    // response counts once, for the first stimulus whose window holds it.
    const SEventPsth p = CalcEventPsth(block, -10.0, 40.0, 5);
    EXPECT_EQ(p.latencies, Floats({0, 0, 30, 10}));
    EXPECT_DOUBLE_EQ(p.minStimInterval, 20.0);
    EXPECT_EQ(p.negLatencies, 0);
    // Mean responses per stimulus in bin 1 ([0, 10)): 2, 0, 0 over three stimuli.
    EXPECT_FLOAT_EQ(p.binMean[1], 2.0f / 3.0f);
    EXPECT_NEAR(p.binSD[1], std::sqrt(4.0 / 3.0), 1e-6);
}

TEST(EventHistCalc, ValueBinningCountsLogsAndCircularStatistics)
{
    // Count measures over 0..1000 counts: bins of 11 whole counts, 91 of them.
    SEventValueHistInput in;
    in.code = kEvHistDistrib;
    in.autoX = false;
    in.xmin = 0.0;
    in.xmax = 1000.0;
    SEventValueHist h = CalcEventValueHist({0.0f, 5.0f, 999.0f}, in);
    EXPECT_EQ(h.nBins, 91);
    EXPECT_DOUBLE_EQ(h.xmax, 1001.0);
    // Logs: a value of 0 is dropped (the message's cue), the statistics are those of the logs.
    in = {};
    in.logData = true;
    h = CalcEventValueHist({0.0f, 10.0f, 100.0f, 1000.0f, std::nanf("")}, in);
    EXPECT_TRUE(h.droppedNonPositive);
    EXPECT_EQ(h.nValues, 4);
    EXPECT_EQ(h.values, Floats({1, 2, 3}));
    EXPECT_EQ(h.stats.substr(0, 58), "mean val in hist\t2.000000\r\ns.d. of vals in hist\t1.000000\r\n");
    // A value at the x maximum counts above the histogram and leaves the values.
    in = {};
    in.autoX = false;
    in.xmin = 0.0;
    in.xmax = 10.0;
    h = CalcEventValueHist({1.0f, 10.0f}, in);
    EXPECT_EQ(h.bins.GetCountAbove(), 1);
    EXPECT_EQ(h.values, Floats({1}));
    EXPECT_NE(h.stats.find("Need at least 2 items in histogram for stats"), std::string::npos);
    // Knuth's rule on values whose maximum is exactly 0: the largest value goes to the last bin.
    std::vector<double> logP;
    const int best = OptimalHistBinCount({-3.0f, -2.0f, -1.0f, 0.0f}, 10, logP);
    EXPECT_GE(best, 1);
    EXPECT_LE(best, 10);
    EXPECT_EQ(logP.size(), 10u);
    // Nearest phases 0.45 and -0.45 have their circular mean at the wrap point.
    in = {};
    in.code = kEvHistPhaseNear;
    h = CalcEventValueHist({0.45f, -0.45f}, in);
    double mean = 0.0;
    ASSERT_EQ(std::sscanf(h.stats.c_str() + h.stats.find("mean\t"), "mean\t%lf", &mean), 1);
    EXPECT_NEAR(std::fabs(mean), 0.5, 1e-5);
}

TEST(EventHistCalc, ExpectedLevelsAndBootstrap)
{
    // 10,000 samples of 1 ms; 100 targets every 100 ms; 20 stimuli every 500 ms (offset 50).
    auto doc = CArrayDoc::Blank(10000);
    CTable targets, stims;
    for (int i = 0; i < 100; ++i) targets.emplace_back(i * 100 + 7 * (i % 3), i * 100 + 8 * (i % 3) + 1);
    for (int i = 0; i < 20; ++i) stims.emplace_back(50 + i * 500, 51 + i * 500);
    PutEvents(*doc, 0, targets);
    PutEvents(*doc, 1, stims);
    const CEventBlock block = CEventBlock::WholeFile(*doc, 0, 1);
    // Expected per 5 ms bin: N2 x (N1 / T) x w = 20 x 0.01 x 5 = 1; the auto-correlogram's N1 x ... = 5.
    // Limits: scipy.stats.poisson.ppf(0.005, mu) and .isf(0.005, mu) (scipy 1.10): mu 1 -> 0, 4;
    // mu 5 -> 0, 12.
    SEventHistExpected e = CalcEventHistExpected(kEvHistPsth, block, 5.0);
    EXPECT_DOUBLE_EQ(e.expected, 1.0);
    EXPECT_EQ(e.lower, 0.0);
    EXPECT_EQ(e.upper, 4.0);
    e = CalcEventHistExpected(kEvHistAutoCorr, block, 5.0);
    EXPECT_DOUBLE_EQ(e.expected, 5.0);
    EXPECT_EQ(e.lower, 0.0);
    EXPECT_EQ(e.upper, 12.0);
    EXPECT_EQ(CalcEventHistExpected(kEvHistPsth, block, 0.0).upper, 0.0);

    // Bootstrap with a fixed seed is reproducible; its mean lies within the Poisson limits of the
    // same bins, and the Poisson level within its limits.
    std::mt19937 a(11), b(11);
    const SEventBootstrap r1 = EventPsthBootstrap(block, -50.0, 200.0, 50, 1000, a);
    const SEventBootstrap r2 = EventPsthBootstrap(block, -50.0, 200.0, 50, 1000, b);
    EXPECT_EQ(r1.mean, r2.mean);
    EXPECT_EQ(r1.lower, r2.lower);
    EXPECT_EQ(r1.upper, r2.upper);
    const SEventHistExpected p = CalcEventHistExpected(kEvHistPsth, block, 5.0);
    EXPECT_GE(r1.mean, p.lower);
    EXPECT_LE(r1.mean, p.upper);
    EXPECT_LE(r1.lower, p.expected);
    EXPECT_GE(r1.upper, p.expected);
    // Fewer than 200 runs take the largest maximum (no read past the list); no runs give nothing.
    std::mt19937 c(3);
    const SEventBootstrap few = EventPsthBootstrap(block, -50.0, 200.0, 50, 50, c);
    EXPECT_EQ(few.runs, 50);
    EXPECT_GE(few.upper, few.lower);
    const SEventBootstrap none = EventPsthBootstrap(block, -50.0, 200.0, 50, 0, c);
    EXPECT_EQ(none.runs, 0);
    EXPECT_EQ(none.upper, 0);
    EXPECT_EQ(EventBootstrapText(few, true).substr(0, 22), "Bootstrap (50 runs):\r\n");

    // The largest count the options allow polls Cancel as it goes: stopped at once, it returns
    // without having run them (nor held a number per run it did not make).
    CScriptedHost host;
    host.cancelAfterPolls = 1;
    const std::unique_ptr<IProgress> progress = host.BeginProgress("Bootstrap", true);
    const SEventBootstrap stopped = EventPsthBootstrap(block, -50.0, 200.0, 50, kMaxBootstrapReps, c, progress.get());
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.runs, 0);
    EXPECT_EQ(host.progressPolls, 1);
}

TEST(EventHistCalc, PartitionColoursTheRegionsEventsByClass)
{
    // Events at 10, 20, ..., 60; the region holds those from 25 to 55 only.
    auto doc = CArrayDoc::Blank(100);
    PutEvents(*doc, 0, {{10, 11}, {20, 21}, {30, 31}, {40, 41}, {50, 51}, {60, 61}});
    CEventBlock block;
    block.SetTimeRange(*doc, 0, -1, -1, 25.0, 55.0);
    ASSERT_EQ(block.GetNumEvents1(), 3);
    // Boundaries 2 and 1 (sorted to 1, 2): value 1 is in class 1 (a boundary belongs to the class
    // above), 0.5 in class 0, NaN in the last class.
    EXPECT_EQ(ColourEventsByBoundaries(*doc->GetEventChan(0), block, {1.0f, 0.5f, std::nanf("")}, {2.0, 1.0}), 3);
    const std::vector<COLORREF> expected = {0, 0, 0xFFFF00, 0x0000FF, 0xFF0000, 0};
    EXPECT_EQ(doc->GetEventChan(0)->GetEventColours(), expected);
    EXPECT_EQ(EventPartitionHistory(0, 10, -1, {2.0, 1.0}),
              "Colour event channel 1 by histogram partition\r\nAnalysis: Interval\r\nCursor "
              "positions:\t1.000000\t2.000000\r\n\r\n");
}

TEST(EventGraphOps, EditsOfSelectedPointsActOnTheRegionsEvents)
{
    auto doc = CArrayDoc::Blank(1000);
    PutEvents(*doc, 0, {{100, 110}, {200, 210}, {300, 310}, {400, 410}, {500, 510}});
    CEventBlock block;
    block.SetTimeRange(*doc, 0, -1, -1, 250.0, 1000.0);   // points 0, 1, 2 are events 2, 3, 4
    // Delete points 0 and 1 of the region: events at 300 and 400.
    EXPECT_EQ(DeleteGraphEvents(*doc, 0, block, {0, 1}, 2),
              "2-D scatter graph: 2 selected events deleted from channel a (1)\r\n");
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{100, 110}, {200, 210}, {500, 510}}));
    // A locked channel refuses and writes no history.
    block.SetTimeRange(*doc, 0, -1, -1, 150.0, 1000.0);
    doc->GetEventChan(0)->SetLocked(true);
    CScriptedHost host;
    EXPECT_EQ(DeleteGraphEvents(*doc, 0, block, {0}, 1), "");
    EXPECT_EQ(CropGraphEvents(*doc, 0, block, {0}), "");
    EXPECT_EQ(doc->GetNumEvents(0), 3);
    doc->GetEventChan(0)->SetLocked(false);
    // Copy into a channel holding an overlapping event: the two fuse.
    PutEvents(*doc, 2, {{205, 260}, {700, 710}});
    EXPECT_EQ(CopyGraphEventsTo(*doc, 0, block, {0, 1}, 2),
              "2-D scatter graph: 2 selected events copied from channel a (1) to c (3)\r\n");
    EXPECT_EQ(TableOf(*doc, 2), (CTable{{200, 260}, {500, 510}, {700, 710}}));
    // Crop keeps the selected event only, also removing the one outside the region.
    EXPECT_EQ(CropGraphEvents(*doc, 0, block, {1}),
              "2-D scatter graph: 1 selected events cropped from channel a (1)\r\n");
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{500, 510}}));
}
TEST(EventHistCalc, MotorUnitHistogramsAndTrendlinesMatchNumpy)
{
    SKM_REQUIRE_FIXTURES();
    CFileOpeningHost host;
    bool opened = false;
    CDataDoc* doc = host.FindOrCreateDocument(skmtest::FixturesDir() + "/smr/motor_units.smr", &opened);
    ASSERT_NE(doc, nullptr);
    // Channel a holds the 50 MU2 spikes, b the 62 MU1 spikes; their samples are on the first trace (25 kHz).
    struct SCase {
        int chan, code;
        double xmin, xmax;         // the range the histogram took from the data
        std::vector<int> counts;   // numpy.histogram(v[~isnan(v)], 50, range=(xmin, xmax)), numpy 1.24
        double mean, sd;           // numpy.mean, numpy.std(ddof=1)
        int knuth;                 // Knuth's M of largest log posterior up to 50 (scipy.special.gammaln)
    };
    const SCase cases[] = {
        {0,
         8,
         0.384,
         18.6,
         {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
          1, 0, 1, 2, 1, 2, 1, 1, 0, 0, 1, 0, 2, 4, 5, 4, 4, 4, 0, 2, 2, 0, 3, 3, 2},
         13.845341,
         4.268791,
         0},
        {1,
         10,
         40.1,
         2200.0,
         {46, 12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         130.653768,
         339.876393,
         29},
        {0,
         13,
         1080.0,
         2100.0,
         {1, 0, 0, 0, 0, 0, 0, 1, 1, 2, 0, 0, 1, 1, 1, 1, 0, 1, 2, 0, 3, 5, 3, 2, 1,
          2, 3, 2, 3, 5, 2, 2, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1},
         1570.635989,
         188.872360,
         3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "chan " << c.chan << " code " << c.code);
        std::vector<float> v;
        CollateEventData(c.code, CEventBlock::WholeFile(*doc, c.chan, -1, 0), v);
        SEventValueHistInput in;
        in.code = c.code;
        const SEventValueHist h = CalcEventValueHist(v, in);
        EXPECT_NEAR(h.xmin, c.xmin, 1e-9);
        EXPECT_NEAR(h.xmax, c.xmax, 1e-9);
        std::vector<int> counts;
        for (const float k : h.bins.GetCounts()) counts.push_back(int(k));
        EXPECT_EQ(counts, c.counts);
        double mean = 0.0, sd = 0.0;
        ASSERT_EQ(std::sscanf(h.stats.c_str(), "mean val in hist\t%lf\r\ns.d. of vals in hist\t%lf", &mean, &sd), 2);
        EXPECT_NEAR(mean, c.mean, 1e-5 * c.mean);
        EXPECT_NEAR(sd, c.sd, 1e-5 * c.sd);
        if (c.knuth > 0) {
            std::vector<double> logP;
            EXPECT_EQ(OptimalHistBinCount(h.values, 50, logP), c.knuth);
        }
    }
    // Trend lines of b's intervals against time (61 points): without robustness rounds, the
    // polynomial is numpy.polyfit(x, y, 2) and the smooth (half-window 3, degree 1)
    // statsmodels.nonparametric.lowess(y, x, frac=7/61, it=0, delta=0) (statsmodels 0.13.5).
    std::vector<float> x, y;
    const CEventBlock block = CEventBlock::WholeFile(*doc, 1);
    CollateEventData(4, block, x);
    CollateEventData(10, block, y);
    SEventTrendlineInput in;
    in.rounds = 0;
    const SEventTrendline poly = FitEventTrendline(x, y, in);
    ASSERT_EQ(poly.fitted, 61);
    ASSERT_EQ(poly.coefficients.size(), 3u);
    EXPECT_NEAR(poly.coefficients[0], -247.98966722312232, 1e-4);   // the times are floats: 1e-7 relative
    EXPECT_NEAR(poly.coefficients[1], 0.1144835751385692, 1e-8);
    EXPECT_NEAR(poly.coefficients[2], -7.5582421467900565e-06, 1e-12);
    in.operation = 1;
    in.degree = 1;
    in.xInOrder = true;
    const SEventTrendline smooth = FitEventTrendline(x, y, in);
    ASSERT_EQ(smooth.smooth.size(), 61u);
    const std::pair<int, double> lowess[] = {
        {0, 65.62522057089436}, {10, 53.75877100279412}, {30, 48.381016699805386}, {60, 116.8307458552371}};
    for (const auto& [i, expected] : lowess) EXPECT_NEAR(smooth.smooth[std::size_t(i)], expected, 1e-3) << i;
    // Seven points are too few for a window of seven.
    in.halfWindow = 30;
    EXPECT_TRUE(FitEventTrendline(x, y, in).tooFewForWindow);
    EXPECT_FALSE(EventTrendlineText(poly, 0, x, y, true).empty());
    host.CloseTempDocument(doc);
}
