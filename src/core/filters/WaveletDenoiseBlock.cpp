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

// Every element of n in pieces (2^20 by default), progress(fraction done) after each: long passes
// over the coefficients, the reads and the writes let Cancel through.
template <class F>
void WaveletPieces(std::size_t n, const CWaveletTransform::ProgressFn& progress, F&& f,
                   std::size_t piece = std::size_t(1) << 20)
{
    for (std::size_t from = 0; from < n; from += piece) {
        const std::size_t to = std::min(n, from + piece);
        f(from, to);
        if (progress) progress(double(to) / double(n));
    }
}

// The share [from, to) of the whole that a step's progress covers.
CWaveletTransform::ProgressFn WaveletShare(const CWaveletTransform::ProgressFn& progress, double from, double to)
{
    if (!progress) return {};
    return [&progress, from, to](double f) { progress(from + (to - from) * f); };
}

// The value at rank k (from 0, ascending) of count values, under the order of their 64-bit keys
// (which sort as the values do): a counting pass over the keys' top 20 bits finds the bin that holds
// rank k, and a second pass gathers that bin's values for a selection among them. A bin too full to
// gather (many equal values) is narrowed first by a count of its next 12 bits. The same value a full
// nth_element puts at k.
template <class Key, class Value>
double KthByKey(std::size_t count, std::size_t k, Key&& keyOf, Value&& valueOf, cWaveletDenoiseWork& work,
                const CWaveletTransform::ProgressFn& progress)
{
    // The counts are kept from one selection to the next: fresh, their 4 MB cost more to touch first
    // than a count pass.
    constexpr std::size_t kBins = std::size_t(1) << 20;
    std::uint32_t* counts = work.counts.Reserve(kBins, WaveletShare(progress, 0.0, 0.0));
    std::fill_n(counts, kBins, 0u);
    std::vector<double>& candidates = work.candidates;
    // Walks counts from the lowest bin up to the one that holds rank k; k becomes the rank in it.
    const auto binOfRank = [counts](std::size_t bins, std::size_t& rank) {
        std::size_t bin = 0;
        for (; bin + 1 < bins; ++bin) {
            if (rank < counts[bin]) break;
            rank -= counts[bin];
        }
        return std::uint64_t(bin);
    };
    WaveletPieces(count, WaveletShare(progress, 0.0, 0.5), [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i) ++counts[keyOf(i) >> 44];
    });
    const std::uint64_t top = binOfRank(kBins, k);
    // At most a sixteenth of the values (or 2^16) are gathered.
    const std::size_t gatherLimit = std::max(count / 16, std::size_t(1) << 16);
    int shift = 44;
    std::uint64_t bin = top;
    if (counts[top] > gatherLimit) {
        std::fill_n(counts, 4096, 0u);
        WaveletPieces(count, WaveletShare(progress, 0.5, 0.75), [&](std::size_t a, std::size_t b) {
            for (std::size_t i = a; i < b; ++i) {
                const std::uint64_t u = keyOf(i);
                if (u >> 44 == top) ++counts[(u >> 32) & 0xfff];
            }
        });
        shift = 32;
        bin = top << 12 | binOfRank(4096, k);
    }
    candidates.clear();
    // Room for the most a bin may hold, taken once: growing as it fills would take fresh memory
    // for many blocks, unpolled.
    candidates.reserve(std::max(gatherLimit, std::size_t(counts[shift == 44 ? top : bin & 0xfff])));
    WaveletPieces(count, WaveletShare(progress, shift == 44 ? 0.5 : 0.75, 1.0), [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            if (keyOf(i) >> shift == bin) candidates.push_back(valueOf(i));
    });
    std::nth_element(candidates.begin(), candidates.begin() + std::ptrdiff_t(k), candidates.end());
    return candidates[k];
}

