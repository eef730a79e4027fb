#pragma once
// Helpers of the routines that bring new data into a file (paste, sparse paste, computed traces),
// shared with the commands that make a new file from the clipboard.
#include <memory>
#include <string>
#include <vector>

class CArchive;

// The first limit white-space-separated numbers of text, each its token's longest numeric prefix
// (0 when it has none) in the C locale, narrowed to float.
std::vector<float> ParsePastedNumbers(const std::string& text, int limit);

// A flat range (max and min closer than 1e-7) opened up: 0.1 / -0.1 around 0, else max grows and
// min shrinks by their absolute values / divisor.
void WidenFlatRange(float& maximum, float& minimum, float divisor);

// The value at t of a series of fixed points (times strictly increasing) by one of the gap-fill
// methods: 1 linear, 2 natural cubic spline, 3 Catmull-Rom spline, 4 modified Akima (Boost), 5
// third-order Bezier spline, 6 PCHIP (Boost). Outside the points: linear the lines through the two
// end points; cubic, Catmull-Rom and Bezier their own continuation; Akima and PCHIP straight lines
// with the interpolator's end slopes. Any other method gives 0.
class CSparseInterpolator {
public:
    // Throws std::invalid_argument or std::domain_error when the method needs more points than given
    // (2 for linear and cubic, 4 for the others).
    CSparseInterpolator(int method, const std::vector<double>& x, const std::vector<double>& y);
    ~CSparseInterpolator();
    CSparseInterpolator(const CSparseInterpolator&) = delete;
    CSparseInterpolator& operator=(const CSparseInterpolator&) = delete;

    double ValueAt(double t) const;
    // The fewest points the method can use.
    static int MinimumPoints(int method);

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
};

// The run list of one trace of n samples holding the points at the sample positions (ascending),
// filled by method (0: only the points' samples are valid); returns the number of samples to write.
int BuildSparseSegments(std::vector<int>& segments, const std::vector<int>& positions, int n, int method);

// Writes count samples (f32) of the points filled by method: the values themselves (method 0),
// else the interpolated values from position 0 (extrapolate) or from the first point on. max and
// min are widened by every value written. Returns the number written.
int WriteSparseSamples(CArchive& ar, const std::vector<int>& positions, const std::vector<double>& values, int count,
                       int method, bool extrapolate, float& maximum, float& minimum);

// The sample standard deviation of n values (n - 1 in the denominator; 0 for one value): the mean
// in double, the variance from the deviations narrowed to float.
float SampleSD(const float* values, int n);

// A run list (valid, gap, valid, ...) made length samples long: a gap added or lengthened at the
// end, or whole runs and then part of the last one dropped from the end.
std::vector<int> FitRunsToLength(std::vector<int> runs, int length);
