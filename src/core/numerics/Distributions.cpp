#include "numerics/Distributions.h"

#include <algorithm>
#include <boost/math/distributions/exponential.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/poisson.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <vector>

#include "numerics/Allocators.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace numerics {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = 3.141592653589793;
const int kMaxIterations = 100;
const double kEps = 3.0e-7;

// Bisection on u = 1/(1 + t) in (0, 1); tail(t) falls as t grows.
template <class Tail>
double InverseByBisection(double p, Tail tail)
{
    double u = 0.5;
    double step = 0.5;
    double t = 0.0;
    while (step > 1e-6) {
        t = 1.0 / u - 1.0;
        step /= 2.0;
        if (tail(t) > p)
            u -= step;
        else
            u += step;
    }
    return t;
}

void CheckLengths(std::span<const double> weights, std::span<const double> a, std::span<const double> b)
{
    if (a.size() < weights.size() || b.size() < weights.size())
        throw CNumericError("The mixture's weights, means and standard deviations differ in number");
}

double ReportDistributionError(const std::exception& e)
{
    Host().Trace(StrFormat("Message from std::(boost?\?) thrown exception was:\n%s", e.what()));
    return 0.0;
}

// Sum over the components of weight x (CDF(hi) - CDF(lo)), the distribution of component i made by
// makeDist(i); 0 when the library refuses a distribution. A bin in the upper half takes the
// difference of the upper tails, which does not cancel to 0 far out as that of the CDFs does.
template <class MakeDist>
double MixtureCdfSum(double lo, double hi, std::span<const double> weights, MakeDist makeDist)
{
    try {
        double sum = 0.0;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            const auto dist = makeDist(i);
            const double below = boost::math::cdf(dist, lo);
            sum += weights[i] * (below > 0.5 ? boost::math::cdf(boost::math::complement(dist, lo)) -
                                                   boost::math::cdf(boost::math::complement(dist, hi))
                                             : boost::math::cdf(dist, hi) - below);
        }
        return sum;
    } catch (const std::exception& e) {
        return ReportDistributionError(e);
    }
}

}  // namespace

double gammln(double xx)
{
    static const double cof[6] = {76.18009172947146,     -86.50532032941677,
                                  24.01409824083091,     -1.231739572450155,
                                  0.1208650973866179e-2, -0.5395239384953e-5};
    double y = xx;
    const double x = xx;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (double c : cof) ser += c / ++y;
    return -tmp + std::log(2.5066282746310005 * ser / x);
}

bool GSER(double& gamser, double a, double x, double& gln)
{
    gln = gammln(a);
    if (!(x > 0.0)) {   // also NaN
        gamser = 0.0;
        return true;
    }
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    for (int n = 1; n <= kMaxIterations; ++n) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * kEps) {
            gamser = sum * std::exp(-x + a * std::log(x) - gln);
            return true;
        }
    }
    Host().Trace("a too large, ITMAX too small in routine GSER\n");
    gamser = kNaN;
    return false;
}

bool GCF(double& gammcf, double a, double x, double& gln, std::string* error)
{
    gln = gammln(a);
    double gold = 0.0;
    double fac = 1.0;
    double b1 = 1.0;
    double b0 = 0.0;
    double a0 = 1.0;
    double a1 = x;
    for (int n = 1; n <= kMaxIterations; ++n) {
        const double an = n;
        const double ana = an - a;
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        const double anf = an * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0.0) {
            fac = 1.0 / a1;
            const double g = b1 * fac;
            if (std::fabs((g - gold) / g) < kEps) {
                gammcf = std::exp(-x + a * std::log(x) - gln) * g;
                return true;
            }
            gold = g;
        }
    }
    if (error) *error = "Failed to converge in routine GCF";
    gammcf = kNaN;
    return false;
}

double gammq(double a, double x, std::string* error)
{
    double gln = 0.0;
    if (x < a + 1.0) {
        double p = 0.0;
        GSER(p, a, x, gln);
        return 1.0 - p;
    }
    double q = 0.0;
    GCF(q, a, x, gln, error);
    return q;
}

