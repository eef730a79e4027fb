// Wavelet de-noise in memory (Daub - 6, soft, quantile 20 and the universal threshold) next to the
// moving average of 51 on the same samples, and next to the routine it replaced (kept here as the
// baseline: each level copied back whole, the inverse added tap by tap over the whole level, the
// threshold from a full nth_element). Before the first run the two routines are compared on every
// wavelet, method, origin and a range of lengths (the longest on three wavelets): any bit of difference is reported as an error.
// Sizes: 4,194,304 samples and 72,000,000 (an hour at 20 kHz, padded to 2^27).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "filters/Smoothers.h"
#include "filters/WaveletDenoiseBlock.h"
#include "filters/WaveletDenoiseSettings.h"
#include "frequency/WaveletTransform.h"
#include "numerics/Statistics.h"

namespace {

// The replaced transform: one level into a work array and copied back; the inverse scatters tap
// by tap over the whole level.
class COldWavelet {
public:
    // The filter taps are read from the current CWaveletTransform, so a change to those
    // coefficients changes this baseline as well. Both arrays have one spare element because taps
    // are numbered from 1; element 0 is not used.
    explicit COldWavelet(int type)
    {
        CWaveletTransform w;
        w.Set(type);
        m_Taps = w.GetNumTaps();
        m_Offset = -(m_Taps / 2);
        m_Low.resize(std::size_t(m_Taps) + 1);
        m_High.resize(std::size_t(m_Taps) + 1);
        for (int k = 1; k <= m_Taps; ++k) {
            m_Low[std::size_t(k)] = w.LowPassDouble(k);
            m_High[std::size_t(k)] = w.HighPassDouble(k);
        }
    }

