#include "formats/SampleConversion.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SKM_X86_KERNELS 1
#endif

void ScaleInt16FramesPortable(const std::int16_t* frames, std::size_t channels, std::size_t count,
                              const double* scales, const double* offsets, float* const* rows)
{
    for (std::size_t c = 0; c < channels; ++c) {
        float* out = rows[c];
        if (!out)
            continue;
        const double scale = scales[c], offset = offsets[c];
        const std::int16_t* src = frames + c;
        if (channels == 1) {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = float(src[i] * scale + offset);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                out[i] = float(src[i * channels] * scale + offset);
        }
    }
}

#ifdef SKM_X86_KERNELS
namespace {

// The scale as a float and the float nearest to what it leaves: x * hi + (x * lo + offset) with
// fused multiply-adds is within a rounding of the double result.
struct Split {
    explicit Split(double scale, double offset)
        : hi(float(scale)), lo(float(scale - double(hi))), off(float(offset)) {}
    float hi, lo, off;
};

__attribute__((target("avx2,fma"))) inline __m256 Apply(__m256 x, __m256 hi, __m256 lo, __m256 off)
{
    return _mm256_fmadd_ps(x, hi, _mm256_fmadd_ps(x, lo, off));
}

__attribute__((target("avx2,fma"))) inline float Apply(float x, const Split& s)
{
    return __builtin_fmaf(x, s.hi, __builtin_fmaf(x, s.lo, s.off));
}

// Channels c0..c0+7 of frames first..first+count-1 (channels a multiple of 8, no null row among
// them), eight frames a step: an 8 x 8 transpose of the 16-bit values puts each channel's eight
// samples in one register. The frames then convert as the one-channel loop does.
__attribute__((target("avx2,fma"))) void ScaleEightChannelsAvx2(const std::int16_t* frames, std::size_t channels,
                                                               std::size_t c0, std::size_t first, std::size_t count,
                                                               const Split* splits, float* const* rows)
{
    std::size_t i = first;
    for (; i + 8 <= first + count; i += 8) {
        const std::int16_t* f = frames + i * channels + c0;
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + channels));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 2 * channels));
        const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 3 * channels));
        const __m128i a4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 4 * channels));
        const __m128i a5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 5 * channels));
        const __m128i a6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 6 * channels));
        const __m128i a7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 7 * channels));
        const __m128i t0 = _mm_unpacklo_epi16(a0, a1), t1 = _mm_unpackhi_epi16(a0, a1);
        const __m128i t2 = _mm_unpacklo_epi16(a2, a3), t3 = _mm_unpackhi_epi16(a2, a3);
        const __m128i t4 = _mm_unpacklo_epi16(a4, a5), t5 = _mm_unpackhi_epi16(a4, a5);
        const __m128i t6 = _mm_unpacklo_epi16(a6, a7), t7 = _mm_unpackhi_epi16(a6, a7);
        const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
        const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
        const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
        const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
        const __m128i v[8] = {_mm_unpacklo_epi64(u0, u4), _mm_unpackhi_epi64(u0, u4), _mm_unpacklo_epi64(u1, u5),
                              _mm_unpackhi_epi64(u1, u5), _mm_unpacklo_epi64(u2, u6), _mm_unpackhi_epi64(u2, u6),
                              _mm_unpacklo_epi64(u3, u7), _mm_unpackhi_epi64(u3, u7)};
        for (std::size_t k = 0; k < 8; ++k) {
            const Split& s = splits[c0 + k];
            const __m256 x = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(v[k]));
            _mm256_storeu_ps(rows[c0 + k] + i,
                             Apply(x, _mm256_set1_ps(s.hi), _mm256_set1_ps(s.lo), _mm256_set1_ps(s.off)));
        }
    }
    for (; i < first + count; ++i)
        for (std::size_t k = 0; k < 8; ++k)
            rows[c0 + k][i] = Apply(float(frames[i * channels + c0 + k]), splits[c0 + k]);
}

