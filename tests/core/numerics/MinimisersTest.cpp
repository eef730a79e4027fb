// Minimisers without derivatives: Brent's method after bracketing, and Powell's direction-set
// method, against scipy's minimisers and the cases the fits meet (an empty parameter vector, a flat
// line, vectors the objective rejects).
#include <cfloat>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/Minimisers.h"

using numerics::BrentMinimiser;
using numerics::kMinimiserTolerance;
using numerics::PowellMinimiser;

namespace {

struct cRosenbrock {
    int calls = 0;
    double operator()(const std::vector<double>& p)
    {
        ++calls;
        return 100.0 * (p[1] - p[0] * p[0]) * (p[1] - p[0] * p[0]) + (1.0 - p[0]) * (1.0 - p[0]);
    }
};

}   // namespace

TEST(Minimisers, BrentFindsTheMinimaScipyFinds)
{
    // scipy 1.10.1: scipy.optimize.minimize_scalar(f, method='brent') (bracket from 0 and 1).
    struct Case {
        const char* name;
        double (*f)(double);
        double x;
        double fx;
    };
    const Case cases[] = {
        {"exp(x) - 4x", [](double x) { return std::exp(x) - 4.0 * x; }, 1.3862943613383034, -1.5451774444795623},
        {"x^4 - 3x^3 + 2", [](double x) { return x * x * x * x - 3.0 * x * x * x + 2.0; }, 2.250000010511614,
         -6.5429687499999964},
    };
    for (const Case& c : cases) {
        BrentMinimiser b(kMinimiserTolerance);
        auto f = [&](double x) { return c.f(x); };
        b.BracketMinimum(0.0, 1.0, f);
        EXPECT_LE(b.m_FB, b.m_FA) << c.name;
        EXPECT_LE(b.m_FB, b.m_FC) << c.name;
        EXPECT_GT((b.m_B - b.m_A) * (b.m_C - b.m_B), 0.0) << c.name;   // b lies between a and c
        const double x = b.brent(f);
        EXPECT_NEAR(x, c.x, 2e-6) << c.name;
        EXPECT_EQ(b.GetXMin(), x) << c.name;
        EXPECT_NEAR(b.GetFMin(), c.fx, 1e-12) << c.name;
    }
}

TEST(Minimisers, FlatLineStopsBracketingAtOnce)
{
    BrentMinimiser b(kMinimiserTolerance);
    int calls = 0;
    auto flat = [&](double) {
        ++calls;
        return 7.0;
    };
    b.BracketMinimum(0.0, 1.0, flat);
    EXPECT_EQ(calls, 3);
    EXPECT_DOUBLE_EQ(b.m_C, 2.618034);
    const double x = b.brent(flat);
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, 2.618034);
    EXPECT_EQ(b.GetFMin(), 7.0);
}

TEST(Minimisers, RejectedValuesAreLeftBehind)
{
    // Below 0.5 the objective rejects the point with the largest double, as the mixture fits do.
    BrentMinimiser b(kMinimiserTolerance);
    auto f = [](double x) { return x < 0.5 ? DBL_MAX : (x - 3.0) * (x - 3.0); };
    b.BracketMinimum(0.0, 1.0, f);
    EXPECT_NEAR(b.brent(f), 3.0, 1e-6);
}

TEST(Minimisers, PowellOnRosenbrockMatchesScipy)
{
    // scipy 1.10.1: minimize(rosen, [-1.2, 1], method='Powell', xtol=1e-10, ftol=1e-14) gives
    // x = (1.000000000000021, 1.0000000000000442), f = 8.4e-28.
    cRosenbrock f;
    PowellMinimiser<cRosenbrock> m(f, kMinimiserTolerance);
    const std::vector<double> p = m.powell({-1.2, 1.0});
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0], 1.000000000000021, 1e-3);
    EXPECT_NEAR(p[1], 1.0000000000000442, 2e-3);
    EXPECT_LT(m.GetValue(), 1e-7);
    EXPECT_DOUBLE_EQ(m.GetValue(), f(p));
    EXPECT_GT(m.GetIterations(), 0);
    EXPECT_LT(m.GetIterations(), 200);

    // The caller's direction set is updated in place.
    PowellMinimiser<cRosenbrock> m2(f, kMinimiserTolerance);
    PowellMinimiser<cRosenbrock>::Directions dirs = {{1.0, 0.0}, {0.0, 1.0}};
    const std::vector<double> p2 = m2.powell({-1.2, 1.0}, dirs);
    EXPECT_EQ(p2, p);
    EXPECT_NE(dirs, (PowellMinimiser<cRosenbrock>::Directions{{1.0, 0.0}, {0.0, 1.0}}));
}

TEST(Minimisers, EmptyStartReturnsAtOnce)
{
    int calls = 0;
    auto f = [&](const std::vector<double>& p) {
        ++calls;
        return 4.0 + double(p.size());
    };
    PowellMinimiser<decltype(f)> m(f, kMinimiserTolerance);
    EXPECT_TRUE(m.powell({}).empty());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.GetValue(), 4.0);
    EXPECT_EQ(m.GetIterations(), 0);
}
