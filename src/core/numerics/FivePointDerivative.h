#pragma once
// The time derivative of a sampled series by the five-point central difference
// (x[i-2] - 8 x[i-1] + 8 x[i+1] - x[i+2]) / (12 dt) for points 2 .. n-3; points 0 and 1 take the
// forward and points n-2 and n-1 the backward difference of their neighbours. Series of 2 to 4
// values take plain differences of neighbours throughout; a single value or none gives zeros.
#include <valarray>

namespace numerics {

// slopes takes the length of values; dt is the sample interval (the slopes are per its unit).
void FivePointDerivative(const std::valarray<float>& values, std::valarray<float>& slopes, float dt);
// The same over a run of n values at in, written to out (n slots).
void FivePointDerivative(const float* in, float* out, int n, float dt);

}  // namespace numerics
