#include "frequency/WaveletTransform.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/Host.h"

namespace {

// The orthonormal low-pass filters in double precision (taps summing to sqrt 2, squares to 1); the
// float transform uses them rounded. Index 0 is unused so that tap k is element k.
constexpr double kDaub4[] = {0.0,
    0.48296291314453416, 0.8365163037378079, 0.2241438680420134, -0.12940952255126037};

constexpr double kDaub6[] = {0.0,
    0.33267055295008263, 0.8068915093110925, 0.45987750211849154, -0.13501102001025458,
    -0.08544127388202666, 0.03522629188570953};

constexpr double kDaub8[] = {0.0,
    0.2303778133088965, 0.7148465705529157, 0.6308807679298589, -0.027983769416859854,
    -0.18703481171909309, 0.030841381835560764, 0.0328830116668852, -0.010597401785069032};

constexpr double kDaub10[] = {0.0,
    0.16010239797419293, 0.6038292697971896, 0.7243085284377729, 0.13842814590132074,
    -0.24229488706638203, -0.032244869584638375, 0.07757149384004572, -0.006241490212798274,
    -0.012580751999081999, 0.0033357252854737712};

constexpr double kDaub12[] = {0.0,
    0.11154074335010947, 0.49462389039845306, 0.7511339080210954, 0.31525035170919763,
    -0.22626469396543983, -0.12976686756726194, 0.09750160558732304, 0.027522865530305727,
    -0.03158203931748603, 0.0005538422011614961, 0.004777257510945511, -0.0010773010853084796};

constexpr double kDaub14[] = {0.0,
    0.07785205408500918, 0.3965393194819173, 0.7291320908462351, 0.4697822874051931,
    -0.14390600392856498, -0.22403618499387498, 0.07130921926683026, 0.08061260915108308,
    -0.03802993693501441, -0.01657454163066688, 0.01255099855609984, 0.0004295779729213665,
    -0.0018016407040474908, 0.00035371379997452024};

constexpr double kDaub16[] = {0.0,
    0.05441584224310401, 0.31287159091429995, 0.6756307362972898, 0.5853546836542067,
    -0.015829105256349306, -0.2840155429615469, 0.0004724845739132828, 0.12874742662047847,
    -0.017369301001807547, -0.044088253930794755, 0.013981027917398282, 0.008746094047405777,
    -0.004870352993451574, -0.00039174037337694705, 0.0006754494064505693, -0.00011747678412476953};

constexpr double kDaub18[] = {0.0,
    0.038077947363878345, 0.24383467461259034, 0.6048231236901112, 0.6572880780513005,
    0.13319738582500756, -0.2932737832791749, -0.09684078322297646, 0.14854074933810638,
    0.03072568147933338, -0.06763282906132997, 0.00025094711483145197, 0.022361662123679096,
    -0.004723204757751397, -0.00428150368246343, 0.0018476468830562265, 0.00023038576352319597,
    -0.0002519631889427101, 3.93473203162716e-05};

constexpr double kDaub20[] = {0.0,
    0.026670057900555554, 0.1881768000776915, 0.5272011889317256, 0.6884590394536035,
    0.2811723436605775, -0.24984642432731538, -0.19594627437737705, 0.12736934033579325,
    0.09305736460357235, -0.07139414716639708, -0.029457536821875813, 0.033212674059341,
    0.0036065535669561697, -0.010733175483330575, 0.001395351747052901, 0.001992405295185056,
    -0.0006858566949597116, -0.00011646685512928545, 9.358867032006959e-05, -1.3264202894521244e-05};

constexpr double kDaub68[] = {0.0,
    5.770510632730285e-06, 0.000129947620067953, 0.00136406139005905, 0.008819889403884978,
    0.03904884135178594, 0.1241524821113768, 0.28776505923371454, 0.47847874627937104,
    0.5305550996564632, 0.290366329507275, -0.12824684217443716, -0.33152530150838694,
    -0.10389191551564048, 0.21690722018742759, 0.16660175041220746, -0.12733735822380116,
    -0.1609249271778668, 0.07799184693794811, 0.13412596027113613, -0.05448296806413905,
    -0.10294759699281408, 0.043576094649631296, 0.0731852354367956, -0.03701283841786245,
    -0.04743855964527776, 0.030739746573959344, 0.027228350756354196, -0.023671737922826366,
    -0.013143980016657161, 0.01640937419986519, 0.00471364926099981, -0.01004550670836152,
    -0.0006194748845153873, 0.005334950768759936, -0.0007692127975067837, -0.002399453943537056,
    0.0008589959874363662, 0.0008751999064078689, -0.0005527355762144198, -0.00023267321402335316,
    0.00026507723975580577, 2.660050018453442e-05, -9.914697770780135e-05, 1.3531172272496496e-05,
    2.8449514196978075e-05, -1.0576574942579506e-05, -5.710826510998304e-06, 4.169871758547028e-06,
    4.979718101421308e-07, -1.1163065348170084e-06, 1.448195708333185e-07, 2.0259906666678593e-07,
    -7.52670174041259e-08, -1.990346501531737e-08, 1.740423332936068e-08, -8.665744261368722e-10,
    -2.316501946995483e-09, 6.446378210323402e-10, 1.3004103186094153e-10, -9.90477453763241e-11,
    1.0042087354617698e-11, 6.0801253540001675e-12, -2.1078791089153017e-12, 9.799451158211598e-14,
    8.579194051799733e-14, -2.3170837039064084e-14, 2.5873383819356996e-15, -1.14894475448059e-16};

constexpr double kCoiff6[] = {0.0,
    -0.07273261951252645, 0.3378976624574818, 0.8525720202116004, 0.3848648468648578,
    -0.07273261951252645, -0.015655728135791993};

constexpr double kCoiff12[] = {0.0,
    0.01638733646320364, -0.04146493678687178, -0.0673725547237256, 0.3861100668227629,
    0.8127236354494135, 0.4170051844232391, -0.07648859907828076, -0.05943441864643109,
    0.02368017194684777, 0.005611434819368834, -0.0018232088709110323, -0.000720549445520347};

constexpr double kCoiff18[] = {0.0,
    -0.003793512864380802, 0.007782596425672746, 0.023452696142077168, -0.06577191128146936,
    -0.06112339000297255, 0.40517690240911824, 0.7937772226260872, 0.42848347637737,
    -0.07179982161915484, -0.08230192710629983, 0.03455502757329774, 0.015880544863669452,
    -0.009007976136730624, -0.0025745176881367972, 0.0011175187708306303, 0.0004662169598204029,
    -7.0983302506379e-05, -3.459977319727278e-05};

constexpr double kCoiff24[] = {0.0,
    0.000892313902537003, -0.001629492425226786, -0.007346167936268051, 0.01606894713157503,
    0.02668230466960483, -0.08126671024919373, -0.05607731960356926, 0.41530842700068227,
    0.7822389344242826, 0.43438603311435653, -0.06662747236681717, -0.09622042453595264,
    0.03933442260558915, 0.02508225333794961, -0.015211728187697211, -0.0056582838001308835,
    0.0037514346971460866, 0.0012665610789256603, -0.0005890202246332165, -0.0002599743371222568,
    6.233885431278719e-05, 3.1229861599195265e-05, -3.259647940030751e-06, -1.7849909144933469e-06};

constexpr double kCoiff30[] = {0.0,
    -0.000212081862067494, 0.0003585777411617577, 0.0021782943778456947, -0.00415931262757864,
    -0.010131584846900276, 0.023408322118927783, 0.028169744270532353, -0.09192158806008609,
    -0.052046670253554764, 0.42157126673075435, 0.7742936228603274, 0.4379823066591634,
    -0.06203775157498196, -0.10556315130733723, 0.041287530472117834, 0.032674799467057355,
    -0.019758391600965465, -0.009159507338676163, 0.006761520220620417, 0.0024315754425382886,
    -0.0016616273039298788, -0.0006375589261258812, 0.0003018579416682448, 0.00014035632812373243,
    -4.12198619242655e-05, -2.1270221672515614e-05, 3.7007277113394796e-06, 2.0612203985788783e-06,
    -1.6237995172048338e-07, -9.604010112767894e-08};

constexpr double kSym4[] = {0.0,
    0.48296291314453416, 0.8365163037378079, 0.2241438680420134, -0.12940952255126037};

constexpr double kSym6[] = {0.0,
    0.33267055295008263, 0.8068915093110925, 0.45987750211849154, -0.13501102001025458,
    -0.08544127388202666, 0.03522629188570953};

constexpr double kSym8[] = {0.0,
    0.0322231006040427, -0.012603967262037833, -0.09921954357684722, 0.29785779560527736,
    0.8037387518059161, 0.49761866763201545, -0.02963552764599851, -0.07576571478927333};

constexpr double kSym10[] = {0.0,
    0.019538882735286728, -0.021101834024758855, -0.17532808990845047, 0.01660210576452232,
    0.6339789634582119, 0.7234076904024206, 0.1993975339773936, -0.039134249302383094,
    0.029519490925774643, 0.027333068345077982};

constexpr double kSym12[] = {0.0,
    -0.007800708325034148, 0.0017677118642428036, 0.04472490177066578, -0.021060292512300564,
    -0.07263752278646252, 0.3379294217276218, 0.787641141030194, 0.4910559419267466,
    -0.048311742585633, -0.11799011114819057, 0.0034907120842174702, 0.015404109327027373};

constexpr double kSym14[] = {0.0,
    0.010268176708511255, 0.004010244871533663, -0.10780823770381774, -0.14004724044296152,
    0.2886296317515146, 0.767764317003164, 0.5361019170917628, 0.017441255086855827,
    -0.049552834937127255, 0.0678926935013727, 0.03051551316596357, -0.01263630340325193,
    -0.0010473848886829163, 0.002681814568257878};

constexpr double kSym16[] = {0.0,
    0.0018899503327594609, -0.0003029205147213668, -0.01495225833704823, 0.003808752013890615,
    0.049137179673607506, -0.027219029917056003, -0.05194583810770904, 0.3644418948353314,
    0.7771857517005235, 0.4813596512583722, -0.061273359067658524, -0.1432942383508097,
    0.007607487324917605, 0.03169508781149298, -0.0005421323317911481, -0.0033824159510061256};

struct SWaveletSet {
    const double* taps;
    int count;
};

#define SKM_WAVELET_SET(t) {t, int(sizeof(t) / sizeof(double)) - 1}
constexpr SWaveletSet kWaveletSets[kWaveletTypes] = {
    SKM_WAVELET_SET(kDaub4),   SKM_WAVELET_SET(kDaub6),   SKM_WAVELET_SET(kDaub8),   SKM_WAVELET_SET(kDaub10),
    SKM_WAVELET_SET(kDaub12),  SKM_WAVELET_SET(kDaub14),  SKM_WAVELET_SET(kDaub16),  SKM_WAVELET_SET(kDaub18),
    SKM_WAVELET_SET(kDaub20),  SKM_WAVELET_SET(kDaub68),  SKM_WAVELET_SET(kCoiff6),  SKM_WAVELET_SET(kCoiff12),
    SKM_WAVELET_SET(kCoiff18), SKM_WAVELET_SET(kCoiff24), SKM_WAVELET_SET(kCoiff30), SKM_WAVELET_SET(kSym4),
    SKM_WAVELET_SET(kSym6),    SKM_WAVELET_SET(kSym8),    SKM_WAVELET_SET(kSym10),   SKM_WAVELET_SET(kSym12),
    SKM_WAVELET_SET(kSym14),   SKM_WAVELET_SET(kSym16),
};
#undef SKM_WAVELET_SET

// Rows 0..m-1 (m <= kWaveletRowTile) of a forward level from x, where row r reads x[2r + k] for
// taps k = 1..taps: each sum from 0 in the order of k, four rows at once in registers.
constexpr long kWaveletRowTile = 64;
template <typename T>
void WaveletForwardRows(const T* x, long m, int taps, const T* low, const T* high, T* smoothOut, T* detailOut)
{
    constexpr long kRows = 4;
    long r = 0;
    for (; r + kRows <= m; r += kRows) {
        T smooth[kRows] = {}, detail[kRows] = {};
        const T* p = x + 2 * r;
        for (int k = 1; k <= taps; ++k) {
            const T lk = low[k], hk = high[k];
            for (long j = 0; j < kRows; ++j) {
                smooth[j] += lk * p[2 * j + k];
                detail[j] += hk * p[2 * j + k];
            }
        }
        for (long j = 0; j < kRows; ++j) {
            smoothOut[r + j] = smooth[j];
            detailOut[r + j] = detail[j];
        }
    }
    for (; r < m; ++r) {
        T smooth = 0, detail = 0;
        for (int k = 1; k <= taps; ++k) {
            smooth += low[k] * x[2 * r + k];
            detail += high[k] * x[2 * r + k];
        }
        smoothOut[r] = smooth;
        detailOut[r] = detail;
    }
}

}  // namespace

