/*
 * Copies the points in, then for each abscissa finds its segment by binary search and evaluates
 * one cubic built on the spot from four y values.
 */
#include "numerics/CatmullRomSpline.h"

#include <algorithm>
#include <stdexcept>

#include "numerics/CurveInterpolation.h"

namespace numerics {

void CatmullRomSpline::SetPoints(const std::vector<double>& xs, const std::vector<double>& ys)
{
    if (xs.size() != ys.size() || xs.size() < 4)
        throw std::invalid_argument(
            "CatmullRomSpline: x and y must have the same size and at least four points.");
    x = xs;
    y = ys;
}

double CatmullRomSpline::Evaluate(double v) const
{
    const size_t n = x.size();
    if (n < 4)
        throw std::runtime_error("CatmullRomSpline: Not enough points set.");
    if (v <= x[0])
        return LineYAtX(x[0], y[0], x[1], y[1], v);
    if (v >= x[n - 1])
        return LineYAtX(x[n - 2], y[n - 2], x[n - 1], y[n - 1], v);

    // Here x[0] < v < x[n - 1], so k lies in 1 .. n - 1 and x[i2] is above x[i1].
    const size_t k = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), v) - x.begin());
    const size_t i1 = k - 1;
    // The first segment has no left neighbour and the last no right one; the end point stands in
    // for it.
    const size_t i0 = k == 1 ? 0 : i1 - 1;
    const size_t i2 = std::min(i1 + 1, n - 1);
    const size_t i3 = std::min(i1 + 2, n - 1);
    const double t = (v - x[i1]) / (x[i2] - x[i1]);
    const double p0 = y[i0], p1 = y[i1], p2 = y[i2], p3 = y[i3];
    // For y = 0, 1, 4, 9 at x = 0, 1, 2, 3 and v = 1.5: t = 0.5, a = 0, b = 1, c = 2, result 2.25.
    const double a = -0.5 * p0 + 1.5 * p1 - 1.5 * p2 + 0.5 * p3;
    const double b = p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
    const double c = -0.5 * p0 + 0.5 * p2;
    return ((a * t + b) * t + c) * t + p1;
}

}  // namespace numerics
