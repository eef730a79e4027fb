#pragma once

namespace numerics {

// Mean and sample variance by two passes with the round-off correction:
// variance = (sum (x - mean)^2 - (sum (x - mean))^2 / n) / (n - 1); 0 for one value.
// No values give mean and variance 0.
void MeanAndVarianceDouble(const double* data, unsigned n, double& mean, double& variance);

}  // namespace numerics
