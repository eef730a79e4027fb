// Traces appended after the source traces: averages and averages by colour against numpy, with their
// labels, colours and refusals; traces imported from another document, cut or padded to length.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "transforms/AvgTracesColourSettings.h"
#include "transforms/AvgTracesSettings.h"
#include "transforms/TraceImportSettings.h"
#include "transforms/TransformNewData.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

class TransformAverageTest : public CTransformFileTest {
protected:
    // Trace t sample i = sin(0.1 i (t + 1)) (t + 1) + 0.25 t, as float.
    static float Wave(int t, int i) { return float(std::sin(0.1 * i * (t + 1)) * (t + 1) + 0.25 * t); }
};

TEST_F(TransformAverageTest, AverageAndSDOfListedTracesAgreeWithNumpy)
{
    CMemDoc doc(4, 12, 1.0, Wave);
    CAvgTracesSettings s;
    s.m_TraceList = "4 1 3 3";   // traces 1, 3 and 4, each once
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 6);
    // numpy 1.24: a = [trace 1, 3, 4] as float32; a.mean(axis=0), a.std(axis=0, ddof=1)
    const double mean[] = {0.41666667, 1.2646892, 2.0040071, 2.5412192, 2.8112767, 2.7863668,
                           2.4793461,  1.9412661, 1.2534164, 0.51512827, -0.170793, -0.71281272};
    const double sd[] = {0.38188131, 1.108954,  1.7182676, 2.1083434, 2.2195164, 2.0473416,
                         1.6582512,  1.2294668, 1.1069919, 1.4202321, 1.8246701, 2.0751257};
    const auto v = ReadAllSamples(*out);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(v[4][std::size_t(i)], mean[i], 1e-6) << i;
        EXPECT_NEAR(v[5][std::size_t(i)], sd[i], 1e-5) << i;
        EXPECT_EQ(v[0][std::size_t(i)], Wave(0, i));
    }
    EXPECT_EQ(out->GetTraceInfo(4), "Avg: 4 1 3 3");
    EXPECT_EQ(out->GetTraceInfo(5), "SD: 4 1 3 3");
    EXPECT_NE(out->GetHistoryText().find("Averaged trace: 4 1 3 3\r\nAverage trace: 5\tSD trace: 6\r\n"),
              std::string::npos);

    // Without SD one trace is added; one trace is too few.
    s.m_WriteSD = 0;
    s.m_TraceList = "2 2";
    EXPECT_FALSE(Run(doc, s));
    EXPECT_EQ(host.LastMessage(), "You need at least 2 traces to average.");
    s.m_TraceList = "1-2";
    out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 5);
    EXPECT_FLOAT_EQ(ReadAllSamples(*out)[4][3], (Wave(0, 3) + Wave(1, 3)) / 2.0f);

    // 127 traces: room for the average, not for its SD.
    CMemDoc many(127, 3, 1.0, [](int t, int i) { return float(t + i); });
    s.m_TraceList = "1 3";
    s.m_WriteSD = 1;
    EXPECT_FALSE(Run(many, s));
    EXPECT_EQ(host.LastMessage(), "You have run out of available data traces (max 128).");
    s.m_WriteSD = 0;
    out = Run(many, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumTraces(), 128);
    EXPECT_FLOAT_EQ(ReadAllSamples(*out)[127][2], 3.0f);
}

TEST_F(TransformAverageTest, AverageByColourMakesOneSetPerColourInValueOrder)
{
    // Red (0x0000FF) has the smaller value: set 1 is traces 1 and 3, set 2 trace 2.
    CMemDoc doc(3, 5, 1.0, [](int t, int i) { return float(10 * t + i); });
    doc.SetTraceColour(0, 0x0000FF);
    doc.SetTraceColour(1, 0xFF0000);
    doc.SetTraceColour(2, 0x0000FF);
    CAvgTracesColourSettings s;
    s.BuildSets(doc);
    ASSERT_EQ(s.m_Sets.size(), 2u);
    EXPECT_EQ(s.GetSetListText(), "1:\t1 3 \r\n2:\t2 \r\n");
    s.m_WriteSD = 1;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 7);
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[3], (std::vector<float>{10, 11, 12, 13, 14}));   // (t1 + t3) / 2
    EXPECT_NEAR(v[4][0], std::sqrt(200.0), 1e-5);                  // SD of 0 and 20
    EXPECT_EQ(v[5], v[1]);                                         // a set of one: itself
    EXPECT_EQ(v[6], std::vector<float>(5, 0.0f));                  // and SD 0
    EXPECT_EQ(out->GetTraceInfo(3), "Avg");
    EXPECT_EQ(out->GetTraceInfo(4), "SD");
    EXPECT_EQ(out->GetTraceColour(3), 0x0000FFu);
    EXPECT_EQ(out->GetTraceColour(5), 0xFF0000u);
    EXPECT_EQ(out->GetTraceText(3), "Point-by-point average of traces: 1 3 \r\n");
    EXPECT_EQ(out->GetTraceText(6), "Point-by-point S.D. of traces: 2 \r\n");
    EXPECT_NE(out->GetHistoryText().find("Trace sets:\r\n1:\t1 3 \r\n2:\t2 \r\nAverage + S.D. traces appendended\r\n"),
              std::string::npos);
}