float BETACF(float a, float b, float x, std::string* error)
{
    const float qab = a + b;
    const float qap = a + 1.0f;
    const float qam = a - 1.0f;
    float bz = 1.0f - qab * x / qap;
    float bm = 1.0f, az = 1.0f, am = 1.0f;
    for (int m = 1; m <= kMaxIterations; ++m) {
        const float em = static_cast<float>(m);
        const float tem = em + em;
        // Even step.
        float d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const float ap = az + d * am;
        const float bp = bz + d * bm;
        // Odd step.
        d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
        const float app = ap + d * az;
        const float bpp = bp + d * bz;
        const float aold = az;
        // Renormalise.
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0f;
        if (std::fabs(az - aold) < kEps * std::fabs(az)) return az;
    }
    if (error) *error = "a or b too big, or ITMAX too small in BETACF";
    return 0.0f;
}

float BETAI(float a, float b, float x, std::string* error)
{
    if (x < 0.0f || x > 1.0f) {
        if (error) *error = "Bad x in routine BETAI";
        return 0.5f;
    }
    float bt = 0.0f;
    if (x != 0.0f && x != 1.0f)
        bt = static_cast<float>(std::exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) +
                                         b * std::log(1.0 - x)));
    if (x < (a + 1.0f) / (a + b + 2.0f)) return bt * BETACF(a, b, x, error) / a;
    return 1.0f - bt * BETACF(b, a, 1.0f - x, error) / b;
}

// The upper tails are computed as such, never as 1 minus the lower tail: a p-value far in the tail
// keeps its relative accuracy down to the smallest doubles instead of rounding to 0 or to the
// truncation error of a series.
double ChiSquareQ(double x, int n)
{
    if (x <= 0.0) return 1.0;
    if (n < 1 || std::isnan(x)) return kNaN;
    try {
        return boost::math::gamma_q(n / 2.0, x / 2.0);
    } catch (const std::exception& e) {
        return ReportDistributionError(e);
    }
}

double NormalTwoTail(double z) { return ChiSquareQ(z * z, 1); }

double NormalCDF(double z)
{
    if (z < -6.0) return 0.0;
    if (z < 0.0) return ChiSquareQ(z * z, 1) / 2.0;
    if (z > 6.0) return 1.0;
    return 1.0 - ChiSquareQ(z * z, 1) / 2.0;
}

double StudentT(double t, int n)
{
    t = std::fabs(t);
    if (t == 0.0) return 1.0;
    if (n < 1 || std::isnan(t)) return kNaN;
    try {
        return 2.0 * boost::math::cdf(boost::math::complement(boost::math::students_t(double(n)), t));
    } catch (const std::exception& e) {
        return ReportDistributionError(e);
    }
}

double FisherF(double f, int df1, int df2)
{
    if (f <= 0.0) return 1.0;
    if (df1 < 1 || df2 < 1 || std::isnan(f)) return kNaN;
    try {
        return boost::math::cdf(boost::math::complement(boost::math::fisher_f(double(df1), double(df2)), f));
    } catch (const std::exception& e) {
        return ReportDistributionError(e);
    }
}

double InverseNormalTwoTail(double p)
{
    return InverseByBisection(p, [](double t) { return NormalTwoTail(t); });
}

double InverseChiSquareQ(double p, int n)
{
    return InverseByBisection(p, [n](double t) { return ChiSquareQ(t, n); });
}

double InverseStudentT(double p, int n)
{
    return InverseByBisection(p, [n](double t) { return StudentT(t, n); });
}

double InverseFisherF(double p, int df1, int df2)
{
    return InverseByBisection(p, [df1, df2](double t) { return FisherF(t, df1, df2); });
}

unsigned BinomialCoefficient(unsigned n, int k)
{
    if (k < 0 || static_cast<unsigned>(k) > n) return 0;
    // r (r * (n - i + 1) / i) stays exact: r is C(n, i - 1) and each division is exact. The
    // shorter side of the symmetry keeps the intermediates small.
    const std::uint64_t kk = std::min<std::uint64_t>(static_cast<unsigned>(k), n - static_cast<unsigned>(k));
    std::uint64_t r = 1;
    for (std::uint64_t i = 1; i <= kk; ++i) {
        r = r * (n - i + 1) / i;
        if (r > 0xFFFFFFFFu)
            throw CNumericError(StrFormat("The binomial coefficient C(%u, %d) does not fit in 32 bits", n, k));
    }
    return static_cast<unsigned>(r);
}

