// Fourier transforms: hand-computed small cases, agreement with a direct DFT on random data,
// round trips and refused sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "numerics/Fft.h"

using namespace numerics;   // the library under test

namespace {

using cplx = std::complex<long double>;
// The L suffix keeps the digits a long double can hold; a plain double literal would limit the
// reference sums to the precision of the code under test.
const long double kPi = 3.141592653589793238462643383279502884L;

// Direct DFT with the + sign, in long double, angles reduced exactly (j k mod n).
std::vector<cplx> NaiveDft(const std::vector<cplx>& x, int sign)
{
    const std::size_t n = x.size();
    std::vector<cplx> w(n), out(n);
    for (std::size_t m = 0; m < n; ++m) {
        // Table of the n roots of unity, exp(sign * 2 pi i m / n). Dividing in long double
        // matters, since m / n in integers would be 0 for every m below n.
        const long double ang = sign * 2 * kPi * static_cast<long double>(m) / n;
        w[m] = cplx(std::cos(ang), std::sin(ang));
    }
    for (std::size_t k = 0; k < n; ++k) {
        cplx s = 0;
        // The root has period n in j * k, so the table index wraps: for n = 8, j = 5, k = 3 the
        // product 15 picks w[7]. The cosine and sine never see a large angle, so no accuracy is
        // lost there.
        for (std::size_t j = 0; j < n; ++j) s += x[j] * w[(j * k) % n];
        out[k] = s;
    }
    return out;
}

std::vector<cplx> RandomComplex(std::size_t n, unsigned seed)
{
    // A fixed seed repeats the same data on each run. The values are drawn as doubles and only
    // widened, so the later casts back to double are exact and the reference sees the same input
    // as the library.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<cplx> x(n);
    for (auto& v : x) v = cplx(u(gen), u(gen));
    return x;
}

// ||a - b|| / ||b|| over complex vectors.
double RelError(const std::vector<cplx>& a, const std::vector<cplx>& b)
{
    // std::norm is the squared magnitude, hence the single square root at the end. The error is
    // measured over the whole vector, so a bin that happens to be near 0 does not need a small
    // relative error of its own. b must be at least as long as a and not all zero, or den would be
    // 0.
    long double num = 0, den = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        num += std::norm(a[i] - b[i]);
        den += std::norm(b[i]);
    }
    return static_cast<double>(std::sqrt(num / den));
}

const unsigned kSizes[] = {2, 4, 8, 16, 64, 256, 1024, 4096};

}  // namespace

TEST(Fft, PowerOfTwoHelpers)
{
    // The edges are fixed here: 1 does not count as a power of two, yet rounding up leaves it at
    // 1, and 0 stays 0. 0x7fffffff rounds up to 0x80000000, the largest power of two that 32 bits
    // can hold.
    struct Case { unsigned n; bool pow2; unsigned next; } cases[] = {
        {0, false, 0}, {1, false, 1}, {2, true, 2}, {3, false, 4}, {5, false, 8}, {8, true, 8},
        {9, false, 16}, {1000, false, 1024}, {0x80000000u, true, 0x80000000u}, {0x7fffffffu, false, 0x80000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPowerOfTwo(c.n), c.pow2) << c.n;
        EXPECT_EQ(NextPowerOfTwo(c.n), c.next) << c.n;
    }
    // The result is the base-2 logarithm, 1024 = 2^10. Size 1 would need 0 bits and is refused, in
    // line with IsPowerOfTwo(1) being false.
    EXPECT_EQ(BitsForSize(2), 1u);
    EXPECT_EQ(BitsForSize(1024), 10u);
    EXPECT_THROW(BitsForSize(1), CFourierError);
    EXPECT_EQ(ReverseBits(1, 3), 4u);    // 001 -> 100
    EXPECT_EQ(ReverseBits(6, 3), 3u);    // 110 -> 011
    EXPECT_EQ(ReverseBits(0xF1, 4), 8u); // only the low 4 bits count: 0001 -> 1000
}