const char* const WaveletNames[kWaveletTypes] = {
    "Daub - 4",  "Daub - 6",   "Daub - 8",   "Daub - 10",  "Daub - 12",  "Daub - 14", "Daub - 16", "Daub - 18",
    "Daub - 20", "Daub - 68",  "Coiff - 6",  "Coiff - 12", "Coiff - 18", "Coiff - 24", "Coiff - 30", "Sym - 4",
    "Sym - 6",   "Sym - 8",    "Sym - 10",   "Sym - 12",   "Sym - 14",   "Sym - 16;",
};

std::string WaveletDisplayName(int type)
{
    if (type < 0 || type >= kWaveletTypes) return {};
    std::string out;
    for (const char* c = WaveletNames[type]; *c; ++c)
        if (*c != ' ' && *c != ';') out += *c;
    return out;
}

CWaveletTransform::CWaveletTransform() { Set(0); }

void CWaveletTransform::Set(int type)
{
    if (type < 0 || type >= kWaveletTypes) {
        Host().Trace("Unimplemented wavelet in CWaveletTransforms::Set\n");
        type = m_Type;
    }
    m_Type = type;
    const SWaveletSet& set = kWaveletSets[type];
    m_nTaps = set.count;
    m_pLowPassD = set.taps;
    m_pHighPass = m_HighPassStorage.data();
    // High-pass taps from the low-pass ones: reversed, with alternating signs. The float taps are
    // the double ones rounded.
    double sign = -1.0;
    for (int k = 1; k <= m_nTaps; ++k) {
        m_LowPassStorage[std::size_t(k)] = float(m_pLowPassD[k]);
        m_HighPassD[std::size_t(m_nTaps + 1 - k)] = sign * m_pLowPassD[k];
        m_pHighPass[m_nTaps + 1 - k] = float(sign) * m_LowPassStorage[std::size_t(k)];
        sign = -sign;
    }
    m_pLowPass = m_LowPassStorage.data();
    m_LowOffset = -(m_nTaps / 2);
    m_HighOffset = m_LowOffset;
}

