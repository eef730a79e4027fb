// Remove local DC and integrate: against numpy on the sine with a step, hand-computed
// cases, and in-memory and streamed runs alike.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/IntegrateSettings.h"
#include "filters/LocalFilters.h"
#include "filters/RemoveLocalDCSettings.h"
#include "platform/Archive.h"
#include "transforms/DataTransform.h"

namespace {

// numpy 1.24: x[i] - mean(x[max(0, i-3) : i+4]).
const std::vector<float> kLocalDC = {
    -0.7659174f, -0.2200505f, 0.4008486f, 0.1532144f, 0.3889515f, -0.06107131f, 0.1992688f, 0.4292721f,
    -0.1071429f, -0.0007006441f, -0.5206974f, -0.2603572f, 0.03961992f, -0.3675001f, -0.09212597f, -0.4292721f,
    -1.814881e-16f, 0.2864149f, -0.1935883f, -0.06107138f, 0.3889516f, 0.5460715f, 0.6635545f, 0.0007006313f,
    0.1071428f, -0.4292721f, -0.1992688f, 0.06107134f, -0.3889515f, -0.1532144f, -0.5206974f, -0.1078435f,
    0.3214285f, 0.0007006356f, 0.3064117f, -0.06107131f, 0.2818086f, 0.4247702f, -0.2304031f, -0.295734f};

// The interval of 0.1 ms matches the documents the first test filters, so 0.3 ms comes to 3
// samples on either side, the seven-sample window behind kLocalDC. A document with another
// interval would need its own value here.
CRemoveLocalDCSettings LocalDC(float halfWindowMs)
{
    CRemoveLocalDCSettings s;
    s.m_HalfWindowTime = halfWindowMs;
    s.m_SampleInterval = 0.1f;
    return s;
}

}  // namespace

// GoogleTest builds a new fixture for each test, so the globals and the host, with the messages it
// collects, start afresh; the host is built after the globals and destroyed before them.
class LocalFiltersTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(LocalFiltersTest, RemoveLocalDCMatchesNumpyAndTheEdgeCases)
{
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CRemoveLocalDCSettings s = LocalDC(0.3f);
    std::vector<float> streamed;
    const std::vector<float> memory = RunBoth(doc, 40, s, &streamed);
    // The loop below indexes 40 values, so a wrong length must stop the test here.
    ASSERT_EQ(memory.size(), 40u);
    EXPECT_EQ(memory, streamed);
    // The two runs must agree exactly, but numpy only within a tolerance: where value and mean
    // cancel, as at sample 16 (-1.8e-16), what is left is rounding.
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(memory[i], kLocalDC[i], 1e-6f) << i;

    // Half window 0: all zeros. A ramp: zeros inside, one-sided windows at the ends.
    CMemDoc ramp(1, 20, 0.1, [](int, int i) { return float(i); });
    CRemoveLocalDCSettings zero = LocalDC(0.0f);
    for (float v : RunBoth(ramp, 20, zero, &streamed)) EXPECT_EQ(v, 0.0f);
    CRemoveLocalDCSettings two = LocalDC(0.2f);
    // Two samples on either side. At sample 1 the window is cut to x[0..3], mean 1.5; sample 17 is
    // the last with a full window (15 to 19), which is why the zero check stops there.
    const auto r = RunBoth(ramp, 20, two, &streamed);
    EXPECT_EQ(r, streamed);
    EXPECT_FLOAT_EQ(r[0], 0.0f - 1.0f);   // x[0] - mean(x[0..2])
    EXPECT_FLOAT_EQ(r[1], 1.0f - 1.5f);
    for (std::size_t i = 2; i < 18; ++i) EXPECT_FLOAT_EQ(r[i], 0.0f) << i;
    EXPECT_FLOAT_EQ(r[19], 19.0f - 18.0f);
    // A run not longer than the window loses its overall mean.
    CMemDoc five(1, 5, 0.1, [](int, int i) { return float(i * i); });   // mean 6
    // Five samples just fill the window of 2 * 2 + 1. The values 0, 1, 4, 9, 16 all lose 6; a
    // window cut at the start would instead give 0 - 5/3 for the first.
    const auto m = RunBoth(five, 5, two, &streamed);
    EXPECT_EQ(m, (std::vector<float>{-6, -5, -2, 3, 10}));
    EXPECT_EQ(streamed, m);
}

