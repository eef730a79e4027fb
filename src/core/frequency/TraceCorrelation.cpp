/*
 * Correlates runs of samples at a range of lags and judges the result against chance. The auto-
 * and cross-correlation functions check the input, work on copies in double, and pass them to one
 * routine for the lagged sums, which picks between direct loops and FFT blocks; each then scales
 * the sums by its own denominator. Both sum routines fill the same layout, lag k at index k + L,
 * so the scaling need not know which one ran. Failures come back as false or as a message text,
 * and no state is kept between calls. The statistics at the end work on finished coefficients or
 * plain numbers.
 */
#include "frequency/TraceCorrelation.h"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <chrono>
#include <cmath>
#include <limits>

#include "numerics/Fft.h"
#include "numerics/Rounding.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"

const char* const kCorrRecalculate = "Change a parameter to recalculate correlation";
const char* const kCorrStartBeforeEnd = "The start time must be before the end time.";
const char* const kCorrWindowTooShort = "The analysis window must be at least twice as long as the maximum lag.";
const char* const kCorrBeyondEnd = "You have gone beyond the end of the file.";
const char* const kCorrBadP = "The p-value must lie between 0 and 1.";

namespace {

const char* const kNotEnough = "Not enough data: cannot calculate autocovariance.";
const char* const kZeroVariance = "Data have zero variance: cannot calculate autocovariance.";
const char* const kCancelled = "User cancelled.";

// Polls the progress object for Cancel every 30 ms.
class CCancelPoll {
public:
    explicit CCancelPoll(IProgress* progress) : m_pProgress(progress) {}
    bool Cancelled(std::int64_t pos)
    {
        if (!m_pProgress) return false;
        const auto now = std::chrono::steady_clock::now();
        // Between polls the answer is false even if Cancel was pressed, so the clock, not the
        // number of calls, sets how often the progress object is touched.
        if (now - m_Last < std::chrono::milliseconds(30)) return false;
        m_Last = now;
        m_pProgress->SetPos(pos);
        return m_pProgress->Cancelled();
    }

private:
    IProgress* m_pProgress;
    // Starting from the construction time means that a calculation shorter than 30 ms never
    // reports a position.
    std::chrono::steady_clock::time_point m_Last = std::chrono::steady_clock::now();
};

// One plain loop per lag, over the n - |k| pairs that overlap. A cancel returns false with the
// later lags still unfilled, so the sums must then be discarded.
bool DirectSums(const double* a, const double* b, std::size_t n, int L, std::vector<double>& sums, IProgress* progress)
{
    CCancelPoll poll(progress);
    for (int k = -L; k <= L; ++k) {
        const std::size_t lag = std::size_t(std::abs(k));
        double s = 0.0;
        if (lag < n) {
            // A negative lag advances a instead of b, so no index goes below zero: k = -3 pairs
            // a[3] with b[0], a[4] with b[1] and so on.
            const double* p = k >= 0 ? a : a + lag;
            const double* q = k >= 0 ? b + lag : b;
            for (std::size_t i = 0; i < n - lag; ++i) s += p[i] * q[i];
        }
        sums[std::size_t(k + L)] = s;
        if (poll.Cancelled(k + L)) return false;
    }
    return true;
}

// Blocks of a (B values each) against the stretch of b from L before to L after them, each
// correlated by one real FFT of M = B + 2L points: conj(A) B holds the circular correlation, and
// no product wraps round because the block of a is followed by 2L zeros.
bool FftSums(const double* a, const double* b, std::size_t n, int L, std::vector<double>& sums, IProgress* progress)
{
    const std::size_t span = 2 * std::size_t(L) + 1;
    // Making M at least 8 times the number of lags keeps the 2L padding under an eighth of each
    // transform. L = 1000 gives span 2001, so M doubles from 4096 to 16384 and B is 14384.
    std::size_t M = 4096;
    while (M < 8 * span) M *= 2;
    const std::size_t B = M - 2 * std::size_t(L);
    std::vector<double> fa(M), fb(M);
    std::fill(sums.begin(), sums.end(), 0.0);
    CCancelPoll poll(progress);
    // Each sample of a falls in exactly one block, while the stretches of b overlap by 2L, so
    // adding the blocks gives every product once, including those across block borders.
    for (std::size_t s0 = 0; s0 < n; s0 += B) {
        const std::size_t len = std::min(B, n - s0);
        std::fill(fa.begin(), fa.end(), 0.0);
        std::copy_n(a + s0, len, fa.begin());
        // fb[j] = b[s0 - L + j] where that exists.
        for (std::size_t j = 0; j < M; ++j) {
            // Signed, because the first block reaches L samples before the start of b.
            const std::ptrdiff_t t = std::ptrdiff_t(s0) - L + std::ptrdiff_t(j);
            fb[j] = t >= 0 && std::size_t(t) < n ? b[t] : 0.0;
        }
        numerics::RealFFT(fa, 1);
        numerics::RealFFT(fb, 1);
        // Packed spectra: [0] DC, [1] Nyquist (both real), then (re, im) pairs.
        fb[0] *= fa[0];
        fb[1] *= fa[1];
        // The minus sign on the imaginary part conjugates A; without it the product would give a
        // convolution instead of a correlation.
        for (std::size_t k = 2; k < M; k += 2) {
            const double ar = fa[k], ai = -fa[k + 1], br = fb[k], bi = fb[k + 1];
            fb[k] = ar * br - ai * bi;
            fb[k + 1] = ar * bi + ai * br;
        }
        numerics::RealFFT(fb, -1);
        // Undoes the gain of M / 2 left by the forward and inverse transforms. Entry m of the
        // result is lag m - L, since fb starts L samples before the block.
        const double scale = 2.0 / double(M);
        for (std::size_t m = 0; m < span; ++m) sums[m] += fb[m] * scale;
        if (poll.Cancelled(std::int64_t(s0 + len))) return false;
    }
    return true;
}

}   // namespace