template <typename T>
void CWaveletTransform::ForwardLevel(const T* data, unsigned n, T* smoothOut, T* detailOut, const T* low,
                                     const T* high) const
{
    const unsigned half = n / 2;
    const unsigned mask = n - 1;
    // An offset of whole periods keeps every index positive before it wraps.
    const unsigned bias = unsigned(m_nTaps) * n;
    const int taps = m_nTaps;
    // Row i reads data[2i + first .. 2i + first + taps - 1], wrapped at n. The rows [i0, i1) whose
    // window stays inside the array run without the wrap, several rows at once, each output summed
    // in the same order as a row at a time (so the result is the same to the bit).
    const long first = 2 + m_LowOffset;
    const long i0 = std::min<long>(half, std::max<long>(0, (-first + 1) / 2));
    const long i1 = std::max<long>(i0, std::min<long>(half, (long(n) - taps - first) / 2 + 1));
    const auto wrapped = [&](long i) {
        T smooth = 0, detail = 0;
        for (int k = 1; k <= taps; ++k) {
            const T x = data[(2 * unsigned(i) + unsigned(k + 1 + m_LowOffset) + bias) & mask];
            smooth += low[k] * x;
            detail += high[k] * x;
        }
        smoothOut[i] = smooth;
        detailOut[i] = detail;
    };
    for (long i = 0; i < i0; ++i) wrapped(i);
    for (long t = i0; t < i1; t += kWaveletRowTile) {
        const long m = std::min(kWaveletRowTile, i1 - t);
        WaveletForwardRows(data + 2 * t + first - 1, m, taps, low, high, smoothOut + t, detailOut + t);
    }
    for (long i = std::max(i0, i1); i < long(half); ++i) wrapped(i);
}

