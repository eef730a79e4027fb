/*
 * Setting the points solves a tridiagonal system once for the c coefficients and derives b and d
 * from them. Evaluation then only picks a segment and computes its polynomial, so the points must
 * be set first. Since the interval widths are divisors, x must be strictly increasing.
 */
#include "numerics/CubicSpline.h"

#include <algorithm>
#include <stdexcept>

namespace numerics {

void CubicSpline::SetPoints(const std::vector<double>& xs, const std::vector<double>& ys)
{
    if (xs.size() != ys.size() || xs.size() < 2)
        throw std::invalid_argument("CubicSpline: x and y must have the same size and at least two points.");
    x = xs;
    y = ys;
    const size_t n = x.size();
    std::vector<double> h(n - 1), alpha(n, 0.0), l(n), mu(n), z(n);
    for (size_t i = 0; i + 1 < n; ++i)
        h[i] = x[i + 1] - x[i];
    for (size_t i = 1; i + 1 < n; ++i)
        alpha[i] = 3.0 / h[i] * (y[i + 1] - y[i]) - 3.0 / h[i - 1] * (y[i] - y[i - 1]);

    // This row forces c[0] = 0; the loop then eliminates downwards, each row using mu and z of the
    // row above.
    l[0] = 1.0;
    mu[0] = 0.0;
    z[0] = 0.0;
    for (size_t i = 1; i + 1 < n; ++i) {
        l[i] = 2.0 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l[i];
        z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
    }
    l[n - 1] = 1.0;
    z[n - 1] = 0.0;

    b.assign(n - 1, 0.0);
    c.assign(n, 0.0);
    d.assign(n - 1, 0.0);
    c[n - 1] = 0.0;
    // Runs from the last segment to the first because c[j] needs c[j + 1]. Points (0,0), (1,1),
    // (2,0) give c = 0, -1.5, 0, b = 1.5, 0 and d = -0.5, 0.5.
    for (size_t j = n - 1; j-- > 0;) {
        c[j] = z[j] - mu[j] * c[j + 1];
        b[j] = (y[j + 1] - y[j]) / h[j] - h[j] * (c[j + 1] + 2.0 * c[j]) / 3.0;
        d[j] = (c[j + 1] - c[j]) / (3.0 * h[j]);
    }
}

double CubicSpline::Evaluate(double v) const
{
    if (x.empty())
        throw std::runtime_error("CubicSpline: No data set.");
    const size_t n = x.size();
    if (v < x[0])
        return y[0] + b[0] * (v - x[0]);
    if (v >= x[n - 1]) {
        const double h = x[n - 1] - x[n - 2];
        // The last cubic's derivative at its right end; b[n - 2] is the slope at its left end.
        const double slope = b[n - 2] + 2.0 * c[n - 2] * h + 3.0 * d[n - 2] * h * h;
        return y[n - 1] + slope * (v - x[n - 1]);
    }
    const size_t above = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), v) - x.begin());
    const size_t i = above > 0 ? above - 1 : 0;
    const double h = v - x[i];
    return y[i] + h * (b[i] + h * (c[i] + h * d[i]));
}

}  // namespace numerics
