#include "numerics/Fft.h"

#include <fftw3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

// The transforms are computed by FFTW. A plan is made once for each kind, size, direction and
// alignment of the caller's arrays (FFTW's SIMD code depends on it) and kept for the rest of the run;
// calls execute it on the caller's arrays through FFTW's new-array interface. Planning uses
// FFTW_ESTIMATE on scratch arrays, so the caller's data are never touched by the planner.

namespace numerics {

namespace {

const char* const kFour1Text = "n must be power of 2 in four1";

bool IsPowerOfTwoLong(unsigned long n) { return n >= 2 && (n & (n - 1)) == 0; }

enum class EPlanKind {
    kComplexDouble,
    kComplexFloat,
    kRealForward,
    kRealInverse,
    kSine,
    kCosine1,
    kCosine2,
    kCosine2Inverse
};

// Kind, size, sign, and the alignment offsets of up to four arrays.
using cPlanKey = std::tuple<EPlanKind, std::int64_t, int, int, int, int, int>;

// Memory with the given offset from FFTW's own alignment, for planning.
class CScratch {
public:
    CScratch(std::size_t bytes, int offset) : m_Base(static_cast<char*>(fftw_malloc(bytes + 64)))
    {
        if (!m_Base) throw CFourierError("Couldn't allocate memory for a Fourier transform");
        m_Data = m_Base + offset;
    }
    ~CScratch() { fftw_free(m_Base); }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    template <class T> T* As() const { return reinterpret_cast<T*>(m_Data); }

private:
    char* m_Base;
    char* m_Data;
};

int AlignmentOf(const void* p) { return fftw_alignment_of(const_cast<double*>(static_cast<const double*>(p))); }

// The plans of the run; never destroyed (FFTW's planner keeps its own data until exit as well).
class CPlanCache {
public:
    static CPlanCache& Get()
    {
        static CPlanCache* cache = new CPlanCache;
        return *cache;
    }

