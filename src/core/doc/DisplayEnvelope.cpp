#include "doc/DisplayEnvelope.h"

#include <cmath>
#include <cstring>
#include <limits>

std::int64_t EnvelopeSamplesPerPoint(int k) { return k > 0 ? std::int64_t(1) << k : 1; }

int ChooseEnvelopeZoom(double startTime, double endTime, double sampleInterval)
{
    for (int k = kEnvelopeMinZoom; k <= kEnvelopeMaxZoom; ++k)
        if (startTime + kEnvelopePoints * sampleInterval * std::ldexp(1.0, k) >= endTime) return k;
    return kEnvelopeMaxZoom + 1;
}

CEnvelopeSpan EnvelopeSpanFor(double startTime, int k, double sampleInterval)
{
    CEnvelopeSpan span;
    span.start = std::trunc(startTime / sampleInterval) * sampleInterval;
    span.end = span.start + kEnvelopePoints * sampleInterval * double(EnvelopeSamplesPerPoint(k));
    return span;
}

bool EnvelopeNeedsReload(const CEnvelopeSpan& span, int oldK, double startTime, double endTime, int newK)
{
    if (span.start > startTime || endTime > span.end) return true;
    return newK != oldK && (newK > 0 || oldK > 0);
}

namespace {

// Eight floats; GCC lowers the operations to the instructions of the processor the code runs on.
typedef float v8f __attribute__((vector_size(32)));
typedef int v8i __attribute__((vector_size(32)));

// Samples per vector pass; a pass that meets a NaN is done again one sample at a time.
constexpr std::int64_t kChunk = 256;

#define SKM_LOAD8(dst, src) std::memcpy(&(dst), (src), sizeof(v8f))

constexpr float kFoldNaN = std::numeric_limits<float>::quiet_NaN();

// False (both extremes NaN) at the first NaN sample.
inline bool FoldScalar(const float* x, std::int64_t n, float& max, float& min)
{
    for (std::int64_t i = 0; i < n; ++i) {
        const float v = x[i];
        if (v != v) {
            max = min = kFoldNaN;
            return false;
        }
        if (!(max > v)) max = v;
        if (!(min < v)) min = v;
    }
    return true;
}

} // namespace

// Built for AVX2 too; the loader picks the version the processor runs (one version under
// ThreadSanitizer, which is not running yet when the loader picks).
#ifndef __SANITIZE_THREAD__
__attribute__((target_clones("avx2", "default")))
#endif
void EnvelopeFold(const float* x, std::int64_t n, float& max, float& min)
{
    float mx = max, mn = min;
    if (mx != mx || mn != mn) {
        max = min = kFoldNaN;   // the point already holds an unread sample
        return;
    }
    std::int64_t i = 0;
    for (; n - i >= kChunk; i += kChunk) {
        // Without NaNs the fold is an ordinary maximum and minimum, so order does not matter.
        const float* p = x + i;
        v8f a0, a1, a2, a3;
        SKM_LOAD8(a0, p);
        SKM_LOAD8(a1, p + 8);
        SKM_LOAD8(a2, p + 16);
        SKM_LOAD8(a3, p + 24);
        v8f b0 = a0, b1 = a1, b2 = a2, b3 = a3;
        v8i nan = (a0 != a0) | (a1 != a1) | (a2 != a2) | (a3 != a3);
        for (std::int64_t j = 32; j < kChunk; j += 32) {
            v8f v0, v1, v2, v3;
            SKM_LOAD8(v0, p + j);
            SKM_LOAD8(v1, p + j + 8);
            SKM_LOAD8(v2, p + j + 16);
            SKM_LOAD8(v3, p + j + 24);
            a0 = v0 > a0 ? v0 : a0;
            a1 = v1 > a1 ? v1 : a1;
            a2 = v2 > a2 ? v2 : a2;
            a3 = v3 > a3 ? v3 : a3;
            b0 = v0 < b0 ? v0 : b0;
            b1 = v1 < b1 ? v1 : b1;
            b2 = v2 < b2 ? v2 : b2;
            b3 = v3 < b3 ? v3 : b3;
            nan |= (v0 != v0) | (v1 != v1) | (v2 != v2) | (v3 != v3);
        }
        int anyNaN = 0;
        for (int l = 0; l < 8; ++l) anyNaN |= nan[l];
        if (anyNaN) {
            max = min = kFoldNaN;
            return;
        }
        a0 = a1 > a0 ? a1 : a0;
        a2 = a3 > a2 ? a3 : a2;
        a0 = a2 > a0 ? a2 : a0;
        b0 = b1 < b0 ? b1 : b0;
        b2 = b3 < b2 ? b3 : b2;
        b0 = b2 < b0 ? b2 : b0;
        float cmx = a0[0], cmn = b0[0];
        for (int l = 1; l < 8; ++l) {
            if (a0[l] > cmx) cmx = a0[l];
            if (b0[l] < cmn) cmn = b0[l];
        }
        if (!(mx > cmx)) mx = cmx;
        if (!(mn < cmn)) mn = cmn;
    }
    FoldScalar(x + i, n - i, mx, mn);
    max = mx;
    min = mn;
}

#undef SKM_LOAD8
