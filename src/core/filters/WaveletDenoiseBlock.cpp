#include "filters/WaveletDenoiseBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "doc/DataDoc.h"
#include "filters/WaveletDenoiseSettings.h"
#include "frequency/WaveletTransform.h"
#include "numerics/Statistics.h"
#include "platform/Archive.h"
#include "platform/Host.h"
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

// Every element of n in pieces of 2^20, progress(fraction done) after each: long passes over the
// coefficients let Cancel through.
template <class F>
void WaveletPieces(std::size_t n, const CWaveletTransform::ProgressFn& progress, F&& f)
{
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    for (std::size_t from = 0; from < n; from += kPiece) {
        const std::size_t to = std::min(n, from + kPiece);
        f(from, to);
        if (progress) progress(double(to) / double(n));
    }
}

// The k-th largest (from 0) of the magnitudes of v: the value a descending nth_element of |v| puts
// at k. The bit patterns of magnitudes sort as the values do, so two counting passes over their top
// bits narrow the search to the few values that share the k-th one's top 32 bits.
double KthLargestMagnitude(std::span<const double> v, std::size_t k, std::vector<double>& candidates,
                           const CWaveletTransform::ProgressFn& progress)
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
    const auto pass = [&](double from, double to) -> CWaveletTransform::ProgressFn {
        if (!progress) return {};
        return [&progress, from, to](double f) { progress(from + (to - from) * f); };
    };
    WaveletPieces(v.size(), pass(0.0, 0.4), [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i) ++counts[bitsOf(v[i]) >> 48];
    });
    const std::uint64_t top = binOfRank(k);
    std::fill(counts.begin(), counts.end(), 0);
    WaveletPieces(v.size(), pass(0.4, 0.8), [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i) {
            const std::uint64_t u = bitsOf(v[i]);
            if (u >> 48 == top) ++counts[(u >> 32) & 0xffff];
        }
    });
    const std::uint64_t high = top << 16 | binOfRank(k);
    candidates.clear();
    WaveletPieces(v.size(), pass(0.8, 1.0), [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            if (bitsOf(v[i]) >> 32 == high) candidates.push_back(std::fabs(v[i]));
    });
    std::nth_element(candidates.begin(), candidates.begin() + std::ptrdiff_t(k), candidates.end(),
                     std::greater<double>());
    return candidates[k];
}