    // The plan for key, made by make(key) on first use. make gets no caller data.
    template <class Make> void* Find(const cPlanKey& key, Make make)
    {
        // The last few plans each thread used, found without the lock (plans are never destroyed):
        // at small sizes the lock and the search cost a fair part of a transform.
        thread_local std::array<std::pair<cPlanKey, void*>, 4> recent{};
        thread_local unsigned next = 0;
        for (const auto& [k, plan] : recent)
            if (plan && k == key) return plan;
        void* plan = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            auto it = m_Plans.find(key);
            if (it != m_Plans.end()) {
                plan = it->second;
            } else {
                plan = make();
                if (!plan) throw CFourierError("Couldn't plan a Fourier transform");
                m_Plans.emplace(key, plan);
            }
        }
        recent[next++ % recent.size()] = {key, plan};
        return plan;
    }

private:
    std::mutex m_Mutex;
    std::map<cPlanKey, void*> m_Plans;
};

constexpr unsigned kPlanFlags = FFTW_ESTIMATE;

fftw_plan FindPlan(const cPlanKey& key, fftw_plan (*make)(const cPlanKey&))
{
    return static_cast<fftw_plan>(CPlanCache::Get().Find(key, [&] { return static_cast<void*>(make(key)); }));
}

std::int64_t KeySize(const cPlanKey& k) { return std::get<1>(k); }

// A buffer of one thread, kept and grown as needed (the real transforms' packed spectrum, the
// float transform's double copies, the zero imaginary input).
class CThreadBuffer {
public:
    ~CThreadBuffer() { fftw_free(m_Data); }
    double* Get(std::size_t doubles)
    {
        if (doubles > m_Size) {
            fftw_free(m_Data);
            m_Data = static_cast<double*>(fftw_malloc(doubles * sizeof(double)));
            if (!m_Data) {
                m_Size = 0;
                throw CFourierError("Couldn't allocate memory for a Fourier transform");
            }
            m_Size = doubles;
        }
        return m_Data;
    }

private:
    double* m_Data = nullptr;
    std::size_t m_Size = 0;
};

thread_local CThreadBuffer tSpectrum, tSplitA, tSplitB, tSplitC, tSplitD;

// In-place complex transform on interleaved doubles; sign +1 is FFTW's backward direction.
void ComplexDouble(double* data, std::int64_t n, int sign)
{
    const cPlanKey key{EPlanKind::kComplexDouble, n, sign, AlignmentOf(data), 0, 0, 0};
    const fftw_plan plan = FindPlan(key, [](const cPlanKey& k) {
        CScratch a(std::size_t(2 * KeySize(k)) * sizeof(double), std::get<3>(k));
        fftw_iodim64 dim{KeySize(k), 1, 1};
        return fftw_plan_guru64_dft(1, &dim, 0, nullptr, a.As<fftw_complex>(), a.As<fftw_complex>(),
                                    std::get<2>(k) > 0 ? FFTW_BACKWARD : FFTW_FORWARD, kPlanFlags);
    });
    fftw_execute_dft(plan, reinterpret_cast<fftw_complex*>(data), reinterpret_cast<fftw_complex*>(data));
}

void ComplexFloat(float* data, std::int64_t n, int sign)
{
    const cPlanKey key{EPlanKind::kComplexFloat, n, sign, fftwf_alignment_of(data), 0, 0, 0};
    void* p = CPlanCache::Get().Find(key, [&key] {
        CScratch a(std::size_t(2 * KeySize(key)) * sizeof(float), std::get<3>(key));
        fftwf_iodim64 dim{KeySize(key), 1, 1};
        return static_cast<void*>(fftwf_plan_guru64_dft(1, &dim, 0, nullptr, a.As<fftwf_complex>(),
                                                        a.As<fftwf_complex>(),
                                                        std::get<2>(key) > 0 ? FFTW_BACKWARD : FFTW_FORWARD,
                                                        kPlanFlags));
    });
    fftwf_execute_dft(static_cast<fftwf_plan>(p), reinterpret_cast<fftwf_complex*>(data),
                      reinterpret_cast<fftwf_complex*>(data));
}

// In-place real-to-real transform of n doubles at data.
void RealToReal(EPlanKind kind, double* data, std::int64_t n)
{
    const cPlanKey key{kind, n, 0, AlignmentOf(data), 0, 0, 0};
    const fftw_plan plan = FindPlan(key, [](const cPlanKey& k) {
        CScratch a(std::size_t(KeySize(k)) * sizeof(double), std::get<3>(k));
        fftw_iodim64 dim{KeySize(k), 1, 1};
        fftw_r2r_kind r2r = FFTW_RODFT00;
        switch (std::get<0>(k)) {
        case EPlanKind::kCosine1: r2r = FFTW_REDFT00; break;
        case EPlanKind::kCosine2: r2r = FFTW_REDFT10; break;
        case EPlanKind::kCosine2Inverse: r2r = FFTW_REDFT01; break;
        default: break;
        }
        return fftw_plan_guru64_r2r(1, &dim, 0, nullptr, a.As<double>(), a.As<double>(), &r2r, kPlanFlags);
    });
    fftw_execute_r2r(plan, data, data);
}

// RealToReal and a scaling of every value by 0.5: FFTW's r2r transforms count each term twice.
void HalfRealToReal(EPlanKind kind, double* data, std::int64_t n)
{
    RealToReal(kind, data, n);
    for (std::int64_t i = 0; i < n; ++i) data[i] *= 0.5;
}

// to[k] = scale x conj(from[k]) for count complex values stored as (re, im) pairs; the arrays do not
// overlap. One pair per SSE2 operation: the compiler's own code for it shuffled halves about.
void CopyConjugated(const double* from, double* to, std::size_t count, double scale = 1.0)
{
#if defined(__SSE2__)
    const __m128d factor = _mm_set_pd(-scale, scale);   // (re, im) -> (scale re, -scale im)
    for (std::size_t k = 0; k < count; ++k)
        _mm_storeu_pd(to + 2 * k, _mm_mul_pd(_mm_loadu_pd(from + 2 * k), factor));
#else
    for (std::size_t k = 0; k < count; ++k) {
        to[2 * k] = scale * from[2 * k];
        to[2 * k + 1] = -scale * from[2 * k + 1];
    }
#endif
}

// RealFFT, SineTransform and the cosine transforms need n a power of two >= 4.
void CheckRealSize(std::size_t n)
{
    if (n < 4 || n > 0x80000000u || !IsPowerOfTwo(static_cast<unsigned>(n))) throw CFourierError(kFour1Text);
}

// The out-of-place transform on split arrays (double), + sign forward, - sign and 1/n inverse.
// The arrays are interleaved into one buffer and transformed in place there: FFTW's split plans
// cannot use its vector code on separate real and imaginary arrays and took about 2.5 times as
// long as the interleaved plan plus both copies. The inputs may be outputs as well.
void SplitDouble(std::int64_t n, bool inverse, const double* realIn, const double* imagIn, double* realOut,
                 double* imagOut)
{
    const std::size_t un = std::size_t(n);
    double* buffer = tSpectrum.Get(2 * un);
    std::size_t k = 0;
#if defined(__SSE2__)
    if (imagIn) {
        for (; k + 2 <= un; k += 2) {
            const __m128d re = _mm_loadu_pd(realIn + k), im = _mm_loadu_pd(imagIn + k);
            _mm_store_pd(buffer + 2 * k, _mm_unpacklo_pd(re, im));
            _mm_store_pd(buffer + 2 * k + 2, _mm_unpackhi_pd(re, im));
        }
    }
#endif
    for (; k < un; ++k) {
        buffer[2 * k] = realIn[k];
        buffer[2 * k + 1] = imagIn ? imagIn[k] : 0.0;
    }
    ComplexDouble(buffer, n, inverse ? -1 : 1);
    k = 0;
    if (inverse) {
        const double scale = 1.0 / double(n);
        for (; k < un; ++k) {
            realOut[k] = buffer[2 * k] * scale;
            imagOut[k] = buffer[2 * k + 1] * scale;
        }
        return;
    }
#if defined(__SSE2__)
    for (; k + 2 <= un; k += 2) {
        const __m128d a = _mm_load_pd(buffer + 2 * k), b = _mm_load_pd(buffer + 2 * k + 2);
        _mm_storeu_pd(realOut + k, _mm_unpacklo_pd(a, b));
        _mm_storeu_pd(imagOut + k, _mm_unpackhi_pd(a, b));
    }
#endif
    for (; k < un; ++k) {
        realOut[k] = buffer[2 * k];
        imagOut[k] = buffer[2 * k + 1];
    }
}

void CheckSplitArguments(unsigned n, const void* realIn, const void* realOut, const void* imagOut)
{
    if (!realIn) throw CFourierError("Error in fft_float():  RealIn == NULL");
    if (!realOut) throw CFourierError("Error in fft_float():  RealOut == NULL");
    if (!imagOut) throw CFourierError("Error in fft_float():  ImagOut == NULL");
    if (!IsPowerOfTwo(n)) throw CFourierError("Error in fft_float():  n must be a power of 2 of at least 2");
}

}  // namespace

