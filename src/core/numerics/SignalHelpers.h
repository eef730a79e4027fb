#pragma once
// Signal-processing building blocks: autocorrelation and the rhythm index derived from it,
// band-limited interpolation by FFT, the spectral window functions, the windowed-sinc band-pass or
// band-stop FIR design and the two-pole narrow band-pass or notch design.
#include <string>
#include <utility>
#include <valarray>
#include <vector>

class IProgress;

namespace numerics {

// Autocorrelation coefficients at lags 1 .. acf.size() (acf[k] is lag k + 1). Normal mode centres
// data in place (the caller's array changes) and divides each lag's sum of products by n times
// the sample variance; raw mode divides by (n - lag) times the mean square. Returns false with the
// reason in message ("Not enough data: cannot calculate autocovariance." below 20 values or 5
// lags, "Data have zero variance: cannot calculate autocovariance.", "User cancelled.").
// progress may be null; it is not finished here.
bool AutoCorrelation(std::valarray<double>& data, std::valarray<float>& acf, std::string& message,
                     bool rawMode, IProgress* progress);
// (half the rise from the autocorrelation's first trough to the following peak, that peak's lag);
// (0, -1) when there is no such trough and peak, (-1, -1) when the autocorrelation fails. An empty
// acf is first sized to data.size() / 3 lags.
std::pair<float, int> RhythmIndex(std::valarray<double>& data, std::valarray<float>& acf,
                                  std::string& message, bool rawMode, IProgress* progress);

// Interpolates in to length(in) * multiplier samples by zero-padding its spectrum. A multiplier
// that is not a power of two (reported to the diagnostic trace) or 1 gives a copy of in.
std::valarray<float> InterpolateFFT(const std::valarray<float>& in, unsigned multiplier);

// Window weights for a power-of-two number of bins (0 gives none): 1 Hamming, 2 Bartlett,
// 3 Blackman, 4 Blackman-Harris, 5 Welch, 6 Hann, 7 Tukey (ratio 0.5), any other rectangular.
// Throws CFourierError("nFreqBins must be power of 2") for other sizes.
std::vector<double> WindowFunction(unsigned nFreqBins, unsigned type);
// Single-precision weights for any n: 0 rectangular, 1 Hamming, 2 Hann, 3 Bartlett (centred on
// n / 2), 4 Blackman, 5 Blackman-Harris; any other type gives zeros.
std::vector<float> WindowFunctionFloat(unsigned n, unsigned type);

// Windowed-sinc band-pass (bandStop 0) or band-stop (bandStop 1) FIR of order + 1 taps between
// lowerFreq and upperFreq (Hz). window 0 Blackman, 1 raised cosine, other Kaiser with beta.
void DesignBandFIR(double sampleRate, float upperFreq, float lowerFreq, double* taps, int order,
                   int bandStop, unsigned window, float beta);
// Two-pole narrow band-pass or notch at freq with bandwidth (both fractions of the sample rate).
// The filter runs y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2] (a0 = 1 unused).
void DesignNarrowBand(float freq, float bandwidth, double b[3], double a[3], bool notch);

}  // namespace numerics