std::uint64_t BitsOfDouble(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// Keys that sort as values do: magnitudes by their bits; signed values with the negative ones'
// bits turned over.
std::uint64_t MagnitudeKey(double d)
{
    return BitsOfDouble(d) & ~(std::uint64_t(1) << 63);
}
std::uint64_t SignedKey(double d)
{
    const std::uint64_t u = BitsOfDouble(d);
    return u >> 63 ? ~u : u | std::uint64_t(1) << 63;
}

// The k-th largest (from 0) of the magnitudes of v: the value a descending nth_element of |v| puts
// at k.
double KthLargestMagnitude(std::span<const double> v, std::size_t k, cWaveletDenoiseWork& work,
                           const CWaveletTransform::ProgressFn& progress)
{
    std::vector<double>& candidates = work.candidates;
    if (v.size() < (std::size_t(1) << 18)) {   // short: the counts would cost more than they save
        candidates.resize(v.size());
        std::transform(v.begin(), v.end(), candidates.begin(), [](double d) { return std::fabs(d); });
        std::nth_element(candidates.begin(), candidates.begin() + std::ptrdiff_t(k), candidates.end(),
                         std::greater<double>());
        return candidates[k];
    }
    return KthByKey(
        v.size(), v.size() - 1 - k, [v](std::size_t i) { return MagnitudeKey(v[i]); },
        [v](std::size_t i) { return std::fabs(v[i]); }, work, progress);
}

// numerics::MedianAndMAD(v).spread of an even number of values: the mean of the two middle values
// of v, then of their distances from it; found by counting, so that Cancel is polled as it goes.
double MedianAbsoluteDeviation(std::span<const double> v, cWaveletDenoiseWork& work,
                               const CWaveletTransform::ProgressFn& progress)
{
    const std::size_t count = v.size();
    if (count < (std::size_t(1) << 18) || count % 2 != 0) return numerics::MedianAndMAD(v).spread;
    bool nan = false;
    WaveletPieces(count, WaveletShare(progress, 0.0, 0.1), [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i) nan = nan || std::isnan(v[i]);
    });
    if (nan) return numerics::MedianAndMAD(v).spread;   // not a number
    const std::size_t h = count / 2;
    const auto signedKey = [v](std::size_t i) { return SignedKey(v[i]); };
    const auto value = [v](std::size_t i) { return v[i]; };
    const double lower = KthByKey(count, h - 1, signedKey, value, work, WaveletShare(progress, 0.1, 0.3));
    const double upper = KthByKey(count, h, signedKey, value, work, WaveletShare(progress, 0.3, 0.5));
    const double median = (lower + upper) / 2.0;
    if (!std::isfinite(median)) return numerics::MedianAndMAD(v).spread;   // infinite distances
    const auto distance = [v, median](std::size_t i) { return std::fabs(v[i] - median); };
    const auto distanceKey = [&distance](std::size_t i) { return MagnitudeKey(distance(i)); };
    const double a = KthByKey(count, h - 1, distanceKey, distance, work, WaveletShare(progress, 0.5, 0.75));
    const double b = KthByKey(count, h, distanceKey, distance, work, WaveletShare(progress, 0.75, 1.0));
    return (a + b) / 2.0;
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

template <typename T>
T* cWaveletBuffer<T>::Reserve(std::size_t n, const CWaveletTransform::ProgressFn& progress)
{
    if (m_Memory.Size() < n * sizeof(T)) {
        m_Memory = CPageMemory();
        m_Memory = CPageMemory(n * sizeof(T));
        auto* bytes = static_cast<unsigned char*>(m_Memory.Data());
        const CWaveletTransform::ProgressFn still = WaveletShare(progress, 0.0, 0.0);
        WaveletPieces(
            m_Memory.Size(), still, [bytes](std::size_t a, std::size_t b) { std::fill(bytes + a, bytes + b, 0); },
            std::size_t(1) << 19);
    }
    return static_cast<T*>(m_Memory.Data());
}
template class cWaveletBuffer<double>;
template class cWaveletBuffer<float>;
template class cWaveletBuffer<std::uint32_t>;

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
    const auto phase = [&progress](double from, double to) { return WaveletShare(progress, from, to); };

    // The transforms run in double, so that the coefficients kept come back to the samples exactly
    // (to about 1e-15) before the result is rounded to float.
    double* A = work.coefficients.Reserve(N, progress);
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
            lambda = KthLargestMagnitude(leading, k, work, phase(selectFrom, selectFrom + 0.1));
        } else {
            const double mad =
                MedianAbsoluteDeviation(leading.subspan(M / 2), work, phase(selectFrom, selectFrom + 0.1));
            const double sigma = mad / 0.6745;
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
        const std::span<float> y(work.samples.Reserve(std::size_t(n), poll(0.0, 0.0)), std::size_t(n));
        const CWaveletTransform::ProgressFn reading = poll(0.0, 0.1), writing = poll(0.9, 1.0);
        // Pieces of 2^16 samples: a trace of a file that interleaves many traces reads slowly.
        constexpr std::size_t kFilePiece = std::size_t(1) << 16;
        WaveletPieces(
            y.size(), reading,
            [&](std::size_t a, std::size_t b) { t.GetDoc().GetNextSamples(trace, int(b - a), y.data() + a); },
            kFilePiece);
        WaveletDenoise(y, y, s, work, nullptr, poll(0.1, 0.9));
        WaveletPieces(
            y.size(), writing, [&](std::size_t a, std::size_t b) { ar->Write(y.data() + a, (b - a) * sizeof(float)); },
            kFilePiece);
        return true;
    }
    const std::span<const float> x(std::begin(input), input.size());
    output.resize(input.size());
    WaveletDenoise(x, std::span<float>(std::begin(output), output.size()), s, work, nullptr, poll(0.0, 1.0));
    return true;
}
