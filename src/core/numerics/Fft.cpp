#include "numerics/Fft.h"

#include <cmath>
#include <utility>

namespace numerics {

namespace {

const char* const kFour1Text = "n must be power of 2 in four1";

bool IsPowerOfTwoLong(unsigned long n) { return n >= 2 && (n & (n - 1)) == 0; }

// The twiddle factor wr + i wi, advanced by e^(i step) through the recurrence
// w <- w + w (-2 sin^2(step/2) + i sin(step)), whose round-off grows slowly with the step count.
struct CTwiddle {
    double wr, wi, wpr, wpi;
    explicit CTwiddle(double step, double r = 1.0, double i = 0.0) : wr(r), wi(i)
    {
        const double h = std::sin(0.5 * step);
        wpr = -2.0 * h * h;
        wpi = std::sin(step);
    }
    void Advance()
    {
        const double t = wr;
        wr = wr * wpr - wi * wpi + wr;
        wi = wi * wpr + t * wpi + wi;
    }
};

// Bit-reversal reordering and Danielson-Lanczos butterflies on 2*nn interleaved values (zero-based).
// The twiddle factor advances by w <- w e^(i theta) with the classic -2 sin^2(theta/2), sin(theta)
// recurrence, accumulated in double; T is the storage type.
template <class T>
void Four1Core(T* d, unsigned long nn, int isign)
{
    const unsigned long n = nn << 1;
    unsigned long j = 0;
    for (unsigned long i = 0; i < n; i += 2) {
        if (j > i) {
            std::swap(d[j], d[i]);
            std::swap(d[j + 1], d[i + 1]);
        }
        unsigned long m = nn;
        while (m >= 2 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Butterflies of growing span mmax (in values, twice the points). The twiddle factor of pair m of
    // a span is reached by the same recurrence from 1 in every block, so the blocks can be walked
    // one after the other (in order through memory) with results identical to walking m outermost.
    unsigned long mmax = 2;
    while (n > mmax) {
        const unsigned long istep = mmax << 1;
        const CTwiddle start(isign * (6.28318530717959 / mmax));
        for (unsigned long block = 0; block < n; block += istep) {
            CTwiddle w = start;
            for (unsigned long i = block; i < block + mmax; i += 2) {
                const unsigned long k = i + mmax;
                const T tempr = static_cast<T>(w.wr * d[k] - w.wi * d[k + 1]);
                const T tempi = static_cast<T>(w.wr * d[k + 1] + w.wi * d[k]);
                d[k] = d[i] - tempr;
                d[k + 1] = d[i + 1] - tempi;
                d[i] += tempr;
                d[i + 1] += tempi;
                w.Advance();
            }
        }
        mmax = istep;
    }
}

// The out-of-place transform on split arrays, for double and float storage.
template <class T>
void SplitFft(unsigned n, int inverse, const T* realIn, const T* imagIn, T* realOut, T* imagOut)
{
    if (!realIn) throw CFourierError("Error in fft_float():  RealIn == NULL");
    if (!realOut) throw CFourierError("Error in fft_float():  RealOut == NULL");
    if (!imagOut) throw CFourierError("Error in fft_float():  ImagOut == NULL");
    if (!IsPowerOfTwo(n)) throw CFourierError("Error in fft_float():  n must be a power of 2 of at least 2");

    const unsigned bits = BitsForSize(n);
    double a = 6.283185307179586;
    if (inverse) a = -a;

    for (unsigned i = 0; i < n; ++i) {
        const unsigned j = ReverseBits(i, bits);
        realOut[j] = realIn[i];
        imagOut[j] = imagIn ? imagIn[i] : T(0);
    }

    // Butterflies on blocks of 2, 4, ..., n. The twiddle factor of point j in a block is
    // cos(j delta) + i sin(j delta), delta = a / blockSize; in each block it advances from 1 by the
    // CTwiddle recurrence, whose round-off grows far more slowly than that of the three-term
    // (Chebyshev) recurrence w_{j+1} = 2 cos(delta) w_j - w_{j-1}.
    unsigned blockEnd = 1;
    for (unsigned blockSize = 2; blockSize <= n; blockSize <<= 1) {
        const CTwiddle start(a / blockSize);
        for (unsigned i = 0; i < n; i += blockSize) {
            CTwiddle w = start;
            for (unsigned j = i; j < i + blockEnd; ++j) {
                const unsigned k = j + blockEnd;
                const double tr = w.wr * realOut[k] - w.wi * imagOut[k];
                const double ti = w.wr * imagOut[k] + w.wi * realOut[k];
                realOut[k] = static_cast<T>(realOut[j] - tr);
                imagOut[k] = static_cast<T>(imagOut[j] - ti);
                realOut[j] = static_cast<T>(realOut[j] + tr);
                imagOut[j] = static_cast<T>(imagOut[j] + ti);
                w.Advance();
            }
        }
        blockEnd = blockSize;
    }

    if (inverse) {
        const double denom = n;
        for (unsigned i = 0; i < n; ++i) {
            realOut[i] = static_cast<T>(realOut[i] / denom);
            imagOut[i] = static_cast<T>(imagOut[i] / denom);
        }
    }
}

// RealFFT, SineTransform and the cosine transforms need n a power of two >= 4.
void CheckRealSize(std::size_t n)
{
    if (n < 4 || n > 0x80000000u || !IsPowerOfTwo(static_cast<unsigned>(n))) throw CFourierError(kFour1Text);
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
    Four1Core(data, n, isign);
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
    Four1Core(data + 1, n, isign);
}

void RealFFT(std::vector<double>& data, int isign)
{
    const std::size_t n = data.size();
    CheckRealSize(n);
    // One-based view, so that the split step reads as its textbook form.
    auto d = [&data](std::size_t k) -> double& { return data[k - 1]; };

    const double c1 = 0.5;
    double c2;
    double theta = 3.141592653589793 / static_cast<double>(n >> 1);
    if (isign == 1) {
        c2 = -0.5;
        four1(data.data(), static_cast<unsigned>(n >> 1), 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    CTwiddle w(theta);
    w.Advance();   // the split step starts at frequency 1
    const std::size_t np3 = n + 3;
    for (std::size_t i = 2; i <= (n >> 2); ++i) {
        const std::size_t i1 = i + i - 1;
        const std::size_t i2 = 1 + i1;
        const std::size_t i3 = np3 - i2;
        const std::size_t i4 = 1 + i3;
        const double h1r = c1 * (d(i1) + d(i3));
        const double h1i = c1 * (d(i2) - d(i4));
        const double h2r = -c2 * (d(i2) + d(i4));
        const double h2i = c2 * (d(i1) - d(i3));
        d(i1) = h1r + w.wr * h2r - w.wi * h2i;
        d(i2) = h1i + w.wr * h2i + w.wi * h2r;
        d(i3) = h1r - w.wr * h2r + w.wi * h2i;
        d(i4) = -h1i + w.wr * h2i + w.wi * h2r;
        w.Advance();
    }
    const double h1r = d(1);
    if (isign == 1) {
        d(1) = h1r + d(2);
        d(2) = h1r - d(2);
    } else {
        d(1) = c1 * (h1r + d(2));
        d(2) = c1 * (h1r - d(2));
        four1(data.data(), static_cast<unsigned>(n >> 1), -1);
    }
}

void ComplexFFTDouble(unsigned n, int inverse, const double* realIn, const double* imagIn,
                      double* realOut, double* imagOut)
{
    SplitFft(n, inverse, realIn, imagIn, realOut, imagOut);
}

void fft_float(unsigned n, int inverse, const float* realIn, const float* imagIn,
               float* realOut, float* imagOut)
{
    SplitFft(n, inverse, realIn, imagIn, realOut, imagOut);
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
    auto y = [&data](std::size_t k) -> double& { return data[k - 1]; };
    const std::size_t n2 = n + 2;
    CTwiddle w(3.14159265358979 / static_cast<double>(n));
    y(1) = 0.0;
    // Auxiliary sequence whose real transform gives the sine transform.
    for (std::size_t j = 2; j <= (n >> 1) + 1; ++j) {
        w.Advance();
        const double y1 = w.wi * (y(j) + y(n2 - j));
        const double y2 = 0.5 * (y(j) - y(n2 - j));
        y(j) = y1 + y2;
        y(n2 - j) = y1 - y2;
    }
    RealFFT(data, 1);
    y(1) *= 0.5;
    double sum = 0.0;
    y(2) = 0.0;
    for (std::size_t j = 1; j <= n - 1; j += 2) {
        sum += y(j);
        y(j) = y(j + 1);
        y(j + 1) = sum;
    }
}

void CosineTransform1(std::vector<double>& data)
{
    if (data.empty()) throw CFourierError(kFour1Text);
    const std::size_t n = data.size() - 1;
    CheckRealSize(n);
    auto y = [&data](std::size_t k) -> double& { return data[k - 1]; };
    CTwiddle w(3.141592653589793 / static_cast<double>(n));
    double sum = 0.5 * (y(1) - y(n + 1));
    y(1) = 0.5 * (y(1) + y(n + 1));
    const std::size_t n2 = n + 2;
    for (std::size_t j = 2; j <= (n >> 1); ++j) {
        w.Advance();
        const double y1 = 0.5 * (y(j) + y(n2 - j));
        const double y2 = y(j) - y(n2 - j);
        y(j) = y1 - w.wi * y2;
        y(n2 - j) = y1 + w.wi * y2;
        sum += w.wr * y2;
    }
    std::vector<double> aux(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    RealFFT(aux, 1);
    std::copy(aux.begin(), aux.end(), data.begin());
    y(n + 1) = y(2);
    y(2) = sum;
    for (std::size_t j = 4; j <= n; j += 2) {
        sum += y(j);
        y(j) = sum;
    }
}

void CosineTransform2(std::vector<double>& data, int isign)
{
    if (isign != 1 && isign != -1) return;
    const std::size_t n = data.size();
    CheckRealSize(n);
    auto y = [&data](std::size_t k) -> double& { return data[k - 1]; };
    const double theta = 0.5 * 3.141592653589793 / static_cast<double>(n);
    // Both factors step by 2 theta: w1 from theta (the pre- and post-processing), w from 0.
    CTwiddle w1(2.0 * theta, std::cos(theta), std::sin(theta));
    CTwiddle w(2.0 * theta);
    if (isign == 1) {
        for (std::size_t i = 1; i <= n / 2; ++i) {
            const double y1 = 0.5 * (y(i) + y(n - i + 1));
            const double y2 = w1.wi * (y(i) - y(n - i + 1));
            y(i) = y1 + y2;
            y(n - i + 1) = y1 - y2;
            w1.Advance();
        }
        RealFFT(data, 1);
        for (std::size_t i = 3; i <= n; i += 2) {
            w.Advance();
            const double y1 = y(i) * w.wr - y(i + 1) * w.wi;
            const double y2 = y(i + 1) * w.wr + y(i) * w.wi;
            y(i) = y1;
            y(i + 1) = y2;
        }
        double sum = 0.5 * y(2);
        for (std::size_t i = n; i >= 2; i -= 2) {
            const double sum1 = sum;
            sum += y(i);
            y(i) = sum1;
        }
    } else {
        const double ytemp = y(n);
        for (std::size_t i = n; i >= 4; i -= 2) y(i) = y(i - 2) - y(i);
        y(2) = 2.0 * ytemp;
        for (std::size_t i = 3; i <= n; i += 2) {
            w.Advance();
            const double y1 = y(i) * w.wr + y(i + 1) * w.wi;
            const double y2 = y(i + 1) * w.wr - y(i) * w.wi;
            y(i) = y1;
            y(i + 1) = y2;
        }
        RealFFT(data, -1);
        for (std::size_t i = 1; i <= n / 2; ++i) {
            const double y1 = y(i) + y(n - i + 1);
            const double y2 = (0.5 / w1.wi) * (y(i) - y(n - i + 1));
            y(i) = 0.5 * (y1 + y2);
            y(n - i + 1) = 0.5 * (y1 - y2);
            w1.Advance();
        }
    }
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
