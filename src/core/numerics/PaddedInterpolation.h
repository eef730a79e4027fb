#pragma once
// Raising the sampling rate of a short waveform (a spike or template shape, a graph trace) by FFT
// interpolation without the ringing a plain FFT interpolation makes at the ends of a finite record:
// the record is embedded between two linear ramps that fall to zero, interpolated, and cut out
// again. The padded record is three times the input, so these are for short records.
//
// The factor must be 1 or a power of two and the input non-empty; InterpolateFFTTrimmed also needs
// 2 * edges < input length. Anything else throws CNumericError. Factor 1 returns a copy.
#include <valarray>

namespace numerics {

// input length x factor samples; sample k x factor lies at input sample k.
std::valarray<float> InterpolateFFTPadded(const std::valarray<float>& in, unsigned factor);
// The same, assigned to out (which takes the result's length).
void InterpolateFFTPaddedInto(const std::valarray<float>& in, std::valarray<float>& out, unsigned factor);
// The interpolated waveform without edges input samples at each end: (length - 2 edges) x factor
// samples starting at interpolated sample edges x factor.
std::valarray<float> InterpolateFFTTrimmed(const std::valarray<float>& in, unsigned edges, unsigned factor);

}  // namespace numerics
