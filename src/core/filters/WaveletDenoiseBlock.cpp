#include "filters/WaveletDenoiseBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The k-th largest (from 0) of the magnitudes of v: the value a descending nth_element of |v| puts
// at k. The bit patterns of magnitudes sort as the values do, so two counting passes over their top
// bits narrow the search to the few values that share the k-th one's top 32 bits.
double KthLargestMagnitude(std::span<const double> v, std::size_t k, std::vector<double>& candidates)
{
    constexpr std::uint64_t kMagnitude = ~(std::uint64_t(1) << 63);
    const auto bitsOf = [](double d) {
        std::uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        return u & kMagnitude;
    };
    if (v.size() < (std::size_t(1) << 18)) {   // short: the counts would cost more than they save
        candidates.resize(v.size());
        std::transform(v.begin(), v.end(), candidates.begin(), [](double d) { return std::fabs(d); });
        std::nth_element(candidates.begin(), candidates.begin() + std::ptrdiff_t(k), candidates.end(),
                         std::greater<double>());
        return candidates[k];
    }
    std::vector<std::uint32_t> counts(std::size_t(1) << 16);
    // Walks the counts from the top bin down to the one that holds rank k; k becomes the rank in it.
    const auto binOfRank = [&counts](std::size_t& rank) {
        std::size_t bin = counts.size();
        while (bin > 0) {
            --bin;
            if (rank < counts[bin]) break;
            rank -= counts[bin];
        }
        return std::uint64_t(bin);
    };
    for (double d : v) ++counts[bitsOf(d) >> 48];
    const std::uint64_t top = binOfRank(k);
    std::fill(counts.begin(), counts.end(), 0);
    for (double d : v) {
        const std::uint64_t u = bitsOf(d);
        if (u >> 48 == top) ++counts[(u >> 32) & 0xffff];
    }
    const std::uint64_t high = top << 16 | binOfRank(k);
    candidates.clear();
    for (double d : v)
        if (bitsOf(d) >> 32 == high) candidates.push_back(std::fabs(d));
    std::nth_element(candidates.begin(), candidates.begin() + std::ptrdiff_t(k), candidates.end(),
                     std::greater<double>());
    return candidates[k];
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
    double lambda = 0.0;
    const int origin = s.m_ThresholdOrigin;
    const double scale = std::sqrt(double(N));
    if (origin == CWaveletDenoiseSettings::kUniversal) {
        for (std::size_t i = 0; i < n; ++i) A[i] = double(x[i]) / scale;
        lambda = double(s.m_NoiseSigma) * std::sqrt(2.0 * std::log(double(N)) / double(N));
    } else {
        std::copy(x.begin(), x.end(), A.begin());
        std::vector<double>& B = work.leading;
        B.assign(x.begin(), x.begin() + std::ptrdiff_t(M));
        wavelet.Transform(B.data(), unsigned(M), 1);
        if (origin == CWaveletDenoiseSettings::kQuantile) {
            const std::size_t k = std::min(M - 1, std::size_t(std::max(0, s.m_Quantile)) * M / 100);
            lambda = KthLargestMagnitude(B, k, work.candidates);
        } else {
            const numerics::MedianSpread spread =
                numerics::MedianAndMAD(std::span<const double>(B.data() + M / 2, M - M / 2));
            const double sigma = spread.spread / 0.6745;
            lambda = std::sqrt(2.0 * std::log(double(M))) * sigma;
        }
    }
    std::fill(A.begin() + std::ptrdiff_t(n), A.end(), 0.0);
    wavelet.Transform(A.data(), unsigned(N), 1);
    Host().Trace(StrFormat("Wavelet de-noise: n %zu, N %zu, M %zu, lambda %g\n", n, N, M, lambda));
    // Hard and soft leave the two coarsest smooth coefficients alone; SCAD treats every one.
    const std::size_t first = s.m_ThresholdMethod == CWaveletDenoiseSettings::kScad ? 0 : 2;
    for (std::size_t i = first; i < N; ++i) A[i] = ThresholdCoefficient(A[i], lambda, s.m_ThresholdMethod);
    wavelet.Transform(A.data(), unsigned(N), -1);
    if (lambdaOut) *lambdaOut = float(lambda);
    if (origin == CWaveletDenoiseSettings::kUniversal)
        for (std::size_t i = 0; i < n; ++i) y[i] = float(A[i] * scale);
    else
        std::copy(A.begin(), A.begin() + std::ptrdiff_t(n), y.begin());
}

bool WaveletDenoiseTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CWaveletDenoiseSettings& s,
                                  std::valarray<float> input, std::valarray<float>& output)
{
    // The whole block is needed at once (its transform), streamed or not.
    cWaveletDenoiseWork& work = t.BlockScratch<cWaveletDenoiseWork>();
    if (ar) {
        // Read into the kept buffer (fresh memory for every trace cost more than its transform) and
        // de-noised in place there.
        std::valarray<float>& samples = work.samples;
        t.ReadTraceSamples(samples, trace, n);
        const std::span<float> y(std::begin(samples), samples.size());
        WaveletDenoise(y, y, s, work);
        ar->Write(y.data(), y.size() * sizeof(float));
        return true;
    }
    const std::span<const float> x(std::begin(input), input.size());
    output.resize(input.size());
    WaveletDenoise(x, std::span<float>(std::begin(output), output.size()), s, work);
    return true;
}
