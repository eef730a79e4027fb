// Statistics accumulator and kernel density estimator: hand-computed statistics and bandwidths,
// the estimates against a direct kernel sum, and the bandwidth equation's solutions against an
// independent evaluation of the equation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "numerics/Allocators.h"
#include "numerics/StatsAccumulator.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

namespace {

// Rule-of-thumb bandwidth computed directly: (3n/4)^-0.2 times the population deviation.
double ThumbBandwidth(const std::vector<double>& v)
{
    double mean = 0, ss = 0;
    for (double x : v)
        mean += x;
    mean /= v.size();
    for (double x : v)
        ss += (x - mean) * (x - mean);
    // The deviation divides by n, not n - 1. For {2, 4} it is 1, so the bandwidth is 1.5^-0.2,
    // about 0.922.
    return std::pow(0.75 * v.size(), -0.2) * std::sqrt(ss / v.size());
}

// Evaluates one observation's kernel: 1 is Gaussian, 2 is uniform with total width h, and any
// other number is a parabola reaching h to each side. Densities are divided by h so that each has
// area 1; cumulative values are not.
double DirectKernel(int kernel, double x, double xi, double h, bool cumulative)
{
    const double z = (x - xi) / h;
    if (kernel == 1)
        return cumulative ? 0.5 * std::erfc(-z / std::sqrt(2.0)) : std::exp(-z * z / 2) / std::sqrt(2 * M_PI) / h;
    if (kernel == 2)
        return cumulative ? std::clamp(z + 0.5, 0.0, 1.0) : (std::abs(z) <= 0.5 ? 1 / h : 0.0);
    // The cubic meets its clamped ends without a jump: 0.25 * (2 - 3 + 1) = 0 at z = -1, and 0.25
    // * (2 + 3 - 1) = 1 at z = 1.
    return cumulative ? (z < -1 ? 0.0 : z > 1 ? 1.0 : 0.25 * (2 + 3 * z - z * z * z))
                      : (std::abs(z) <= 1 ? 0.75 * (1 - z * z) / h : 0.0);
}

// h - (2 sqrt(pi) n R)^-0.2, with R the integral of the estimate's squared second derivative over
// [a, b] by composite Simpson on 4000 intervals.
double EquationResidual(const std::vector<double>& v, double h, double a, double b)
{
    auto f2 = [&](double x) {
        double s = 0;
        for (double xi : v) {
            const double z = (x - xi) / h;
            // The second derivative of a Gaussian kernel is (z² - 1) times its density. One factor
            // 1/h comes from the density and two from differentiating twice.
            s += (z * z - 1) * std::exp(-z * z / 2) / std::sqrt(2 * M_PI) / (h * h * h);
        }
        s /= v.size();
        return s * s;
    };
    // Simpson's rule needs an even number of intervals; the inner weights alternate 4, 2, ..., 4
    // between end weights of 1.
    const int m = 4000;
    const double step = (b - a) / m;
    double r = f2(a) + f2(b);
    for (int k = 1; k < m; ++k)
        r += (k % 2 ? 4 : 2) * f2(a + k * step);
    r *= step / 3;
    return h - std::pow(2 * std::sqrt(M_PI) * v.size() * r, -0.2);
}

// The equation's own trapezoid halving with every value's term at every point (no term left out).
double EveryTermEquation(const std::vector<double>& v, double h, double a, double b)
{
    auto f2 = [&](double x) {
        double s = 0;
        for (double xi : v) {
            const double z = (x - xi) / h;
            s += (z * z - 1) * std::exp(-z * z / 2) / std::sqrt(2 * M_PI) / (h * h * h);
        }
        s /= v.size();
        return s * s;
    };
    double r = (f2(a) + f2(b)) / 2 * (b - a);
    double step = b - a;
    // The interval count doubles while intervals stay at least 0.01 wide and number at most 2048.
    // A range of 16 allows 1600, so the last level is 1024. These limits and the early stop must
    // match the tested function's, or the two would integrate on different grids.
    for (int m = 2; m <= std::min((b - a) / 0.01, 2048.0); m *= 2) {
        step /= 2;
        double t = 0;
        // Only the odd multiples of the new step are new points; the even ones are already
        // contained in r.
        for (int k = 1; k < m; k += 2) t += f2(a + k * step);
        t *= step;
        r = r / 2 + t;
        // r is already updated here, so t - r / 2 is half the change made by this halving. The
        // test therefore stops at a relative change below 0.0002, and not before 16 intervals,
        // where a coarse grid could agree by chance.
        if (m > 8 && std::abs(t - r / 2) < 0.0001 * r) break;
    }
    return h - std::pow(2 * std::sqrt(M_PI) * v.size() * r, -0.2);
}

}  // namespace