template <typename T>
void CWaveletTransform::InverseLevel(const T* smooth, const T* detail, unsigned n, T* out, const T* low,
                                     const T* high) const
{
    // Row i adds low[k] smooth[i] + high[k] detail[i] to output 2i + k + 1 + offset (wrapped at n)
    // for k = 1..taps. Each output is gathered here, its terms summed in the order of the rows
    // (ascending i, then ascending k), the order in which a row-by-row scatter would add them.
    const long taps = m_nTaps;
    const long offset = m_HighOffset;
    // Output p takes row i with tap k = p - 1 - offset - 2i. Without a wrap that is the rows
    // ceil((c - taps) / 2) .. floor((c - 1) / 2) for c = p - 1 - offset, all inside [0, half), and no
    // other: c in [taps - 1, n].
    const long p0 = std::clamp<long>(taps - 1 + 1 + offset, 0, long(n));
    const long p1 = std::max(p0, std::clamp<long>(long(n) + 1 + offset + 1, 0, long(n)));
    const auto atEdge = [&](long p) {
        // Every tap k meets one row i (2i = p - 1 - offset - k mod n) when the parity allows.
        std::array<std::pair<long, long>, kMaxTaps> terms;
        std::size_t count = 0;
        for (long k = 1; k <= taps; ++k) {
            long c = (p - 1 - offset - k) % long(n);
            if (c < 0) c += long(n);
            if (c % 2 == 0) terms[count++] = {c / 2, k};
        }
        std::sort(terms.begin(), terms.begin() + std::ptrdiff_t(count));
        T sum = 0;
        for (std::size_t j = 0; j < count; ++j) {
            const auto [i, k] = terms[j];
            sum += low[k] * smooth[i] + high[k] * detail[i];
        }
        out[p] = sum;
    };
    for (long p = 0; p < p0; ++p) atEdge(p);
    for (long p = p0; p < p1; ++p) {
        const long c = p - 1 - offset;
        const long i = (c - taps + 1) >> 1;   // the first row; its tap is taps - 1 or taps
        const T* a = smooth + i;
        const T* b = detail + i;
        long k = c - 2 * i;
        T sum = 0;
        for (long j = 0; k >= 1; ++j, k -= 2) sum += low[k] * a[j] + high[k] * b[j];
        out[p] = sum;
    }
    for (long p = p1; p < long(n); ++p) atEdge(p);
}

template <typename T>
void CWaveletTransform::Step(T* data, unsigned n, int direction, const T* low, const T* high)
{
    if (n < 4) return;
    std::vector<T>& buffer = Work(T());
    if (buffer.size() < n) buffer.resize(n);
    T* work = buffer.data();
    if (direction >= 0)
        ForwardLevel(data, n, work, work + n / 2, low, high);
    else
        InverseLevel(data, data + n / 2, n, work, low, high);
    std::copy(work, work + n, data);
}

void CWaveletTransform::PyramidStep(float* data, unsigned n, int direction)
{
    Step(data, n, direction, m_pLowPass, m_pHighPass);
}

void CWaveletTransform::PyramidStep(double* data, unsigned n, int direction)
{
    Step(data, n, direction, m_pLowPassD, m_HighPassD.data());
}

template <typename T>
void CWaveletTransform::AllLevels(T* data, unsigned n, int direction, const T* low, const T* high)
{
    if (n < 4) return;
    // The levels pass their smooth parts between the two halves of one work buffer, and each detail
    // goes straight to its place: no level copies its whole output back (on long arrays every
    // pass is a trip through main memory).
    std::vector<T>& buffer = Work(T());
    if (buffer.size() < n) buffer.resize(n);
    T* lower = buffer.data();
    T* upper = lower + n / 2;
    if (direction >= 0) {
        ForwardLevel(data, n, lower, upper, low, high);
        std::copy(upper, upper + n / 2, data + n / 2);
        T* from = lower;
        T* to = upper;
        for (unsigned len = n / 2; len >= 4; len /= 2) {
            ForwardLevel(from, len, to, data + len / 2, low, high);
            std::swap(from, to);
        }
        data[0] = from[0];
        data[1] = from[1];
        return;
    }
    // The level of n/2 must leave its output in the upper half: the last level reads it from there
    // and the details from the lower half.
    const T* from = data;
    unsigned levels = 0;
    for (unsigned len = 4; len < n; len *= 2) ++levels;
    for (unsigned len = 4; len < n; len *= 2) {
        --levels;
        T* to = levels % 2 == 0 ? upper : lower;
        InverseLevel(from, data + len / 2, len, to, low, high);
        from = to;
    }
    if (n == 4) {
        std::copy(data, data + 2, upper);
        from = upper;
    }
    std::copy(data + n / 2, data + n, lower);
    InverseLevel(from, lower, n, data, low, high);
}

