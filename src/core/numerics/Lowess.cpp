/*
 * Fits polynomials by weighted least squares, then refits them with weights that fall as a point's
 * residual grows. LowessSolve does the solving in a shifted and scaled variable. LowessSmooth
 * slides a window along x and has LowessFitAt fit each position, whose value is the constant term.
 * WeightedPolyFit and RobustPolyFit instead fit the entire input and use PowersOfX to return
 * coefficients in x itself. Nothing is kept between calls.
 */
#include "numerics/Lowess.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/Statistics.h"

namespace numerics {

namespace {

// Weighted least squares of degree d in the variable s = (x - x0) / scale, so that the value at x0
// is the constant term and the normal equations stay well conditioned. Gaussian elimination with
// partial pivoting; a singular system (too few weighted points) gives the lower degree's solution.
std::vector<double> LowessSolve(std::span<const double> x, std::span<const double> y, std::span<const double> w,
                                double x0, double scale, int d)
{
    // Each pass rebuilds the equations for one degree less. At degree 0 the matrix is just the sum
    // of the weights, so the final fallback of 0.0 is reached only when that sum is 0.
    for (; d >= 0; --d) {
        const int m = d + 1;
        std::vector<double> a(std::size_t(m * m), 0.0), b(std::size_t(m), 0.0), powers(std::size_t(2 * d + 1));
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Skipping, rather than multiplying by 0, also keeps a NaN or infinite y at such a
            // point out of the sums.
            if (w[i] == 0.0) continue;
            const double s = (x[i] - x0) / scale;
            double p = 1.0;
            // Entry (r, c) of the matrix sums w * s^(r + c), so degree 2 needs the powers 0 to 4.
            for (int k = 0; k <= 2 * d; ++k, p *= s) powers[std::size_t(k)] = p;
            for (int r = 0; r < m; ++r) {
                b[std::size_t(r)] += w[i] * powers[std::size_t(r)] * y[i];
                for (int c = 0; c < m; ++c) a[std::size_t(r * m + c)] += w[i] * powers[std::size_t(r + c)];
            }
        }
        bool singular = false;
        for (int col = 0; col < m && !singular; ++col) {
            int pivot = col;
            for (int r = col + 1; r < m; ++r)
                if (std::fabs(a[std::size_t(r * m + col)]) > std::fabs(a[std::size_t(pivot * m + col)])) pivot = r;
            // Relative to the sum of the weights (the matrix's first element): the same points
            // weighted at any scale give the same fit.
            if (std::fabs(a[std::size_t(pivot * m + col)]) <= 1e-12 * std::fabs(a[0])) {
                singular = true;
                break;
            }
            if (pivot != col) {
                for (int c = 0; c < m; ++c) std::swap(a[std::size_t(col * m + c)], a[std::size_t(pivot * m + c)]);
                std::swap(b[std::size_t(col)], b[std::size_t(pivot)]);
            }
            for (int r = col + 1; r < m; ++r) {
                const double f = a[std::size_t(r * m + col)] / a[std::size_t(col * m + col)];
                for (int c = col; c < m; ++c) a[std::size_t(r * m + c)] -= f * a[std::size_t(col * m + c)];
                b[std::size_t(r)] -= f * b[std::size_t(col)];
            }
        }
        if (singular) continue;
        std::vector<double> c(static_cast<std::size_t>(m), 0.0);
        // Solves from the last row up, since each row needs the coefficients after its own.
        for (int r = m - 1; r >= 0; --r) {
            double v = b[std::size_t(r)];
            for (int k = r + 1; k < m; ++k) v -= a[std::size_t(r * m + k)] * c[std::size_t(k)];
            c[std::size_t(r)] = v / a[std::size_t(r * m + r)];
        }
        return c;
    }
    return {0.0};
}

// Coefficients in s = (x - centre) / scale as coefficients of powers of x:
// sum_k cs[k] ((x - centre) / scale)^k, term k giving binom(k, j) x^j (-centre)^(k - j) / scale^k.
std::vector<double> PowersOfX(const std::vector<double>& cs, double centre, double scale)
{
    std::vector<double> c(cs.size(), 0.0);
    for (std::size_t k = 0; k < cs.size(); ++k) {
        const double ck = cs[k] / std::pow(scale, double(k));
        double binom = 1.0;
        for (std::size_t j = 0; j <= k; ++j) {
            c[j] += ck * binom * std::pow(-centre, double(k - j));
            // Steps binom(k, j) to binom(k, j + 1); for k = 2 it runs 1, 2, 1. With centre 3 and
            // scale 1, s^2 thus expands to 9 - 6x + x^2.
            binom = binom * double(k - j) / double(j + 1);
        }
    }
    return c;
}

}  // namespace

