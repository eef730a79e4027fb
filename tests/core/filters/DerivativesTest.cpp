// Derivatives: adjacent differences against numpy.diff, the O4 stencils exact on polynomials with
// their repeated ends, Savitzky-Golay against scipy, the five-point slope, in memory and streamed,
// the settings file and history.
#include <cmath>

#include <gtest/gtest.h>

#include "FilterTestSignal.h"
#include "core/transforms/TransformTestUtil.h"
#include "filters/Derivatives.h"
#include "filters/DerivsSettings.h"

namespace {

CDerivsSettings Derivs(int type, int method = CDerivsSettings::kFiniteDifference, float halfMs = 0.6f, int degree = 6)
{
    CDerivsSettings s;
    s.m_Type = type;
    s.m_Method = method;
    s.m_HalfWindowTime = halfMs;
    s.m_PolyDegree = degree;
    s.m_SampleInterval = 0.1f;
    return s;
}

}  // namespace

class DerivativesTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(DerivativesTest, AdjacentDifferencesMatchNumpy)
{
    // numpy.diff(x) / 0.1 on kFilterSignal: d[0], d[1], d[18], d[19], d[38].
    const double d[5] = {6.826834, 6.244234, 5.167727, 6.261206, -0.2442324};
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    std::vector<float> streamed;
    CDerivsSettings pre = Derivs(CDerivsSettings::kAdjacentPre);
    const auto a = RunBoth(doc, 40, pre, &streamed);
    EXPECT_EQ(a, streamed);
    CDerivsSettings post = Derivs(CDerivsSettings::kAdjacentPost);
    const auto b = RunBoth(doc, 40, post, &streamed);
    EXPECT_EQ(b, streamed);
    // Pre: the first difference twice, then d[i - 1] at i; post: d[i] at i, the last twice.
    EXPECT_NEAR(a[0], d[0], 2e-5);
    EXPECT_NEAR(a[1], d[0], 2e-5);
    EXPECT_NEAR(a[2], d[1], 2e-5);
    EXPECT_NEAR(a[19], d[2], 2e-5);
    EXPECT_NEAR(a[39], d[4], 2e-5);
    EXPECT_NEAR(b[0], d[0], 2e-5);
    EXPECT_NEAR(b[19], d[3], 2e-5);
    EXPECT_NEAR(b[38], d[4], 2e-5);
    EXPECT_NEAR(b[39], d[4], 2e-5);
    for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(a[i], b[i - 1]) << i;   // a shift of one sample
}