void CWaveletTransform::Transform(float* data, unsigned n, int direction)
{
    AllLevels(data, n, direction, m_pLowPass, m_pHighPass);
}

void CWaveletTransform::Transform(double* data, unsigned n, int direction)
{
    AllLevels(data, n, direction, m_pLowPassD, m_HighPassD.data());
}

// ---------------------------------------------------------------------------------------------------
// Long transforms in tiles. Each level is fed its input as a stream, in order from some start and
// round the end again (the transform is periodic), and works out what that input completes, a tile
// at a time, handing its smooth part on to the next level at once: every level advances together
// and only a few tiles of each are in memory. Every output is the same sum in the same order as in
// ForwardLevel and InverseLevel.

namespace {

// Levels up to this length run whole on an array (Transform); longer ones in tiles.
constexpr std::size_t kTiledBottom = 1024;
// Rows (forward) or outputs (inverse) per tile; even.
constexpr std::size_t kTiledTile = 512;

struct sTiledTaps {
    const double* low;   // tap k at [k], k = 1..taps (an even count)
    const double* high;
    std::size_t taps;
    long offset;
};

// Whether [q, q + count) meets the m positions from a, on a cycle of len positions.
bool TiledMeets(std::size_t q, std::size_t count, std::size_t a, std::size_t m, std::size_t len)
{
    if (count == 0 || m == 0) return false;
    if (m >= len || count >= len) return true;
    // It misses them when it lies in the other len - m positions, from a + m.
    const std::size_t d = (q % len + len - (a + m) % len) % len;
    return d + count > len - m;
}

// One forward level of input length len. Stream position p holds input (start + p) mod len;
// positions len.. repeat the first ones. Stream row q is row (firstRow + q) mod half, the first
// row whose window starts at or after the stream's start; its smooth value is the next level's
// stream position q, its detail goes to detail[row].
class cTiledForwardLevel {
public:
    // Stream positions [zeroLo, zeroHi) (below len) hold zeros: the rows that read only them are 0.
    void Begin(const sTiledTaps& f, std::size_t len, std::size_t start, std::size_t zeroLo, std::size_t zeroHi,
               double* detail)
    {
        m_Taps = f;
        m_Len = len;
        m_Half = len / 2;
        const long first = 2 + f.offset;   // row i reads inputs 2i + first .. 2i + first + taps - 1
        const long j0 = (long(start) - first + 1) / 2;
        m_FirstRow = std::size_t(j0) % m_Half;
        m_E0 = std::size_t(2 * j0 + first - long(start));
        m_ZeroLo = zeroLo > m_E0 ? (zeroLo - m_E0 + 1) / 2 : 0;
        m_ZeroHi = zeroHi >= m_E0 + f.taps ? std::min(m_Half, (zeroHi - m_E0 - f.taps) / 2 + 1) : 0;
        m_Detail = detail;
        m_Window.clear();
        m_Head.clear();
        m_Base = m_Received = m_Rows = 0;
        m_Smooth.resize(kTiledTile);
        m_DetailTile.resize(kTiledTile);
    }
    std::size_t FirstRow() const { return m_FirstRow; }
    std::size_t ZeroLo() const { return m_ZeroLo; }
    std::size_t ZeroHi() const { return m_ZeroHi; }

