// De-mean, rectify and smooth: the hand-computed cases, the datum regions, the median's
// limits, in memory and streamed alike, the settings file.
#include <cmath>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/MultiProcessSettings.h"

namespace {

// Feeds short synthetic traces through the de-mean, rectify and smooth steps of
// CMultiProcessSettings and compares the output with values worked out by hand. Settings come from
// one helper with a 1 ms sample interval, so times in ms equal sample numbers. RunBoth yields the
// in-memory and the streamed result of a case, while RunMemory serves the median. Refusals are
// read from the messages collected by the fixture's host, which add up within a test, so the order
// of the failing runs matters.
CMultiProcessSettings Multi(int deMean, int kind, int rectify, int rectifyType, int smooth, float halfMs = 0.0f, int iterations = 1)
{
    CMultiProcessSettings s;
    s.m_DeMean = deMean;
    s.m_DatumKind = kind;
    s.m_Rectify = rectify;
    s.m_RectifyType = rectifyType;
    s.m_Smooth = smooth;
    s.m_HalfWindowTime = halfMs;
    s.m_Iterations = iterations;
    s.m_SampleInterval = 1.0f;
    return s;
}

// Passes a null archive, so the result comes back in out instead of going to a file. The position
// returns to 0 after the read because the run is told to start at sample 0. Success is expected
// here, so a refusal has to be tested through RunTraceFilter directly.
std::vector<float> RunMemory(CDataDoc& doc, int n, CTransformTraceSettings& s)
{
    CDataTransform tr(doc);
    std::valarray<float> in, out;
    tr.SetReadPosition(0);
    tr.ReadTraceSamples(in, 0, n);
    tr.SetReadPosition(0);
    EXPECT_TRUE(tr.RunTraceFilter(nullptr, 0, n, s, in, out));
    return std::vector<float>(std::begin(out), std::end(out));
}

}  // namespace

// GoogleTest builds a new fixture for each test, so host.messages starts empty and its size counts
// only what that test caused.
class MultiProcessTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(MultiProcessTest, TheHandComputedCases)
{
    // De-mean of a constant: zeros; the median of 1, 2, 3, 10 is 2.5.
    CMemDoc flat(1, 10, 1.0, [](int, int) { return 4.25f; });
    CMultiProcessSettings mean = Multi(1, 0, 0, 0, 0);
    std::vector<float> streamed;
    // Exact equality is possible because 4.25 and its sums have exact binary forms, so the mean
    // carries no rounding.
    for (float v : RunBoth(flat, 10, mean, &streamed)) EXPECT_EQ(v, 0.0f);
    CMemDoc four(1, 4, 1.0, [](int, int i) { return std::array<float, 4>{1, 2, 3, 10}[std::size_t(i)]; });
    CMultiProcessSettings median = Multi(1, 1, 0, 0, 0);
    // With four samples the median is the mean of the middle two, (2 + 3) / 2. The mean would be 4
    // and give -3, -2, -1, 6, so a mix-up of the two datum kinds shows at once.
    EXPECT_EQ(RunMemory(four, 4, median), (std::vector<float>{-1.5f, -0.5f, 0.5f, 7.5f}));

    // Half-wave rectify of a de-meaned sine (offset 3): the positive half-cycles kept, the rest 0.
    CMemDoc sine(1, 64, 1.0, [](int, int i) { return 3.0f + float(std::sin(2 * M_PI * i / 16)); });
    // 64 samples are four whole periods of 16, so the sine cancels and the mean is the offset 3.
    // Rectifying has to follow the subtraction: before it each sample is at least 2 and nothing
    // would be cut.
    CMultiProcessSettings half = Multi(1, 0, 1, 1, 0);
    const auto h = RunBoth(sine, 64, half, &streamed);
    EXPECT_EQ(h, streamed);
    for (int i = 0; i < 64; ++i) {
        const double s = std::sin(2 * M_PI * i / 16);
        EXPECT_NEAR(h[std::size_t(i)], s > 0 ? s : 0.0, 1e-5) << i;
    }
    CMultiProcessSettings full = Multi(1, 0, 1, 0, 0);
    const auto f = RunBoth(sine, 64, full, &streamed);
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(f[std::size_t(i)], std::fabs(std::sin(2 * M_PI * i / 16)), 1e-5) << i;

