// Local energy: the k-TEO and the rolling variance against numpy, the power, the post-smoothing,
// in-memory and streamed runs alike, the edge cases and the settings file.
#include <cmath>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/EnergyFilters.h"
#include "filters/LocalEnergySettings.h"
#include "filters/Smoothers.h"
#include "filters/TeagerEnergyOperatorSettings.h"
#include "app/SettingsRegistry.h"

namespace {

// numpy 1.24 on kFilterSignal (float64 of the float32 values): x[i]^2 - x[i-2] x[i+2], the first two
// x[i]^2 - x[i+2]^2, the last two x[i]^2 - x[i-2]^2.
const std::vector<float> kTeager2 = {
    -0.9242641f, -0.4524429f, 1.359264f,  0.3601412f,  0.6103679f,  -0.139089f,  0.6725f,     0.6112231f,
    0.734632f,   0.6848588f,  0.9092641f, 0.6036794f,  -0.07106605f, 0.5224999f, 0.310368f,   1.199176f,
    0.310368f,   1.199176f,   0.310368f,  -0.1601835f, 1.771827f,   2.377559f,   2.073478f,   0.9090296f,
    0.734632f,   -0.3629477f, 0.2582864f, 0.06971484f, 0.02458153f, -0.1810549f, 0.1950505f, 0.1023448f,
    1.703198f,   0.5170607f,  0.8488458f, -0.1043547f, 1.108286f,   2.456747f,   -1.575419f,  -2.596522f};
// numpy 1.24: numpy.var(x[0:5], ddof=1) for the first 3, numpy.var(x[i-2:i+3]) inside, the last
// inside value repeated for the last 2.
const std::vector<float> kVariance2 = {
    0.3389148f,  0.3389148f,  0.3389148f, 0.0740934f,  0.03839942f, 0.0351626f, 0.1767682f,  0.1799801f,
    0.4113925f,  0.3756985f,  0.1236036f, 0.09286348f, 0.0377041f,  0.03446728f, 0.1206402f, 0.372735f,
    0.3105698f,  0.372735f,   0.3195466f, 0.2940112f,  0.3072252f,  0.1383156f, 0.1236036f,  0.3756985f,
    0.4113925f,  0.1799801f,  0.1767682f, 0.0351626f,  0.03839943f, 0.0740934f, 0.2711318f,  0.2743437f,
    0.4078969f,  0.1764845f,  0.09031165f, 0.1150043f, 0.05984494f, 0.07607351f, 0.07607351f, 0.07607351f};

CLocalEnergySettings Energy(int function, int h, float smoothMs, int iterations = 1)
{
    CLocalEnergySettings s;
    s.m_EnergyFunction = function;
    s.m_EnergyHalfWindow = h;
    s.m_HalfWindowTime = smoothMs;
    s.m_Iterations = iterations;
    s.m_SampleInterval = 0.1f;
    return s;
}

}  // namespace

class LocalEnergyTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(LocalEnergyTest, TeagerAndVarianceMatchNumpy)
{
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    std::vector<float> streamed;
    CLocalEnergySettings teager = Energy(CLocalEnergySettings::kTeager, 2, 0.0f);
    auto y = RunBoth(doc, 40, teager, &streamed);
    EXPECT_EQ(y, streamed);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], kTeager2[i], 1e-5) << i;   // float products
    CLocalEnergySettings variance = Energy(CLocalEnergySettings::kVariance, 2, 0.0f);
    y = RunBoth(doc, 40, variance, &streamed);
    EXPECT_EQ(y, streamed);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], kVariance2[i], 2e-6) << i;

    // With smoothing (0.2 ms = 2 samples, twice): the energy, then the moving average twice.
    CLocalEnergySettings smoothed = Energy(CLocalEnergySettings::kTeager, 2, 0.2f, 2);
    y = RunBoth(doc, 40, smoothed, &streamed);
    EXPECT_EQ(y, streamed);
    const std::valarray<float> teagerValues(kTeager2.data(), kTeager2.size());
    const std::valarray<float> expected = GetMovingAverageIter(2, 2, teagerValues);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], expected[i], 2e-6) << i;
    // Below one sample interval (0.05 ms): no smoothing.
    CLocalEnergySettings below = Energy(CLocalEnergySettings::kTeager, 2, 0.05f, 3);
    y = RunBoth(doc, 40, below, &streamed);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(y[i], kTeager2[i], 1e-5) << i;   // float products
}