    // Takes the next count inputs and works out the rows they complete; next(smooth, count) for
    // each tile.
    template <class F>
    void Push(const double* v, std::size_t count, F&& next)
    {
        PushLoaded(
            count, [v, count](double* to) { std::copy(v, v + count, to); }, next);
    }
    // The same with the inputs written by load(to) straight into the level's window.
    template <class L, class F>
    void PushLoaded(std::size_t count, L&& load, F&& next)
    {
        const std::size_t taps = m_Taps.taps;
        const std::size_t from = m_Window.size();
        m_Window.resize(from + count);
        load(m_Window.data() + from);
        const double* v = m_Window.data() + from;
        if (m_Head.size() < taps) m_Head.insert(m_Head.end(), v, v + std::min(count, taps - m_Head.size()));
        m_Received += count;
        if (m_Received == m_Len) m_Window.insert(m_Window.end(), m_Head.begin(), m_Head.end());
        const std::size_t end = m_Base + m_Window.size();
        std::size_t rows = m_Half;
        if (m_Received < m_Len) rows = end >= m_E0 + taps ? std::min(m_Half, (end - m_E0 - taps) / 2 + 1) : 0;
        double* smooth = m_Smooth.data();
        while (m_Rows < rows) {
            const std::size_t m = std::min(kTiledTile, rows - m_Rows);
            // The details go straight to their place unless the tile wraps round the level's end.
            const std::size_t at = (m_FirstRow + m_Rows) % m_Half;
            const std::size_t part = std::min(m, m_Half - at);
            double* detail = part == m ? m_Detail + at : m_DetailTile.data();
            if (m_Rows >= m_ZeroLo && m_Rows + m <= m_ZeroHi) {
                std::fill(smooth, smooth + m, 0.0);
                std::fill(detail, detail + m, 0.0);
            } else {
                const double* x = m_Window.data() + (m_E0 + 2 * m_Rows - m_Base) - 1;
                for (std::size_t r = 0; r < m; r += std::size_t(kWaveletRowTile))
                    WaveletForwardRows(x + 2 * r, long(std::min(m - r, std::size_t(kWaveletRowTile))), int(taps),
                                       m_Taps.low, m_Taps.high, smooth + r, detail + r);
            }
            if (part < m) {
                std::copy(detail, detail + part, m_Detail + at);
                std::copy(detail + part, detail + m, m_Detail);
            }
            m_Rows += m;
            next(smooth, m);
        }
        const std::size_t keep = m_E0 + 2 * m_Rows;   // the first position still to be read
        if (keep > m_Base) {
            const std::size_t drop = std::min(keep - m_Base, m_Window.size());
            m_Window.erase(m_Window.begin(), m_Window.begin() + std::ptrdiff_t(drop));
            m_Base += drop;
        }
    }

private:
    sTiledTaps m_Taps{};
    std::size_t m_Len = 0, m_Half = 0, m_FirstRow = 0, m_E0 = 0, m_ZeroLo = 0, m_ZeroHi = 0;
    double* m_Detail = nullptr;
    std::vector<double> m_Window;   // stream positions m_Base..
    std::vector<double> m_Head;     // the first taps positions, read again past the end
    std::size_t m_Base = 0, m_Received = 0, m_Rows = 0;
    std::vector<double> m_Smooth, m_DetailTile;
};

// One inverse level of output length len. Stream position q holds row (start + q) mod half (its
// smooth value from the coarser level, its detail read from detail[row]); positions half.. repeat
// the first ones. Output position o is output (first + o) mod len, first = 2 start + offset + taps:
// it sums the rows at positions o/2 .. o/2 + taps/2 - 1 with taps taps - 1 - 2j (o even) or
// taps - 2j (o odd), in the order of their row indices.
class cTiledInverseLevel {
public:
    void Begin(const sTiledTaps& f, std::size_t len, std::size_t start, const double* detail,
               const CWaveletTransform::CoefficientMap* map)
    {
        m_Taps = f;
        m_Len = len;
        m_Half = len / 2;
        m_Start = start % m_Half;
        m_First = std::size_t(long(2 * m_Start) + f.offset + long(f.taps)) % len;
        m_Detail = detail;
        m_Map = map;
        m_NeedFrom = 0;
        m_NeedCount = len;
        m_S.clear();
        m_D.clear();
        m_HeadS.clear();
        m_HeadD.clear();
        m_Base = m_Received = m_Done = 0;
        m_Out.resize(kTiledTile);
    }
    std::size_t FirstOutput() const { return m_First; }
    // Only the count output positions from o are needed (cyclic).
    void SetNeeded(std::size_t o, std::size_t count)
    {
        m_NeedFrom = o % m_Len;
        m_NeedCount = std::min(count, m_Len);
    }
    // The row positions those outputs read: {first, count} (cyclic).
    std::pair<std::size_t, std::size_t> NeededRows() const
    {
        if (m_NeedCount >= m_Len) return {0, m_Half};
        const std::size_t from = m_NeedFrom / 2;
        const std::size_t last = (m_NeedFrom + m_NeedCount - 1) / 2 + m_Taps.taps / 2 - 1;
        return {from, std::min(m_Half, last - from + 1)};
    }

