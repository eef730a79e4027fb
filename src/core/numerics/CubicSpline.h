#pragma once
// Natural cubic spline (second derivative 0 at both ends) through points with increasing x.
// Outside the points it continues as a straight line with the slope at that end.
#include <vector>

namespace numerics {

class CubicSpline {
public:
    // Throws std::invalid_argument when the sizes differ or there are fewer than two points.
    void SetPoints(const std::vector<double>& x, const std::vector<double>& y);
    // Throws std::runtime_error before any points are set.
    double Evaluate(double v) const;

private:
    std::vector<double> x, y;
    std::vector<double> b, c, d;   // segment i: y[i] + b[i]h + c[i]h^2 + d[i]h^3, h = v - x[i]
};

}  // namespace numerics
