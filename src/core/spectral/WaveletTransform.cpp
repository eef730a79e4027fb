/*
 * Decomposes a float signal into wavelet coefficients in place and rebuilds it from them. Set
 * picks a low-pass table by type number and derives the matching high-pass filter; PyramidStep
 * splits a segment into a smooth and a detail half, or merges them again, and Transform repeats
 * that step over halving or doubling lengths. The filters and offsets stay in the object between
 * calls, so the inverse must run with the same type as the forward transform. Lengths must be
 * powers of two, because indices wrap by masking.
 */
#include "spectral/WaveletTransform.h"

#include <algorithm>
#include <vector>

#include "platform/Host.h"

namespace {

// Low-pass scaling filters, normalised so that the taps sum to sqrt 2 and their squares to 1. Each
// table keeps an unused leading slot so that tap k sits at index k.
constexpr float kDaub4[] = {0.0f,
    0.482962906f, 0.836516321f, 0.224143863f, -0.129409522f};

constexpr float kDaub6[] = {0.0f,
    0.33267054f, 0.806891501f, 0.459877491f, -0.135011017f,
    -0.0854412764f, 0.0352262929f};

constexpr float kDaub8[] = {0.0f,
    0.230377808f, 0.714846551f, 0.630880773f, -0.0279837698f,
    -0.187034816f, 0.0308413822f, 0.0328830108f, -0.0105974022f};

constexpr float kDaub10[] = {0.0f,
    0.160102397f, 0.603829265f, 0.72430855f, 0.138428152f,
    -0.242294893f, -0.0322448686f, 0.0775714964f, -0.00624149013f,
    -0.0125807524f, 0.00333572528f};

constexpr float kDaub12[] = {0.0f,
    0.111540742f, 0.494623899f, 0.751133919f, 0.315250337f,
    -0.2262647f, -0.129766867f, 0.0975016057f, 0.0275228657f,
    -0.0315820388f, 0.000553842227f, 0.00477725733f, -0.0010773011f};

constexpr float kDaub14[] = {0.0f,
    0.0778520554f, 0.39653933f, 0.729132116f, 0.469782293f,
    -0.143905997f, -0.224036187f, 0.0713092163f, 0.0806126073f,
    -0.0380299352f, -0.0165745411f, 0.0125509985f, 0.00042957798f,
    -0.00180164073f, 0.000353713811f};

constexpr float kDaub16[] = {0.0f,
    0.0544158407f, 0.312871605f, 0.675630748f, 0.585354686f,
    -0.0158291049f, -0.284015536f, 0.000472484564f, 0.128747433f,
    -0.0173693001f, -0.0440882556f, 0.0139810275f, 0.00874609407f,
    -0.0048703528f, -0.000391740381f, 0.000675449381f, -0.000117476782f};

constexpr float kDaub18[] = {0.0f,
    0.0380779468f, 0.243834674f, 0.604823112f, 0.657288074f,
    0.133197382f, -0.293273777f, -0.096840784f, 0.14854075f,
    0.0307256822f, -0.0676328316f, 0.000250947109f, 0.0223616622f,
    -0.00472320477f, -0.00428150361f, 0.0018476469f, 0.000230385762f,
    -0.000251963182f, 3.93473201e-05f};

constexpr float kDaub20[] = {0.0f,
    0.0266700573f, 0.188176796f, 0.527201176f, 0.688459039f,
    0.281172335f, -0.249846429f, -0.195946276f, 0.127369344f,
    0.0930573642f, -0.0713941455f, -0.0294575375f, 0.0332126729f,
    0.00360655366f, -0.0107331751f, 0.00139535172f, 0.00199240539f,
    -0.000685856678f, -0.000116466857f, 9.3588671e-05f, -1.32642026e-05f};

// The longest table, which sets the least size of m_HighPassStorage: index 68 is written, so it
// needs 69 floats. In segments shorter than 68 samples the filter wraps round more than once, 17
// times at length 4.
constexpr float kDaub68[] = {0.0f,
    5.7705106e-06f, 0.000129947613f, 0.00136406138f, 0.00881988928f,
    0.0390488431f, 0.124152482f, 0.287765056f, 0.47847876f,
    0.530555129f, 0.290366322f, -0.128246844f, -0.331525296f,
    -0.103891917f, 0.216907218f, 0.166601747f, -0.127337351f,
    -0.160924926f, 0.0779918432f, 0.134125963f, -0.0544829667f,
    -0.1029476f, 0.0435760953f, 0.0731852353f, -0.0370128378f,
    -0.0474385582f, 0.030739747f, 0.0272283517f, -0.0236717388f,
    -0.0131439799f, 0.0164093748f, 0.0047136494f, -0.010045507f,
    -0.000619474857f, 0.00533495098f, -0.000769212784f, -0.00239945389f,
    0.000858996005f, 0.000875199912f, -0.000552735582f, -0.000232673221f,
    0.000265077251f, 2.66005009e-05f, -9.91469788e-05f, 1.3531172e-05f,
    2.84495145e-05f, -1.05765748e-05f, -5.71082637e-06f, 4.16987177e-06f,
    4.97971826e-07f, -1.11630652e-06f, 1.44819566e-07f, 2.02599068e-07f,
    -7.52670175e-08f, -1.99034655e-08f, 1.74042327e-08f, -8.66574423e-10f,
    -2.31650188e-09f, 6.44637843e-10f, 1.30041033e-10f, -9.90477422e-11f,
    1.0042087e-11f, 6.08012555e-12f, -2.10787919e-12f, 9.79945088e-14f,
    8.57919421e-14f, -2.3170837e-14f, 2.58733837e-15f, -1.14894474e-16f};

constexpr float kCoiff6[] = {0.0f,
    -0.0727326199f, 0.337897658f, 0.852572024f, 0.384864837f,
    -0.0727326199f, -0.0156557281f};

constexpr float kCoiff12[] = {0.0f,
    0.016387336f, -0.041464936f, -0.0673725531f, 0.386110067f,
    0.812723637f, 0.417005181f, -0.0764885992f, -0.0594344176f,
    0.0236801729f, 0.00561143504f, -0.00182320888f, -0.000720549433f};

constexpr float kCoiff18[] = {0.0f,
    -0.00379351294f, 0.00778259663f, 0.0234526955f, -0.0657719076f,
    -0.0611233898f, 0.405176908f, 0.793777227f, 0.428483486f,
    -0.0717998222f, -0.0823019296f, 0.0345550291f, 0.0158805456f,
    -0.00900797639f, -0.00257451762f, 0.00111751875f, 0.000466216967f,
    -7.09833039e-05f, -3.45997723e-05f};

constexpr float kCoiff24[] = {0.0f,
    0.000892313896f, -0.00162949238f, -0.00734616816f, 0.0160689466f,
    0.0266823042f, -0.0812667087f, -0.0560773201f, 0.415308416f,
    0.78223896f, 0.434386045f, -0.0666274726f, -0.0962204263f,
    0.0393344238f, 0.0250822529f, -0.0152117284f, -0.00565828383f,
    0.00375143462f, 0.0012665611f, -0.000589020201f, -0.000259974331f,
    6.23388551e-05f, 3.12298616e-05f, -3.25964788e-06f, -1.7849909e-06f};

constexpr float kCoiff30[] = {0.0f,
    -0.000212081868f, 0.00035857773f, 0.00217829435f, -0.0041593127f,
    -0.0101315845f, 0.0234083217f, 0.0281697437f, -0.0919215903f,
    -0.0520466715f, 0.421571255f, 0.774293602f, 0.437982321f,
    -0.0620377511f, -0.105563149f, 0.0412875302f, 0.0326748006f,
    -0.0197583921f, -0.00915950723f, 0.00676152017f, 0.00243157544f,
    -0.00166162732f, -0.000637558929f, 0.000301857945f, 0.000140356322f,
    -4.12198606e-05f, -2.12702216e-05f, 3.7007278e-06f, 2.06122036e-06f,
    -1.62379948e-07f, -9.60401039e-08f};

// Holds the same taps as kDaub4, just as kSym6 repeats kDaub6, so the paired types give identical
// transforms.
constexpr float kSym4[] = {0.0f,
    0.482962906f, 0.836516321f, 0.224143863f, -0.129409522f};

constexpr float kSym6[] = {0.0f,
    0.33267054f, 0.806891501f, 0.459877491f, -0.135011017f,
    -0.0854412764f, 0.0352262929f};

// From this length on the Sym taps differ from the Daub ones: the largest sits at index 5 here,
// but at index 2 in kDaub8.
constexpr float kSym8[] = {0.0f,
    0.0322231017f, -0.0126039675f, -0.0992195457f, 0.297857791f,
    0.803738773f, 0.497618675f, -0.0296355281f, -0.075765714f};

constexpr float kSym10[] = {0.0f,
    0.0195388831f, -0.0211018343f, -0.175328091f, 0.0166021064f,
    0.633978963f, 0.723407686f, 0.199397534f, -0.0391342491f,
    0.0295194909f, 0.0273330677f};

constexpr float kSym12[] = {0.0f,
    -0.00780070852f, 0.00176771183f, 0.0447249003f, -0.0210602917f,
    -0.0726375207f, 0.337929428f, 0.787641168f, 0.491055936f,
    -0.0483117439f, -0.117990114f, 0.00349071203f, 0.0154041089f};

constexpr float kSym14[] = {0.0f,
    0.0102681769f, 0.00401024474f, -0.10780824f, -0.140047237f,
    0.288629621f, 0.76776433f, 0.536101937f, 0.017441256f,
    -0.0495528355f, 0.067892693f, 0.0305155125f, -0.012636303f,
    -0.00104738493f, 0.0026818146f};

constexpr float kSym16[] = {0.0f,
    0.00188995036f, -0.000302920525f, -0.0149522582f, 0.00380875194f,
    0.0491371788f, -0.0272190291f, -0.0519458391f, 0.364441901f,
    0.777185738f, 0.481359661f, -0.0612733588f, -0.143294245f,
    0.0076074875f, 0.0316950865f, -0.000542132359f, -0.00338241598f};

// count leaves out the unused leading slot, so valid taps are taps[1] to taps[count].
struct SWaveletSet {
    const float* taps;
    int count;
};

// Needs a real array, since sizeof on a pointer would give a wrong count. kDaub4 has 5 elements
// and yields 4.
#define SKM_WAVELET_SET(t) {t, int(sizeof(t) / sizeof(float)) - 1}
// The wavelet type is the index into this table, so its order must match WaveletNames: type 9 is
// kDaub68 and type 15 is kSym4. An entry left out at the end would compile as a null table with
// count 0.
constexpr SWaveletSet kWaveletSets[kWaveletTypes] = {
    SKM_WAVELET_SET(kDaub4),   SKM_WAVELET_SET(kDaub6),   SKM_WAVELET_SET(kDaub8),   SKM_WAVELET_SET(kDaub10),
    SKM_WAVELET_SET(kDaub12),  SKM_WAVELET_SET(kDaub14),  SKM_WAVELET_SET(kDaub16),  SKM_WAVELET_SET(kDaub18),
    SKM_WAVELET_SET(kDaub20),  SKM_WAVELET_SET(kDaub68),  SKM_WAVELET_SET(kCoiff6),  SKM_WAVELET_SET(kCoiff12),
    SKM_WAVELET_SET(kCoiff18), SKM_WAVELET_SET(kCoiff24), SKM_WAVELET_SET(kCoiff30), SKM_WAVELET_SET(kSym4),
    SKM_WAVELET_SET(kSym6),    SKM_WAVELET_SET(kSym8),    SKM_WAVELET_SET(kSym10),   SKM_WAVELET_SET(kSym12),
    SKM_WAVELET_SET(kSym14),   SKM_WAVELET_SET(kSym16),
};
#undef SKM_WAVELET_SET

}  // namespace