    // Takes the smooth values of the next count rows and works out the outputs they complete;
    // next(values, count, position of the first) for each tile.
    template <class F>
    void Push(const double* s, std::size_t count, F&& next)
    {
        const std::size_t taps = m_Taps.taps;
        const std::size_t q0 = m_Received;
        m_S.insert(m_S.end(), s, s + count);
        const std::size_t d0 = m_D.size();
        m_D.resize(d0 + count, 0.0);
        const auto [rowFrom, rowCount] = NeededRows();
        if (TiledMeets(q0, count, rowFrom, rowCount, m_Half)) {
            for (std::size_t done = 0; done < count;) {
                const std::size_t row = (m_Start + q0 + done) % m_Half;
                const std::size_t c = std::min(count - done, m_Half - row);
                double* to = m_D.data() + d0 + done;
                std::copy(m_Detail + row, m_Detail + row + c, to);
                if (*m_Map) (*m_Map)(m_Half + row, to, c);   // the level's details are coefficients half..
                done += c;
            }
        }
        if (m_HeadS.size() < taps) {
            const std::size_t c = std::min(count, taps - m_HeadS.size());
            m_HeadS.insert(m_HeadS.end(), s, s + c);
            m_HeadD.insert(m_HeadD.end(), m_D.begin() + std::ptrdiff_t(d0), m_D.begin() + std::ptrdiff_t(d0 + c));
        }
        m_Received += count;
        if (m_Received == m_Half) {
            m_S.insert(m_S.end(), m_HeadS.begin(), m_HeadS.end());
            m_D.insert(m_D.end(), m_HeadD.begin(), m_HeadD.end());
        }
        const std::size_t rowsPer = taps / 2;
        const std::size_t end = m_Base + m_S.size();
        std::size_t outputs = m_Len;
        if (m_Received < m_Half) outputs = end >= rowsPer ? std::min(m_Len, 2 * (end - rowsPer + 1)) : 0;
        while (m_Done < outputs) {
            const std::size_t m = std::min(kTiledTile, outputs - m_Done);
            Outputs(m_Done, m);
            next(m_Out.data(), m, m_Done);
            m_Done += m;
        }
        const std::size_t keep = m_Done / 2;   // the first row position still to be read
        if (keep > m_Base) {
            const std::size_t drop = std::min(keep - m_Base, m_S.size());
            m_S.erase(m_S.begin(), m_S.begin() + std::ptrdiff_t(drop));
            m_D.erase(m_D.begin(), m_D.begin() + std::ptrdiff_t(drop));
            m_Base += drop;
        }
    }

private:
    // Outputs at positions o..o + m - 1 (o and m even) into m_Out.
    void Outputs(std::size_t o, std::size_t m)
    {
        double* out = m_Out.data();
        if (!TiledMeets(o, m, m_NeedFrom, m_NeedCount, m_Len)) {
            std::fill(out, out + m, 0.0);   // no output that is kept reads these
            return;
        }
        const long taps = long(m_Taps.taps);
        const long rowsPer = taps / 2;
        const double* low = m_Taps.low;
        const double* high = m_Taps.high;
        const std::size_t e = o / 2, pairs = m / 2;
        const double* s = m_S.data() + (e - m_Base);
        const double* d = m_D.data() + (e - m_Base);
        // Four output pairs at a time summed in registers, each from 0 in the order of the rows.
        constexpr std::size_t kPairs = 4;
        std::size_t r = 0;
        for (; r + kPairs <= pairs; r += kPairs) {
            double even[kPairs] = {}, odd[kPairs] = {};
            for (long j = 0; j < rowsPer; ++j) {
                const double le = low[taps - 1 - 2 * j], he = high[taps - 1 - 2 * j];
                const double lo = low[taps - 2 * j], ho = high[taps - 2 * j];
                for (std::size_t i = 0; i < kPairs; ++i) {
                    const double sv = s[r + i + std::size_t(j)], dv = d[r + i + std::size_t(j)];
                    even[i] += le * sv + he * dv;
                    odd[i] += lo * sv + ho * dv;
                }
            }
            for (std::size_t i = 0; i < kPairs; ++i) {
                out[2 * (r + i)] = even[i];
                out[2 * (r + i) + 1] = odd[i];
            }
        }
        for (; r < pairs; ++r) {
            double even = 0, odd = 0;
            for (long j = 0; j < rowsPer; ++j) {
                const double sv = s[r + std::size_t(j)], dv = d[r + std::size_t(j)];
                even += low[taps - 1 - 2 * j] * sv + high[taps - 1 - 2 * j] * dv;
                odd += low[taps - 2 * j] * sv + high[taps - 2 * j] * dv;
            }
            out[2 * r] = even;
            out[2 * r + 1] = odd;
        }
        // Outputs whose rows run from row half - 1 on to row 0: their terms from row 0 on first.
        const long zero = long((m_Half - m_Start) % m_Half);   // the position of row 0
        for (long z : {zero, zero + long(m_Half)}) {
            const long from = std::max(long(e), z - rowsPer + 1), to = std::min(long(e + pairs) - 1, z - 1);
            for (long p = from; p <= to; ++p)
                for (long parity = 0; parity < 2; ++parity) {
                    const long k0 = taps - 1 + parity;
                    double sum = 0;
                    for (long j = z - p; j < rowsPer; ++j)
                        sum += low[k0 - 2 * j] * s[p - long(e) + j] + high[k0 - 2 * j] * d[p - long(e) + j];
                    for (long j = 0; j < z - p; ++j)
                        sum += low[k0 - 2 * j] * s[p - long(e) + j] + high[k0 - 2 * j] * d[p - long(e) + j];
                    out[2 * (p - long(e)) + parity] = sum;
                }
        }
    }

    sTiledTaps m_Taps{};
    std::size_t m_Len = 0, m_Half = 0, m_Start = 0, m_First = 0;
    const double* m_Detail = nullptr;
    const CWaveletTransform::CoefficientMap* m_Map = nullptr;
    std::size_t m_NeedFrom = 0, m_NeedCount = 0;
    std::vector<double> m_S, m_D;           // rows from position m_Base on
    std::vector<double> m_HeadS, m_HeadD;   // the first taps rows, read again past the end
    std::size_t m_Base = 0, m_Received = 0, m_Done = 0;
    std::vector<double> m_Out;
};

}   // namespace

