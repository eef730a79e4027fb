// The trace statistics report: regions, gaps excluded, the exact in-memory statistics against numpy,
// the streaming path (mean and S.D. without cancellation on offset data, P-square median and MAD)
// and the switch between the two at 5,000,000 samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/transforms/TransformTestUtil.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "fitting/TraceSampleStats.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"

namespace {

// 3,000 samples at 0.1 ms on an offset of 10,000, samples 1,000 to 1,499 a gap.
float StatsSample(int, int i)
{
    return float(10000.0 + 3.0 * std::sin(0.37 * i) + ((i * 7919) % 101) / 50.0);
}

class CCancelAtOnce : public IProgress {
public:
    void SetText(const std::string& text) override { m_Text = text; }
    void SetRange(std::int64_t, std::int64_t) override {}
    void SetPos(std::int64_t) override {}
    bool Cancelled() override { return true; }
    std::string m_Text;
};

}   // namespace

TEST(TraceStats, ReportLinesMatchNumpyWithGapsExcluded)
{
    CMemDoc doc(1, 3000, 0.1, StatsSample, {1000, 500, 1500});
    // numpy 1.24 over the float32 samples in double: mean, std(ddof=1), max, min, median, median of
    // |x - median|, printed with "%f".
    struct SCase {
        STraceRegion region;
        int units;
        const char* line;
    } cases[] = {
        {{0, 0, 0, 0},
         0,
         "1\t250.00\t2500\t10001.002126\t2.202731\t10004.980469\t9997.002930\t10001.018555\t2.023438\r\n"},
        {{2, 20.0, 70.0, 0},
         1,
         "1\t0.05\t500\t10000.992451\t2.209565\t10004.907227\t9997.008789\t10001.006836\t2.013184\r\n"},
        // A window inside the gap has no valid samples: the line ends after the count.
        {{2, 110.0, 140.0, 0}, 0, "1\t0.00\t0\t\r\n"},
        // A gate channel without events.
        {{3, 0, 0, 0}, 0, "1\t0.00\t0\t\r\n"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MeasureTraceLine(doc, 0, c.region, c.units, nullptr), c.line) << c.region.m_Region;
    EXPECT_EQ(TraceStatsHeader(2), "ID\tDur (min)\tcount\tMean\tS.D.\tMax\tMin\tMedian\tMAD\r\n");

    // A gate channel's events, one across the gap: samples 200..699 and 900..1599 (500 + 100 + 100 valid).
    doc.GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(200, 700, 0.0f, 0, 0));
    doc.GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(900, 1600, 0.0f, 0, 0));
    const std::vector<CSampleRun> runs = TraceStatsRuns(doc, {3, 0, 0, 2});
    EXPECT_EQ(CountValidSamplesInRuns(doc, 0, runs), 700);
    int seen = 0;
    ForEachValidBlock(doc, 0, runs, [&](const float* v, int n) {
        for (int i = 0; i < n; ++i, ++seen) {
            const int pos = seen < 500 ? 200 + seen : seen < 600 ? 900 + seen - 500 : 1500 + seen - 600;
            EXPECT_EQ(v[i], StatsSample(0, pos)) << seen;
        }
        return true;
    });
    EXPECT_EQ(seen, 700);
}

TEST(TraceStats, MedianAndMadOfSmallSets)
{
    // MAD of 1, 2, 3, 4, 100: median 3, deviations 2, 1, 0, 1, 97, MAD 1; an even count takes the
    // mean of the two middle values; one sample: S.D. 0, MAD 0.
    struct SCase {
        std::vector<float> values;
        double median, mad, sd;
    } cases[] = {
        {{1, 2, 3, 4, 100}, 3.0, 1.0, 43.617656975128774},   // numpy std(ddof=1)
        {{4, 1, 3, 2}, 2.5, 1.0, 1.2909944487358056},
        {{7.5f}, 7.5, 0.0, 0.0},
    };
    for (const SCase& c : cases) {
        const int n = int(c.values.size());
        CMemDoc doc(1, n, 1.0, [&](int, int i) { return c.values[std::size_t(i)]; });
        const STraceStatsValues v = MeasureInMemory(doc, 0, {{0, n}}, n);
        EXPECT_DOUBLE_EQ(v.m_Median, c.median) << n;
        EXPECT_DOUBLE_EQ(v.m_MAD, c.mad) << n;
        EXPECT_NEAR(v.m_SD, c.sd, 1e-12) << n;
    }
}

TEST(TraceStats, StreamingPassKeepsPrecisionOnOffsetData)
{
    CMemDoc doc(1, 3000, 0.1, StatsSample, {1000, 500, 1500});
    const std::vector<CSampleRun> runs = TraceStatsRuns(doc, {0, 0, 0, 0});
    STraceStatsValues v;
    ASSERT_TRUE(MeasureTwoPass(doc, 0, runs, 2500, 1, nullptr, v));
    EXPECT_EQ(v.m_Count, 2500);
    // numpy as above: the moments are exact (combined block by block in double); the single-precision
    // second-moment formula would lose the S.D. on this 10,000 offset.
    EXPECT_NEAR(v.m_Mean, 10001.0021257812, 1e-8);
    EXPECT_NEAR(v.m_SD, 2.2027310697, 1e-8);
    EXPECT_EQ(v.m_Max, 10004.98046875);
    EXPECT_EQ(v.m_Min, 9997.0029296875);
    // P-square estimates of the median and the MAD: within a small part of the spread.
    EXPECT_NEAR(v.m_Median, 10001.0185546875, 0.1);
    EXPECT_NEAR(v.m_MAD, 2.0234375, 0.1);
}

TEST(TraceStats, StreamsFromFiveMillionSamples)
{
    // numpy 1.24 for i % 7, i = 1 .. 4,999,999: mean 3.000000, std(ddof=1) 2.000000, median 3, MAD 2.
    // 4,999,999 samples are measured in memory (no progress asked for); 5,000,000 stream through a
    // cancellable progress, which here cancels at its first poll.
    CMemDoc doc(1, 5000000, 0.01, [](int, int i) { return float(i % 7); });
    CCancelAtOnce progress;
    EXPECT_EQ(MeasureTraceLine(doc, 0, {2, 0.01, 50000.0, 0}, 0, &progress),
              "1\t49999.99\t4999999\t3.000000\t2.000000\t6.000000\t0.000000\t3.000000\t2.000000\r\n");
    EXPECT_TRUE(progress.m_Text.empty());
    EXPECT_EQ(MeasureTraceLine(doc, 0, {0, 0, 0, 0}, 0, &progress), "1\t50000.00\t5000000\tInterrupted\r\n");
    EXPECT_EQ(progress.m_Text, "Pass 1 of 2: trace 1");
}
