#pragma once
// The numbers behind the density plot and the two-dimensional raster of a scope view's sweeps:
// how many sweep samples fall into each (sample, value-pixel) cell, the grey or colour level of a
// cell, and the tables as text.
#include <string>
#include <vector>

#include "numerics/SharedMatrix.h"

// Counts: one row per sample, one column per pixel of plot height. Sample j of every sweep adds one
// to (j, RoundFloatToInt((value - axisMin) x p)) with p = height / (axisMax - axisMin), when that
// bin lies in 0 .. height - 1; values outside the displayed range are not counted. Sweeps shorter
// than samples count what they hold; NaN values are not counted.
CSharedIntMatrix CountDensity(const std::vector<std::vector<float>>& sweeps, int samples, double axisMin,
                              double axisMax, int height);

// Level 0..255 of a count: RoundFloatToInt(count x 255 / largest); every level is 0 when largest is 0.
int DensityLevel(int count, int largest, bool inverted);

// The count table as text: "\t", each sample's time "%.2lf\t" (j x interval), "\n"; then for each
// bin from the top down "%f\t" with axisMin + bin / p and "%d\t" per sample, "\n".
std::string DensityAsText(const CSharedIntMatrix& counts, double interval, double axisMin, double axisMax, int height);

// The raster cell level of value v: RoundFloatToInt((v - threshold) x 255 / (saturation - threshold))
// held to 0..255 (a zero span gives 0), mirrored when inverted.
int RasterCellLevel(float v, float threshold, float saturation, bool inverted);
// "%d sweeps shown in %d rows." (+ " MISSING SWEEPS." when rows < sweeps), and the same for values.
std::string RasterSweepLabel(int sweeps, int rows);
std::string RasterValueLabel(int values, int columns);
// The sweeps as text: one line per sweep, each value "%f\t", "\n".
std::string SweepsAsText(const std::vector<std::vector<float>>& sweeps);
