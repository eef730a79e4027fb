/*
 * Autocorrelates a series, interpolates by FFT, weighs spectra with window functions and designs
 * FIR and two-pole filters. The functions keep no state between calls; results go back by value or
 * into arrays the caller supplies. RhythmIndex is the one that builds on another here: it fills
 * acf through AutoCorrelation, then measures the first trough and peak. The FFT, statistics and
 * trough search come from the neighbouring numerics headers.
 */
#include "numerics/SignalHelpers.h"

#include <cmath>

#include "numerics/Fft.h"
#include "numerics/Statistics.h"
#include "numerics/TroughAndPeak.h"
#include "platform/Host.h"

namespace numerics {

bool AutoCorrelation(std::valarray<double>& data, std::valarray<float>& acf, std::string& message,
                     bool rawMode, IProgress* progress)
{
    const size_t n = data.size();
    const size_t lags = acf.size();
    // This test must come before &data[0] is taken, as it also turns away empty input.
    if (n < 20 || lags < 5) {
        message = "Not enough data: cannot calculate autocovariance.";
        return false;
    }
    double denominator = 0.0, c0 = 0.0;
    if (!rawMode) {
        double mean, variance;
        MeanAndVarianceDouble(&data[0], static_cast<unsigned>(n), mean, variance);
        if (variance == 0.0) {
            message = "Data have zero variance: cannot calculate autocovariance.";
            return false;
        }
        // The mean is removed from the caller's own array, so data stays centred even if the run
        // is cancelled later. Since variance divides by n - 1, a lag of 0 would score (n - 1) / n
        // here, for example 0.95 for 20 values, not 1.
        data -= mean;
        denominator = n * variance;
    } else {
        c0 = (data * data).sum() / n;
        if (c0 == 0.0) {   // all zeros: every coefficient would be 0/0
            message = "Data have zero variance: cannot calculate autocovariance.";
            return false;
        }
    }

    std::string title;
    if (progress) {
        progress->SetRange(1, static_cast<std::int64_t>(lags));
        title = StrFormat("Calculating auto-correlation coefficients\n%d lags", static_cast<int>(lags));
        progress->SetText(title);
    }
    for (size_t lag = 1; lag <= lags; ++lag) {
        double s = 0.0;
        // Written as i + lag < n because the unsigned n - lag would wrap once lag exceeds n. Such
        // a lag adds no products and s stays 0.
        for (size_t i = 0; i + lag < n; ++i)
            s += data[i] * data[i + lag];
        if (!rawMode)
            acf[lag - 1] = static_cast<float>(s / denominator);
        else   // a lag beyond the data has no pairs
            acf[lag - 1] = lag < n ? static_cast<float>(s / ((n - lag) * c0)) : 0.0f;
        if (progress) {
            progress->SetPos(static_cast<std::int64_t>(lag));
            progress->SetText(title + "\n" + StrFormat("lags done %d", static_cast<int>(lag)));
            // Coefficients up to this lag are already stored, so a cancelled call leaves acf
            // partly filled.
            if (progress->Cancelled()) {
                message = "User cancelled.";
                return false;
            }
        }
    }
    return true;
}

std::pair<float, int> RhythmIndex(std::valarray<double>& data, std::valarray<float>& acf,
                                  std::string& message, bool rawMode, IProgress* progress)
{
    // Fewer than 15 values give fewer than 5 lags, which AutoCorrelation then rejects with its
    // message.
    if (acf.size() == 0)
        acf.resize(data.size() / 3);
    if (!AutoCorrelation(data, acf, message, rawMode, progress))
        return {-1.0f, -1};
    const auto [trough, peak] = FindFirstTroughAndPeak(&acf[0], static_cast<unsigned>(acf.size()));
    if (trough < 0 || peak < 0)
        return {0.0f, -1};
    // trough and peak are indexes into acf, where index 0 holds lag 1, hence the + 1: a peak at
    // index 23 is reported as lag 24.
    return {(acf[peak] - acf[trough]) / 2.0f, peak + 1};
}

std::valarray<float> InterpolateFFT(const std::valarray<float>& in, unsigned m)
{
    if (m == 1)
        return in;
    if (!IsPowerOfTwo(m)) {
        Host().Trace("can only InterpolateFFT with a multiplier power of 2\n");
        return in;
    }
    const unsigned len = static_cast<unsigned>(in.size());
    // Starting at 2 guarantees a bin N / 2 that is separate from bin 0. Five samples, for example,
    // are padded with zeros to N = 8, so interpolation past the last sample runs towards zero.
    unsigned N = 2;
    while (N < len)
        N *= 2;
    std::vector<double> x(N, 0.0), re(N), im(N);
    for (unsigned i = 0; i < len; ++i)
        x[i] = in[i];
    ComplexFFTDouble(N, 0, x.data(), nullptr, re.data(), im.data());

    const unsigned M = N * m;
    std::vector<double> R(M, 0.0), I(M, 0.0), outRe(M), outIm(M);
    for (unsigned k = 0; k < N / 2; ++k) {
        R[k] = re[k];
        I[k] = im[k];
    }
    // The Nyquist bin is shared half and half between the two sides of the longer spectrum, so
    // the original samples come back unchanged.
    R[N / 2] = re[N / 2] / 2.0;
    I[N / 2] = im[N / 2] / 2.0;
    // The upper half mirrors the lower half as complex conjugates, which makes the inverse
    // transform real. Bins between N / 2 and M / 2 stay zero, so no new frequencies appear.
    for (unsigned k = M / 2 + 1; k < M; ++k) {
        R[k] = R[M - k];
        I[k] = -I[M - k];
    }
    ComplexFFTDouble(M, 1, R.data(), I.data(), outRe.data(), outIm.data());

    // Only the first len * m values are kept, which drops the stretch that came from the zero
    // padding. The factor m restores the amplitude, because a spectrum of N samples is inverted at
    // length N * m.
    std::valarray<float> out(static_cast<size_t>(len) * m);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(outRe[i] * m);
    return out;
}

std::vector<double> WindowFunction(unsigned n, unsigned type)
{
    if (n != 0 && !IsPowerOfTwo(n))
        throw CFourierError("nFreqBins must be power of 2");
    std::vector<double> w(n, 1.0);
    const double pi = M_PI;
    // A quarter of the bins is tapered at each end and the middle keeps the initial weight 1. With
    // n = 8 the edge is 2 and the weights run 0, 0.5, 1, 1, 1, 1, 1, 0.5, so only the first bin
    // reaches zero.
    const unsigned tukeyEdge = static_cast<unsigned>(n * 0.5 / 2.0);
    for (unsigned i = 0; i < n; ++i) {
        const double x = 2.0 * pi * i / (n - 1);
        switch (type) {
        case 1:
            w[i] = 0.54 - 0.46 * std::cos(x);
            break;
        case 2:
            w[i] = 1.0 - std::abs(2.0 * i / (n - 1) - 1.0);
            break;
        case 3:
            w[i] = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
            break;
        case 4:
            w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
            break;
        case 5: {
            const float u = static_cast<float>(2.0 * i / (n - 1) - 1.0);
            w[i] = 1.0 - static_cast<double>(u * u);
            break;
        }
        case 6:
            w[i] = 0.5 * (1.0 - std::cos(x));
            break;
        case 7:
            if (i < tukeyEdge)
                w[i] = 0.5 * (1.0 + std::cos(2.0 * pi * i / (0.5 * n) - pi));
            else if (i >= n - tukeyEdge)
                w[i] = 0.5 * (1.0 + std::cos(2.0 * pi * i / (0.5 * n) - 2.0 * pi / 0.5 + pi));
            break;
        default:
            break;
        }
    }
    return w;
}

// The type numbers differ from those of WindowFunction: 2 is Hann here but Bartlett there, so a
// type must not be passed from one to the other.
std::vector<float> WindowFunctionFloat(unsigned n, unsigned type)
{
    std::vector<float> w(n, 0.0f);
    if (type > 5)
        return w;
    // Handled apart because the step below divides by n - 1.
    if (n < 2) {   // one weight: the window's centre
        for (auto& v : w)
            v = 1.0f;
        return w;
    }
    const float step = static_cast<float>(2.0 * M_PI / (n - 1));
    const float h = static_cast<float>(n / 2);
    for (unsigned i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * step;
        switch (type) {
        case 0:
            w[i] = 1.0f;
            break;
        case 1:
            w[i] = 0.54f - 0.46f * std::cos(x);
            break;
        case 2:
            w[i] = 0.5f - 0.5f * std::cos(x);
            break;
        case 3:
            w[i] = 1.0f - std::fabs((static_cast<float>(i) - h) / h);
            break;
        case 4:
            w[i] = 0.42f - 0.5f * std::cos(x) + 0.08f * std::cos(2.0f * x);
            break;
        case 5:
            w[i] = 0.35875f - 0.48829f * std::cos(x) + 0.14128f * std::cos(2.0f * x) - 0.01168f * std::cos(3.0f * x);
            break;
        }
    }
    return w;
}

namespace {

// Modified Bessel function I0 by its power series, 25 terms.
double BesselI0(double x)
{
    // After step j, term holds (x / 2)^j / j!, and the series adds its square. For x = 2 the sum
    // grows 1, 2, 2.25 and settles near 2.28.
    double sum = 1.0, term = 1.0;
    for (int j = 1; j <= 25; ++j) {
        term *= (x / 2.0) / j;
        sum += term * term;
    }
    return sum;
}

}  // namespace

// Each tap is the difference of two ideal low-pass responses, cut at upperFreq and lowerFreq,
// times a window weight. taps must have room for order + 1 values; a negative order or null taps
// writes nothing.
void DesignBandFIR(double sampleRate, float upperFreq, float lowerFreq, double* taps, int order,
                   int bandStop, unsigned window, float beta)
{
    if (order < 0 || !taps)
        return;
    const int M = order / 2;
    const double wu = 2.0 * M_PI * upperFreq / sampleRate;
    const double wl = 2.0 * M_PI * lowerFreq / sampleRate;
    const double i0beta = BesselI0(beta);
    for (int n = 0; n <= order; ++n) {
        const int k = n - M;
        // At k = 0 the sine formula would be 0 / 0, so its limit is used. With a rate of 1000 and
        // edges 100 and 200 the centre tap is 0.2.
        double h = k != 0 ? (std::sin(k * wu) - std::sin(k * wl)) / (k * M_PI) : (wu - wl) / M_PI;
        // Band-stop is a unit impulse minus the band-pass, so the centre 0.2 becomes 0.8 and the
        // other taps change sign.
        if (bandStop == 1)
            h = k == 0 ? 1.0 - h : -h;
        double w;
        // An order of 0 has a single tap, and the window formulas below would divide by zero.
        if (order == 0) {
            w = 1.0;
        } else if (window == 0) {
            w = 0.42 + 0.5 * std::cos(2.0 * M_PI * k / order) + 0.08 * std::cos(4.0 * M_PI * k / order);
        } else if (window == 1) {
            // Dividing by M + 1 keeps the end taps above zero: for order 4 the weight at k = 2 is
            // 0.25, whereas the Blackman weight there is 0.
            w = (std::cos(M_PI * k / (M + 1)) + 1.0) / 2.0;
        } else {
            const double r = order > 0 ? 2.0 * k / order : 0.0;
            // An odd order puts the last tap just beyond the window's end; it gets the end weight.
            const float arg = static_cast<float>(std::max(0.0, 1.0 - r * r));
            w = BesselI0(beta * std::sqrt(arg)) / i0beta;
        }
        taps[n] = h * w;
    }
}

// Poles sit at radius R and at the angle of freq, so a smaller bandwidth moves them closer to the
// unit circle: 0.01 gives R = 0.97. freq must not be 0 or another whole number, as the divisor of
// K would vanish.
void DesignNarrowBand(float freq, float bandwidth, double b[3], double a[3], bool notch)
{
    const double w = 2.0 * M_PI * freq;
    const double c = std::cos(w);
    const float R = 1.0f - 3.0f * bandwidth;
    // K scales the notch to a gain of 1 at zero frequency.
    const float K = static_cast<float>((1.0 - 2.0 * R * c + static_cast<double>(R) * R) / (2.0 - 2.0 * c));
    a[0] = 1.0;
    // Signs are already flipped for a recursion that adds the feedback terms.
    a[1] = 2.0 * R * c;
    a[2] = -static_cast<double>(R) * R;
    if (notch) {
        b[0] = K;
        b[1] = -2.0 * K * c;
        b[2] = K;
    } else {
        // These are the feedback polynomial minus the notch's numerator, so the band-pass and
        // notch outputs add up to the input. The notch has zero gain at freq, so the band-pass has
        // gain 1 there.
        b[0] = 1.0 - K;
        b[1] = 2.0 * (K - R) * c;
        b[2] = static_cast<double>(R) * R - K;
    }
}

}  // namespace numerics
