/*
 * Interpolates a short record by laying it between two linear ramps, running the FFT interpolation
 * on the tripled record and slicing the middle third back out. The trimmed form cuts the edges off
 * the interpolated result rather than off the input, so the discarded samples still shape the
 * curve beside the cut.
 */
#include "numerics/PaddedInterpolation.h"

#include <string>

#include "numerics/Allocators.h"
#include "numerics/Fft.h"
#include "numerics/SignalHelpers.h"
#include "platform/Host.h"

namespace numerics {

namespace {

void CheckArguments(const std::valarray<float>& in, unsigned factor)
{
    if (in.size() == 0) throw CNumericError("Cannot interpolate an empty waveform");
    if (factor != 1 && !IsPowerOfTwo(factor))
        throw CNumericError(StrFormat("Cannot interpolate by %u: the factor must be 1 or a power of 2", factor));
    // The padded record is 3 n, interpolated to 3 n x factor samples.
    if (in.size() > 0x7FFFFFFFu / 3 / factor) throw CNumericError("Waveform too long to interpolate");
}

}  // namespace

std::valarray<float> InterpolateFFTPadded(const std::valarray<float>& in, unsigned factor)
{
    CheckArguments(in, factor);
    if (factor == 1) return in;
    const std::size_t n = in.size();
    std::valarray<float> p(3 * n);
    p[std::slice(n, n, 1)] = in;
    // Ramps from the end values down to zero.
    float step = in[0] / static_cast<float>(n);
    // With n = 4 and in[0] = 8 the step is 2 and the ramp reads 0, 2, 4, 6 before the 8. Both
    // outer ends reach about zero, so the periodic record the FFT sees closes without a jump.
    for (std::size_t i = n; i-- > 0;) p[i] = p[i + 1] - step;
    step = in[n - 1] / static_cast<float>(n);
    for (std::size_t i = 2 * n; i < 3 * n; ++i) p[i] = p[i - 1] - step;

    const std::valarray<float> q = InterpolateFFT(p, factor);
    return q[std::slice(n * factor, n * factor, 1)];
}

void InterpolateFFTPaddedInto(const std::valarray<float>& in, std::valarray<float>& out, unsigned factor)
{
    // Computed in full before out is resized, so out may be the same array as in.
    std::valarray<float> result = InterpolateFFTPadded(in, factor);
    out.resize(result.size());
    out = result;
}

std::valarray<float> InterpolateFFTTrimmed(const std::valarray<float>& in, unsigned edges, unsigned factor)
{
    CheckArguments(in, factor);
    if (2 * static_cast<std::size_t>(edges) >= in.size())
        throw CNumericError(StrFormat("Cannot trim %u samples from each end of a waveform of %zu samples", edges,
                                      in.size()));
    const std::valarray<float> all = InterpolateFFTPadded(in, factor);
    const std::size_t first = static_cast<std::size_t>(edges) * factor;
    return all[std::slice(first, (in.size() - 2 * static_cast<std::size_t>(edges)) * factor, 1)];
}

}  // namespace numerics