TEST_F(DerivativesTest, StencilsAreExactOnPolynomials)
{
    // Ramp 3 i: 30 per ms everywhere; parabola i^2: 200 per ms^2 inside, the ends repeating it;
    // cubic i^3: 6000 per ms^3.
    struct Case {
        int type;
        float (*x)(int, int);
        double expected;
    } cases[] = {
        {CDerivsSettings::kFirst, [](int, int i) { return 3.0f * float(i); }, 30.0},
        {CDerivsSettings::kAdjacentPre, [](int, int i) { return 3.0f * float(i); }, 30.0},
        {CDerivsSettings::kAdjacentPost, [](int, int i) { return 3.0f * float(i); }, 30.0},
        {CDerivsSettings::kSecond, [](int, int i) { return float(i * i); }, 200.0},
        {CDerivsSettings::kThird, [](int, int i) { return float(i * i * i); }, 6000.0},
    };
    for (const Case& c : cases) {
        CMemDoc doc(1, 30, 0.1, c.x);
        CDerivsSettings s = Derivs(c.type);
        std::vector<float> streamed;
        const auto y = RunBoth(doc, 30, s, &streamed);
        EXPECT_EQ(y, streamed);
        for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.expected, 2e-3 * c.expected) << c.type << " " << i;
    }
    // The repeated ends: a first derivative of a parabola repeats its first and last inside values.
    CMemDoc parabola(1, 30, 0.1, [](int, int i) { return float(i * i); });
    CDerivsSettings first = Derivs(CDerivsSettings::kFirst);
    std::vector<float> streamed;
    const auto y = RunBoth(parabola, 30, first, &streamed);
    EXPECT_FLOAT_EQ(y[0], 40.0f);   // 2 i / dt at i = 2
    EXPECT_FLOAT_EQ(y[1], 40.0f);
    EXPECT_FLOAT_EQ(y[2], 40.0f);
    EXPECT_FLOAT_EQ(y[3], 60.0f);
    EXPECT_FLOAT_EQ(y[28], 540.0f);   // i = 27
    EXPECT_FLOAT_EQ(y[29], 540.0f);
    // Shorter than the stencil: zeros; a single sample has no difference either.
    EXPECT_EQ(CStencilDerivativeFilter(3, 0.1f).Apply(std::vector<float>{1, 2, 3}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(CAdjacentDiffFilter(false, 0.1f).Apply(std::vector<float>{4}), std::vector<float>{0});

    // The five-point slope: first differences at the two samples of each end.
    std::vector<float> x(10), slope;
    for (int i = 0; i < 10; ++i) x[std::size_t(i)] = float(i * i);
    FivePointDerivative(x, slope, 0.5f);
    EXPECT_FLOAT_EQ(slope[0], 2.0f);    // (1 - 0) / 0.5
    EXPECT_FLOAT_EQ(slope[1], 6.0f);    // (4 - 1) / 0.5
    EXPECT_FLOAT_EQ(slope[2], 8.0f);    // 2 i / 0.5 at i = 2
    EXPECT_FLOAT_EQ(slope[7], 28.0f);
    EXPECT_FLOAT_EQ(slope[8], 30.0f);   // (64 - 49) / 0.5
    EXPECT_FLOAT_EQ(slope[9], 34.0f);
}

TEST_F(DerivativesTest, SavitzkyGolayMatchesScipy)
{
    // scipy.signal.savgol_filter(x, 13, 6, deriv=2, delta=0.1, mode='interp') 1.10.1 on kFilterSignal:
    // samples 0, 5, 6, 19, 20, 33, 39.
    const int picks[7] = {0, 5, 6, 19, 20, 33, 39};
    const double expected[7] = {-86.92531, -8.038318, -10.88717, -4.96697, -8.994317, -5.824864, 2.845081};
    CMemDoc doc(1, 40, 0.1, [](int, int i) { return kFilterSignal[std::size_t(i)]; });
    CDerivsSettings s = Derivs(CDerivsSettings::kSecond, CDerivsSettings::kSavitzkyGolay, 0.6f, 6);
    std::vector<float> streamed;
    const auto y = RunBoth(doc, 40, s, &streamed);
    EXPECT_EQ(y, streamed);
    for (int j = 0; j < 7; ++j) EXPECT_NEAR(y[std::size_t(picks[j])], expected[j], 2e-3) << picks[j];
    // Its refusals come with their messages: a degree above the half window.
    CDerivsSettings wide = Derivs(CDerivsSettings::kFirst, CDerivsSettings::kSavitzkyGolay, 0.2f, 6);
    CDataTransform tr(doc);
    std::valarray<float> in(kFilterSignal.data(), 40), out;
    EXPECT_FALSE(tr.RunTraceFilter(nullptr, 0, 40, wide, in, out));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The polynomial degree must be less than or equal to the half-window samples.");
}

TEST_F(DerivativesTest, SettingsFileAndHistory)
{
    TempDir dir;
    CDerivsSettings s = Derivs(CDerivsSettings::kThird, CDerivsSettings::kSavitzkyGolay, 1.5f, 7);
    StoreSettingsFile(s, dir.File("d.skmr-cfg"));
    CDerivsSettings t;
    ASSERT_TRUE(LoadSettingsFile(t, dir.File("d.skmr-cfg")));
    EXPECT_EQ(t.m_Type, 4);
    EXPECT_EQ(t.m_Method, 1);
    EXPECT_EQ(t.m_PolyDegree, 7);
    EXPECT_EQ(t.m_HalfWindowTime, 1.5f);
    const std::string log = t.GetLogHeader();
    EXPECT_NE(log.find("Type: 3rd derivative, , Savitzky-Golay\r\nHalf window time 1.500000\r\nPolynomial degree: 7\r\n"),
              std::string::npos)
        << log;
    t.m_Method = 0;
    t.m_Type = 3;
    EXPECT_NE(t.GetLogHeader().find("Type: 2nd derivative, finite difference O4 (5-point stencil)\r\n\r\n"), std::string::npos);
}