void CWaveletTransform::ForwardPadded(std::span<const float> x, double divisor, unsigned n, double* out,
                                      const ProgressFn& progress)
{
    const std::size_t count = std::min<std::size_t>(x.size(), n);
    const auto load = [&](std::size_t from, std::size_t c, double* to) {
        const std::size_t real = from < count ? std::min(c, count - from) : 0;
        if (divisor == 1.0)
            for (std::size_t i = 0; i < real; ++i) to[i] = double(x[from + i]);
        else
            for (std::size_t i = 0; i < real; ++i) to[i] = double(x[from + i]) / divisor;
        std::fill(to + real, to + c, 0.0);
    };
    if (n <= kTiledBottom) {
        load(0, n, out);
        Transform(out, n, 1);
        return;
    }
    struct cRun {
        std::vector<cTiledForwardLevel> levels;   // input lengths n, n/2, .., 2 kTiledBottom
        std::vector<double> bottom;               // the smooth part of the last
        std::size_t bottomStart = 0, bottomFilled = 0;
        void Push(std::size_t level, const double* v, std::size_t c)
        {
            if (level == levels.size()) {
                for (std::size_t i = 0; i < c; ++i) bottom[(bottomStart + bottomFilled++) % bottom.size()] = v[i];
                return;
            }
            levels[level].Push(v, c, [this, level](const double* s, std::size_t m) { Push(level + 1, s, m); });
        }
    } run;
    const sTiledTaps taps{m_pLowPassD, m_HighPassD.data(), std::size_t(m_nTaps), m_LowOffset};
    std::size_t start = 0, zeroLo = count, zeroHi = n;
    for (std::size_t len = n; len > kTiledBottom; len /= 2) {
        run.levels.emplace_back();
        run.levels.back().Begin(taps, len, start, zeroLo, zeroHi, out + len / 2);
        start = run.levels.back().FirstRow();
        zeroLo = run.levels.back().ZeroLo();
        zeroHi = run.levels.back().ZeroHi();
    }
    run.bottom.assign(kTiledBottom, 0.0);
    run.bottomStart = start;
    // The inputs are loaded straight into the first level's window.
    for (std::size_t p = 0; p < n; p += 2 * kTiledTile) {
        const std::size_t c = std::min(2 * kTiledTile, n - p);
        run.levels[0].PushLoaded(
            c, [&](double* to) { load(p, c, to); }, [&run](const double* s, std::size_t m) { run.Push(1, s, m); });
        if (progress) progress(double(p + c) / double(n));
    }
    Transform(run.bottom.data(), unsigned(kTiledBottom), 1);
    std::copy(run.bottom.begin(), run.bottom.end(), out);
}

namespace {

// The tiled inverse of CWaveletTransform::InversePadded, into floats or doubles.
template <typename T>
void TiledInverse(CWaveletTransform& wavelet, const sTiledTaps& taps, const double* c, unsigned n, std::span<T> y,
                  double factor, const CWaveletTransform::CoefficientMap& map,
                  const CWaveletTransform::ProgressFn& progress)
{
    const std::size_t keep = std::min<std::size_t>(y.size(), n);
    const std::size_t bottomLen = std::min<std::size_t>(n, kTiledBottom);
    std::vector<double> bottom(c, c + bottomLen);
    if (map) map(0, bottom.data(), bottomLen);
    wavelet.Transform(bottom.data(), unsigned(bottomLen), -1);
    if (n <= kTiledBottom) {
        for (std::size_t i = 0; i < keep; ++i) y[i] = T(bottom[i] * factor);
        return;
    }
    struct cRun {
        std::vector<cTiledInverseLevel> levels;   // output lengths 2 kTiledBottom, .., n
        std::span<T> y;
        double factor = 1.0;
        const CWaveletTransform::ProgressFn* progress = nullptr;
        void Push(std::size_t level, const double* v, std::size_t c)
        {
            levels[level].Push(v, c, [this, level](const double* out, std::size_t m, std::size_t o) {
                if (level + 1 < levels.size())
                    Push(level + 1, out, m);
                else
                    Write(out, m, o);
            });
        }
        // The last level's outputs at positions o.. into y.
        void Write(const double* out, std::size_t m, std::size_t o)
        {
            const std::size_t len = lastLen;
            for (std::size_t done = 0; done < m;) {
                const std::size_t p = (levels.back().FirstOutput() + o + done) % len;
                const std::size_t run = std::min(m - done, len - p);
                const std::size_t to = std::min(p + run, y.size());
                for (std::size_t i = p; i < to; ++i) y[i] = T(out[done + i - p] * factor);
                done += run;
            }
            if (*progress) (*progress)(double(o + m) / double(len));
        }
        std::size_t lastLen = 0;
    } run;
    std::size_t start = 0;
    for (std::size_t len = 2 * kTiledBottom; len <= n; len *= 2) {
        run.levels.emplace_back();
        run.levels.back().Begin(taps, len, start, c + len / 2, &map);
        start = run.levels.back().FirstOutput();
    }
    // Only the outputs y keeps, and what they read.
    run.levels.back().SetNeeded((n - run.levels.back().FirstOutput()) % n, keep);
    for (std::size_t level = run.levels.size() - 1; level > 0; --level) {
        const auto [from, count] = run.levels[level].NeededRows();
        run.levels[level - 1].SetNeeded(from, count);
    }
    run.y = y.first(keep);
    run.factor = factor;
    run.progress = &progress;
    run.lastLen = n;
    for (std::size_t p = 0; p < bottomLen; p += kTiledTile)
        run.Push(0, bottom.data() + p, std::min(kTiledTile, bottomLen - p));
}

}   // namespace

void CWaveletTransform::InversePadded(const double* c, unsigned n, std::span<float> y, double factor,
                                      const CoefficientMap& map, const ProgressFn& progress)
{
    TiledInverse(*this, {m_pLowPassD, m_HighPassD.data(), std::size_t(m_nTaps), m_HighOffset}, c, n, y, factor, map,
                 progress);
}

void CWaveletTransform::InversePadded(const double* c, unsigned n, std::span<double> y, double factor,
                                      const CoefficientMap& map, const ProgressFn& progress)
{
    TiledInverse(*this, {m_pLowPassD, m_HighPassD.data(), std::size_t(m_nTaps), m_HighOffset}, c, n, y, factor, map,
                 progress);
}
