#pragma once
// Uniform Catmull-Rom spline through points with increasing x: each segment is the cubic through
// its two end points whose tangents come from the neighbouring points. Outside the points it
// continues along the straight line through the two end points.
#include <vector>

namespace numerics {

class CatmullRomSpline {
public:
    // Throws std::invalid_argument when the sizes differ or there are fewer than four points.
    void SetPoints(const std::vector<double>& x, const std::vector<double>& y);
    // Throws std::runtime_error when fewer than four points are set.
    double Evaluate(double v) const;

private:
    std::vector<double> x, y;
};

}  // namespace numerics
