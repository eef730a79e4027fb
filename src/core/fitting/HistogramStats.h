#pragma once
// Statistics of the values behind a histogram: the bin number by Knuth's Bayesian rule, the
// circular statistics of phases, and the texts of the general histogram's statistics box. Numbers
// are read and written in the C locale.
#include <string>
#include <vector>

// Knuth's rule: for m = 1..maxBins bins of equal width over [min, max + |max| / 1000) the log
// posterior n ln m + lnG(m/2) - lnG(n + m/2) - m lnG(1/2) + sum lnG(count + 1/2). logPosterior gets
// one entry per bin number (entry m - 1 for m bins); returns the bin number of the first largest
// entry, entries within rounding (1e-12 relative) of each other counting as equal (1 when
// maxBins < 1 or there are no values). A value that the widening leaves at the upper
// edge (a largest value of 0) is counted in the last bin.
int OptimalHistBinCount(const std::vector<float>& values, int maxBins, std::vector<double>& logPosterior);

// Circular statistics of phases in cycles: mean phase in [0, 1), angular deviation in cycles,
// vector strength R and the Rayleigh test's p. False (nothing set) when R is below 1e-7.
struct SCircularStats {
    float meanPhase = 0.0f;
    float deviation = 0.0f;
    float vectorStrength = 0.0f;
    float p = 0.0f;
};
bool CircularStats(const float* phases, int n, SCircularStats& out);

// One number per piece of text split at "\n": a piece that starts with a number (after white space)
// gives it; anything after it, and pieces without one, are skipped.
std::vector<float> ReadOneNumberPerLine(const std::string& text);

// The statistics box of the general histogram. Raw values inside [xmin, xmax) are taken; below,
// above and inside are the histogram's own counters.
std::string HistDescriptiveStatsText(const std::vector<float>& raw, double xmin, double xmax, int below, int above,
                                     int inside);
// The histogram's range is one cycle: raw values inside [lo, hi) as phases (x - lo) / (hi - lo).
std::string HistCircularStatsText(const std::vector<float>& raw, float lo, float hi);

extern const char* const kGHNoNumbers;        // "Unable to read any numbers from the selected data source."
extern const char* const kGHDropTypeRefused;  // "You can only drop a text file (.txt) onto this dialog."