    // Works in place; n must be a power of two, since Step wraps indices with a mask. Forward, n =
    // 16 is split at lengths 16, 8 and 4, each level working on the smooth half left in front by
    // the one before. This leaves two smooth values in data[0..1] and ever finer details behind
    // them. The inverse must climb 4, 8, 16 to undo the levels in reverse order. Below 4 the data
    // stay as they are.
    void Transform(double* data, unsigned n, int direction)
    {
        if (n < 4) return;
        if (direction >= 0)
            for (unsigned len = n; len >= 4; len /= 2) Step(data, len, direction);
        else
            for (unsigned len = 4; len <= n; len *= 2) Step(data, len, direction);
    }

private:
    void Step(double* data, unsigned n, int direction)
    {
        const double* low = m_Low.data();
        const double* high = m_High.data();
        const unsigned half = n / 2;
        const unsigned mask = n - 1;
        // A multiple of n, so it vanishes under the mask. Negative tap offsets wrap correctly too,
        // because unsigned arithmetic is modulo 2^32, which n divides.
        const unsigned bias = unsigned(m_Taps) * n;
        const int taps = m_Taps;
        const long first = 2 + m_Offset;
        // Rows i0 to i1 - 1 reach only indices inside 0..n-1 and need no mask; the others go
        // through wrapped. Row i touches 2i + first to 2i + first + taps - 1. With 6 taps and n =
        // 16, first is -1, so i0 = 1 and i1 = 6: row 5 ends at 14, while row 6 would reach 16.
        // When the filter is too long for the level, i1 equals i0 and every row wraps.
        const long i0 = std::min<long>(half, std::max<long>(0, (-first + 1) / 2));
        const long i1 = std::max<long>(i0, std::min<long>(half, (long(n) - taps - first) / 2 + 1));
        if (m_Work.size() < n) m_Work.resize(n);
        double* work = m_Work.data();
        if (direction >= 0) {
            const auto wrapped = [&](long i) {
                double smooth = 0, detail = 0;
                for (int k = 1; k <= taps; ++k) {
                    const double x = data[(2 * unsigned(i) + unsigned(k + 1 + m_Offset) + bias) & mask];
                    smooth += low[k] * x;
                    detail += high[k] * x;
                }
                work[i] = smooth;
                work[half + i] = detail;
            };
            for (long i = 0; i < i0; ++i) wrapped(i);
            constexpr long kTile = 64;
            // Up to 64 rows are summed side by side in local arrays, with the tap loop outside.
            // Each row still adds its taps in the order k = 1, 2, ..., as wrapped does, so the
            // rounding is the same.
            for (long t = i0; t < i1; t += kTile) {
                const long m = std::min(kTile, i1 - t);
                double smooth[kTile] = {}, detail[kTile] = {};
                const double* x = data + 2 * t + first - 1;
                for (int k = 1; k <= taps; ++k) {
                    const double lk = low[k], hk = high[k];
                    for (long r = 0; r < m; ++r) {
                        smooth[r] += lk * x[2 * r + k];
                        detail[r] += hk * x[2 * r + k];
                    }
                }
                std::copy(smooth, smooth + m, work + t);
                std::copy(detail, detail + m, work + half + t);
            }
            for (long i = std::max(i0, i1); i < long(half); ++i) wrapped(i);
        } else {
            // The inverse accumulates with +=, and work still holds the previous level, so it has
            // to be cleared first.
            std::fill(work, work + n, 0.0);
            const auto wrapped = [&](long i) {
                const double a = data[i];
                const double b = data[half + i];
                for (int k = 1; k <= taps; ++k)
                    work[(2 * unsigned(i) + unsigned(k + 1 + m_Offset) + bias) & mask] += low[k] * a + high[k] * b;
            };
            for (long i = 0; i < i0; ++i) wrapped(i);
            double* y = work + 2 * i0 + first - 1;
            const double* a = data + i0;
            const double* b = data + half + i0;
            const long m = i1 - i0;
            // Taps run downwards so that each output sample receives its rows in ascending order,
            // as a plain loop over i would add them. Floating-point sums depend on that order, and
            // the results are compared to the bit.
            for (int k = taps; k >= 1; --k) {
                const double lk = low[k], hk = high[k];
                for (long r = 0; r < m; ++r) y[2 * r + k] += lk * a[r] + hk * b[r];
            }
            for (long i = std::max(i0, i1); i < long(half); ++i) wrapped(i);
        }
        std::copy(work, work + n, data);
    }