TEST(StatsAccumulator, BandwidthEquationEqualsEveryTermAtEveryPoint)
{
    std::mt19937 rng(79);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> normal(300), outliers(300), skewed(300);
    for (size_t j = 0; j < normal.size(); ++j) {
        normal[j] = 5.0 + 2.0 * d(rng);
        // The two planted outliers stretch the range to 50,000. The cap of 2048 then leaves points
        // about 24 apart, some 80 times the bandwidth of 0.3 used below.
        outliers[j] = j == 0 ? 4e4 : j == 1 ? -1e4 : d(rng);
        skewed[j] = 1000.0 + std::exp(1.5 * d(rng));
    }
    const struct {
        const std::vector<double>* v;
        double h, a, b;
        const char* what;
    } cases[] = {
        // [-3, 13]: 1,024 intervals of 1/64 at the finest level.
        {&normal, 0.4, -3.0, 13.0, "cells an interval wide"},
        {&normal, 0.02, -3.0, 13.0, "two cells an interval"},
        {&normal, 0.01, -3.0, 13.0, "four cells an interval"},
        {&normal, 0.005, -3.0, 13.0, "points further apart than 2 h"},
        {&normal, 30.0, 4.0, 6.0, "h far wider than the range, values outside it"},
        {&outliers, 0.3, -1e4, 4e4, "outliers: points far apart"},
        {&skewed, 0.05, 1000.0, 1060.0, "a long tail"},
        {&skewed, 1.0, 990.0, 1010.0, "values beyond b"},
    };
    for (const auto& c : cases) {
        // The sum over all values is slow but skips nothing, so it shows whether terms the tested
        // function may leave out matter at the 1e-12 level.
        const double every = EveryTermEquation(*c.v, c.h, c.a, c.b);
        const double g = GaussianBandwidthEquation(*c.v, c.h, c.a, c.b);
        // Compared through the integral's term (2 sqrt(pi) n R)^-0.2 = h - g.
        EXPECT_NEAR(c.h - g, c.h - every, 1e-12 * std::abs(c.h - every)) << c.what;
    }
    // A value not a finite number makes it NaN; a poll that throws stops it.
    std::vector<double> nan = normal;
    nan[7] = std::nan("");
    EXPECT_TRUE(std::isnan(GaussianBandwidthEquation(nan, 0.4, -3.0, 13.0)));
    // A type local to this test ensures that the exception caught is the one the poll threw.
    struct cStop {};
    EXPECT_THROW(GaussianBandwidthEquation(std::vector<double>(70000, 1.0), 0.4, -3.0, 13.0, [] { throw cStop{}; }),
                 cStop);
}