    // Smoothing the step 0 0 0 1 1 1 with h = 1: 0, 0, 1/3, 2/3, 1, 1.
    CMemDoc step(1, 6, 1.0, [](int, int i) { return i >= 3 ? 1.0f : 0.0f; });
    CMultiProcessSettings once = Multi(0, 0, 0, 0, 1, 1.0f, 1);
    const auto s1 = RunBoth(step, 6, once, &streamed);
    EXPECT_EQ(s1, streamed);
    // The window is 3 samples: index 2 gives (0 + 0 + 1) / 3, index 3 gives (0 + 1 + 1) / 3. The
    // last value stays 1, so samples beyond the end do not count as zeros, which would give 2/3.
    const float expected[6] = {0, 0, 1.0f / 3, 2.0f / 3, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(s1[std::size_t(i)], expected[i], 1e-6) << i;
    // Two passes with h = 1: the weights 1 2 3 2 1 / 9 away from the ends.
    CMemDoc ripple(1, 40, 1.0, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CMultiProcessSettings twice = Multi(0, 0, 0, 0, 1, 1.0f, 2);
    const auto s2 = RunBoth(ripple, 40, twice, &streamed);
    EXPECT_EQ(s2, streamed);
    // Two passes reach 2 samples to each side, so only 2 to 37 have all five neighbours; nearer
    // the ends the end rule changes the weights.
    for (std::size_t i = 2; i < 38; ++i) {
        const auto& x = kFilterSignal;
        const double v = (x[i - 2] + 2 * x[i - 1] + 3 * x[i] + 2 * x[i + 1] + x[i + 2]) / 9.0;
        EXPECT_NEAR(s2[i], v, 2e-6) << i;
    }
    // A half window below half a sample interval: W = 1, the signal unchanged.
    CMultiProcessSettings tiny = Multi(0, 0, 0, 0, 1, 0.4f, 1);
    const auto s3 = RunBoth(ripple, 40, tiny, &streamed);
    EXPECT_EQ(s3, std::vector<float>(kFilterSignal.begin(), kFilterSignal.end()));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(MultiProcessTest, DatumRegionsAndLimits)
{
    // The mean of samples 10..19 (user times 10 to 20 ms at 1 ms) subtracted from the whole block.
    CMemDoc ramp(1, 50, 1.0, [](int, int i) { return float(i); });
    CMultiProcessSettings user = Multi(1, 0, 0, 0, 0);
    user.m_DatumSource = CMultiProcessSettings::kUserTime;
    user.m_UserStart = 10.0;
    user.m_UserEnd = 20.0;
    std::vector<float> streamed;
    const auto u = RunBoth(ramp, 50, user, &streamed);
    EXPECT_EQ(u, streamed);
    // The mean of 10 to 19 is 14.5. The end time is exclusive: with sample 20 included the mean
    // would be 15 and this value -15.
    EXPECT_FLOAT_EQ(u[0], -14.5f);
    EXPECT_FLOAT_EQ(u[49], 34.5f);
    // Its median.
    user.m_DatumKind = 1;
    // On a ramp the median equals the mean, again 14.5, so sample 20 becomes 5.5.
    EXPECT_FLOAT_EQ(RunMemory(ramp, 50, user)[20], 5.5f);
    // An end time past the file is refused with its message.
    user.m_UserEnd = 60.0;
    user.m_DatumLength = -1;
    CDataTransform tr(ramp);
    std::valarray<float> in(1.0f, 50), out;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 50, user, in, out));
    // The count of 1 also shows that the earlier runs in this test raised no message.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The specified end time is past the end of the file. Change time, or Cancel to quit.");

    // The median of a whole block cannot be streamed: refused with its message.
    CMultiProcessSettings median = Multi(1, 1, 0, 0, 0);
    CMemFile file;
    CArchive ar(file, CArchive::store);
    std::valarray<float> none, unused;
    tr.SetReadPosition(0);
    EXPECT_FALSE(tr.RunTraceFilter(&ar, 0, 50, median, none, unused));
    ASSERT_EQ(host.messages.size(), 2u);
    // Fifty samples are far below the limit named in the text, so the archive alone brings the
    // refusal. Comparing rfind(text, 0) with 0 tests the start of the message only.
    EXPECT_EQ(host.messages[1].text.rfind("Calculating the median is done in memory. There are too many samples (> 5000000)", 0), 0u);
}

TEST_F(MultiProcessTest, SettingsFileAndHistory)
{
    TempDir dir;
    CMultiProcessSettings s = Multi(1, 1, 1, 1, 1, 2.5f, 3);
    s.m_DatumSource = CMultiProcessSettings::kEvent;
    s.m_UserStart = 5.0;
    s.m_UserEnd = 7.5;
    s.m_EventChan = 2;
    s.m_EventId = 4;
    StoreSettingsFile(s, dir.File("m.skmr-cfg"));
    CMultiProcessSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, dir.File("m.skmr-cfg")));
    EXPECT_EQ(t.m_DeMean, 1);
    EXPECT_EQ(t.m_DatumKind, 1);
    EXPECT_EQ(t.m_Rectify, 1);
    EXPECT_EQ(t.m_RectifyType, 1);
    EXPECT_EQ(t.m_Smooth, 1);
    // Pins the number stored for kEvent; renumbering the sources would change the meaning of saved
    // settings files.
    EXPECT_EQ(t.m_DatumSource, 3);
    EXPECT_EQ(t.m_UserStart, 5.0);
    EXPECT_EQ(t.m_UserEnd, 7.5);
    EXPECT_EQ(t.m_EventChan, 2);
    EXPECT_EQ(t.m_EventId, 4);
    EXPECT_EQ(t.m_Iterations, 3);
    const std::string log = t.GetLogHeader();
    EXPECT_NE(log.find("De-median\r\nDatum source: event\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Half-wave rectify\r\nSmoothing parameters:\r\n"), std::string::npos) << log;
}
