/*
 * Computes raster plot layout from the trial count and, for the tick height, the plot height,
 * without shared state.
 */
#include "graphs/RasterLayout.h"

#include <algorithm>
#include <cmath>

#include "numerics/Rounding.h"

std::vector<int> RasterLabelTrials(int n)
{
    std::vector<int> trials;
    if (n <= 0) return trials;
    // For n = 25 the step is 3, so the labels stand at trials 0, 3, ... 24: nine, not ten.
    const int step = numerics::RoundFloatToInt(std::ceil(float(n) / 10.0f));
    for (int i = 0; i < 10; ++i) {
        const int t = i * step + 1;
        if (t > n) break;
        trials.push_back(t - 1);
    }
    return trials;
}

bool RasterTickTrial(int t, int n)
{
    if (n <= 50) return true;
    if (n <= 200) return t % 4 == 0;
    if (n <= 500) return t % 10 == 0;
    if (n <= 1000) return t % 20 == 0;
    if (n <= 5000) return t % 100 == 0;
    return t % 500 == 0;
}

int RasterTickHeight(int plotHeight, int n)
{
    if (n <= 0) return 2;
    return std::max(2, numerics::RoundToInt(0.8 * double(plotHeight / n)));
}