TEST(StatsAccumulator, RuleOfThumbRangeHandComputed)
{
    StatsAccumulator acc;
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0})
        acc.Add(x);
    // sigma = sqrt(2), h = (15/4)^-0.2 sqrt(2) = 1.085697266241067 (computed by hand in Python).
    EXPECT_NEAR(acc.GetBandwidth(0), 1.085697266241067, 1e-14);
    // With the Gaussian kernel the range extends three bandwidths beyond the data: 1 - 3h below
    // and 5 + 3h above.
    EXPECT_NEAR(acc.GetLower(0), -2.2570917987232013, 1e-13);
    EXPECT_NEAR(acc.GetUpper(0), 8.257091798723202, 1e-13);

    StatsAccumulator uniform;
    uniform.SetKernel(StatsAccumulator::Uniform);
    for (double x : {3.0, -1.5, 7.25})
        uniform.Add(x);
    EXPECT_EQ(uniform.GetLower(0), -1.5);
    EXPECT_EQ(uniform.GetUpper(0), 7.25);
    // Back to Gaussian: the range extension stays 0 and the rule of thumb stays.
    uniform.SetKernel(StatsAccumulator::Gaussian);
    EXPECT_EQ(uniform.GetLower(0), -1.5);
}

TEST(StatsAccumulator, ClearRestartsAndWrongWidthIsIgnored)
{
    CScriptedHost host;
    StatsAccumulator acc;
    acc.Add(100.0);
    // If Clear kept either large value, the range and bandwidth checked below would be far wider.
    acc.Add(-100.0);
    acc.Clear();
    acc.Add(2.0);
    acc.Add(4.0);
    EXPECT_EQ(acc.GetLower(0), 2.0 - 3 * ThumbBandwidth({2, 4}));
    // The rejected observation must leave a trace message and change nothing else: the upper limit
    // below still follows from {2, 4} alone.
    acc.Add(1.0, 9.0);   // a two-value observation on a one-variable accumulator
    ASSERT_EQ(host.traces.size(), 1u);
    EXPECT_EQ(host.traces[0], "Number of variables doesn't match!\n");
    EXPECT_EQ(acc.NumVariables(), 1u);
    EXPECT_EQ(acc.GetUpper(0), 4.0 + 3 * ThumbBandwidth({2, 4}));
    // 3 lies midway between the observations, so both kernels contribute equally and their mean is
    // the value of one.
    EXPECT_NEAR(acc.Density(3.0), DirectKernel(1, 3, 2, ThumbBandwidth({2, 4}), false) * 2 / 2, 1e-15);
}

TEST(StatsAccumulator, NoDataAndWrongPointWidth)
{
    StatsAccumulator acc;
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have distinct types and the braced list could not be deduced.
    for (auto call : {+[](StatsAccumulator& a) { a.GetLower(0); }, +[](StatsAccumulator& a) { a.Density(1.0); },
                      +[](StatsAccumulator& a) { a.Distribution(1.0); }}) {
        try {
            call(acc);
            FAIL();
        } catch (const CNumericError& e) {
            EXPECT_STREQ(e.what(), "No data!");
        }
    }
    // The first observation fixes the number of variables at two, so index 2 is out of range and a
    // one-coordinate point is rejected. After Clear even index 0 throws again.
    acc.Add(1.0, 2.0);
    EXPECT_THROW(acc.GetUpper(2), CNumericError);
    EXPECT_THROW(acc.Density(1.0), CNumericError);
    acc.Clear();
    EXPECT_THROW(acc.GetLower(0), CNumericError);
}

TEST(StatsAccumulator, EstimatesMatchDirectKernelSum)
{
    std::mt19937 rng(31);
    std::normal_distribution<double> dx(1.0, 2.0), dy(-3.0, 0.5);
    std::vector<double> xs(60), ys(60);
    for (size_t j = 0; j < xs.size(); ++j)
        xs[j] = dx(rng), ys[j] = dy(rng);
    const double hx = ThumbBandwidth(xs), hy = ThumbBandwidth(ys);
    for (int kernel : {1, 2, 3}) {
        StatsAccumulator acc;
        acc.SetKernel(kernel);
        for (size_t j = 0; j < xs.size(); ++j)
            acc.Add(xs[j], ys[j]);
        EXPECT_NEAR(acc.GetBandwidth(0), hx, 1e-12);
        EXPECT_NEAR(acc.GetBandwidth(1), hy, 1e-12);
        for (auto [px, py] : {std::pair{1.0, -3.0}, std::pair{-2.5, -2.7}, std::pair{4.0, -3.6}, std::pair{xs[5], ys[5]}}) {
            double dens = 0, dist = 0;
            for (size_t j = 0; j < xs.size(); ++j) {
                // Each observation contributes the product of its kernels in x and y, and the
                // estimate is the mean of these products. Multiplying the two averaged
                // one-variable estimates would give a different result.
                dens += DirectKernel(kernel, px, xs[j], hx, false) * DirectKernel(kernel, py, ys[j], hy, false);
                dist += DirectKernel(kernel, px, xs[j], hx, true) * DirectKernel(kernel, py, ys[j], hy, true);
            }
            EXPECT_NEAR(acc.Density(px, py), dens / xs.size(), 1e-12 * (1 + dens)) << kernel;
            // The Gaussian distribution uses a polynomial approximation good to 7.5e-8 per term.
            EXPECT_NEAR(acc.Distribution(px, py), dist / xs.size(), kernel == 1 ? 2e-7 : 1e-12) << kernel;
        }
    }
}

