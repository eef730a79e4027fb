#pragma once
// CHistData: the bins of a histogram window and the rules over them, without drawing: binning of
// values into the bins of an x range, counts handed in finished, the x range taken from data, the
// draw styles that map a count to a plotted value (and back, for cursor drops), the y auto-scale
// table, the bar and error-bar geometry, and the bins as text.
//
// Bin i covers [x minimum + i w, x minimum + (i + 1) w), w = (x maximum - x minimum) / bins. A value
// at or above the x maximum is counted above the range, one below the x minimum below it.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <valarray>
#include <vector>

class CHistData {
public:
    // The draw styles.
    enum : int { kCounts = 0, kLog, kPercent, kDensity, kSqrt, kScaled, kSigned };

    CHistData();

    // ---- Bins ----
    // Resizes the three per-bin arrays to n (at least 1), all zero. False when n was the bin number.
    bool SetNumBins(int n);
    int GetNumBins() const { return int(m_Counts.size()); }
    // Total, counts below and above, and every count to 0.
    void ClearCounts();
    // Bins values into the bins of [xmin, xmax) without clearing. NaN values are not counted.
    void AddData(std::span<const float> values, double xmin, double xmax);
    void AddData(std::span<const double> values, double xmin, double xmax);
    // Takes finished counts (resizing to their number); total = their rounded sum.
    void SetCounts(std::span<const float> counts);
    // Copies up to one value per bin.
    void SetUpperErrors(std::span<const float> e);
    void SetLowerErrors(std::span<const float> e);

    const std::valarray<float>& GetCounts() const { return m_Counts; }
    float GetCount(int i) const { return m_Counts[std::size_t(i)]; }
    float GetUpperError(int i) const { return m_Upper[std::size_t(i)]; }
    float GetLowerError(int i) const { return m_Lower[std::size_t(i)]; }
    int GetTotal() const { return m_nTotal; }
    int GetCountAbove() const { return m_nAbove; }
    int GetCountBelow() const { return m_nBelow; }
    // Index of the first bin with the largest count.
    int GetMaxBinIndex() const;

    // ---- Geometry of the bins over an x range ----
    static double BinWidth(double xmin, double xmax, int bins) { return (xmax - xmin) / bins; }
    // trunc(bins (x - xmin) / (xmax - xmin)), except that a value below xmax never gives bins (a
    // rounding of the division could) and a value at or above xmin never gives a negative index.
    static int BinIndex(double x, double xmin, double xmax, int bins);
    // The x range that a sequence with extremes (mn, mx) is shown over: (xmin, xmax).
    static std::pair<double, double> XRangeFromData(double mn, double mx);

    // ---- Draw styles ----
    int m_nStyle = kCounts;
    float m_ScaleFactor = 1.0f;
    // The value that a count (or a count level) is plotted at under the style; none when the style
    // draws no bar for it (log, percentage and density of a zero count).
    std::optional<double> StyleValue(double count, double binWidth) const;
    // The same for a horizontal cursor's level: none where the style has no line (log of <= 0).
    std::optional<double> CursorLevelValue(double level, double binWidth) const;
    // A plotted value back to a count level (the inverse of the style).
    double StyleInverse(double value, double binWidth) const;
    // The y (maximum, minimum) that fit the counts under the style.
    std::pair<double, double> AutoScaleY(double binWidth) const;
    // Error extents under the style: (upper, lower).
    std::pair<double, double> StyleErrors(int bin) const;

    // ---- Text ----
    // "Count <", a "Count bin LB" line per bin with its lower bound, "Count >=". C locale.
    std::string GetDataAsText(double xmin, double xmax) const;

private:
    template <typename T> void Bin(std::span<const T> values, double xmin, double xmax);

    std::valarray<float> m_Counts;
    std::valarray<float> m_Upper;
    std::valarray<float> m_Lower;
    int m_nAbove = 0;
    int m_nBelow = 0;
    int m_nTotal = 0;
};

// The bars across a plot: width w = (plot width - (bins + 1)) / bins (a float), one pixel apart, the
// first starting at plot left + 1; left and right edges truncated, and the error bar's x,
// trunc((xl + xr) / 2). A plot too narrow for the gaps gets bars side by side. Every bar is at least
// one pixel wide, so that a bin with counts always shows.
struct SHistBar {
    int left, right, centre;
};
std::vector<SHistBar> HistBars(int plotLeft, int plotWidth, int bins);