// Reordering these labels alone would make a chosen name select another filter, as Set looks only
// at the index.
const char* const WaveletNames[kWaveletTypes] = {
    "Daub - 4",  "Daub - 6",   "Daub - 8",   "Daub - 10",  "Daub - 12",  "Daub - 14", "Daub - 16", "Daub - 18",
    "Daub - 20", "Daub - 68",  "Coiff - 6",  "Coiff - 12", "Coiff - 18", "Coiff - 24", "Coiff - 30", "Sym - 4",
    "Sym - 6",   "Sym - 8",    "Sym - 10",   "Sym - 12",   "Sym - 14",   "Sym - 16;",
};

CWaveletTransform::CWaveletTransform() { Set(0); }

// An unknown type is traced and the current one set up again, so the object keeps a usable filter.
// The constructor passes 0, which is in range, so m_Type is assigned before this fallback can read
// it.
void CWaveletTransform::Set(int type)
{
    if (type < 0 || type >= kWaveletTypes) {
        Host().Trace("Unimplemented wavelet in CWaveletTransforms::Set\n");
        type = m_Type;
    }
    m_Type = type;
    const SWaveletSet& set = kWaveletSets[type];
    m_nTaps = set.count;
    m_pLowPass = set.taps;
    m_pHighPass = m_HighPassStorage.data();
    // High-pass taps from the low-pass ones: reversed, with alternating signs.
    float sign = -1.0f;
    // For kDaub4 with taps a, b, c, d this gives d, -c, b, -a. Its product with the low-pass
    // filter cancels to zero, and its taps sum to about 0, so a constant signal leaves no detail.
    // The cancelling relies on an even tap count, which all the tables have.
    for (int k = 1; k <= m_nTaps; ++k) {
        m_pHighPass[m_nTaps + 1 - k] = sign * m_pLowPass[k];
        sign = -sign;
    }
    // Centres the filter on its output pair: 4 taps read samples 0 to 3 for i = 0, and 6 taps read
    // -1 to 4. The forward step uses m_LowOffset for both filters and the inverse uses
    // m_HighOffset, so the two must stay equal.
    m_LowOffset = -(m_nTaps / 2);
    m_HighOffset = m_LowOffset;
}

