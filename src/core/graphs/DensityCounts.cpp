/*
 * Counts sweep samples on a grid of sample number by value bin, scales counts or raw values to
 * levels of 0 to 255, and writes labels and tables. CountDensity makes samples the rows and bins
 * the columns, the layout DensityAsText reads; both need the same axis limits and height for the
 * printed values to match the bins. The largest count for DensityLevel comes from the caller.
 */
#include "graphs/DensityCounts.h"

#include <algorithm>
#include <cmath>

#include "app/NumberText.h"
#include "numerics/Rounding.h"

using numerics::RoundFloatToInt;

CSharedIntMatrix CountDensity(const std::vector<std::vector<float>>& sweeps, int samples, double axisMin,
                              double axisMax, int height)
{
    // Negative sizes become 0 before the unsigned cast, which would turn -1 into a huge dimension.
    samples = std::max(samples, 0);
    height = std::max(height, 0);
    CSharedIntMatrix counts(std::uint32_t(samples), std::uint32_t(height), 0);
    // The negated comparison also catches NaN limits; the matrix then keeps its full size with
    // zero counts.
    if (samples == 0 || height == 0 || !(axisMax > axisMin)) return counts;
    const float p = float(height / (axisMax - axisMin));
    const float lo = float(axisMin);
    for (const std::vector<float>& sweep : sweeps) {
        const int n = std::min(samples, int(sweep.size()));
        for (int j = 0; j < n; ++j) {
            const float v = sweep[std::size_t(j)];
            if (std::isnan(v)) continue;
            // For an axis of -50 to 50 and height 200, p is 2 and the value 10 falls in bin 120.
            // Rounding centres a bin on axisMin + bin / p, so a value at axisMax gives bin 200 and
            // is not counted.
            const int bin = RoundFloatToInt((v - lo) * p);
            if (bin >= 0 && bin < height) counts[std::uint32_t(j)][std::uint32_t(bin)] += 1;
        }
    }
    return counts;
}

int DensityLevel(int count, int largest, bool inverted)
{
    // With largest 0 the level is 0 before inversion, so an inverted empty plot is 255 throughout.
    int level = largest > 0 ? std::clamp(RoundFloatToInt(float(count) * (255.0f / float(largest))), 0, 255) : 0;
    return inverted ? 255 - level : level;
}

std::string DensityAsText(const CSharedIntMatrix& counts, double interval, double axisMin, double axisMax, int height)
{
    std::string s = "\t";
    const std::uint32_t samples = counts.GetNumRows();
    for (std::uint32_t j = 0; j < samples; ++j) s += FormatCLocale("%.2lf\t", double(j) * interval);
    s += "\n";
    const double p = height / (axisMax - axisMin);
    // The top bin comes first so that the text has the plot's orientation; the minimum keeps the
    // index inside the matrix when height exceeds its columns.
    for (int bin = std::min(height, int(counts.GetNumCols())) - 1; bin >= 0; --bin) {
        s += FormatCLocale("%f\t", axisMin + bin / p);
        for (std::uint32_t j = 0; j < samples; ++j) s += FormatCLocale("%d\t", int(counts.At(j, std::uint32_t(bin))));
        s += "\n";
    }
    return s;
}

int RasterCellLevel(float v, float threshold, float saturation, bool inverted)
{
    // The saturation may lie below the threshold: with threshold 10 and saturation 5, the value 5
    // gives 255 and 10 gives 0.
    const float q = (v - threshold) * 255.0f / (saturation - threshold);
    int level = std::isfinite(q) ? std::clamp(RoundFloatToInt(q), 0, 255) : 0;
    return inverted ? 255 - level : level;
}

std::string RasterSweepLabel(int sweeps, int rows)
{
    std::string s =
        FormatCLocale(sweeps == 1 ? "%d sweep shown in %d rows." : "%d sweeps shown in %d rows.", sweeps, rows);
    if (rows < sweeps) s += " MISSING SWEEPS.";
    return s;
}

std::string RasterValueLabel(int values, int columns)
{
    std::string s = FormatCLocale("%d vals shown in %d columns.", values, columns);
    if (columns < values) s += " MISSING VALS.";
    return s;
}

std::string SweepsAsText(const std::vector<std::vector<float>>& sweeps)
{
    // Sweeps may differ in length; an empty one gives an empty line.
    std::string s;
    for (const auto& sw : sweeps) {
        for (float v : sw) s += FormatCLocale("%f\t", double(v));
        s += "\n";
    }
    return s;
}