__attribute__((target("avx2,fma"))) void ScaleAvx2(const std::int16_t* frames, std::size_t channels,
                                                  std::size_t count, const double* scales, const double* offsets,
                                                  float* const* rows)
{
    if (channels >= 3) {
        // Many channels: a few hundred frames at a time, all channels over them, so that the frames
        // are read from the first-level cache however many channels there are.
        constexpr std::size_t kChunkBytes = 16384;
        const std::size_t chunk = std::max<std::size_t>(8, kChunkBytes / (2 * channels)) & ~std::size_t(7);
        std::vector<Split> splits;
        splits.reserve(channels);
        for (std::size_t c = 0; c < channels; ++c) splits.emplace_back(scales[c], offsets[c]);
        for (std::size_t first = 0; first < count; first += chunk) {
            const std::size_t n = std::min(chunk, count - first);
            for (std::size_t c = 0; c < channels;) {
                if (channels % 8 == 0 && c % 8 == 0 && std::all_of(rows + c, rows + c + 8, [](const float* r) { return r != nullptr; })) {
                    ScaleEightChannelsAvx2(frames, channels, c, first, n, splits.data(), rows);
                    c += 8;
                    continue;
                }
                if (float* out = rows[c])
                    for (std::size_t i = first; i < first + n; ++i) out[i] = Apply(float(frames[i * channels + c]), splits[c]);
                ++c;
            }
        }
        return;
    }
    if (channels == 2 && rows[0] && rows[1]) {
        // Eight frames a step: the low halves of each 32-bit lane are channel 0, the high halves 1.
        const Split s0(scales[0], offsets[0]), s1(scales[1], offsets[1]);
        const __m256 h0 = _mm256_set1_ps(s0.hi), l0 = _mm256_set1_ps(s0.lo), o0 = _mm256_set1_ps(s0.off);
        const __m256 h1 = _mm256_set1_ps(s1.hi), l1 = _mm256_set1_ps(s1.lo), o1 = _mm256_set1_ps(s1.off);
        float* out0 = rows[0];
        float* out1 = rows[1];
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frames + 2 * i));
            const __m256 x = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16));
            const __m256 y = _mm256_cvtepi32_ps(_mm256_srai_epi32(v, 16));
            _mm256_storeu_ps(out0 + i, Apply(x, h0, l0, o0));
            _mm256_storeu_ps(out1 + i, Apply(y, h1, l1, o1));
        }
        for (; i < count; ++i) {
            out0[i] = Apply(float(frames[2 * i]), s0);
            out1[i] = Apply(float(frames[2 * i + 1]), s1);
        }
        return;
    }
    for (std::size_t c = 0; c < channels; ++c) {
        float* out = rows[c];
        if (!out)
            continue;
        const Split s(scales[c], offsets[c]);
        const std::int16_t* src = frames + c;
        std::size_t i = 0;
        if (channels == 1) {
            const __m256 h = _mm256_set1_ps(s.hi), l = _mm256_set1_ps(s.lo), o = _mm256_set1_ps(s.off);
            for (; i + 16 <= count; i += 16) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
                const __m256 a = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v)));
                const __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1)));
                _mm256_storeu_ps(out + i, Apply(a, h, l, o));
                _mm256_storeu_ps(out + i + 8, Apply(b, h, l, o));
            }
        }
        for (; i < count; ++i)
            out[i] = Apply(float(src[i * channels]), s);
    }
}

bool HasAvx2Fma()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

}  // namespace
#endif

void ScaleInt16Frames(const std::int16_t* frames, std::size_t channels, std::size_t count, const double* scales,
                      const double* offsets, float* const* rows)
{
#ifdef SKM_X86_KERNELS
    if (HasAvx2Fma()) {
        ScaleAvx2(frames, channels, count, scales, offsets, rows);
        return;
    }
#endif
    ScaleInt16FramesPortable(frames, channels, count, scales, offsets, rows);
}