TEST_F(LocalEnergyTest, TheEdgeCases)
{
    // k-TEO of A sin(w i) inside: A^2 sin^2(w k), constant.
    const double A = 2.0, w = 0.3;
    CTeagerFilter teager(3);
    std::vector<float> sine(200);
    for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = float(A * std::sin(w * double(i)));
    const auto t = teager.Apply(sine);
    for (std::size_t i = 3; i < 197; ++i) EXPECT_NEAR(t[i], A * A * std::sin(w * 3) * std::sin(w * 3), 2e-5) << i;
    // k = 0 gives 0 everywhere.
    for (float v : CTeagerFilter(0).Apply(sine)) EXPECT_EQ(v, 0.0f);
    // Shorter than 2k + 1: the neighbour that exists stands for the missing one.
    const std::vector<float> three = {1.0f, 2.0f, 4.0f};
    EXPECT_EQ(CTeagerFilter(2).Apply(three), (std::vector<float>{1 - 16, 0, 16 - 1}));

    // Variance: shorter than the window, the whole run's unbiased variance; one sample 0; h = 0 all 0;
    // exactly the window, its unbiased variance throughout.
    const std::vector<float> four = {1.0f, 2.0f, 3.0f, 6.0f};   // mean 3, unbiased variance 14/3
    for (float v : CRollingVarianceFilter(2).Apply(four)) EXPECT_FLOAT_EQ(v, 14.0f / 3.0f);
    EXPECT_EQ(CRollingVarianceFilter(2).Apply(std::vector<float>{5.0f}), std::vector<float>{0.0f});
    for (float v : CRollingVarianceFilter(0).Apply(sine)) EXPECT_EQ(v, 0.0f);
    const std::vector<float> five = {1.0f, 2.0f, 3.0f, 6.0f, 8.0f};   // mean 4, unbiased variance 8.5
    for (float v : CRollingVarianceFilter(2).Apply(five)) EXPECT_FLOAT_EQ(v, 8.5f);
    // The divisor W - 1 for the first h + 1 outputs, W after: a periodic signal shows the step.
    std::vector<float> alternating(20);
    for (std::size_t i = 0; i < 20; ++i) alternating[i] = i % 2 ? 1.0f : -1.0f;
    const auto v = CRollingVarianceFilter(1).Apply(alternating);   // window of 3: -1 1 -1 or 1 -1 1
    EXPECT_FLOAT_EQ(v[0], 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(v[1], 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(v[2], 8.0f / 9.0f);
    EXPECT_FLOAT_EQ(v[19], 8.0f / 9.0f);

    // Power with no smoothing time: x squared.
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CLocalEnergySettings power = Energy(CLocalEnergySettings::kPower, 5, 0.0f);
    std::vector<float> streamed;
    const auto p = RunBoth(doc, 40, power, &streamed);
    EXPECT_EQ(p, streamed);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(p[i], kFilterSignal[i] * kFilterSignal[i]) << i;
    // Power with 0.1 ms: the squares averaged over 3 samples, then smoothed over 3 again.
    CLocalEnergySettings power1 = Energy(CLocalEnergySettings::kPower, 5, 0.1f);
    const auto p1 = RunBoth(doc, 40, power1, &streamed);
    EXPECT_EQ(p1, streamed);
    std::valarray<float> squares(40);
    for (std::size_t i = 0; i < 40; ++i) squares[i] = kFilterSignal[i] * kFilterSignal[i];
    const std::valarray<float> twice = GetMovingAverageIter(2, 1, squares);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_NEAR(p1[i], twice[i], 2e-6) << i;
}

TEST_F(LocalEnergyTest, SettingsFileNamesAndHistory)
{
    TempDir dir;
    CLocalEnergySettings s = Energy(CLocalEnergySettings::kTeager, 7, 0.5f, 3);
    StoreSettingsFile(s, dir.File("e.skmr-cfg"));
    CLocalEnergySettings t;
    ASSERT_TRUE(LoadSettingsFile(t, dir.File("e.skmr-cfg")));
    EXPECT_EQ(t.m_EnergyFunction, 2);
    EXPECT_EQ(t.m_EnergyHalfWindow, 7);
    EXPECT_EQ(t.m_Iterations, 3);
    EXPECT_EQ(t.m_BatchName, "Local energy - Teager energy operator");
    t.m_SampleInterval = 0.1f;
    const std::string log = t.GetLogHeader();
    EXPECT_NE(log.find("k value time 0.700000\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Smoothing 3 iterations\r\nHalf windowtime 0.500000\r\n"), std::string::npos) << log;
    t.m_HalfWindowTime = 0.0f;
    t.m_EnergyFunction = 0;
    EXPECT_NE(t.GetLogHeader().find("Half window time 0.700000\r\nNo smoothing\r\n"), std::string::npos);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(LocalEnergyTest, StandAloneTeagerSettingsLoadFromFilesAndAreNotRunnable)
{
    // The batch lists create it by name; its file keeps k and the smoothing of the window level.
    auto made = CSettingsRegistry::Instance().Create("CTeagerEnergyOperator");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetBatchName(), "Teager energy operator");
    TempDir dir;
    CTeagerEnergyOperatorSettings s;
    s.SetKWindow(4);
    s.m_HalfWindowTime = 0.3f;
    s.m_Iterations = 2;
    StoreSettingsFile(s, dir.File("k.skmr-cfg"));
    CTeagerEnergyOperatorSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, dir.File("k.skmr-cfg")));
    EXPECT_EQ(t.GetKWindow(), 4);
    EXPECT_EQ(t.m_Iterations, 2);
    EXPECT_FLOAT_EQ(t.m_HalfWindowTime, 0.3f);
    t.m_SampleInterval = 0.05f;
    EXPECT_NEAR(t.GetKWindowTime(), 0.2, 1e-7);
    const std::string log = t.GetLogHeader();
    EXPECT_NE(log.find("k-Teager Energy Operator transform parameters:\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("k-window : samples 4, time 0.200000\r\nSmoothing:\r\nHalf window time 0.300000\r\nIterations 2\r\n"),
              std::string::npos)
        << log;
    t.SetKWindow(0);
    EXPECT_EQ(t.GetKWindow(), 1);
    // Running it reaches no routine.
    CMemDoc doc(1, 10, 0.05, [](int, int i) { return float(i); });
    CDataTransform tr(doc);
    std::valarray<float> in(10), out;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 10, t, in, out));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Unrecognized transform command: contact author.");
}