// Tests run in a fixed order, so the first failure decides the message, and w is written only on
// success. With an interval of 0.5 ms, user times of 10 and 60 ms give first = 20 and n = 100,
// which allows a maxLag of up to 50.
std::string FindCorrWindow(int mode, double viewStart, double viewEnd, double userStart, double userEnd,
                           double sampleInterval, int numSamples, int maxLag, SCorrWindow& w)
{
    // Sample numbers as 64-bit counts: times far beyond the data stay beyond it.
    const auto toSample = [sampleInterval](double ms) { return numerics::TruncToCount(ms / sampleInterval); };
    std::int64_t first = 0, n = numSamples;
    if (mode == 1) {
        first = toSample(viewStart);
        n = toSample(viewEnd) - first;
    } else if (mode != 0) {
        // Written as a negation so that a NaN time is refused too.
        if (!(userStart < userEnd)) return kCorrStartBeforeEnd;
        first = toSample(userStart);
        n = toSample(userEnd) - first;
    }
    // The doubling is done in 64 bits, so a large maxLag cannot overflow.
    if (n < 0 || n < 2 * std::int64_t(maxLag)) return kCorrWindowTooShort;
    if (first >= numSamples) return kCorrBeyondEnd;
    w.first = numerics::CountToInt(first);
    w.n = numerics::CountToInt(n);
    return {};
}

// Resizes sums before reading the inputs, so a and b must not point into it; they may be the same
// array.
bool LaggedProductSums(const double* a, const double* b, std::size_t n, int L, std::vector<double>& sums,
                       IProgress* progress)
{
    sums.assign(2 * std::size_t(std::max(L, 0)) + 1, 0.0);
    // An empty run leaves 2L + 1 zeros, a negative L a single zero; both count as success.
    if (L < 0 || n == 0) return true;
    if (progress) progress->SetRange(0, std::int64_t(n));
    const double products = double(n) * double(2 * L + 1);
    // With L = 100, 10000 samples make 2.01 million products and go direct, 20000 make 4.02
    // million and go through the FFT. Runs shorter than 4L stay direct whatever the count.
    if (products < 3e6 || n < 4 * std::size_t(L)) return DirectSums(a, b, n, L, sums, progress);
    return FftSums(a, b, n, L, sums, progress);
}

// On failure coefs keeps its previous contents, because it is assigned only after the sums are
// complete.
bool TraceAutocorrelation(std::span<const double> x, int L, int type, std::vector<float>& coefs, std::string& message,
                          IProgress* progress)
{
    const std::size_t n = x.size();
    if (n < 20 || L < 5) {
        message = kNotEnough;
        return false;
    }
    std::vector<double> d(x.begin(), x.end());
    double denominator = 0.0;
    if (type == 0) {
        const numerics::MeanVariance mv = numerics::MeanAndVariance(x);
        for (double& v : d) v -= mv.mean;
        double ss = 0.0;
        for (double v : d) ss += v * v;
        // Both values are tested because they are computed separately and rounding can leave one
        // of them nonzero; ss goes into the denominator.
        if (mv.variance == 0.0 || ss == 0.0) {
            message = kZeroVariance;
            return false;
        }
        denominator = double(n) * ss / double(n - 1);   // n s^2, s^2 the sample variance
    } else {
        double ss = 0.0;
        for (double v : d) ss += v * v;
        if (ss == 0.0) {
            message = kZeroVariance;
            return false;
        }
        denominator = ss / double(n);   // the mean square
    }
    if (progress) progress->SetText(StrFormat("Calculating auto-correlation coefficients\n%d lags", L));
    std::vector<double> sums;
    if (!LaggedProductSums(d.data(), d.data(), n, L, sums, progress)) {
        message = kCancelled;
        return false;
    }
    coefs.assign(std::size_t(L), 0.0f);
    for (int k = 1; k <= L; ++k) {
        const double s = sums[std::size_t(L + k)];
        // Type 0 divides every lag by the same number, so long lags shrink as their overlap does.
        // Type 1 uses the mean over the overlap, 90 pairs for n = 100 and k = 10; lags of n or
        // more have no pairs and stay 0.
        if (type == 0)
            coefs[std::size_t(k - 1)] = float(s / denominator);
        else if (std::size_t(k) < n)
            coefs[std::size_t(k - 1)] = float(s / double(n - std::size_t(k)) / denominator);
    }
    return true;
}

