#pragma once
// Interpolation of a value at an abscissa from points (x, y) with increasing x: straight lines,
// a smooth curve of cubic Bezier segments through the points, a quintic four-point resampler and
// straight-line helpers. The abscissae are not checked for order.
#include <cstddef>
#include <vector>

namespace numerics {

struct Point2D {
    double x = 0.0;
    double y = 0.0;

    Point2D operator+(const Point2D& o) const { return {x + o.x, y + o.y}; }
    Point2D operator-(const Point2D& o) const { return {x - o.x, y - o.y}; }
    Point2D operator*(double s) const { return {x * s, y * s}; }
    // Euclidean distance.
    static double Distance(const Point2D& a, const Point2D& b);
};

// Straight line through neighbouring points; before the first and after the last point the line
// through the two end points is extended. 0 when there are no points; a single point gives its y.
double LinearInterpolate(const std::vector<double>& x, const std::vector<double>& y, double v);

// The point at t (0..1) of the Bezier segment from point i1 to point i2, whose control points come
// from the neighbours i0 and i3 (i0 == i1 on the first segment, i2 == i3 on the last).
Point2D SmoothCurvePoint(const std::vector<double>& x, const std::vector<double>& y, size_t i0,
                         size_t i1, size_t i2, size_t i3, double t);
// The t at which that segment's x reaches target, by bisection (within tolerance, or after
// maxSteps halvings).
double SmoothCurveParameter(const std::vector<double>& x, const std::vector<double>& y, size_t i0,
                            size_t i1, size_t i2, size_t i3, double target, double tolerance,
                            int maxSteps);
// The smooth curve's y at v; straight lines with the end slopes outside the points. 0 when there
// are fewer than 4 points or the sizes differ.
double SmoothCurveValue(const std::vector<double>& x, const std::vector<double>& y, double v);

// Quintic four-point kernel between p1 (t = 0) and p2 (t = 1), in single precision.
float QuinticKernel(float t, float p0, float p1, float p2, float p3);
// Resamples in at m points per input interval: (length - 3) * m values starting at in[1].
// Fewer than 4 values or m < 1 give an empty result.
std::vector<float> QuinticResample(const std::vector<float>& in, int m);

// Slope between the first two points; 0 with fewer than two points or sizes that differ.
double InitialSlope(const std::vector<double>& x, const std::vector<double>& y);
// The line through (x0, y0) and (x1, y1): y at x = v, and x at y = v.
double LineYAtX(double x0, double y0, double x1, double y1, double v);
double LineXAtY(double x0, double y0, double x1, double y1, double v);

}  // namespace numerics
