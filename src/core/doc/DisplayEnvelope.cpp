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

// Four floats; GCC lowers the operations to the machine's vector instructions.
typedef float v4f __attribute__((vector_size(16)));
typedef int v4i __attribute__((vector_size(16)));

// Samples per vector pass; a pass that meets a NaN is done again one sample at a time.
constexpr std::int64_t kChunk = 256;

inline v4f Load(const float* p)
{
    v4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline v4f Max(v4f a, v4f b) { return b > a ? b : a; }
inline v4f Min(v4f a, v4f b) { return b < a ? b : a; }

inline void FoldScalar(const float* x, std::int64_t n, float& max, float& min)
{
    for (std::int64_t i = 0; i < n; ++i) {
        const float v = x[i];
        if (!(max > v)) max = v;
        if (!(min < v)) min = v;
    }
}

} // namespace

void EnvelopeFold(const float* x, std::int64_t n, float& max, float& min)
{
    float mx = max, mn = min;
    std::int64_t i = 0;
    for (; n - i >= kChunk; i += kChunk) {
        // Without NaNs the fold is an ordinary maximum and minimum, so order does not matter.
        const float* p = x + i;
        v4f a0 = Load(p), a1 = Load(p + 4), a2 = Load(p + 8), a3 = Load(p + 12);
        v4f b0 = a0, b1 = a1, b2 = a2, b3 = a3;
        v4i nan = (a0 != a0) | (a1 != a1) | (a2 != a2) | (a3 != a3);
        for (std::int64_t j = 16; j < kChunk; j += 16) {
            const v4f v0 = Load(p + j), v1 = Load(p + j + 4), v2 = Load(p + j + 8), v3 = Load(p + j + 12);
            a0 = Max(a0, v0);
            a1 = Max(a1, v1);
            a2 = Max(a2, v2);
            a3 = Max(a3, v3);
            b0 = Min(b0, v0);
            b1 = Min(b1, v1);
            b2 = Min(b2, v2);
            b3 = Min(b3, v3);
            nan |= (v0 != v0) | (v1 != v1) | (v2 != v2) | (v3 != v3);
        }
        if (nan[0] | nan[1] | nan[2] | nan[3]) {
            FoldScalar(p, kChunk, mx, mn);
            continue;
        }
        a0 = Max(Max(a0, a1), Max(a2, a3));
        b0 = Min(Min(b0, b1), Min(b2, b3));
        float cmx = a0[0], cmn = b0[0];
        for (int l = 1; l < 4; ++l) {
            if (a0[l] > cmx) cmx = a0[l];
            if (b0[l] < cmn) cmn = b0[l];
        }
        // A NaN carried in is replaced by the first sample, as the one-by-one fold would.
        if (!(mx > cmx)) mx = cmx;
        if (!(mn < cmn)) mn = cmn;
    }
    FoldScalar(x + i, n - i, mx, mn);
    max = mx;
    min = mn;
}
