#include "filters/WaveletDenoiseBlock.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "filters/WaveletDenoiseSettings.h"
#include "numerics/Statistics.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "frequency/WaveletTransform.h"
#include "transforms/DataTransform.h"

namespace {

template <typename T> T ThresholdOne(T c, T lambda, int method)
{
    const T a = std::fabs(c);
    const T sign = c < T(0) ? T(-1) : T(1);
    switch (method) {
    case CWaveletDenoiseSettings::kHard:
        return a < lambda ? T(0) : c;
    case CWaveletDenoiseSettings::kSoft:
        return a >= lambda ? sign * (a - lambda) : T(0);
    default: {
        const T scadA = T(3.7);
        if (a <= T(2) * lambda) return sign * std::max(T(0), a - lambda);
        if (a <= scadA * lambda) return ((scadA - T(1)) * c - sign * scadA * lambda) / (scadA - T(2));
        return c;
    }
    }
}

}  // namespace

float ThresholdCoefficient(float c, float lambda, int method) { return ThresholdOne(c, lambda, method); }
double ThresholdCoefficient(double c, double lambda, int method) { return ThresholdOne(c, lambda, method); }

std::vector<float> WaveletDenoise(const std::vector<float>& x, const CWaveletDenoiseSettings& s, float* lambdaOut)
{
    std::vector<float> y(x.size());
    WaveletDenoise(x, y, s, lambdaOut);
    return y;
}

void WaveletDenoise(std::span<const float> x, std::span<float> y, const CWaveletDenoiseSettings& s, float* lambdaOut)
{
    cWaveletDenoiseWork work;
    WaveletDenoise(x, y, s, work, lambdaOut);
}

void WaveletDenoise(std::span<const float> x, std::span<float> y, const CWaveletDenoiseSettings& s,
                    cWaveletDenoiseWork& work, float* lambdaOut)
{
    const std::size_t n = x.size();
    if (n < 4) {   // no transform below 4 coefficients: the block stays as it is
        std::copy(x.begin(), x.end(), y.begin());
        return;
    }
    // N: the smallest power of two >= n; M: the largest not above n.
    std::size_t N = 4;
    while (N < n) N *= 2;
    const std::size_t M = N == n ? N : N / 2;
    CWaveletTransform& wavelet = work.wavelet;
    wavelet.Set(s.m_WaveletType);

    // The transforms run in double, so that the coefficients kept come back to the samples exactly
    // (to about 1e-15) before the result is rounded to float.
    std::vector<double>& A = work.coefficients;
    A.resize(N);
    std::copy(x.begin(), x.end(), A.begin());
    std::fill(A.begin() + std::ptrdiff_t(n), A.end(), 0.0);
    double lambda = 0.0;
    const int origin = s.m_ThresholdOrigin;
    if (origin == CWaveletDenoiseSettings::kUniversal) {
        const double scale = std::sqrt(double(N));
        for (double& v : A) v /= scale;
        lambda = double(s.m_NoiseSigma) * std::sqrt(2.0 * std::log(double(N)) / double(N));
    } else {
        std::vector<double>& B = work.leading;
        B.assign(x.begin(), x.begin() + std::ptrdiff_t(M));
        wavelet.Transform(B.data(), unsigned(M), 1);
        if (origin == CWaveletDenoiseSettings::kQuantile) {
            // The k-th largest magnitude: the value a full descending sort puts at k.
            for (double& v : B) v = std::fabs(v);
            const std::size_t k = std::min(M - 1, std::size_t(std::max(0, s.m_Quantile)) * M / 100);
            std::nth_element(B.begin(), B.begin() + std::ptrdiff_t(k), B.end(), std::greater<double>());
            lambda = B[k];
        } else {
            const numerics::MedianSpread spread =
                numerics::MedianAndMAD(std::span<const double>(B.data() + M / 2, M - M / 2));
            const double sigma = spread.spread / 0.6745;
            lambda = std::sqrt(2.0 * std::log(double(M))) * sigma;
        }
    }
    wavelet.Transform(A.data(), unsigned(N), 1);
    Host().Trace(StrFormat("Wavelet de-noise: n %zu, N %zu, M %zu, lambda %g\n", n, N, M, lambda));
    // Hard and soft leave the two coarsest smooth coefficients alone; SCAD treats every one.
    const std::size_t first = s.m_ThresholdMethod == CWaveletDenoiseSettings::kScad ? 0 : 2;
    for (std::size_t i = first; i < N; ++i) A[i] = ThresholdCoefficient(A[i], lambda, s.m_ThresholdMethod);
    wavelet.Transform(A.data(), unsigned(N), -1);
    if (origin == CWaveletDenoiseSettings::kUniversal) {
        const double scale = std::sqrt(double(N));
        for (double& v : A) v *= scale;
    }
    if (lambdaOut) *lambdaOut = float(lambda);
    std::copy(A.begin(), A.begin() + std::ptrdiff_t(n), y.begin());
}

bool WaveletDenoiseTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CWaveletDenoiseSettings& s,
                                  std::valarray<float> input, std::valarray<float>& output)
{
    // The whole block is needed at once (its transform), streamed or not.
    if (ar) t.ReadTraceSamples(input, trace, n);
    const std::span<const float> x(std::begin(input), input.size());
    cWaveletDenoiseWork& work = t.BlockScratch<cWaveletDenoiseWork>();
    if (ar) {
        // De-noised in place: the input is this routine's own copy.
        std::span<float> y(std::begin(input), input.size());
        WaveletDenoise(x, y, s, work);
        ar->Write(y.data(), y.size() * sizeof(float));
        return true;
    }
    output.resize(input.size());
    WaveletDenoise(x, std::span<float>(std::begin(output), output.size()), s, work);
    return true;
}