std::vector<double> TricubeWeights(std::span<const double> x, double x0)
{
    double far = 0.0;
    for (double v : x) far = std::max(far, std::fabs(v - x0));
    std::vector<double> w(x.size(), 1.0);
    // All points lie at x0, so they weigh the same and the division by zero below is avoided.
    if (far == 0.0) return w;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double u = std::fabs(x[i] - x0) / far;
        // The farthest point gets weight 0, and one at half its distance gets 0.875^3, about 0.67.
        const double q = 1.0 - u * u * u;
        w[i] = q * q * q;
    }
    return w;
}

std::vector<double> BisquareWeights(std::span<const double> y, std::span<const double> fit, double t)
{
    std::vector<double> r(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) r[i] = std::fabs(y[i] - fit[i]);
    const double scale = t * MedianOf(std::span<const double>(r));
    std::vector<double> w(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
        // Written as a negation so that a NaN scale takes this branch too. Residuals 0, 0, 0, 5
        // have median 0 and give weights 1, 1, 1, 0.
        if (!(scale > 0.0)) {
            w[i] = r[i] == 0.0 ? 1.0 : 0.0;
            continue;
        }
        // With t = 6 and a median of 1, a residual of 3 gives u = 0.5 and weight 0.5625; from 6
        // upwards the weight is 0.
        const double u = std::min(1.0, r[i] / scale);
        const double q = 1.0 - u * u;
        w[i] = q * q;
    }
    return w;
}

double LowessFitAt(std::span<const double> x, std::span<const double> y, double x0, int d, int rounds, double t)
{
    const std::vector<double> distance = TricubeWeights(x, x0);
    // The largest distance from x0, the same one TricubeWeights divides by, keeps s within -1 to
    // 1. The fallback of 1 covers a window whose points all lie at x0.
    double scale = 0.0;
    for (double v : x) scale = std::max(scale, std::fabs(v - x0));
    if (scale == 0.0) scale = 1.0;
    std::vector<double> c = LowessSolve(x, y, distance, x0, scale, d);
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> fit(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) fit[i] = PolyEval(c, (x[i] - x0) / scale);
        std::vector<double> w = BisquareWeights(y, fit, t);
        // Multiplies the fixed distance weights, not the previous round's product, so a point
        // rejected in one round can regain weight in the next.
        for (std::size_t i = 0; i < w.size(); ++i) w[i] *= distance[i];
        const std::vector<double> next = LowessSolve(x, y, w, x0, scale, d);
        // The change of the fit's coefficients as powers of x, each |new - old| over the new one with
        // its sign: a fit whose coefficients are all negative stops after its first refit.
        const std::vector<double> was = PowersOfX(c, x0, scale), now = PowersOfX(next, x0, scale);
        double change = -std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < now.size(); ++k) {
            // The refit may have ended at a different degree. A coefficient the old fit lacked
            // counts as 0 there, while one that only the old fit had is not compared.
            const double diff = std::fabs(now[k] - (k < was.size() ? was[k] : 0.0));
            // A move from 2.0 to 2.1 gives 0.1 / 2.1, about 0.048, and another round follows. A
            // coefficient that has just become 0 gives infinity, which also forces one.
            change = std::max(change, now[k] != 0.0 ? diff / now[k] : (diff == 0.0 ? 0.0 : HUGE_VAL));
        }
        c = next;
        if (change < 1e-6) break;
    }
    return c.empty() ? 0.0 : c[0];
}

