// Trend lines of scattered points: LOWESS smoothing with the nearest-neighbour window, weighted and
// robust polynomial fits, against statsmodels/numpy and hand values.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/Lowess.h"

TEST(RobustFit, LowessLocalLinesMatchStatsmodels)
{
    // Unevenly spaced x; statsmodels 0.13.5 lowess(y, x, frac=7/20, it=0, delta=0): the 7 nearest
    // points with tricube weights, local lines, no robustness.
    const std::vector<double> x = {0.0, 0.7, 1.1, 2.0, 2.6, 3.3, 4.1, 4.5, 5.4, 6.0,
                                   6.8, 7.1, 8.0, 8.9, 9.3, 10.2, 11.0, 11.4, 12.5, 13.0};
    const std::vector<double> y = {0.1,     0.4465,  0.5956,  0.8874,  1.0991, 0.9678,  0.6385,
                                   0.441,   -0.1132, -0.3442, -0.7255, -0.8988, -1.0239, -0.8632,
                                   -0.6128, -0.1033, 0.3304,  0.5317,  0.839,  1.078};
    const double expected[] = {0.164849607201,  0.412864576877,  0.550532202436,  0.844297655983,  0.955958569736,
                               0.840643999693,  0.589223261678,  0.396775181486,  -0.0502087567011, -0.359485351065,
                               -0.685947251542, -0.779384177671, -0.855998807466, -0.743215790086, -0.574694053436,
                               -0.118062580908, 0.298422666208,  0.452625804394,  0.884423669934,  1.07465119542};
    const std::vector<double> s = numerics::LowessSmooth(x, y, 7, 1, 0, 6.0);
    ASSERT_EQ(s.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(s[i], expected[i], 1e-9) << i;
    // A window longer than the data is the whole data: every point fitted over all 20.
    EXPECT_EQ(numerics::LowessSmooth(x, y, 50, 1, 0, 6.0), numerics::LowessSmooth(x, y, 20, 1, 0, 6.0));
}

TEST(RobustFit, LowessWithRepeatedXKeepsItsWindowInsideTheData)
{
    // Nine points at x = 0, then x = 1 .. 11, on the line y = 2x + 1: the window of 7 moves right on
    // the ties at the start and must never pass the points after them; every local line lies on the
    // line where its window has two distinct x.
    std::vector<double> x(9, 0.0), y(9, 1.0);
    for (int i = 1; i <= 11; ++i) {
        x.push_back(i);
        y.push_back(2.0 * i + 1.0);
    }
    const std::vector<double> s = numerics::LowessSmooth(x, y, 7, 1, 0, 6.0);
    ASSERT_EQ(s.size(), x.size());
    for (std::size_t i = 9; i < x.size(); ++i) EXPECT_NEAR(s[i], 2.0 * x[i] + 1.0, 1e-9) << i;
}

TEST(RobustFit, LowessRefitsStopByTheSignedChangeOfTheCoefficients)
{
    // The change of a local fit is |new - old| / new for each coefficient of x^k, with the sign of the
    // new one: on a falling line below zero (both coefficients negative) the refits stop after the
    // first, while the same data turned upside down (both positive) go on refitting.
    std::vector<double> x, down, up;
    for (int i = 0; i < 20; ++i) {
        x.push_back(i);
        const double v = 1.0 + 0.5 * i + 0.05 * ((i * 7) % 5) + (i == 10 ? 1.5 : 0.0);
        up.push_back(v);
        down.push_back(-v);
    }
    EXPECT_EQ(numerics::LowessSmooth(x, down, 9, 1, 1, 6.0), numerics::LowessSmooth(x, down, 9, 1, 5, 6.0));
    const std::vector<double> once = numerics::LowessSmooth(x, up, 9, 1, 1, 6.0);
    const std::vector<double> more = numerics::LowessSmooth(x, up, 9, 1, 5, 6.0);
    EXPECT_GT(std::fabs(once[10] - more[10]), 1e-6);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(once[i], -numerics::LowessSmooth(x, down, 9, 1, 1, 6.0)[i]);
}

TEST(RobustFit, LowessIgnoresASpikeAfterOneRound)
{
    std::vector<double> x, y;
    for (int i = 0; i < 30; ++i) {
        x.push_back(i);
        y.push_back(0.5 * i + 0.01 * ((i * 7) % 5));
    }
    y[12] += 10.0;
    const std::vector<double> plain = numerics::LowessSmooth(x, y, 9, 1, 0, 6.0);
    const std::vector<double> robust = numerics::LowessSmooth(x, y, 9, 1, 2, 6.0);
    EXPECT_GT(plain[12] - 6.0, 1.0);             // the spike pulls the plain local line up
    EXPECT_NEAR(robust[12], 6.0 + 0.01 * 4, 0.05);   // the robust one stays on the line (6.04 there)
    EXPECT_NEAR(robust[20], 10.0, 0.05);
}

TEST(RobustFit, RobustPolynomialMatchesNumpyReweighting)
{
    // A noisy quadratic with one point 8 above it. numpy 1.24 polyfit, then 3 rounds of
    // polyfit(w = sqrt(bisquare weights)) with the weights from the latest fit, T = 6.
    std::vector<double> x;
    for (int i = 0; i < 12; ++i) x.push_back(i);
    const std::vector<double> y = {2.0,    1.6021, 1.3958, 1.4062, 1.5917, 2.0103,
                                   2.5877, 11.4144, 4.3837, 5.6183, 6.9798, 8.6221};
    struct {
        int rounds;
        double c0, c1, c2, fit7;
    } const cases[] = {
        {0, 1.14516456044, 0.219430494505, 0.0422682067932, 4.75232015485},
        {3, 2.00421758934, -0.503609384917, 0.100365483642, 3.3968605934},
    };
    for (const auto& k : cases) {
        std::vector<double> fit;
        const std::vector<double> c = numerics::RobustPolyFit(x, y, fit, 2, k.rounds, 6.0);
        ASSERT_EQ(c.size(), 3u);
        EXPECT_NEAR(c[0], k.c0, 1e-8) << k.rounds;
        EXPECT_NEAR(c[1], k.c1, 1e-8) << k.rounds;
        EXPECT_NEAR(c[2], k.c2, 1e-9) << k.rounds;
        ASSERT_EQ(fit.size(), x.size());
        EXPECT_NEAR(fit[7], k.fit7, 1e-8) << k.rounds;
    }
}

TEST(RobustFit, PolynomialEdgeCases)
{
    std::vector<double> fit;
    // Degree 0 without rounds: the mean.
    const std::vector<double> x = {1, 2, 3, 4}, y = {1, 2, 3, 10};
    const std::vector<double> c0 = numerics::RobustPolyFit(x, y, fit, 0, 0, 6.0);
    ASSERT_EQ(c0.size(), 1u);
    EXPECT_DOUBLE_EQ(c0[0], 4.0);
    EXPECT_DOUBLE_EQ(numerics::PolyEval(c0, 123.0), 4.0);
    // Empty weights are weights of 1.
    const std::vector<double> ones(4, 1.0);
    EXPECT_EQ(numerics::WeightedPolyFit(x, y, 1, ones), numerics::WeightedPolyFit(x, y, 1));
    // Two distinct x cannot carry a quadratic: the line through the two means, x^2 term 0.
    const std::vector<double> x2 = {1, 1, 3, 3}, y2 = {2, 4, 6, 8};
    const std::vector<double> c2 = numerics::RobustPolyFit(x2, y2, fit, 2, 3, 6.0);
    ASSERT_EQ(c2.size(), 3u);
    EXPECT_NEAR(c2[0], 1.0, 1e-12);
    EXPECT_NEAR(c2[1], 2.0, 1e-12);
    EXPECT_NEAR(c2[2], 0.0, 1e-12);
    // Horner: 1 + 2x + 3x^2 at 2.
    EXPECT_DOUBLE_EQ(numerics::PolyEval(std::vector<double>{1, 2, 3}, 2.0), 17.0);
}

// The robust polynomial and the weighted fit in any units: x, y and the weights scaled by 1, 1e-3,
// 1e-6 and 1e-14 (a frequency trend in Hz against ms, or in kHz against s) give the same fitted
// values, scaled as y; the same weights at 1e-14 still fit the full degree.
TEST(RobustFit, SameFitAtEveryScale)
{
    std::vector<double> x, y, w;
    for (int i = 0; i < 40; ++i) {
        x.push_back(100.0 + 25.0 * i);
        y.push_back(12.0 + 0.01 * i + 0.0004 * i * i + ((i * 7) % 5 - 2) * 0.3 + (i == 17 ? 9.0 : 0.0));
        w.push_back(0.5 + 0.01 * ((i * 3) % 7));
    }
    std::vector<double> fit1;
    numerics::RobustPolyFit(x, y, fit1, 2, 2, 6.0);
    const std::vector<double> c1 = numerics::WeightedPolyFit(x, y, 2, w);
    for (double sx : {1e-3, 1e-6}) {
        for (double sy : {1.0, 1e-3, 1e-6}) {
            std::vector<double> xs = x, ys = y;
            for (double& v : xs) v *= sx;
            for (double& v : ys) v *= sy;
            std::vector<double> fit;
            numerics::RobustPolyFit(xs, ys, fit, 2, 2, 6.0);
            ASSERT_EQ(fit.size(), fit1.size());
            for (std::size_t i = 0; i < fit.size(); ++i)
                EXPECT_NEAR(fit[i] / sy, fit1[i], 1e-8) << sx << " " << sy << " " << i;
        }
    }
    for (double sw : {1e-3, 1e-14}) {
        std::vector<double> ws = w;
        for (double& v : ws) v *= sw;
        const std::vector<double> c = numerics::WeightedPolyFit(x, y, 2, ws);
        ASSERT_EQ(c.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(c[k], c1[k], 1e-9 * (1 + std::fabs(c1[k]))) << sw << " " << k;
    }
}