TEST(FitRunsToLength, PadsWithAGapOrCutsFromTheEnd)
{
    struct SCase {
        std::vector<int> runs;
        int length;
        std::vector<int> expected;
    } cases[] = {
        {{1000}, 1200, {1000, 200}},
        {{400, 100, 500}, 1200, {400, 100, 500, 200}},
        {{400, 100}, 1200, {400, 800}},
        {{1500}, 1200, {1200}},
        {{1000, 200, 300}, 1200, {1000, 200}},
        {{1000, 100, 400}, 1200, {1000, 100, 100}},
        {{5, 5}, 10, {5, 5}},
    };
    for (const SCase& c : cases) EXPECT_EQ(FitRunsToLength(c.runs, c.length), c.expected) << c.runs.size();
}

TEST_F(TransformAverageTest, ImportTracesAppendsTheSourceTracesWithTheirSettings)
{
    CMemDoc primary(2, 12, 1.0, [](int t, int i) { return float(10 * t + i); });
    primary.SetTraceFlag(1, 0);
    // A shorter source: its traces end in a gap (no samples read past its end).
    CMemDoc shorter(3, 8, 1.0, [](int t, int i) { return float(100 * (t + 1) + i); });
    shorter.SetTraceColour(2, 0x00FF00);
    shorter.SetTraceText(2, "from the source");
    CTraceImportSettings s;
    s.m_pSource = &shorter;
    s.m_TraceList = "3 1";
    auto out = Run(primary, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumTraces(), 4);
    EXPECT_EQ(out->GetTraceSegments(2), (std::vector<int>{8, 4}));
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[2], (std::vector<float>{100, 101, 102, 103, 104, 105, 106, 107, 0, 0, 0, 0}));
    EXPECT_EQ(v[3][7], 307.0f);
    EXPECT_EQ(v[1][11], 21.0f);
    EXPECT_EQ(out->GetTraceFlag(1), 1);
    EXPECT_EQ(out->GetTraceInfo(3), "L3");
    EXPECT_EQ(out->GetTraceColour(3), 0x00FF00u);
    EXPECT_EQ(out->GetTraceText(3), "from the source");
    EXPECT_EQ(out->GetTraceNumber(3), 3);

    // A longer source with gaps loses its last samples, whole runs first.
    CMemDoc longer(1, 16, 1.0, [](int, int i) { return float(i); }, {5, 3, 6, 2});
    s.m_pSource = &longer;
    s.m_TraceList = "1";
    out = Run(primary, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(2), (std::vector<int>{5, 3, 4}));
    EXPECT_EQ(ReadAllSamples(*out)[2], (std::vector<float>{0, 1, 2, 3, 4, 0, 0, 0, 8, 9, 10, 11}));

    // 120 + 10 traces are too many; 120 + 8 fit.
    CMemDoc wide(120, 12, 1.0, [](int, int i) { return float(i); });
    CMemDoc ten(10, 12, 1.0, [](int t, int) { return float(t); });
    s.m_pSource = &ten;
    s.m_TraceList = "1-10";
    EXPECT_FALSE(Run(wide, s));
    EXPECT_EQ(host.LastMessage(),
              "There cannot be more than 128 traces in a record. Reduce number of traces to add, or Cancel.");
    s.m_TraceList = "1-8";
    out = Run(wide, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumTraces(), 128);
}