bool IsPowerOfTwo(unsigned n) { return n >= 2 && (n & (n - 1)) == 0; }

unsigned NextPowerOfTwo(unsigned n)
{
    if (n == 0) return 0;
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

void four1(double* data, unsigned n, int isign)
{
    if (!IsPowerOfTwo(n)) throw CFourierError(kFour1Text);
    ComplexDouble(data, std::int64_t(n), isign >= 0 ? 1 : -1);
}

void four1(std::vector<double>& data, int isign)
{
    const std::size_t n = data.size() / 2;
    if (n > 0x80000000u) throw CFourierError(kFour1Text);
    four1(data.data(), static_cast<unsigned>(n), isign);
}

void four1(std::vector<std::complex<double>>& data, int isign)
{
    if (data.size() > 0x80000000u) throw CFourierError(kFour1Text);
    // std::complex<double> is laid out as double[2].
    four1(reinterpret_cast<double*>(data.data()), static_cast<unsigned>(data.size()), isign);
}

void four1(float* data, unsigned long n, int isign)
{
    if (!IsPowerOfTwoLong(n)) throw CFourierError(kFour1Text);
    ComplexFloat(data + 1, std::int64_t(n), isign >= 0 ? 1 : -1);
}

void RealFFT(std::vector<double>& data, int isign)
{
    const std::size_t n = data.size();
    CheckRealSize(n);
    const std::size_t half = n / 2;
    double* d = data.data();
    // FFTW's spectrum of real data, Y_k = sum x_j e^(-2 pi i j k / n) for k = 0 .. n/2, interleaved:
    // the packed + sign spectrum holds conj(Y_k).
    double* y = tSpectrum.Get(n + 2);
    if (isign == 1) {
        const cPlanKey key{EPlanKind::kRealForward, std::int64_t(n), 0, AlignmentOf(d), AlignmentOf(y), 0, 0};
        const fftw_plan plan = FindPlan(key, [](const cPlanKey& k) {
            const std::size_t m = std::size_t(KeySize(k));
            CScratch in(m * sizeof(double), std::get<3>(k)), out((m + 2) * sizeof(double), std::get<4>(k));
            fftw_iodim64 dim{KeySize(k), 1, 1};
            return fftw_plan_guru64_dft_r2c(1, &dim, 0, nullptr, in.As<double>(), out.As<fftw_complex>(),
                                            kPlanFlags);
        });
        fftw_execute_dft_r2c(plan, d, reinterpret_cast<fftw_complex*>(y));
        d[0] = y[0];
        d[1] = y[n];
        CopyConjugated(y + 2, d + 2, half - 1);
        return;
    }
    // The inverse gives n/2 times the samples: FFTW's (which gives n times) of half the spectrum.
    y[0] = 0.5 * d[0];
    y[1] = 0.0;
    y[n] = 0.5 * d[1];
    y[n + 1] = 0.0;
    CopyConjugated(d + 2, y + 2, half - 1, 0.5);
    const cPlanKey key{EPlanKind::kRealInverse, std::int64_t(n), 0, AlignmentOf(y), AlignmentOf(d), 0, 0};
    const fftw_plan plan = FindPlan(key, [](const cPlanKey& k) {
        const std::size_t m = std::size_t(KeySize(k));
        CScratch in((m + 2) * sizeof(double), std::get<3>(k)), out(m * sizeof(double), std::get<4>(k));
        fftw_iodim64 dim{KeySize(k), 1, 1};
        return fftw_plan_guru64_dft_c2r(1, &dim, 0, nullptr, in.As<fftw_complex>(), out.As<double>(), kPlanFlags);
    });
    fftw_execute_dft_c2r(plan, reinterpret_cast<fftw_complex*>(y), d);
}

void ComplexFFTDouble(unsigned n, int inverse, const double* realIn, const double* imagIn,
                      double* realOut, double* imagOut)
{
    CheckSplitArguments(n, realIn, realOut, imagOut);
    SplitDouble(std::int64_t(n), inverse != 0, realIn, imagIn, realOut, imagOut);
}

void fft_float(unsigned n, int inverse, const float* realIn, const float* imagIn,
               float* realOut, float* imagOut)
{
    CheckSplitArguments(n, realIn, realOut, imagOut);
    // In double, as the double transform, then stored as float.
    const std::size_t un = n;
    double* ri = tSplitA.Get(un);
    double* ii = tSplitB.Get(un);
    double* ro = tSplitC.Get(un);
    double* io = tSplitD.Get(un);
    std::copy_n(realIn, un, ri);
    if (imagIn)
        std::copy_n(imagIn, un, ii);
    else
        std::fill_n(ii, un, 0.0);
    SplitDouble(std::int64_t(n), inverse != 0, ri, ii, ro, io);
    std::copy_n(ro, un, realOut);
    std::copy_n(io, un, imagOut);
}

unsigned BitsForSize(unsigned n)
{
    if (n < 2) throw CFourierError("Error in fft_float():  n must be a power of 2 of at least 2");
    unsigned i = 0;
    while (!(n & (1u << i))) ++i;
    return i;
}

unsigned ReverseBits(unsigned index, unsigned count)
{
    unsigned rev = 0;
    for (unsigned i = 0; i < count; ++i) {
        rev = (rev << 1) | (index & 1);
        index >>= 1;
    }
    return rev;
}

void SineTransform(std::vector<double>& data)
{
    const std::size_t n = data.size();
    CheckRealSize(n);
    // FFTW's RODFT00 of the n - 1 values from y[1] is twice the sine transform's F_1 .. F_{n-1}.
    HalfRealToReal(EPlanKind::kSine, data.data() + 1, std::int64_t(n - 1));
    data[0] = 0.0;
}

void CosineTransform1(std::vector<double>& data)
{
    if (data.empty()) throw CFourierError(kFour1Text);
    CheckRealSize(data.size() - 1);
    // FFTW's REDFT00 of the n + 1 values is twice this transform.
    HalfRealToReal(EPlanKind::kCosine1, data.data(), std::int64_t(data.size()));
}

void CosineTransform2(std::vector<double>& data, int isign)
{
    if (isign != 1 && isign != -1) return;
    CheckRealSize(data.size());
    // REDFT10 is twice the staggered transform; REDFT01 of that transform gives n times the data,
    // so half of it is the inverse times n/2.
    HalfRealToReal(isign == 1 ? EPlanKind::kCosine2 : EPlanKind::kCosine2Inverse, data.data(),
                   std::int64_t(data.size()));
}

double IndexToFrequency(unsigned n, unsigned index)
{
    if (index >= n) return 0.0;
    if (index > n / 2) return -static_cast<double>(n - index) / n;
    return static_cast<double>(index) / n;
}

void WindowedSpectrum(ISpectrumSource& source, int channel, float* p, int m, int k, bool overlap)
{
    if (m < 1 || m > (1 << 28) || !IsPowerOfTwo(static_cast<unsigned>(2 * m)) || k < 1 || !p)
        throw CFourierError("WindowedSpectrum needs a power of 2 bins and at least one segment");
    const int mm = m + m;
    const int m4 = mm + mm;
    const int m43 = m4 + 3;
    const int m44 = m43 + 1;
    std::vector<float> w1(static_cast<std::size_t>(m4) + 1), w2(static_cast<std::size_t>(m) + 1);
    const float facm = static_cast<float>(m);
    const float facp = 1.0f / m;
    // Bartlett window, one-based j.
    auto window = [&](int j) { return 1.0f - std::fabs(((j - 1) - facm) * facp); };
    auto sqr = [](float v) { return v * v; };

    float sumw = 0.0f;
    for (int j = 1; j <= mm; ++j) sumw += sqr(window(j));
    for (int j = 1; j <= m; ++j) p[j] = 0.0f;
    if (overlap)
        for (int j = 1; j <= m; ++j) w2[j] = source.GetNextSample(channel);
    float den = 0.0f;
    for (int kk = 1; kk <= k; ++kk) {
        for (int joff = -1; joff <= 0; ++joff) {
            if (overlap) {
                for (int j = 1; j <= m; ++j) w1[joff + j + j] = w2[j];
                for (int j = 1; j <= m; ++j) w2[j] = source.GetNextSample(channel);
                const int joffn = joff + mm;
                for (int j = 1; j <= m; ++j) w1[joffn + j + j] = w2[j];
            } else {
                for (int j = joff + 2; j <= m4; j += 2) w1[j] = source.GetNextSample(channel);
            }
        }
        for (int j = 1; j <= mm; ++j) {
            const int j2 = j + j;
            const float w = window(j);
            w1[j2] *= w;
            w1[j2 - 1] *= w;
        }
        four1(w1.data(), static_cast<unsigned long>(mm), 1);
        p[1] += sqr(w1[1]) + sqr(w1[2]);
        for (int j = 2; j <= m; ++j) {
            const int j2 = j + j;
            p[j] += sqr(w1[j2]) + sqr(w1[j2 - 1]) + sqr(w1[m44 - j2]) + sqr(w1[m43 - j2]);
        }
        den += sumw;
    }
    den *= m4;
    for (int j = 1; j <= m; ++j) p[j] /= den;
}

}  // namespace numerics
