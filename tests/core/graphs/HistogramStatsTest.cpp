// The statistics behind the general histogram: Knuth's bin number with its log posterior curve,
// circular statistics of phases, one number per line of text, and the statistics box's texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "fitting/HistogramStats.h"

TEST(HistogramStats, KnuthLogPosteriorAgainstScipy)
{
    // scipy.special.gammaln 1.10 over the same binning (upper edge widened by |max| / 1000).
    const std::vector<float> values{1, 2, 2, 3, 3, 3, 4, 4, 5, 9};
    const double expected[] = {0.0, 2.250880529836559, -0.40100123172652147, 1.3862943611198908, 0.27247780587397585,
                               -0.18379382511421394};
    std::vector<double> logP;
    EXPECT_EQ(OptimalHistBinCount(values, 6, logP), 2);
    ASSERT_EQ(logP.size(), 6u);
    for (int m = 0; m < 6; ++m) EXPECT_NEAR(logP[std::size_t(m)], expected[m], 1e-9) << m + 1;
    // Only 1 to maxBins are tried.
    EXPECT_EQ(OptimalHistBinCount(values, 1, logP), 1);
    EXPECT_EQ(logP.size(), 1u);
}

TEST(HistogramStats, KnuthEdgeCases)
{
    std::vector<double> logP;
    // No values, or one value: every log posterior 0, ties go to the smallest bin number.
    EXPECT_EQ(OptimalHistBinCount({}, 10, logP), 1);
    for (double v : logP) EXPECT_NEAR(v, 0.0, 1e-12);
    EXPECT_EQ(OptimalHistBinCount({7.0f}, 10, logP), 1);
    for (double v : logP) EXPECT_NEAR(v, 0.0, 1e-12);
    // A largest value of 0 (no widening) and all values equal stay inside the bins.
    EXPECT_GE(OptimalHistBinCount({-3.0f, -1.0f, 0.0f, 0.0f}, 8, logP), 1);
    EXPECT_TRUE(std::isfinite(logP.back()));
    EXPECT_GE(OptimalHistBinCount({0.0f, 0.0f, 0.0f}, 8, logP), 1);
    EXPECT_TRUE(std::isfinite(logP.back()));
    // A negative largest value lies inside the last bin: two clear clusters are found.
    std::vector<float> twoClusters;
    for (int i = 0; i < 200; ++i) twoClusters.push_back(i % 2 ? -10.0f - 0.001f * float(i) : -2.0f - 0.001f * float(i));
    EXPECT_GT(OptimalHistBinCount(twoClusters, 50, logP), 1);
}

TEST(HistogramStats, CircularStatistics)
{
    SCircularStats st;
    // Two equal phases: mean 0.1, vector strength 1, deviation 0, p = exp(sqrt(9) - 5).
    const float same[] = {0.1f, 0.1f};
    ASSERT_TRUE(CircularStats(same, 2, st));
    EXPECT_NEAR(st.meanPhase, 0.1, 1e-6);
    EXPECT_NEAR(st.vectorStrength, 1.0, 1e-6);
    EXPECT_NEAR(st.deviation, 0.0, 1e-3);
    EXPECT_NEAR(st.p, std::exp(-2.0), 1e-5);
    // Opposite phases: no mean direction.
    const float opposite[] = {0.0f, 0.5f};
    EXPECT_FALSE(CircularStats(opposite, 2, st));
    // numpy: arctan2 of the mean sine and cosine, R = hypot, the same deviation and p formulas.
    const float three[] = {0.1f, 0.2f, 0.9f};
    ASSERT_TRUE(CircularStats(three, 3, st));
    EXPECT_NEAR(st.meanPhase, 0.07296582580061997, 1e-6);
    EXPECT_NEAR(st.deviation, 0.11988069026969157, 1e-6);
    EXPECT_NEAR(st.vectorStrength, 0.7163203313875907, 1e-6);
    EXPECT_NEAR(st.p, 0.22882514052401648, 1e-5);
    // Mean directions in each quadrant.
    for (float m : {0.05f, 0.3f, 0.6f, 0.85f}) {
        const float pair[] = {m - 0.02f, m + 0.02f};
        ASSERT_TRUE(CircularStats(pair, 2, st));
        EXPECT_NEAR(st.meanPhase, m, 1e-5) << m;
    }
}

TEST(HistogramStats, OneNumberPerLine)
{
    // Header lines and blank lines skipped; text after a number ignored; only the first number of
    // a line; CR line ends; read in the C locale whatever the process' locale.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::vector<float> v = ReadOneNumberPerLine("values\r\n1.5 ms\r\n\r\n-2e1\t7\n  3\nabc 4\n0.25");
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], -20.0f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_EQ(v[3], 0.25f);
    EXPECT_TRUE(ReadOneNumberPerLine("no numbers\nhere").empty());
}

TEST(HistogramStats, StatisticsTexts)
{
    // Values 1..5 and 9 inside [0, 10): mean 3.6, s.d. 2.2211 (numpy std ddof=1).
    const std::vector<float> values{1, 2, 2, 3, 3, 3, 4, 4, 5, 9};
    EXPECT_EQ(HistDescriptiveStatsText(values, 0.0, 10.0, 0, 0, 10),
              "mean val in hist\t3.600000\r\ns.d. of vals in hist\t2.221111\r\ncounts in hist\t10\r\n"
              "counts below \t0\r\ncounts above\t0\r\n");
    // Only one value inside [8.5, 10).
    EXPECT_EQ(HistDescriptiveStatsText(values, 8.5, 10.0, 9, 0, 1),
              "counts below hist\t9\tcounts above hist\t0\r\ncounts in hist\t1\r\n"
              "Need at least 2 items in histogram for stats\r\n");
    // A range of 0..2 is one cycle: 0.2 and 0.2 give the mean 0.2 (phase 0.1) with s.d. 0.
    const std::string circ = HistCircularStatsText({0.2f, 0.2f, 5.0f}, 0.0f, 2.0f);
    EXPECT_EQ(circ.rfind("CIRCULAR STATISTICS\r\nmean\t0.200000\r\ns.d.\t0.000", 0), 0u) << circ;
    EXPECT_NE(circ.find("vector strength\t1.000000\r\np\t0.135335\r\n"), std::string::npos) << circ;
    // Evenly spread over the cycle: no mean.
    EXPECT_EQ(HistCircularStatsText({0.0f, 0.5f, 1.0f, 1.5f}, 0.0f, 2.0f),
              "CIRCULAR STATISTICS: no mean (vector lengths zero)\r\n");
}
