/*
 * Turns equally spaced samples into slopes, the valarray form sizing its output and handing the
 * work to the pointer form.
 */
#include "numerics/FivePointDerivative.h"

namespace numerics {

// x and d must not overlap: a slot written as a slope is read again as a neighbour's sample.
void FivePointDerivative(const float* x, float* d, int n, float dt)
{
    if (n <= 0) return;
    if (n == 1) {
        d[0] = 0.0f;
        return;
    }
    // With n = 2 the loop is empty and both slopes are the same difference.
    if (n < 5) {
        d[0] = (x[1] - x[0]) / dt;
        for (int i = 1; i < n - 1; ++i) d[i] = (x[i + 1] - x[i - 1]) / (2.0f * dt);
        d[n - 1] = (x[n - 1] - x[n - 2]) / dt;
        return;
    }
    const float k = 12.0f * dt;
    for (int i = 2; i < n - 2; ++i) d[i] = (x[i - 2] - 8.0f * x[i - 1] + 8.0f * x[i + 1] - x[i + 2]) / k;
    d[0] = (x[1] - x[0]) / dt;
    d[1] = (x[2] - x[1]) / dt;
    d[n - 2] = (x[n - 2] - x[n - 3]) / dt;
    d[n - 1] = (x[n - 1] - x[n - 2]) / dt;
}

void FivePointDerivative(const std::valarray<float>& values, std::valarray<float>& slopes, float dt)
{
    if (slopes.size() != values.size()) slopes.resize(values.size());
    FivePointDerivative(std::begin(values), std::begin(slopes), int(values.size()), dt);
}

}  // namespace numerics
