/*
 * Finds the mean in a first pass and the sample variance from the deviations in a second.
 */
#include "numerics/MeanAndVariance.h"

namespace numerics {

void MeanAndVarianceDouble(const double* data, unsigned n, double& mean, double& variance)
{
    mean = 0.0;
    variance = 0.0;
    if (n == 0)
        return;
    double sum = 0.0;
    for (unsigned i = 0; i < n; ++i)
        sum += data[i];
    mean = sum / n;
    if (n == 1)
        return;
    double dev = 0.0, dev2 = 0.0;
    for (unsigned i = 0; i < n; ++i) {
        const double d = data[i] - mean;
        dev += d;
        dev2 += d * d;
    }
    // Exactly computed, dev would be 0; its term takes out the rounding error left in mean.
    variance = (dev2 - dev * dev / n) / (n - 1);
}

}  // namespace numerics