double LowessCentreFit(std::span<const double> x, std::span<const double> y, int d, int rounds, double t)
{
    // An even count takes the upper of the two middle points, index 2 of 4.
    return x.empty() ? 0.0 : LowessFitAt(x, y, x[x.size() / 2], d, rounds, t);
}

std::vector<double> LowessHalfWindowFits(std::span<const double> x, std::span<const double> y, int d, int rounds,
                                         bool atEnd, double t)
{
    const std::size_t h = x.size() / 2;
    std::vector<double> out;
    // Five points give h = 2 and the indices 0, 1 or 3, 4; index 2 belongs to LowessCentreFit. The
    // atEnd indices rely on an odd count.
    for (std::size_t j = 0; j < h; ++j) out.push_back(LowessFitAt(x, y, x[atEnd ? h + 1 + j : j], d, rounds, t));
    return out;
}

std::vector<double> LowessSmooth(std::span<const double> x, std::span<const double> y, int window, int d, int rounds,
                                 double t)
{
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<double> out(n);
    if (n == 0) return out;
    // Raising window to at least 1 before the cast keeps a negative value from becoming a huge
    // unsigned one.
    const std::size_t w = std::clamp<std::size_t>(std::size_t(std::max(window, 1)), 1, n);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= start + w) ++start;   // ties can put the window ahead of i: never wrap
        while (start < n - w && x[i] - x[start] >= x[start + w] - x[i]) ++start;
        out[i] = LowessFitAt(x.subspan(start, w), y.subspan(start, w), x[i], d, rounds, t);
    }
    return out;
}

std::vector<double> WeightedPolyFit(std::span<const double> x, std::span<const double> y, int d,
                                    std::span<const double> w)
{
    const std::size_t n = std::min(x.size(), y.size());
    d = std::max(d, 0);
    // Declared outside the if because w may view it until the solve is done. A weight list shorter
    // than n is replaced as a whole.
    std::vector<double> ones;
    if (w.size() < n) {
        ones.assign(n, 1.0);
        w = ones;
    }
    // Solved in s = (x - centre) / scale for its conditioning, then expanded into powers of x.
    double lo = n ? x[0] : 0.0, hi = lo;
    for (std::size_t i = 0; i < n; ++i) {
        lo = std::min(lo, x[i]);
        hi = std::max(hi, x[i]);
    }
    // Maps the range of x onto -1 to 1: values from 10 to 30 give centre 20 and scale 10. Equal x
    // values use scale 1.
    const double centre = 0.5 * (lo + hi);
    const double scale = hi > lo ? 0.5 * (hi - lo) : 1.0;
    const std::vector<double> cs = LowessSolve(x.first(n), y.first(n), w, centre, scale, d);
    std::vector<double> c = PowersOfX(cs, centre, scale);
    // A solve that fell back to a lower degree returns fewer coefficients; padding keeps the
    // length at d + 1.
    c.resize(std::size_t(d + 1), 0.0);
    return c;
}

double PolyEval(std::span<const double> c, double x)
{
    double v = 0.0;
    // Horner's scheme from the highest power down: coefficients 1, 2, 3 at x = 2 give 3, 8, 17. An
    // empty list gives 0.
    for (std::size_t k = c.size(); k-- > 0;) v = v * x + c[k];
    return v;
}

std::vector<double> RobustPolyFit(std::span<const double> x, std::span<const double> y, std::vector<double>& fit, int d,
                                  int rounds, double t)
{
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<double> c = WeightedPolyFit(x.first(n), y.first(n), d);
    fit.resize(n);
    for (std::size_t i = 0; i < n; ++i) fit[i] = PolyEval(c, x[i]);
    // Every round runs, with no early stop as in LowessFitAt and no distance weights. The weights
    // come from the latest fit, so fit must be refreshed after each solve; with rounds at 0 the
    // unweighted fit stands.
    for (int round = 0; round < rounds; ++round) {
        const std::vector<double> w = BisquareWeights(y.first(n), fit, t);
        c = WeightedPolyFit(x.first(n), y.first(n), d, w);
        for (std::size_t i = 0; i < n; ++i) fit[i] = PolyEval(c, x[i]);
    }
    return c;
}

}  // namespace numerics