    int m_Taps = 0;
    int m_Offset = 0;
    std::vector<double> m_Low, m_High, m_Work;
};

// The replaced de-noise, with its buffers kept between calls as it had them.
struct SOldDenoiseWork {
    // Coefficients holds the padded signal, leading the samples the threshold is estimated from.
    // At 72,000,000 samples the first grows to 2^27 doubles, which is 1 GiB. The transform's own
    // work array is not kept here: it belongs to the COldWavelet made in each call.
    std::vector<double> coefficients, leading;
};

// Pads, finds lambda, transforms, thresholds, transforms back and writes n samples to y. With
// fewer than 4 samples the input is copied and lambdaOut is left unset.
void OldWaveletDenoise(std::span<const float> x, std::span<float> y, const CWaveletDenoiseSettings& s,
                       SOldDenoiseWork& work, float* lambdaOut = nullptr)
{
    const std::size_t n = x.size();
    if (n < 4) {
        std::copy(x.begin(), x.end(), y.begin());
        return;
    }
    std::size_t N = 4;
    while (N < n) N *= 2;
    // N is the smallest power of two that holds the input, M the largest that fits inside it: n =
    // 5 gives N = 8 and M = 4, n = 8 gives 8 for both. Estimating from M samples keeps the zero
    // padding out of the quantile and the spread.
    const std::size_t M = N == n ? N : N / 2;
    COldWavelet wavelet(s.m_WaveletType);
    std::vector<double>& A = work.coefficients;
    A.resize(N);
    std::copy(x.begin(), x.end(), A.begin());
    // The buffer is reused, so the tail may hold values of an earlier call.
    std::fill(A.begin() + std::ptrdiff_t(n), A.end(), 0.0);
    double lambda = 0.0;
    const int origin = s.m_ThresholdOrigin;
    if (origin == CWaveletDenoiseSettings::kUniversal) {
        // Samples and lambda are both in units divided by sqrt(N), and the samples are scaled back
        // after the inverse. For sigma 0.3 and N = 8 lambda is about 0.216, which is 0.612 in the
        // signal's own units. The lambda reported is the scaled one.
        const double scale = std::sqrt(double(N));
        for (double& v : A) v /= scale;
        lambda = double(s.m_NoiseSigma) * std::sqrt(2.0 * std::log(double(N)) / double(N));
    } else {
        std::vector<double>& B = work.leading;
        B.assign(x.begin(), x.begin() + std::ptrdiff_t(M));
        wavelet.Transform(B.data(), unsigned(M), 1);
        if (origin == CWaveletDenoiseSettings::kQuantile) {
            for (double& v : B) v = std::fabs(v);
            // With the descending order, B[k] is the (k + 1)-th largest magnitude: quantile 20 of
            // M = 4096 gives k = 819. A negative quantile acts as 0 and takes the largest; 100 or
            // more is held at the smallest.
            const std::size_t k = std::min(M - 1, std::size_t(std::max(0, s.m_Quantile)) * M / 100);
            std::nth_element(B.begin(), B.begin() + std::ptrdiff_t(k), B.end(), std::greater<double>());
            lambda = B[k];
        } else {
            // The upper half of B holds the finest details, from the first level. Dividing by
            // 0.6745, the median absolute deviation of a unit normal, turns the spread into a
            // standard deviation.
            const numerics::MedianSpread spread =
                numerics::MedianAndMAD(std::span<const double>(B.data() + M / 2, M - M / 2));
            lambda = std::sqrt(2.0 * std::log(double(M))) * (spread.spread / 0.6745);
        }
    }
    wavelet.Transform(A.data(), unsigned(N), 1);
    // Elements 0 and 1 are the smooth values left by the last level; only the kScad method
    // thresholds them too.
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

std::vector<float> Signal(std::size_t n)
{
    // A sine in noise (a fixed integer hash, so that every run sees the same samples).
    std::vector<float> x(n);
    std::uint32_t h = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        // The top 24 bits over 2^24 lie in [0, 1), so the noise lies in [-0.5, 0.5).
        h = h * 1664525u + 1013904223u;
        x[i] = float(std::sin(double(i % 400) * (2 * M_PI / 400)) + double(h >> 8) / double(1 << 24) - 0.5);
    }
    return x;
}

CWaveletDenoiseSettings Settings(int method, int origin, int wavelet, int quantile = 20)
{
    CWaveletDenoiseSettings s;
    s.m_ThresholdMethod = method;
    s.m_ThresholdOrigin = origin;
    s.m_WaveletType = wavelet;
    s.m_Quantile = quantile;
    s.m_NoiseSigma = 0.3f;
    return s;
}

// Empty when the two routines agree to the bit everywhere, else the first difference.
std::string CompareWithOld()
{
    const std::vector<float> all = Signal(600000);
    // 600,000 and 524,288 take the threshold's counting path (2^18 coefficients or more).
    const std::size_t lengths[] = {4,   5,   7,    8,    12,   16,    31,    64,     100,
                                   129, 256, 1000, 4096, 5000, 65536, 70000, 524288, 600000};
    // Both work objects serve every case, so short inputs also run on buffers left larger and
    // filled by long ones.
    cWaveletDenoiseWork work;
    SOldDenoiseWork oldWork;
    for (int wavelet = 0; wavelet < kWaveletTypes; ++wavelet)
        for (int method = 0; method < 3; ++method)
            for (int origin = 0; origin < 3; ++origin)
                for (int quantile : {1, 20, 99})
                    for (std::size_t n : lengths) {
                        // Only origin 0 reads the quantile, so the other origins run once instead
                        // of three times.
                        if (origin != 0 && quantile != 20) continue;
                        if (n > 100000 && wavelet != 1 && wavelet != 9 && wavelet != 14) continue;
                        const CWaveletDenoiseSettings s = Settings(method, origin, wavelet, quantile);
                        const std::span<const float> x(all.data(), n);
                        std::vector<float> now(n), before(n);
                        float lambdaNow = 0, lambdaBefore = 0;
                        WaveletDenoise(x, now, s, work, &lambdaNow);
                        OldWaveletDenoise(x, before, s, oldWork, &lambdaBefore);
                        // The samples are compared as bytes, so 0.0 against -0.0 counts as a
                        // difference.
                        if (lambdaNow != lambdaBefore || std::memcmp(now.data(), before.data(), n * sizeof(float)) != 0)
                            return "differs: wavelet " + std::to_string(wavelet) + " method " + std::to_string(method) +
                                   " origin " + std::to_string(origin) + " n " + std::to_string(n);
                    }
    return {};
}

// The comparison runs once, at the first call, and its result is kept for every later case. Any
// value of the variable, even 0, switches it off.
const std::string& Difference()
{
    // SKM_BENCH_NO_CHECK=1 leaves the comparison out (for profiles of the timed part alone).
    static const std::string difference = std::getenv("SKM_BENCH_NO_CHECK") ? std::string() : CompareWithOld();
    return difference;
}

// Holds one length at a time and gives up the old samples before making the new, so two long
// signals need not exist together. A call with another length invalidates what an earlier
// reference pointed to.
const std::vector<float>& Samples(std::size_t n)
{
    static std::vector<float> samples;
    if (samples.size() != n) {
        samples.clear();
        samples.shrink_to_fit();
        samples = Signal(n);
    }
    return samples;
}

void Run(benchmark::State& state, const std::function<void(std::span<const float>, std::span<float>)>& f)
{
    if (!Difference().empty()) {
        state.SkipWithError(Difference().c_str());
        return;
    }
    const std::vector<float>& x = Samples(std::size_t(state.range(0)));
    std::vector<float> y(x.size());
    f(x, y);   // once untimed: the kept buffers reach their size (a file's traces reuse them)
    for (auto _ : state) {
        f(x, y);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(x.size()));
}

void BM_MovingAverage51(benchmark::State& state)
{
    // 25 samples on each side and the centre make 51. The second benchmark argument is not read
    // here.
    CMovingAverageFilter filter(25);
    Run(state, [&](std::span<const float> x, std::span<float> y) { filter.Apply(x, y); });
}

void BM_WaveletDenoise(benchmark::State& state)
{
    cWaveletDenoiseWork work;
    const CWaveletDenoiseSettings s = Settings(1, int(state.range(1)), 1);
    Run(state, [&](std::span<const float> x, std::span<float> y) { WaveletDenoise(x, y, s, work); });
}

void BM_OldWaveletDenoise(benchmark::State& state)
{
    SOldDenoiseWork work;
    const CWaveletDenoiseSettings s = Settings(1, int(state.range(1)), 1);
    Run(state, [&](std::span<const float> x, std::span<float> y) { OldWaveletDenoise(x, y, s, work); });
}

// Argument pairs: length, threshold origin (0 quantile, 1 universal).
BENCHMARK(BM_MovingAverage51)->Args({4194304, 0})->Args({72000000, 0})->Unit(benchmark::kMillisecond);
// Two timed passes, after the untimed one in Run. The old routine below takes the same arguments,
// so the rows pair up.
BENCHMARK(BM_WaveletDenoise)
    ->Args({4194304, 0})
    ->Args({4194304, 1})
    ->Args({72000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_OldWaveletDenoise)
    ->Args({4194304, 0})
    ->Args({4194304, 1})
    ->Args({72000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}   // namespace