bool TraceCrosscorrelation(std::span<const double> x1, std::span<const double> x2, int L, std::vector<float>& coefs,
                           std::string& message, IProgress* progress)
{
    // If the lengths differ, only the first n samples of the longer trace count, for its mean as
    // well.
    const std::size_t n = std::min(x1.size(), x2.size());
    if (n < 2) {
        message = "Not enough data: cannot calculate cross-correlation.";
        return false;
    }
    std::vector<double> d1(x1.begin(), x1.begin() + std::ptrdiff_t(n)), d2(x2.begin(), x2.begin() + std::ptrdiff_t(n));
    double ss[2] = {0.0, 0.0};
    std::vector<double>* runs[2] = {&d1, &d2};
    for (int r = 0; r < 2; ++r) {
        const double mean = numerics::MeanAndVariance(std::span<const double>(*runs[r])).mean;
        for (double& v : *runs[r]) {
            v -= mean;
            ss[r] += v * v;
        }
    }
    // The negated comparison also stops NaN samples here, before they reach the division.
    if (!(ss[0] > 0.0) || !(ss[1] > 0.0)) {
        message = "Data have zero variance: cannot calculate cross-correlation.";
        return false;
    }
    if (progress) progress->SetText(StrFormat("Calculating cross-correlation coefficients\n%d lags", 2 * L + 1));
    std::vector<double> sums;
    if (!LaggedProductSums(d1.data(), d2.data(), n, L, sums, progress)) {
        message = kCancelled;
        return false;
    }
    // (n + 1) s1 s2 with s^2 = SS / (n - 1).
    const double D = double(n + 1) * std::sqrt(ss[0] * ss[1]) / double(n - 1);
    coefs.resize(sums.size());
    // For a trace of 100 samples with itself, lag 0 comes to 99 / 101, about 0.980.
    for (std::size_t i = 0; i < sums.size(); ++i) coefs[i] = float(sums[i] / D);
    return true;
}

// With n = 100 and a single coefficient of 0.2, q = 100 x 102 x 0.04 / 99, about 4.12, and p is
// about 0.042. Without usable input the defaults q = 0 and p = 1 are returned.
SLjungBox LjungBox(const float* r, int L, std::size_t n)
{
    SLjungBox lb;
    if (L < 1 || n < 2) return lb;
    double sum = 0.0;
    // Stopping below n keeps the divisor n - k at 1 or more.
    for (int k = 1; k <= L && std::size_t(k) < n; ++k)
        sum += double(r[k - 1]) * double(r[k - 1]) / double(n - std::size_t(k));
    lb.q = double(n) * double(n + 2) * sum;
    // A NaN coefficient ends up in q, and boost's default error policy would throw on it.
    if (!std::isfinite(lb.q)) {
        lb.p = std::numeric_limits<double>::quiet_NaN();
        return lb;
    }
    // The complement computes the upper tail directly; 1 - cdf would round very small
    // probabilities to 0.
    lb.p = boost::math::cdf(boost::math::complement(boost::math::chi_squared(double(L)), lb.q));
    return lb;
}

// Two-sided, hence p / 2 in each tail: p = 0.05 with n = 400 and c = 1 gives 1.96 / 20, about
// 0.098.
double CorrConfidenceLimit(double p, std::size_t n, double c)
{
    if (!(p > 0.0 && p < 1.0) || n == 0) return std::numeric_limits<double>::quiet_NaN();
    const double z = boost::math::quantile(boost::math::normal(0.0, 1.0), 1.0 - p / 2.0);
    return c * z / std::sqrt(double(n));
}

// Two traces with r = 0.5 give sqrt(1.25 / 0.75), about 1.29; opposite signs, 0.5 and -0.5, give
// about 0.77 and so narrow the limits.
double CrossCorrCorrection(double r1, double r2)
{
    const double rr = r1 * r2;
    // At a product of 1 the denominator vanishes and above it the root would be of a negative
    // number; NaN also lands here.
    if (!(rr < 1.0)) return std::numeric_limits<double>::infinity();
    return std::sqrt((1.0 + rr) / (1.0 - rr));
}
