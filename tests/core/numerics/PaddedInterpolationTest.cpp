// Padded FFT interpolation of short waveforms: band-limited shapes against their analytic values,
// the input samples kept, factor 1, trimming, and refused arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <valarray>

#include "numerics/Allocators.h"
#include "numerics/PaddedInterpolation.h"
#include "numerics/SignalHelpers.h"

using namespace numerics;   // the library under test

namespace {

template <class F>
std::valarray<float> Sample(std::size_t n, double step, F f)
{
    std::valarray<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(f(i * step));
    return v;
}

}  // namespace

TEST(PaddedInterpolation, GaussianBumpMatchesAnalyticValues)
{
    // A Gaussian of s.d. 3 samples is band-limited far below single precision, and falls to 2e-6 at
    // the ends, so the ramps join it without a kink worth speaking of.
    auto bump = [](double t) { return std::exp(-0.5 * (t - 15.3) * (t - 15.3) / 9.0); };
    const auto in = Sample(32, 1.0, bump);
    for (unsigned factor : {2u, 4u, 8u}) {
        const auto out = InterpolateFFTPadded(in, factor);
        ASSERT_EQ(out.size(), 32u * factor);
        for (std::size_t j = 0; j < out.size(); ++j)
            EXPECT_NEAR(out[j], bump(static_cast<double>(j) / factor), 2e-6) << factor << " " << j;
    }
}

TEST(PaddedInterpolation, SineKeepsSamplesAndFollowsCurveAwayFromTheEnds)
{
    // A sine that does not fall to zero at the ends, nor fits the record a whole number of times:
    // the ramps join it with a kink, so the interpolation is exact at the input samples and close to
    // the sine between them, closest in the middle. Samples after the last input sample lead into
    // the right ramp and are not compared.
    auto sine = [](double t) { return std::sin(2 * M_PI * t / 13.7 + 0.3); };
    const std::size_t n = 64;
    const auto in = Sample(n, 1.0, sine);
    const unsigned factor = 4;
    const auto out = InterpolateFFTPadded(in, factor);
    ASSERT_EQ(out.size(), n * factor);
    double middle = 0, ends = 0;
    const std::size_t last = (n - 1) * factor;
    for (std::size_t j = 0; j <= last; ++j) {
        if (j % factor == 0) {
            EXPECT_NEAR(out[j], in[j / factor], 1e-5) << j;
        }
        const double err = std::fabs(out[j] - sine(static_cast<double>(j) / factor));
        if (j >= out.size() / 4 && j < 3 * out.size() / 4)
            middle = std::max(middle, err);
        else
            ends = std::max(ends, err);
    }
    EXPECT_LT(middle, 5e-3);   // measured 2.5e-3
    EXPECT_LT(ends, 0.06);     // measured 0.041, next to the joins

    // A plain FFT interpolation of the same record wraps its end onto its start and rings more there.
    const auto plain = InterpolateFFT(in, factor);
    double plainEnds = 0;
    for (std::size_t j = 0; j <= last; ++j)
        if (j < out.size() / 4 || j >= 3 * out.size() / 4)
            plainEnds = std::max(plainEnds, std::fabs(plain[j] - sine(static_cast<double>(j) / factor)));
    EXPECT_GT(plainEnds, 2 * ends);
}

TEST(PaddedInterpolation, ConstantInput)
{
    const std::valarray<float> in(2.5f, 24);
    const auto out = InterpolateFFTPadded(in, 4);
    ASSERT_EQ(out.size(), 96u);
    for (std::size_t j = 0; j <= 92; ++j) EXPECT_NEAR(out[j], 2.5f, 0.05f) << j;   // up to the last input sample
    for (std::size_t j = 0; j < out.size(); j += 4) EXPECT_NEAR(out[j], 2.5f, 1e-5f) << j;
}

TEST(PaddedInterpolation, FactorOneTrimmingAndInto)
{
    const std::valarray<float> in = {1, -2, 3.5f, 4, 0, 7};
    const auto same = InterpolateFFTPadded(in, 1);
    ASSERT_EQ(same.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(same[i], in[i]);

    const auto trimmed1 = InterpolateFFTTrimmed(in, 2, 1);   // edges dropped even at factor 1
    ASSERT_EQ(trimmed1.size(), 2u);
    EXPECT_EQ(trimmed1[0], 3.5f);
    EXPECT_EQ(trimmed1[1], 4.0f);

    // 20 samples, edges 2, factor 2: 32 samples from interpolated sample 4 on.
    std::valarray<float> x(20);
    for (std::size_t i = 0; i < 20; ++i) x[i] = static_cast<float>(std::cos(0.4 * i));
    const auto all = InterpolateFFTPadded(x, 2);
    const auto trimmed = InterpolateFFTTrimmed(x, 2, 2);
    ASSERT_EQ(trimmed.size(), 32u);
    for (std::size_t j = 0; j < 32; ++j) EXPECT_EQ(trimmed[j], all[j + 4]) << j;

    std::valarray<float> into(99.0f, 3);   // takes the result's length
    InterpolateFFTPaddedInto(x, into, 2);
    ASSERT_EQ(into.size(), 40u);
    for (std::size_t j = 0; j < 40; ++j) EXPECT_EQ(into[j], all[j]);
    InterpolateFFTPaddedInto(x, into, 1);
    ASSERT_EQ(into.size(), 20u);
    EXPECT_EQ(into[5], x[5]);
}

TEST(PaddedInterpolation, RefusedArguments)
{
    const std::valarray<float> in(1.0f, 10), empty;
    EXPECT_THROW(InterpolateFFTPadded(empty, 2), CNumericError);
    EXPECT_THROW(InterpolateFFTPadded(in, 3), CNumericError);
    EXPECT_THROW(InterpolateFFTPadded(in, 0), CNumericError);
    EXPECT_THROW(InterpolateFFTTrimmed(in, 5, 2), CNumericError);   // 2 x 5 is not below 10
    EXPECT_NO_THROW(InterpolateFFTTrimmed(in, 4, 2));
    std::valarray<float> out(3.0f, 2);
    EXPECT_THROW(InterpolateFFTPaddedInto(in, out, 6), CNumericError);
    EXPECT_EQ(out.size(), 2u);   // left as it was
    EXPECT_EQ(out[0], 3.0f);
}