TEST(StatsAccumulator, GaussianDensityIntegratesToOne)
{
    std::mt19937 rng(32);
    std::gamma_distribution<double> d(2.0, 1.5);
    StatsAccumulator acc;
    for (int j = 0; j < 300; ++j)
        acc.Add(d(rng));
    // Cutting off at three bandwidths loses at most about 0.00135 of a kernel's area on a side for
    // the outermost observations, which fits within the tolerance of 0.005.
    const double a = acc.GetLower(0), b = acc.GetUpper(0);
    const int m = 1000;   // 1001 points, as the density dialog evaluates it
    double integral = 0;
    for (int k = 0; k <= m; ++k)
        integral += (k == 0 || k == m ? 0.5 : 1.0) * acc.Density(a + (b - a) * k / m);
    integral *= (b - a) / m;
    EXPECT_NEAR(integral, 1.0, 0.005);
    // The distribution must give the same area without numerical integration, which ties Density
    // and Distribution together.
    EXPECT_NEAR(acc.Distribution(b) - acc.Distribution(a), integral, 0.005);
}

TEST(StatsAccumulator, BandwidthEquationSolutions)
{
    std::mt19937 rng(33);
    std::normal_distribution<double> d(0.0, 1.0);
    std::vector<double> v(200);
    // Two modes widen the overall deviation and with it the rule of thumb, so the equation's
    // solution is clearly distinct from it.
    for (size_t j = 0; j < v.size(); ++j)   // two modes, 3 apart
        v[j] = d(rng) + (j % 2 ? 3.0 : 0.0);
    for (int rule : {2, 3}) {
        StatsAccumulator acc;
        acc.SetBandwidthRule(rule);
        for (double x : v)
            acc.Add(x);
        const double h = acc.GetBandwidth(0);
        const double thumb = ThumbBandwidth(v);
        // This check is fatal because EquationResidual divides by h.
        ASSERT_GT(h, 0.0);
        EXPECT_NE(h, thumb);
        // The secant works over the plotting range, the bisection over the data range.
        const double a = rule == 2 ? acc.GetLower(0) : *std::min_element(v.begin(), v.end());
        const double b = rule == 2 ? acc.GetUpper(0) : *std::max_element(v.begin(), v.end());
        // The equation is accepted as solved when the residual is under 1% of h. The next check
        // confirms that the rule of thumb fits it less well, so returning that value would fail.
        EXPECT_LT(std::abs(EquationResidual(v, h, a, b)), 0.01 * h) << "rule " << rule;
        EXPECT_GT(std::abs(EquationResidual(v, thumb, a, b)), std::abs(EquationResidual(v, h, a, b)));
    }
    // Other kernels ignore the rule.
    StatsAccumulator uniform;
    uniform.SetKernel(StatsAccumulator::Uniform);
    uniform.SetBandwidthRule(StatsAccumulator::Secant);
    for (double x : v)
        uniform.Add(x);
    EXPECT_NEAR(uniform.GetBandwidth(0), ThumbBandwidth(v), 1e-12);
}
