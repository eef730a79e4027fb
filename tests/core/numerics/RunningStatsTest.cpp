// Running statistics, float-array averaging, the Gaussian kernel estimate and its derivatives,
// and the process-error report.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "numerics/Allocators.h"
#include "numerics/GaussianKernel.h"
#include "numerics/ProcessErrors.h"
#include "numerics/RunningStats.h"
#include "numerics/ValarrayFloatAvg.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

TEST(RunningStats, VarianceHandComputed)
{
    // The divisor is n - 1: {-1.5, 1.5} has squared deviations 2.25 + 2.25 and gives 4.5 / 1. With
    // no values the variance is reported as -1.
    struct Case { std::vector<double> values; double variance; } cases[] = {
        {{1, 2, 3}, 1.0},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 32.0 / 7.0},   // squared deviations sum to 32
        {{-1.5, 1.5}, 4.5},
        {{}, -1.0},
    };
    for (const auto& c : cases) {
        RunningStats s;
        for (double v : c.values)
            s.Add(v);
        EXPECT_NEAR(s.Variance(), c.variance, 1e-12);
        EXPECT_EQ(s.GetCount(), static_cast<int>(c.values.size()));
    }
    RunningStats one;
    // A single value leaves n - 1 = 0, and the result is NaN, unlike the -1 of an empty
    // accumulator. Add returns the accumulator, so calls can be chained.
    EXPECT_TRUE(std::isnan(one.Add(3.0).Variance()));
    EXPECT_EQ(one.Add(5.0).GetSum(), 8.0);
    // 3 * 3 + 5 * 5; the sum of squares is of the raw values, not of their deviations from the
    // mean.
    EXPECT_EQ(one.GetSumSquares(), 34.0);
}

TEST(ValarrayFloatAvg, AveragesAndInsistsOnReset)
{
    CScriptedHost host;
    CValarrayFloatAvg avg(3);
    avg.Add({1.0f, 2.0f, 3.0f});
    avg.Add({3.0f, 4.0f, 8.0f});
    // Taking the average closes the accumulation: until Reset, a further GetAverage or Add is an
    // error. The third element is (3 + 8) / 2 = 5.5.
    auto first = avg.GetAverage();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FLOAT_EQ(first[0], 2.0f);
    EXPECT_FLOAT_EQ(first[1], 3.0f);
    EXPECT_FLOAT_EQ(first[2], 5.5f);

    // Without Reset: an internal error for the caller to report, nothing changed.
    for (int k = 0; k < 2; ++k) {
        try {
            // The first pass asks for the average a second time, the second pass adds another
            // array; both must throw the same text.
            if (k == 0)
                (void)avg.GetAverage();
            else
                avg.Add({1.0f, 1.0f, 1.0f});
            ADD_FAILURE() << "no error";
        } catch (const CNumericError& e) {
            EXPECT_STREQ(e.what(), "Accumulator NOT reset in CValarrayFloatAvg. Inform author.");
        }
    }
    // The refused Add must not have been counted, so the two arrays from before remain.
    EXPECT_EQ(avg.GetCount(), 2u);

    avg.Reset();
    avg.Add({6.0f, 0.0f, -3.0f});
    // One array since Reset, so the average equals it; a leftover from the earlier sums would show
    // in the 6.
    auto third = avg.GetAverage();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FLOAT_EQ(third[0], 6.0f);
    EXPECT_FLOAT_EQ(third[2], -3.0f);

    EXPECT_THROW(avg.Add({1.0f, 2.0f}), CNumericError);
}

TEST(ValarrayFloatAvg, Conversions)
{
    const std::valarray<float> f{1.5f, -2.25f, 1e-3f};
    const auto d = ToDoubleValarray(f);
    ASSERT_EQ(d.size(), 3u);
    // Widening a float is exact, so the result carries the float's rounding error and differs from
    // the double literal 1e-3.
    EXPECT_EQ(d[2], static_cast<double>(1e-3f));
    const auto back = ToFloatValarray(std::valarray<double>{0.1, 3.0});
    // Narrowing rounds the double 0.1 to the nearest float, which is what the literal 0.1f is.
    EXPECT_EQ(back[0], 0.1f);
    EXPECT_EQ(back[1], 3.0f);
}

TEST(GaussianKernel, HermitePolynomials)
{
    // These are the probabilists' polynomials, with leading coefficient 1. At u = 3 the third is
    // 27 - 9 = 18 and the fourth 81 - 54 + 3 = 30. Degrees 0 and 1 involve no rounding and are
    // compared exactly.
    for (double u : {-2.0, -0.5, 0.0, 0.7, 3.0}) {
        EXPECT_EQ(HermiteHe(0, u), 1.0);
        EXPECT_EQ(HermiteHe(1, u), u);
        EXPECT_NEAR(HermiteHe(2, u), u * u - 1, 1e-14);
        EXPECT_NEAR(HermiteHe(3, u), u * u * u - 3 * u, 1e-13);
        EXPECT_NEAR(HermiteHe(4, u), u * u * u * u - 6 * u * u + 3, 1e-12);
    }
}

TEST(GaussianKernel, DensityAndDerivatives)
{
    std::mt19937 rng(41);
    std::normal_distribution<double> d(2.0, 1.0);
    std::vector<double> samples(40);
    for (auto& s : samples)
        s = d(rng);
    const std::vector<double> points{-1.0, 0.5, 2.0, 2.3, 4.5};
    const double h = 0.6;
    // Reference density: the mean over the samples of normal curves with standard deviation h
    // centred on each sample.
    auto density = [&](double x) {
        double f = 0;
        for (double s : samples)
            f += std::exp(-(x - s) * (x - s) / (2 * h * h)) / (std::sqrt(2 * M_PI) * h);
        return f / samples.size();
    };
    const int n = static_cast<int>(samples.size()), m = static_cast<int>(points.size());
    // The last argument is the order of the derivative, 0 being the density itself.
    const auto f0 = GaussianKernel(n, m, samples.data(), points.data(), h, 0).Evaluate();
    const auto f1 = GaussianKernel(n, m, samples.data(), points.data(), h, 1).Evaluate();
    const auto f2 = GaussianKernel(n, m, samples.data(), points.data(), h, 2).Evaluate();
    ASSERT_EQ(f0.size(), points.size());
    // Step for the central differences that stand in for exact derivatives. The second difference
    // divides by e * e = 1e-8, which magnifies rounding errors, hence its wider tolerance of 1e-5.
    const double e = 1e-4;
    for (size_t j = 0; j < points.size(); ++j) {
        const double x = points[j];
        EXPECT_NEAR(f0[j], density(x), 1e-14);
        EXPECT_NEAR(f1[j], (density(x + e) - density(x - e)) / (2 * e), 1e-7);
        EXPECT_NEAR(f2[j], (density(x + e) - 2 * density(x) + density(x - e)) / (e * e), 1e-5);
    }
}

TEST(ProcessErrors, TakenOnceThenEmptied)
{
    // The text is shared state that outlives a test, so anything left from earlier is dropped
    // first.
    ProcessErrorText().clear();
    EXPECT_EQ(TakeProcessErrors(), "");
    ProcessErrorText() += "a.skmr-dat\r\n\tMerge: No events in source channel.\r\n";
    // Taking returns the whole text and empties the store, so the same errors cannot be reported
    // twice.
    EXPECT_EQ(TakeProcessErrors(), "a.skmr-dat\r\n\tMerge: No events in source channel.\r\n");
    EXPECT_TRUE(ProcessErrorText().empty());
    EXPECT_EQ(TakeProcessErrors(), "");
}
