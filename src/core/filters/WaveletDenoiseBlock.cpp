#include "filters/WaveletDenoiseBlock.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "filters/WaveletDenoiseSettings.h"
#include "numerics/Statistics.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "spectral/WaveletTransform.h"
#include "transforms/DataTransform.h"

float ThresholdCoefficient(float c, float lambda, int method)
{
    const float a = std::fabs(c);
    const float sign = c < 0.0f ? -1.0f : 1.0f;
    switch (method) {
    case CWaveletDenoiseSettings::kHard:
        return a < lambda ? 0.0f : c;
    case CWaveletDenoiseSettings::kSoft:
        return a >= lambda ? sign * (a - lambda) : 0.0f;
    default: {
        const float scadA = 3.7f;
        if (a <= 2.0f * lambda) return sign * std::max(0.0f, a - lambda);
        if (a <= scadA * lambda) return ((scadA - 1.0f) * c - sign * scadA * lambda) / (scadA - 2.0f);
        return c;
    }
    }
}

std::vector<float> WaveletDenoise(const std::vector<float>& x, const CWaveletDenoiseSettings& s, float* lambdaOut)
{
    const std::size_t n = x.size();
    if (n < 4) return x;   // no transform below 4 coefficients: the block stays as it is
    // N: the smallest power of two >= n; M: the largest not above n.
    std::size_t N = 4;
    while (N < n) N *= 2;
    const std::size_t M = N == n ? N : N / 2;
    CWaveletTransform wavelet;
    wavelet.Set(s.m_WaveletType);

    std::vector<float> A(N, 0.0f);
    std::copy(x.begin(), x.end(), A.begin());
    float lambda = 0.0f;
    const int origin = s.m_ThresholdOrigin;
    if (origin == CWaveletDenoiseSettings::kUniversal) {
        const float scale = std::sqrt(float(N));
        for (float& v : A) v /= scale;
        lambda = s.m_NoiseSigma * std::sqrt(2.0f * std::log(float(N)) / float(N));
    } else {
        std::vector<float> B(x.begin(), x.begin() + std::ptrdiff_t(M));
        wavelet.Transform(B.data(), unsigned(M), 1);
        if (origin == CWaveletDenoiseSettings::kQuantile) {
            for (float& v : B) v = std::fabs(v);
            std::sort(B.begin(), B.end(), std::greater<float>());
            const std::size_t k = std::min(M - 1, std::size_t(std::max(0, s.m_Quantile)) * M / 100);
            lambda = B[k];
        } else {
            const numerics::MedianSpread spread =
                numerics::MedianAndMAD(std::span<const float>(B.data() + M / 2, M - M / 2));
            const float sigma = float(spread.spread / 0.6745);
            lambda = std::sqrt(2.0f * std::log(float(M))) * sigma;
        }
    }
    wavelet.Transform(A.data(), unsigned(N), 1);
    Host().Trace(StrFormat("Wavelet de-noise: n %zu, N %zu, M %zu, lambda %g\n", n, N, M, double(lambda)));
    // Hard and soft leave the two coarsest smooth coefficients alone; SCAD treats every one.
    const std::size_t first = s.m_ThresholdMethod == CWaveletDenoiseSettings::kScad ? 0 : 2;
    for (std::size_t i = first; i < N; ++i) A[i] = ThresholdCoefficient(A[i], lambda, s.m_ThresholdMethod);
    wavelet.Transform(A.data(), unsigned(N), -1);
    if (origin == CWaveletDenoiseSettings::kUniversal) {
        const float scale = std::sqrt(float(N));
        for (float& v : A) v *= scale;
    }
    A.resize(n);
    if (lambdaOut) *lambdaOut = lambda;
    return A;
}

bool WaveletDenoiseTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CWaveletDenoiseSettings& s,
                                  std::valarray<float> input, std::valarray<float>& output)
{
    // The whole block is needed at once (its transform), streamed or not.
    if (ar) t.ReadTraceSamples(input, trace, n);
    const std::vector<float> y = WaveletDenoise(std::vector<float>(std::begin(input), std::end(input)), s);
    if (ar) {
        ar->Write(y.data(), y.size() * sizeof(float));
        return true;
    }
    output = std::valarray<float>(y.data(), y.size());
    return true;
}