TEST_F(LocalFiltersTest, IntegrateCumulativeResetsBinsAndScaling)
{
    // With ones as input a running sum is simply a count of samples, and the interval of 0.25 ms
    // is exact in binary, so the results can be compared for equality.
    CMemDoc ones(1, 14, 0.25, [](int, int) { return 1.0f; });
    struct Case {
        const char* name;
        int mode, reset, scaling;
        // A value of 100 puts a limit out of reach: the run lasts 3.5 ms and its sum never passes
        // 14.
        double binWidth, resetTime, resetValue;
        std::vector<float> expected;
    } cases[] = {
        {"never reset", 0, 0, 0, 100, 100, 100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        // E reaches 1.0 at the fourth sample (strict test), 1.25 at the fifth, which restarts.
        {"reset after 1 ms", 0, 1, 0, 100, 1.0, 100, {1, 2, 3, 4, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
        {"reset after 2.5", 0, 2, 0, 100, 100, 2.5, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        {"amp.ms", 0, 0, 1, 100, 100, 100, {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 2.25f, 2.5f, 2.75f, 3, 3.25f, 3.5f}},
        // Bins of 4 samples over 14: the last bin has 2.
        {"binned", 1, 0, 0, 1.0, 100, 100, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2}},
        // A bin longer than the run: its total everywhere.
        {"one bin", 1, 0, 0, 100, 100, 100, std::vector<float>(14, 14.0f)},
        // A bin narrower than a sample counts as one sample.
        {"narrow bin", 1, 0, 0, 0.1, 100, 100, std::vector<float>(14, 1.0f)},
    };
    for (const Case& c : cases) {
        // New settings for each case, so nothing carries over from the one before.
        CIntegrateSettings s;
        s.m_Mode = c.mode;
        s.m_ResetType = c.reset;
        s.m_Scaling = c.scaling;
        s.m_BinWidth = c.binWidth;
        // In the 1 ms case the first stretch has 4 samples and the next 5: the time stands at 0.25
        // ms on the very first sample but at 0 on one that restarts, so it passes 1.0 one sample
        // later.
        s.m_ResetTime = c.resetTime;
        // With 2.5 the third sample would bring the sum to 3, so it starts again at 1 and the
        // output alternates 1, 2.
        s.m_ResetValue = c.resetValue;
        std::vector<float> streamed;
        const std::vector<float> memory = RunBoth(ones, 14, s, &streamed);
        EXPECT_EQ(memory, c.expected) << c.name;
        EXPECT_EQ(streamed, c.expected) << c.name;
    }
    // Scaling 2, which the table leaves out, multiplies by the interval in seconds: 3 * 0.1 /
    // 1000.
    EXPECT_FLOAT_EQ(CIntegrateFilter::ScaleIntegral(3.0, 2, 0.1), 0.0003f);
}

TEST_F(LocalFiltersTest, SettingsFilesAndTexts)
{
    TempDir dir;
    CIntegrateSettings s;
    s.m_Mode = 1;
    // The three doubles differ from one another, so fields swapped in the file would show; all are
    // exact in binary, which allows the equality checks after loading.
    s.m_BinWidth = 2.5;
    s.m_ResetType = 2;
    s.m_ResetTime = 7;
    s.m_ResetValue = -3;
    s.m_Scaling = 2;
    StoreSettingsFile(s, dir.File("i.skmr-cfg"));
    CIntegrateSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, dir.File("i.skmr-cfg")));
    EXPECT_EQ(t.m_Mode, 1);
    EXPECT_EQ(t.m_BinWidth, 2.5);
    EXPECT_EQ(t.m_ResetType, 2);
    EXPECT_EQ(t.m_ResetTime, 7.0);
    EXPECT_EQ(t.m_ResetValue, -3.0);
    EXPECT_EQ(t.m_Scaling, 2);
    EXPECT_NE(t.GetLogHeader().find("Integrate transform parameters:\r\n"), std::string::npos);
    // The text sought spans two lines, so in binned mode the scaling must follow the bin width
    // directly, with nothing about resets between them although a reset type is set.
    EXPECT_NE(t.GetLogHeader().find("Binned: bin width 2.500000 ms\r\nScaling: amp.s (summed val * sample interval in s)\r\n"),
              std::string::npos);

    CRemoveLocalDCSettings d = LocalDC(1.5f);
    StoreSettingsFile(d, dir.File("d.skmr-cfg"));
    CRemoveLocalDCSettings e;
    ASSERT_TRUE(LoadSettingsFile(e, dir.File("d.skmr-cfg")));
    EXPECT_EQ(e.m_HalfWindowTime, 1.5f);
    EXPECT_NE(e.GetLogHeader().find("Remove local DC transform parameters:\r\n"), std::string::npos);
}