namespace {

// ln Q(z), Q the upper tail of the standard normal. erfc keeps its relative accuracy out to where it
// underflows (z near 37.5); beyond 35 the asymptotic series phi(z)/z (1 - 1/z^2 + 3/z^4 - 15/z^6 +
// 105/z^8) is good to 1e-12.
double LogNormalUpperTail(double z)
{
    if (z < 35.0) return std::log(0.5 * std::erfc(z / std::sqrt(2.0)));
    const double r = 1.0 / (z * z);
    return -0.5 * z * z - std::log(z * std::sqrt(2.0 * kPi)) +
           std::log1p(r * (-1.0 + r * (3.0 + r * (-15.0 + r * 105.0))));
}

// ln(exp(a) - exp(b)) for a >= b.
double LogDiffExp(double a, double b)
{
    if (b == -std::numeric_limits<double>::infinity()) return a;
    return a + std::log1p(-std::exp(b - a));
}

// ln of the standard normal's probability of [zlo, zhi]. A bin on one side of the mean is the
// difference of the two tails on that side, which stay apart however far out the bin lies (the
// difference of the two CDFs there is 1 - 1 = 0 in doubles); a bin across the mean adds two parts of
// opposite sign, which cannot cancel.
double LogNormalBinProb(double zlo, double zhi)
{
    if (!(zlo < zhi)) return zlo == zhi ? -std::numeric_limits<double>::infinity() : std::nan("");
    if (zlo >= 0.0) return LogDiffExp(LogNormalUpperTail(zlo), LogNormalUpperTail(zhi));
    if (zhi <= 0.0) return LogDiffExp(LogNormalUpperTail(-zhi), LogNormalUpperTail(-zlo));
    return std::log(0.5 * (std::erf(zhi / std::sqrt(2.0)) - std::erf(zlo / std::sqrt(2.0))));
}

}   // namespace

double GaussMixtureBinLogProb(double lo, double hi, std::span<const double> weights, std::span<const double> means,
                              std::span<const double> sds)
{
    CheckLengths(weights, means, sds);
    // log-sum-exp over the components, scaled by the largest term.
    std::vector<double> terms;
    terms.reserve(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (!(weights[i] >= 0.0) || !(sds[i] > 0.0)) return std::nan("");
        if (weights[i] == 0.0) continue;
        terms.push_back(std::log(weights[i]) + LogNormalBinProb((lo - means[i]) / sds[i], (hi - means[i]) / sds[i]));
    }
    double top = -std::numeric_limits<double>::infinity();
    for (double t : terms) top = std::max(top, t);
    if (!std::isfinite(top)) return top;   // no probability at all, or a NaN
    double sum = 0.0;
    for (double t : terms) sum += std::exp(t - top);
    return top + std::log(sum);
}

double GaussMixtureBinProb(double lo, double hi, std::span<const double> weights,
                           std::span<const double> means, std::span<const double> sds)
{
    CheckLengths(weights, means, sds);
    double sum = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] == 0.0) continue;
        if (!(sds[i] > 0.0)) return ReportDistributionError(std::domain_error("The standard deviation must be > 0"));
        sum += weights[i] * std::exp(LogNormalBinProb((lo - means[i]) / sds[i], (hi - means[i]) / sds[i]));
    }
    return sum;
}

double GammaMixtureBinProb(double lo, double hi, std::span<const double> weights,
                           std::span<const double> means, std::span<const double> sds)
{
    CheckLengths(weights, means, sds);
    return MixtureCdfSum(lo, hi, weights, [&](std::size_t i) {
        const double shape = means[i] * means[i] / (sds[i] * sds[i]);
        return boost::math::gamma_distribution<double>(shape, means[i] / shape);
    });
}

double ExponentialMixtureBinProb(double lo, double hi, std::span<const double> weights,
                                 std::span<const double> means)
{
    CheckLengths(weights, means, means);
    // The distributions have no mass below 0: a bound below it is taken at 0.
    return MixtureCdfSum(std::max(lo, 0.0), std::max(hi, 0.0), weights,
                         [&](std::size_t i) { return boost::math::exponential_distribution<double>(1.0 / means[i]); });
}

double PoissonMixtureBinProb(double lo, double hi, std::span<const double> weights,
                             std::span<const double> means)
{
    CheckLengths(weights, means, means);
    const int l = RoundToInt(lo);
    const int h = RoundToInt(hi);
    try {
        double sum = 0.0;
        for (std::size_t c = 0; c < weights.size(); ++c) {
            if (weights[c] == 0.0) continue;
            const boost::math::poisson_distribution<double> dist(means[c]);
            double part = 0.0;
            for (long long i = l; i <= h; ++i) part += boost::math::pdf(dist, static_cast<double>(i));
            sum += weights[c] * part;
        }
        return sum;
    } catch (const std::exception& e) {
        return ReportDistributionError(e);
    }
}

}  // namespace numerics