// One level over the first n values, treated as periodic. A direction of 0 or more analyses, a
// negative one synthesises, and segments shorter than 4 are left unchanged.
void CWaveletTransform::PyramidStep(float* data, unsigned n, int direction)
{
    if (n < 4) return;
    const unsigned half = n / 2;
    // Stands in for a modulo and is right only when n is a power of two.
    const unsigned mask = n - 1;
    // An offset of whole periods keeps every index positive before it wraps.
    const unsigned bias = unsigned(m_nTaps) * n;
    // Each input contributes to several outputs, so writing straight into data would destroy
    // values still needed. The inverse also accumulates into this buffer and depends on the zeros.
    std::vector<float> work(n, 0.0f);
    if (direction >= 0) {
        for (unsigned i = 0; i < half; ++i) {
            float smooth = 0.0f, detail = 0.0f;
            for (int k = 1; k <= m_nTaps; ++k) {
                // With 6 taps and n = 8, i = 0 and k = 1 give index -1; adding the bias of 48
                // makes 47, which masks to 7, the last sample.
                const float x = data[(2 * i + unsigned(k + 1 + m_LowOffset) + bias) & mask];
                smooth += m_pLowPass[k] * x;
                detail += m_pHighPass[k] * x;
            }
            work[i] = smooth;
            work[half + i] = detail;
        }
    } else {
        // The filters are orthonormal, so the inverse is the transpose of the forward step: each
        // smooth and detail value is spread back, weighted by its taps, over the samples it was
        // computed from. Indexing must therefore mirror the forward loop exactly.
        for (unsigned i = 0; i < half; ++i) {
            const float a = data[i];
            const float b = data[half + i];
            for (int k = 1; k <= m_nTaps; ++k)
                work[(2 * i + unsigned(k + 1 + m_HighOffset) + bias) & mask] += m_pLowPass[k] * a + m_pHighPass[k] * b;
        }
    }
    std::copy(work.begin(), work.end(), data);
}

// For n = 16 the forward run takes lengths 16, 8 and 4, each on the smooth half left by the one
// before. The result holds 2 smooth values, then details of 2, 4 and 8 values from coarse to fine.
// n must be a power of two; below 4 nothing changes.
void CWaveletTransform::Transform(float* data, unsigned n, int direction)
{
    if (n < 4) return;
    if (direction >= 0) {
        for (unsigned len = n; len >= 4; len /= 2) PyramidStep(data, len, direction);
    } else {
        // Levels are undone in the opposite order, since the smooth half of each length is the
        // result of merging the shorter one.
        for (unsigned len = 4; len <= n; len *= 2) PyramidStep(data, len, direction);
    }
}
