#pragma once
// Radix-2 fast Fourier transforms.
//
// Conventions shared by all transforms here:
// - the forward direction uses the + sign in the exponent: X_k = sum_j x_j e^(+2 pi i j k / n);
// - nothing is scaled except where noted (ComplexFFTDouble's inverse divides by n);
// - sizes are powers of two of at least 2; everything works in the caller's buffers.
//
// four1 and RealFFT are the in-place transforms used by the spectral analyses; ComplexFFTDouble
// is the out-of-place transform on split real and imaginary arrays used by the FFT interpolation.
#include <complex>
#include <string>
#include <vector>

#include "numerics/Allocators.h"   // CNumericError

// Thrown by the transforms on a size they cannot handle or a missing array; what() is the
// system's message ("n must be power of 2 in four1" and the like).
class CFourierError : public CNumericError {
public:
    using CNumericError::CNumericError;
};

namespace numerics {

// True when n >= 2 and n has a single bit set (0 and 1 give false).
bool IsPowerOfTwo(unsigned n);
// Smallest power of two >= n for 1 <= n <= 2^31; 0 gives 0.
unsigned NextPowerOfTwo(unsigned n);

// In-place complex transform of n points stored interleaved (re 2k, im 2k+1). isign = 1 forward
// (+ sign), isign = -1 the inverse without the 1/n factor. n must be a power of two >= 2, otherwise
// CFourierError("n must be power of 2 in four1") is thrown and the data are untouched.
// The twiddle factors follow the trigonometric recurrence with 2 pi taken as 6.28318530717959.
void four1(double* data, unsigned n, int isign);
// The same on a vector of 2n doubles (n = half the vector's length).
void four1(std::vector<double>& data, int isign);
// The same on a vector of complex points (n = element count).
void four1(std::vector<std::complex<double>>& data, int isign);
// Single-precision transform on a ONE-based array data[1 .. 2n] (data[0] is not touched).
// Same sign convention and size rule as the double form.
void four1(float* data, unsigned long n, int isign);

// In-place transform of n real samples (isign = 1) or its inverse (any other isign).
// Forward result, packed: d[0] = Re X_0, d[1] = Re X_{n/2}, d[2k], d[2k+1] = Re, Im X_k (0 < k < n/2).
// The inverse returns n/2 times the samples: scale by 2/n. n must be a power of two >= 4;
// otherwise CFourierError("n must be power of 2 in four1") is thrown before anything is changed.
void RealFFT(std::vector<double>& data, int isign);

// Out-of-place complex transform of n points on split arrays; realIn and imagIn are unchanged.
// imagIn may be null (all imaginary inputs 0). inverse = 0: forward (+ sign, no scaling);
// otherwise the inverse (- sign) with every output divided by n.
// A null realIn, realOut or imagOut, or an n that is not a power of two >= 2, throws CFourierError
// ("Error in fft_float():  RealIn == NULL" ...). Input and output arrays must not overlap.
void ComplexFFTDouble(unsigned n, int inverse, const double* realIn, const double* imagIn,
                      double* realOut, double* imagOut);
// The same on float arrays: arithmetic in double, results stored as float.
void fft_float(unsigned n, int inverse, const float* realIn, const float* imagIn,
               float* realOut, float* imagOut);
// Index of the lowest set bit of n; throws CFourierError for n < 2.
unsigned BitsForSize(unsigned n);
// The lowest count bits of index in reverse order.
unsigned ReverseBits(unsigned index, unsigned count);

// In-place discrete sine transform of n doubles (n a power of two >= 4):
// F_k = sum_{j=1}^{n-1} f_j sin(pi j k / n); y[0] is 0 on return. Applying it twice gives n/2 times
// the data.
void SineTransform(std::vector<double>& y);
// In-place cosine transform of n + 1 doubles (n a power of two >= 4, end points included):
// F_k = (f_0 + (-1)^k f_n)/2 + sum_{j=1}^{n-1} f_j cos(pi j k / n), k = 0 .. n.
// Applying it twice gives n/2 times the data.
void CosineTransform1(std::vector<double>& y);
// Staggered cosine transform of n doubles (n a power of two >= 4). isign = 1:
// F_k = sum_{j=0}^{n-1} f_j cos(pi k (j + 1/2) / n); isign = -1: its inverse times n/2;
// any other isign leaves the data unchanged.
void CosineTransform2(std::vector<double>& y, int isign);

// Frequency, as a fraction of the sample rate, of bin index of an n-point transform:
// 0 for index >= n, -(n - index)/n above n/2, index/n otherwise.
double IndexToFrequency(unsigned n, unsigned index);

// Supplies samples one at a time for WindowedSpectrum.
class ISpectrumSource {
public:
    virtual ~ISpectrumSource() = default;
    // Next sample of the given channel.
    virtual float GetNextSample(int channel) = 0;
};

// Power spectrum in m bins by segment averaging with a Bartlett window (w_j = 1 - |(j - m)/m|,
// j = 0 .. 2m-1): k times, two windowed stretches of 2m samples form the real and imaginary parts of
// one 2m-point transform (with overlap, consecutive stretches share m samples); squared magnitudes
// of the positive and negative frequencies are summed per bin and divided by 4m * k * sum(w^2).
// p is ONE-based: p[1 .. m] receive the spectrum. m must be 1 or a power of two and k >= 1
// (CFourierError otherwise). Reads (2k + 1)·m samples with overlap, 4km without.
void WindowedSpectrum(ISpectrumSource& source, int channel, float* p, int m, int k, bool overlap);

}  // namespace numerics
