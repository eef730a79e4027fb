/*
 * Evaluates curves through tabulated points without keeping any state between calls. The linear
 * routine scans for the interval around the abscissa. The smooth one picks four point indices,
 * bisects for the Bezier parameter whose x matches the abscissa, and takes y at that parameter.
 * The quintic resampler is separate: it works on evenly spaced values and needs no abscissae.
 */
#include "numerics/CurveInterpolation.h"

#include <algorithm>
#include <cmath>

namespace numerics {

double Point2D::Distance(const Point2D& a, const Point2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Needs x0 != x1; v may lie outside the two points, which is how callers extrapolate.
double LineYAtX(double x0, double y0, double x1, double y1, double v)
{
    return y0 + (y1 - y0) * (v - x0) / (x1 - x0);
}

double LineXAtY(double x0, double y0, double x1, double y1, double v)
{
    return x0 + (x1 - x0) * (v - y0) / (y1 - y0);
}

double InitialSlope(const std::vector<double>& x, const std::vector<double>& y)
{
    if (x.size() < 2 || x.size() != y.size())
        return 0.0;
    return (y[1] - y[0]) / (x[1] - x[0]);
}

double LinearInterpolate(const std::vector<double>& x, const std::vector<double>& y, double v)
{
    // With sizes that differ, the surplus entries of the longer vector are ignored.
    const size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return 0.0;
    if (n == 1)   // no line to extend: the one value holds everywhere
        return y[0];
    if (v < x[0])
        return LineYAtX(x[0], y[0], x[1], y[1], v);
    if (v > x[n - 1])
        return LineYAtX(x[n - 2], y[n - 2], x[n - 1], y[n - 1], v);
    for (size_t i = 0; i + 1 < n; ++i)
        if (x[i] <= v && v <= x[i + 1])
            return y[i] + (y[i + 1] - y[i]) * (v - x[i]) / (x[i + 1] - x[i]);
    // Reached when no interval holds v, as with a NaN.
    return 0.0;
}

Point2D SmoothCurvePoint(const std::vector<double>& x, const std::vector<double>& y, size_t i0,
                         size_t i1, size_t i2, size_t i3, double t)
{
    const Point2D p0{x[i0], y[i0]}, p1{x[i1], y[i1]}, p2{x[i2], y[i2]}, p3{x[i3], y[i3]};
    const double d12 = Point2D::Distance(p1, p2);
    const double d02 = Point2D::Distance(p0, p2);
    const double d13 = Point2D::Distance(p1, p3);
    // Half the chord from p1 to p2 is the limit against which the two control handles are
    // measured.
    const double h = d12 / 2.0;

    double f1, f2;
    if (h > d02 / 6.0 && h > d13 / 6.0) {
        // At an end the neighbour coincides with the segment's own point, so the difference below
        // spans one interval instead of two; a third of it matches a sixth of the usual span.
        f1 = i0 == i1 ? 1.0 / 3.0 : 1.0 / 6.0;
        f2 = i2 == i3 ? 1.0 / 3.0 : 1.0 / 6.0;
    } else if (d02 / 6.0 >= h && d13 / 6.0 >= h) {
        // A far neighbour would make the handle too long, so it is cut to half the chord: with d12
        // = 1 and d02 = 12, a sixth would be 2, while f1 = 0.5 / 12 gives 0.5.
        f1 = h / d02;
        f2 = h / d13;
    } else if (d02 / 6.0 >= h) {
        // When only one side is too long, its factor is used for both handles.
        f1 = f2 = h / d02;
    } else {
        f1 = f2 = h / d13;
    }
    const Point2D c1 = p1 + (p2 - p0) * f1;
    const Point2D c2 = p2 + (p1 - p3) * f2;
    const double s = 1.0 - t;
    return p1 * (s * s * s) + c1 * (3.0 * t * s * s) + c2 * (3.0 * t * t * s) + p2 * (t * t * t);
}

double SmoothCurveParameter(const std::vector<double>& x, const std::vector<double>& y, size_t i0,
                            size_t i1, size_t i2, size_t i3, double target, double tolerance,
                            int maxSteps)
{
    double lo = 0.0, hi = 1.0;
    // The x values at both ends tell whether x rises or falls with t, which decides the half to
    // keep. The search relies on x running in one direction along the segment.
    const double x0 = SmoothCurvePoint(x, y, i0, i1, i2, i3, 0.0).x;
    const double x1 = SmoothCurvePoint(x, y, i0, i1, i2, i3, 1.0).x;
    for (int step = 0; step < maxSteps; ++step) {
        const double mid = (lo + hi) / 2.0;
        const double xm = SmoothCurvePoint(x, y, i0, i1, i2, i3, mid).x;
        // The tolerance is an absolute distance in x, not in t.
        if (std::abs(xm - target) < tolerance)
            return mid;
        if ((x1 > x0 && target > xm) || (x0 > x1 && xm > target))
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

double SmoothCurveValue(const std::vector<double>& x, const std::vector<double>& y, double v)
{
    const size_t n = x.size();
    if (n < 4 || y.empty() || y.size() != n)
        return 0.0;

    if (v < x[0]) {
        // The end slope is approximated by the chord over the first hundredth of the segment's
        // parameter range; the line itself starts at the exact end point.
        const Point2D a = SmoothCurvePoint(x, y, 0, 0, 1, 2, 0.0);
        const Point2D b = SmoothCurvePoint(x, y, 0, 0, 1, 2, 0.01);
        return y[0] + (v - x[0]) * (b.y - a.y) / (b.x - a.x);
    }
    if (v > x[n - 1]) {
        const Point2D a = SmoothCurvePoint(x, y, n - 3, n - 2, n - 1, n - 1, 0.99);
        const Point2D b = SmoothCurvePoint(x, y, n - 3, n - 2, n - 1, n - 1, 1.0);
        return y[n - 1] + (v - x[n - 1]) * (b.y - a.y) / (b.x - a.x);
    }

    size_t s[4];
    // The half-open tests leave x[1] and x[n - 2] to the interior search, whose intervals include
    // both ends. With n = 4 that search has the single candidate i = 1.
    if (x[0] <= v && v < x[1]) {
        s[0] = 0, s[1] = 0, s[2] = 1, s[3] = 2;
    } else if (x[n - 2] < v && v <= x[n - 1]) {
        s[0] = n - 3, s[1] = n - 2, s[2] = n - 1, s[3] = n - 1;
    } else {
        size_t i = 1;
        while (i <= n - 3 && !(x[i] <= v && v <= x[i + 1]))
            ++i;
        if (i > n - 3)
            return 0.0;
        s[0] = i - 1, s[1] = i, s[2] = i + 1, s[3] = i + 2;
    }
    const double t = SmoothCurveParameter(x, y, s[0], s[1], s[2], s[3], v, 1e-8, 100);
    return SmoothCurvePoint(x, y, s[0], s[1], s[2], s[3], t).y;
}

// At t = 0 the slope is (p2 - p0) / 2 and the second derivative p0 - 2 p1 + p2; at t = 1 they are
// the same expressions shifted by one point. Adjacent intervals therefore join with equal value,
// slope and curvature.
float QuinticKernel(float t, float p0, float p1, float p2, float p3)
{
    return p1 + 0.5f * t *
                    ((p2 - p0) +
                     t * ((p0 - 2.0f * p1 + p2) +
                          t * (9.0f * (p2 - p1) + 3.0f * (p0 - p3) +
                               t * (15.0f * (p1 - p2) + 5.0f * (p3 - p0) +
                                    t * (6.0f * (p2 - p1) + 2.0f * (p0 - p3))))));
}

std::vector<float> QuinticResample(const std::vector<float>& in, int m)
{
    if (in.size() < 4 || m < 1)
        return {};
    // Each interval needs a neighbour on both sides, so the first and last are dropped. Six values
    // with m = 4 give 3 * 4 = 12 results, ending a quarter step before in[4].
    const size_t segments = in.size() - 3;
    std::vector<float> out(segments * static_cast<size_t>(m));
    for (size_t i = 0; i < segments; ++i) {
        out[i * m] = in[i + 1];
        for (int k = 1; k < m; ++k)
            out[i * m + k] = QuinticKernel(static_cast<float>(k) / static_cast<float>(m), in[i],
                                           in[i + 1], in[i + 2], in[i + 3]);
    }
    return out;
}

}  // namespace numerics