// Every coefficient of v thresholded (the method's test taken out of the loop).
void ThresholdAll(double* v, std::size_t count, double lambda, int method)
{
    switch (method) {
    case CWaveletDenoiseSettings::kHard:
        for (std::size_t i = 0; i < count; ++i) v[i] = ThresholdOne(v[i], lambda, CWaveletDenoiseSettings::kHard);
        break;
    case CWaveletDenoiseSettings::kSoft:
        for (std::size_t i = 0; i < count; ++i) v[i] = ThresholdOne(v[i], lambda, CWaveletDenoiseSettings::kSoft);
        break;
    default:
        for (std::size_t i = 0; i < count; ++i) v[i] = ThresholdOne(v[i], lambda, method);
        break;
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
                    cWaveletDenoiseWork& work, float* lambdaOut, const CWaveletTransform::ProgressFn& progress)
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
    // The share [from, to) of the whole that a step's progress covers.
    const auto phase = [&progress](double from, double to) -> CWaveletTransform::ProgressFn {
        if (!progress) return {};
        return [&progress, from, to](double f) { progress(from + (to - from) * f); };
    };

    // The transforms run in double, so that the coefficients kept come back to the samples exactly
    // (to about 1e-15) before the result is rounded to float.
    double* A = work.coefficients.Reserve(N);
    double lambda = 0.0;
    const int origin = s.m_ThresholdOrigin;
    const bool universal = origin == CWaveletDenoiseSettings::kUniversal;
    const double scale = std::sqrt(double(N));
    if (universal) {
        lambda = double(s.m_NoiseSigma) * std::sqrt(2.0 * std::log(double(N)) / double(N));
        wavelet.ForwardPadded(x, scale, unsigned(N), A, phase(0.0, 0.5));
    } else {
        // The threshold comes from the transform of the leading power-of-two part, made in A's
        // place (when that part is the whole block, it is A's own transform).
        const double selectFrom = M == N ? 0.4 : 0.2;   // the share of the threshold's selection
        wavelet.ForwardPadded(x.first(M), 1.0, unsigned(M), A, phase(0.0, selectFrom));
        const std::span<const double> leading(A, M);
        if (origin == CWaveletDenoiseSettings::kQuantile) {
            const std::size_t k = std::min(M - 1, std::size_t(std::max(0, s.m_Quantile)) * M / 100);
            lambda = KthLargestMagnitude(leading, k, work.candidates, phase(selectFrom, selectFrom + 0.1));
        } else {
            const numerics::MedianSpread spread = numerics::MedianAndMAD(leading.subspan(M / 2));
            const double sigma = spread.spread / 0.6745;
            lambda = std::sqrt(2.0 * std::log(double(M))) * sigma;
        }
        if (M != N) wavelet.ForwardPadded(x, 1.0, unsigned(N), A, phase(0.3, 0.5));
    }
    Host().Trace(StrFormat("Wavelet de-noise: n %zu, N %zu, M %zu, lambda %g\n", n, N, M, lambda));
    // Hard and soft leave the two coarsest smooth coefficients alone; SCAD treats every one. The
    // inverse thresholds each coefficient as it reads it.
    const int method = s.m_ThresholdMethod;
    const std::size_t first = method == CWaveletDenoiseSettings::kScad ? 0 : 2;
    const CWaveletTransform::CoefficientMap threshold = [first, lambda, method](std::size_t index, double* v,
                                                                                std::size_t count) {
        const std::size_t skip = std::min(count, index < first ? first - index : 0);
        ThresholdAll(v + skip, count - skip, lambda, method);
    };
    wavelet.InversePadded(A, unsigned(N), y.first(n), universal ? scale : 1.0, threshold, phase(0.5, 1.0));
    if (lambdaOut) *lambdaOut = float(lambda);
}

bool WaveletDenoiseTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CWaveletDenoiseSettings& s,
                                  std::valarray<float> input, std::valarray<float>& output)
{
    // The whole block is needed at once (its transform), streamed or not. Cancel is polled between
    // the transform's tiles and the pieces read and written.
    cWaveletDenoiseWork& work = t.BlockScratch<cWaveletDenoiseWork>();
    const auto poll = [&t, n](double from, double to) -> CWaveletTransform::ProgressFn {
        return [&t, n, from, to](double f) { t.PollProgress(std::int64_t((from + (to - from) * f) * double(n))); };
    };
    if (ar) {
        // Read into the kept buffer (fresh memory for every trace cost more than its transform) and
        // de-noised in place there.
        const std::span<float> y(work.samples.Reserve(std::size_t(n)), std::size_t(n));
        const CWaveletTransform::ProgressFn reading = poll(0.0, 0.1), writing = poll(0.9, 1.0);
        WaveletPieces(y.size(), reading, [&](std::size_t a, std::size_t b) {
            t.GetDoc().GetNextSamples(trace, int(b - a), y.data() + a);
        });
        WaveletDenoise(y, y, s, work, nullptr, poll(0.1, 0.9));
        WaveletPieces(y.size(), writing,
                      [&](std::size_t a, std::size_t b) { ar->Write(y.data() + a, (b - a) * sizeof(float)); });
        return true;
    }
    const std::span<const float> x(std::begin(input), input.size());
    output.resize(input.size());
    WaveletDenoise(x, std::span<float>(std::begin(output), output.size()), s, work, nullptr, poll(0.0, 1.0));
    return true;
}