TEST(Fft, IndexToFrequency)
{
    // Up to n / 2 the frequency is index / n, above it (index - n) / n: for n = 8, index 5 gives
    // (5 - 8) / 8 = -0.375. The middle index 4 belongs to the positive side, and an index of n or
    // more gives 0.
    struct Case { unsigned n, index; double f; } cases[] = {
        {8, 0, 0.0}, {8, 1, 0.125}, {8, 4, 0.5}, {8, 5, -0.375}, {8, 7, -0.125}, {8, 8, 0.0}, {8, 20, 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(IndexToFrequency(c.n, c.index), c.f) << c.index;
}

TEST(Fft, Four1HandComputed)
{
    // Points 0, 1, 0, 0 give 1, i, -1, -i.
    std::vector<double> d = {0, 0, 1, 0, 0, 0, 0, 0};
    // The data are interleaved, so d[2] is the real part of point 1. With sign +1 that single
    // point gives exp(2 pi i k / 4) = i^k; a flipped sign convention would swap the second and
    // fourth results.
    four1(d.data(), 4, 1);
    const double expected[] = {1, 0, 0, 1, -1, 0, 0, -1};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(d[i], expected[i], 1e-15) << i;

    // n = 2 works: (a, b) -> (a + b, a - b).
    std::vector<double> two = {3, 1, 5, -2};
    // With a = 3 + i and b = 5 - 2i, the sum is 8 - i and the difference -2 + 3i.
    four1(two.data(), 2, 1);
    EXPECT_DOUBLE_EQ(two[0], 8);
    EXPECT_DOUBLE_EQ(two[1], -1);
    EXPECT_DOUBLE_EQ(two[2], -2);
    EXPECT_DOUBLE_EQ(two[3], 3);
}

TEST(Fft, Four1RefusesOtherSizesAndLeavesData)
{
    for (unsigned n : {0u, 1u, 3u, 6u, 12u}) {
        // The two spare elements keep the vector non-empty for n = 0, and the fill value 7 makes a
        // changed element visible in the loop below.
        std::vector<double> d(2 * n + 2, 7.0);
        try {
            // A plain try block instead of EXPECT_THROW, because the message is compared too.
            four1(d.data(), n, 1);
            ADD_FAILURE() << "no throw for n = " << n;
        } catch (const CFourierError& e) {
            EXPECT_STREQ(e.what(), "n must be power of 2 in four1");
        }
        // The size must be refused before the first swap: the transform works in place, so a late
        // throw would leave the caller with half-reordered data.
        for (double v : d) EXPECT_EQ(v, 7.0);
    }
    std::vector<float> f(8, 1.0f);
    EXPECT_THROW(four1(f.data(), 3ul, 1), CFourierError);
}

TEST(Fft, Four1AgainstDirectDft)
{
    for (unsigned n : kSizes) {
        for (int sign : {1, -1}) {
            // The sign goes into the seed so that both directions get different data: n = 2 uses
            // seeds 15 and 14.
            const auto x = RandomComplex(n, n * 7 + (sign > 0));
            std::vector<double> d(2 * n);
            for (unsigned i = 0; i < n; ++i) {
                d[2 * i] = static_cast<double>(x[i].real());
                d[2 * i + 1] = static_cast<double>(x[i].imag());
            }
            four1(d.data(), n, sign);
            std::vector<cplx> got(n);
            for (unsigned i = 0; i < n; ++i) got[i] = cplx(d[2 * i], d[2 * i + 1]);
            // No scaling on either side: four1 leaves out the factor 1 / n in both directions,
            // just as NaiveDft does.
            EXPECT_LT(RelError(got, NaiveDft(x, sign)), 1e-12) << "n = " << n << " sign " << sign;
        }
    }
}

TEST(Fft, Four1RoundTripAndVectorForms)
{
    for (unsigned n : kSizes) {
        const auto x = RandomComplex(n, n);
        std::vector<std::complex<double>> c(n);
        for (unsigned i = 0; i < n; ++i) c[i] = std::complex<double>(x[i]);
        four1(c, 1);
        // The interleaved vector form gives the same transform.
        std::vector<double> d(2 * n);
        for (unsigned i = 0; i < n; ++i) {
            d[2 * i] = static_cast<double>(x[i].real());
            d[2 * i + 1] = static_cast<double>(x[i].imag());
        }
        four1(d, 1);
        for (unsigned i = 0; i < n; ++i) {
            // Exact equality, not a tolerance: both forms must do the same arithmetic in the same
            // order.
            EXPECT_EQ(d[2 * i], c[i].real());
            EXPECT_EQ(d[2 * i + 1], c[i].imag());
        }
        four1(c, -1);
        std::vector<cplx> back(n);
        // Forward and backward together multiply by n, so the caller divides. For n = 2, (a, b)
        // becomes (a + b, a - b) and then (2a, 2b).
        for (unsigned i = 0; i < n; ++i) back[i] = cplx(c[i]) / static_cast<long double>(n);
        EXPECT_LT(RelError(back, x), 1e-13) << n;
    }
}

TEST(Fft, Four1SinglePrecisionOneBased)
{
    for (unsigned n : {4u, 64u, 1024u}) {
        const auto x = RandomComplex(n, 3 * n);
        // The float form counts from 1, so n points need 2n + 1 elements: point i lies at 1 + 2i
        // and 2 + 2i. The -99 in element 0 shows whether it gets written.
        std::vector<float> f(2 * n + 1, -99.0f);
        for (unsigned i = 0; i < n; ++i) {
            f[1 + 2 * i] = static_cast<float>(x[i].real());
            f[2 + 2 * i] = static_cast<float>(x[i].imag());
        }
        // The reference is computed from the rounded values; otherwise the rounding of the input
        // would be counted as an error of the transform.
        std::vector<cplx> xf(n);   // the float-rounded input
        for (unsigned i = 0; i < n; ++i) xf[i] = cplx(f[1 + 2 * i], f[2 + 2 * i]);
        four1(f.data(), static_cast<unsigned long>(n), 1);
        EXPECT_EQ(f[0], -99.0f);   // element 0 is not part of the array
        std::vector<cplx> got(n);
        for (unsigned i = 0; i < n; ++i) got[i] = cplx(f[1 + 2 * i], f[2 + 2 * i]);
        EXPECT_LT(RelError(got, NaiveDft(xf, 1)), 2e-6) << n;
    }
}

TEST(Fft, RealFftHandComputed)
{
    std::vector<double> d = {1, 0, 0, 0};
    RealFFT(d, 1);
    // The impulse makes every bin 1. The packed result holds bin 0, then bin n / 2, then the real
    // and imaginary parts of bin 1, hence 1, 1, 1, 0.
    const double expected[] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(d[i], expected[i], 1e-15) << i;
}

TEST(Fft, RealFftAgainstDirectDftAndRoundTrip)
{
    // Starts at 4 rather than using kSizes, because RealFFT refuses 2.
    for (unsigned n : {4u, 8u, 16u, 64u, 256u, 1024u, 4096u}) {
        std::mt19937 gen(n);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<double> x(n);
        for (auto& v : x) v = u(gen);
        std::vector<cplx> xc(x.begin(), x.end());
        const auto ref = NaiveDft(xc, 1);

        std::vector<double> d = x;
        RealFFT(d, 1);
        // Real input gives conjugate pairs, X[n - k] = conj(X[k]), so bins 0 to n / 2 hold
        // everything. Bins 0 and n / 2 are purely real, which is why d[0] and d[1] can carry one
        // each.
        std::vector<cplx> got(n / 2 + 1), want(n / 2 + 1);
        got[0] = d[0];
        got[n / 2] = d[1];
        for (unsigned k = 1; k < n / 2; ++k) got[k] = cplx(d[2 * k], d[2 * k + 1]);
        for (unsigned k = 0; k <= n / 2; ++k) want[k] = ref[k];
        EXPECT_LT(RelError(got, want), 1e-12) << n;

        RealFFT(d, -1);
        double maxErr = 0;
        // The inverse returns x * n / 2, half the factor of the complex transform, so 2 / n
        // restores the input.
        for (unsigned i = 0; i < n; ++i) maxErr = std::max(maxErr, std::fabs(d[i] * 2.0 / n - x[i]));
        EXPECT_LT(maxErr, 1e-13) << n;
    }
}

TEST(Fft, RealFftRefusesOtherSizesAndLeavesData)
{
    // Size 2 is a power of two but still refused, and so is an empty vector. Both directions have
    // to check before they touch the data.
    for (std::size_t n : {0u, 2u, 5u, 6u, 12u}) {
        for (int sign : {1, -1}) {
            std::vector<double> d(n, 3.0);
            EXPECT_THROW(RealFFT(d, sign), CFourierError) << n;
            for (double v : d) EXPECT_EQ(v, 3.0);
        }
    }
}

TEST(Fft, ComplexFftDoubleHandComputed)
{
    const double re[] = {0, 1, 0, 0};
    double outRe[4], outIm[4];
    // The second argument picks the direction: 0 is the forward transform with the + sign, 1 the
    // inverse. A null imaginary input stands for all zeros.
    ComplexFFTDouble(4, 0, re, nullptr, outRe, outIm);
    const double wantRe[] = {1, 0, -1, 0}, wantIm[] = {0, 1, 0, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(outRe[i], wantRe[i], 1e-15) << i;
        EXPECT_NEAR(outIm[i], wantIm[i], 1e-15) << i;
    }
    double backRe[4], backIm[4];
    ComplexFFTDouble(4, 1, outRe, outIm, backRe, backIm);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(backRe[i], re[i], 1e-15) << i;
        EXPECT_NEAR(backIm[i], 0.0, 1e-15) << i;
    }

    // Unit impulse <-> all ones.
    const unsigned n = 16;
    std::vector<double> imp(n, 0.0), ones(n, 1.0), r(n), im(n);
    imp[0] = 1;
    ComplexFFTDouble(n, 0, imp.data(), nullptr, r.data(), im.data());
    for (unsigned i = 0; i < n; ++i) {
        EXPECT_NEAR(r[i], 1.0, 1e-15);
        EXPECT_NEAR(im[i], 0.0, 1e-15);
    }
    // The inverse includes the factor 1 / n: sixteen ones add up to 16 in bin 0 and come out as 1,
    // while the other bins cancel.
    ComplexFFTDouble(n, 1, ones.data(), nullptr, r.data(), im.data());
    for (unsigned i = 0; i < n; ++i) {
        EXPECT_NEAR(r[i], i == 0 ? 1.0 : 0.0, 1e-15);
        EXPECT_NEAR(im[i], 0.0, 1e-15);
    }
}

TEST(Fft, ComplexFftDoubleAgainstDirectDft)
{
    for (unsigned n : kSizes) {
        const auto x = RandomComplex(n, 11 * n);
        std::vector<double> re(n), im(n), outRe(n), outIm(n), backRe(n), backIm(n);
        for (unsigned i = 0; i < n; ++i) {
            re[i] = static_cast<double>(x[i].real());
            im[i] = static_cast<double>(x[i].imag());
        }
        // This form writes to separate arrays, so the copies can prove that the caller's input
        // survives.
        const auto reCopy = re, imCopy = im;
        ComplexFFTDouble(n, 0, re.data(), im.data(), outRe.data(), outIm.data());
        EXPECT_EQ(re, reCopy);   // inputs unchanged
        EXPECT_EQ(im, imCopy);
        std::vector<cplx> got(n);
        for (unsigned i = 0; i < n; ++i) got[i] = cplx(outRe[i], outIm[i]);
        EXPECT_LT(RelError(got, NaiveDft(x, 1)), 1e-12) << n;

        // Inverse: opposite sign, divided by n.
        ComplexFFTDouble(n, 1, re.data(), im.data(), outRe.data(), outIm.data());
        auto inv = NaiveDft(x, -1);
        for (auto& v : inv) v /= static_cast<long double>(n);
        for (unsigned i = 0; i < n; ++i) got[i] = cplx(outRe[i], outIm[i]);
        EXPECT_LT(RelError(got, inv), 1e-12) << n;

        // Round trip.
        ComplexFFTDouble(n, 0, re.data(), im.data(), outRe.data(), outIm.data());
        // No division afterwards, unlike the four1 round trip, since the inverse has already
        // divided by n.
        ComplexFFTDouble(n, 1, outRe.data(), outIm.data(), backRe.data(), backIm.data());
        for (unsigned i = 0; i < n; ++i) got[i] = cplx(backRe[i], backIm[i]);
        EXPECT_LT(RelError(got, x), 1e-13) << n;
    }
}

TEST(Fft, FftFloatAgainstDirectDft)
{
    for (unsigned n : {8u, 256u, 4096u}) {
        const auto x = RandomComplex(n, 5 * n);
        std::vector<float> re(n), im(n), outRe(n), outIm(n);
        std::vector<cplx> xf(n);
        for (unsigned i = 0; i < n; ++i) {
            re[i] = static_cast<float>(x[i].real());
            im[i] = static_cast<float>(x[i].imag());
            // Taken from the stored floats, so that only the error of the transform itself is
            // measured.
            xf[i] = cplx(re[i], im[i]);
        }
        fft_float(n, 0, re.data(), im.data(), outRe.data(), outIm.data());
        std::vector<cplx> got(n);
        for (unsigned i = 0; i < n; ++i) got[i] = cplx(outRe[i], outIm[i]);
        EXPECT_LT(RelError(got, NaiveDft(xf, 1)), 2e-6) << n;
    }
}

TEST(Fft, ComplexFftDoubleRefusesBadArguments)
{
    double a[8] = {}, b[8] = {}, c[8] = {};
    // The first three rows each null one required pointer and must name it in the message. The
    // rows without a text have a bad size, and there only the exception type counts.
    struct Case { const double* in; double* outRe; double* outIm; unsigned n; const char* text; } cases[] = {
        {nullptr, b, c, 8, "Error in fft_float():  RealIn == NULL"},
        {a, nullptr, c, 8, "Error in fft_float():  RealOut == NULL"},
        {a, b, nullptr, 8, "Error in fft_float():  ImagOut == NULL"},
        {a, b, c, 1, nullptr},
        {a, b, c, 0, nullptr},
        {a, b, c, 6, nullptr},
    };
    for (const auto& k : cases) {
        try {
            // The imaginary input is null in every row; that is allowed and must not be the reason
            // for a throw.
            ComplexFFTDouble(k.n, 0, k.in, nullptr, k.outRe, k.outIm);
            ADD_FAILURE() << "no throw, n = " << k.n;
        } catch (const CFourierError& e) {
            if (k.text) {
                EXPECT_STREQ(e.what(), k.text);
            }
        }
    }
    float f[4] = {};
    EXPECT_THROW(fft_float(4, 0, f, nullptr, nullptr, f), CFourierError);
}

TEST(Fft, SineAndCosineTransformsAgainstDefinitions)
{
    for (std::size_t n : {4u, 16u, 128u}) {
        std::mt19937 gen(static_cast<unsigned>(n));
        std::uniform_real_distribution<double> u(-1.0, 1.0);

        // Sine transform: y[0] = 0 by definition.
        std::vector<double> s(n);
        for (auto& v : s) v = u(gen);
        // sin(0) = 0 removes element 0 from every sum and makes result 0 vanish as well, so a
        // non-zero value here could not survive the round trip.
        s[0] = 0.0;
        std::vector<double> sOrig = s;
        SineTransform(s);
        for (std::size_t k = 0; k < n; ++k) {
            long double want = 0;
            // sin(pi j k / n) has period 2n in j * k, so the product is reduced as an integer
            // first: for n = 4, j = 3, k = 3 the 9 becomes 1.
            for (std::size_t j = 1; j < n; ++j) want += sOrig[j] * std::sin(kPi * ((j * k) % (2 * n)) / n);
            EXPECT_NEAR(s[k], static_cast<double>(want), 1e-12) << "sine n " << n << " k " << k;
        }
        SineTransform(s);
        // The transform is its own inverse up to the factor n / 2. The tolerance grows with n
        // because the compared values do.
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(s[j], sOrig[j] * n / 2.0, 1e-12 * n);

        // Cosine transform with end points.
        std::vector<double> c(n + 1);
        for (auto& v : c) v = u(gen);
        const std::vector<double> cOrig = c;
        CosineTransform1(c);
        for (std::size_t k = 0; k <= n; ++k) {
            // Both end points count half. The last one carries cos(pi k), which is +1 for even k
            // and -1 for odd k.
            long double want = 0.5L * (cOrig[0] + ((k % 2) ? -cOrig[n] : cOrig[n]));
            for (std::size_t j = 1; j < n; ++j) want += cOrig[j] * std::cos(kPi * ((j * k) % (2 * n)) / n);
            EXPECT_NEAR(c[k], static_cast<double>(want), 1e-12) << "cos1 n " << n << " k " << k;
        }
        CosineTransform1(c);
        for (std::size_t j = 0; j <= n; ++j) EXPECT_NEAR(c[j], cOrig[j] * n / 2.0, 1e-12 * n);

        // Staggered cosine transform and its inverse.
        std::vector<double> c2(n);
        for (auto& v : c2) v = u(gen);
        const std::vector<double> c2Orig = c2;
        CosineTransform2(c2, 1);
        for (std::size_t k = 0; k < n; ++k) {
            long double want = 0;
            // Samples sit at half steps, j + 0.5, so unlike the two transforms above this one
            // needs a separate inverse, chosen by the direction -1.
            for (std::size_t j = 0; j < n; ++j) want += c2Orig[j] * std::cos(kPi * k * (j + 0.5L) / n);
            EXPECT_NEAR(c2[k], static_cast<double>(want), 1e-12) << "cos2 n " << n << " k " << k;
        }
        CosineTransform2(c2, -1);
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(c2[j], c2Orig[j] * n / 2.0, 1e-12 * n);

        std::vector<double> same = c2Orig;
        // Direction 0 is neither forward nor inverse and must leave the data as they are.
        CosineTransform2(same, 0);
        EXPECT_EQ(same, c2Orig);
    }
    std::vector<double> bad(6, 1.0);
    EXPECT_THROW(SineTransform(bad), CFourierError);
    EXPECT_THROW(CosineTransform2(bad, 1), CFourierError);
    // This transform works on n + 1 points, so the same six elements mean n = 5 here.
    std::vector<double> bad1(6, 1.0);   // n = 5
    EXPECT_THROW(CosineTransform1(bad1), CFourierError);
    EXPECT_EQ(bad, std::vector<double>(6, 1.0));
    EXPECT_EQ(bad1, std::vector<double>(6, 1.0));
}

namespace {

// Plays a fixed list of samples; counts the reads.
class CListSource : public ISpectrumSource {
public:
    explicit CListSource(std::vector<float> s) : m_samples(std::move(s)) {}
    float GetNextSample(int channel) override
    {
        // The tests pass channel 3 to WindowedSpectrum, which has to hand it through unchanged.
        EXPECT_EQ(channel, 3);
        // at() throws when the list runs out, so reading too many samples fails the test instead
        // of returning stray memory.
        return m_samples.at(m_next++);
    }
    // Index of the next sample and therefore also the number of reads so far; public so that the
    // test can compare it.
    std::size_t m_next = 0;

private:
    std::vector<float> m_samples;
};

// The windowed spectrum straight from its definition: every stretch of 2m samples (stretches start
// m apart with overlap, 2m apart without) gets its own DFT; bin 0 takes |X_0|^2, bin j the powers of
// +j and -j. Packing two stretches into one complex transform gives exactly these sums.
std::vector<double> DirectWindowedSpectrum(const std::vector<float>& x, int m, int k, bool overlap)
{
    const int mm = 2 * m;
    std::vector<double> p(m, 0.0);
    double sumw = 0;
    // Triangular window: 0 at j = 0, 1 at j = m and falling again after it. For m = 16, j = 8 and
    // j = 24 both give 0.5.
    auto w = [&](int j) { return 1.0 - std::fabs((j - m) / static_cast<double>(m)); };
    for (int j = 0; j < mm; ++j) sumw += w(j) * w(j);
    const int step = overlap ? m : mm;
    int start = 0;
    // There are 2k stretches. The last one ends at (2k + 1) * m with overlap and at 4 * k * m
    // without, so x must hold at least that many samples.
    for (int seg = 0; seg < 2 * k; ++seg, start += step) {
        std::vector<cplx> s(mm);
        for (int j = 0; j < mm; ++j) s[j] = x[start + j] * w(j);
        const auto X = NaiveDft(s, 1);
        p[0] += static_cast<double>(std::norm(X[0]));
        for (int j = 1; j < m; ++j) p[j] += static_cast<double>(std::norm(X[j]) + std::norm(X[mm - j]));
    }
    // 4 * m * k is 2m points times 2k stretches; dividing by sumw takes out the power the window
    // itself contributes.
    for (auto& v : p) v /= 4.0 * m * k * sumw;
    return p;
}

}  // namespace

TEST(Fft, WindowedSpectrumAgainstDefinition)
{
    const int m = 16;
    for (bool overlap : {false, true}) {
        const int k = 3;
        std::mt19937 gen(overlap ? 1 : 2);
        std::normal_distribution<float> g;
        // Sized for the case without overlap: 4 * 3 * 16 = 192 samples. With overlap only 7 * 16 =
        // 112 of them are read.
        std::vector<float> x(4 * k * m);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = g(gen) + 2.0f * static_cast<float>(std::sin(2 * M_PI * 5.0 * i / (2 * m)));
        CListSource src(x);
        std::vector<float> p(m + 1, -1.0f);
        WindowedSpectrum(src, 3, p.data(), m, k, overlap);
        EXPECT_EQ(src.m_next, static_cast<std::size_t>(overlap ? (2 * k + 1) * m : 4 * k * m));
        EXPECT_EQ(p[0], -1.0f);   // one-based result
        const auto want = DirectWindowedSpectrum(x, m, k, overlap);
        int peak = 1;
        for (int j = 1; j <= m; ++j) {
            // The relative part suits the float results; the small absolute part keeps bins with
            // little power from failing on rounding.
            EXPECT_NEAR(p[j], want[j - 1], 1e-4 * want[j - 1] + 1e-6) << "bin " << j;
            if (p[j] > p[peak]) peak = j;
        }
        EXPECT_EQ(peak, 6);   // bin 5 (zero-based) of the 2m-point transform
    }
    float p[4];
    // The source is empty, so a read before the argument check would throw std::out_of_range and
    // fail the test. m = 3 is not a power of two, and k = 0 would leave nothing to average.
    CListSource src({});
    EXPECT_THROW(WindowedSpectrum(src, 3, p, 3, 1, false), CFourierError);
    EXPECT_THROW(WindowedSpectrum(src, 3, p, 2, 0, false), CFourierError);
}
