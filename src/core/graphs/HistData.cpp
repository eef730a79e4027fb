/*
 * Sorts values into histogram bins and converts the counts to what is plotted. Counts come in by
 * binning, which accumulates over calls, or finished through SetCounts, which replaces them. The
 * totals kept alongside feed the percentage and density styles, so counts and total must change
 * together. The style functions share one switch on m_nStyle, and StyleInverse has to mirror
 * StyleValue.
 */
#include "graphs/HistData.h"

#include <algorithm>
#include <cmath>

#include "app/NumberText.h"
#include "numerics/Rounding.h"

CHistData::CHistData() : m_Counts(0.0f, 40), m_Upper(0.0f, 40), m_Lower(0.0f, 40) {}

bool CHistData::SetNumBins(int n)
{
    n = std::max(1, n);
    // An unchanged number keeps the old counts and errors; emptying the bins then takes
    // ClearCounts.
    if (n == GetNumBins()) return false;
    m_Counts = std::valarray<float>(0.0f, std::size_t(n));
    m_Upper = std::valarray<float>(0.0f, std::size_t(n));
    m_Lower = std::valarray<float>(0.0f, std::size_t(n));
    return true;
}

void CHistData::ClearCounts()
{
    m_nTotal = m_nBelow = m_nAbove = 0;
    m_Counts = 0.0f;
}

int CHistData::BinIndex(double x, double xmin, double xmax, int bins)
{
    const double f = double(bins) * (x - xmin) / (xmax - xmin);
    if (std::isnan(f)) return -1;
    // These tests come before the cast because converting a double outside the int range is
    // undefined; an empty x range can make f infinite.
    if (f >= 2147483647.0) return x < xmax ? bins - 1 : 2147483647;
    if (f <= -2147483648.0) return x >= xmin ? 0 : -2147483647 - 1;
    // Truncation turns f = -0.5 into 0 as well, so index 0 does not prove that x reaches xmin.
    int i = int(f);   // truncates toward zero
    if (i >= bins && x < xmax) i = bins - 1;   // the division rounded up just below the maximum
    if (i < 0 && x >= xmin) i = 0;
    return i;
}

template <typename T> void CHistData::Bin(std::span<const T> values, double xmin, double xmax)
{
    const int n = GetNumBins();
    const double dn = double(n), range = xmax - xmin;
    float* counts = &m_Counts[0];
    int above = 0, below = 0, total = 0;
    for (const T tv : values) {
        const double v = double(tv);
        // Testing the limits first means that with xmin equal to xmax a number is counted above or
        // below, and the division by a zero range is not reached.
        if (v >= xmax) ++above;
        else if (v < xmin) ++below;
        else if (v == v) {   // NaN is counted nowhere
            const double f = dn * (v - xmin) / range;
            // Just below the maximum the division may round up to n; a degenerate (infinite) range
            // gives no usable index at all.
            const int i = f < dn ? (f >= 0.0 ? int(f) : 0) : n - 1;
            counts[i] += 1.0f;
            ++total;
        }
    }
    m_nAbove += above;
    m_nBelow += below;
    m_nTotal += total;
}

void CHistData::AddData(std::span<const float> values, double xmin, double xmax) { Bin(values, xmin, xmax); }
void CHistData::AddData(std::span<const double> values, double xmin, double xmax) { Bin(values, xmin, xmax); }

void CHistData::SetCounts(std::span<const float> counts)
{
    if (counts.empty()) return;
    // Resizing also zeroes the error arrays, so errors belong after the counts.
    if (int(counts.size()) != GetNumBins()) SetNumBins(int(counts.size()));
    double sum = 0.0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        m_Counts[i] = counts[i];
        sum += counts[i];
    }
    // Finished counts carry nothing about values outside the range, so earlier outside counts are
    // dropped.
    m_nBelow = m_nAbove = 0;
    m_nTotal = numerics::RoundFloatToInt(float(sum));
}

void CHistData::SetUpperErrors(std::span<const float> e)
{
    // A shorter span leaves the errors of the remaining bins as they were.
    for (std::size_t i = 0; i < e.size() && i < m_Upper.size(); ++i) m_Upper[i] = e[i];
}

void CHistData::SetLowerErrors(std::span<const float> e)
{
    for (std::size_t i = 0; i < e.size() && i < m_Lower.size(); ++i) m_Lower[i] = e[i];
}

int CHistData::GetMaxBinIndex() const
{
    int best = 0;
    for (int i = 1; i < GetNumBins(); ++i)
        if (m_Counts[std::size_t(i)] > m_Counts[std::size_t(best)]) best = i;
    return best;
}

std::pair<double, double> CHistData::XRangeFromData(double mn, double mx)
{
    // The maximum is raised by 1/500 of its size (100 becomes 100.2) before rounding, because a
    // value equal to xmax would be counted above the range.
    double xmax = numerics::RoundUpSignificant(mx + std::fabs(mx / 500.0), 3);
    const double xmin = numerics::RoundDownSignificant(mn, 3);
    // A range of almost no width is widened by 1, as the bin width is a divisor later.
    if (numerics::IsNearlyEqual(xmin, xmax, 1e-7)) xmax += 1.0;
    return {xmin, xmax};
}

std::optional<double> CHistData::StyleValue(double k, double binWidth) const
{
    const double total = m_nTotal;
    // For 25 of 200 counts and bin width 0.5, the percentage is 12.5 and the density 0.125 / 0.5 =
    // 0.25.
    switch (m_nStyle) {
    case kLog: return k != 0.0 ? std::optional<double>(std::log(k)) : std::nullopt;
    case kPercent: return k != 0.0 ? std::optional<double>(100.0 * k / total) : std::nullopt;
    case kDensity: return k != 0.0 ? std::optional<double>((k / total) / binWidth) : std::nullopt;
    case kSqrt: return std::sqrt(k);
    case kScaled: return k * double(m_ScaleFactor);
    default: return k;
    }
}

std::optional<double> CHistData::CursorLevelValue(double p, double binWidth) const
{
    const double total = m_nTotal;
    switch (m_nStyle) {
    case kLog: return p > 0.0 ? std::optional<double>(std::log(p)) : std::nullopt;
    // Unlike a bar, a cursor at level 0 still has a line, so zero is not turned into none here.
    case kPercent: return 100.0 * p / total;
    case kDensity: return (p / total) / binWidth;
    case kSqrt: return std::sqrt(p);
    case kScaled: return p * double(m_ScaleFactor);
    default: return p;
    }
}

double CHistData::StyleInverse(double v, double binWidth) const
{
    const double total = m_nTotal;
    switch (m_nStyle) {
    case kLog: return std::exp(v);
    case kPercent: return total * v / 100.0;
    // Undoes the density: 0.25 * 200 * 0.5 gives back 25.
    case kDensity: return v * total * binWidth;
    case kSqrt: return v * v;
    case kScaled: return v / double(m_ScaleFactor);
    default: return v;
    }
}

std::pair<double, double> CHistData::AutoScaleY(double binWidth) const
{
    // max and min need a non-empty array, which holds because the constructor makes 40 bins and
    // SetNumBins at least one.
    const double M = m_Counts.max(), m = m_Counts.min();
    const double total = m_nTotal;
    switch (m_nStyle) {
    // The pair is (maximum, minimum). An empty bin sets the minimum to -0.5, so that a single
    // count, whose logarithm is 0, still rises above the base.
    case kLog: return {M > 0 ? std::log(M) : 0.1, m > 0 ? std::log(m) : -0.5};
    case kPercent: return {M > 0 ? 100.0 * M / total : 1.0, 100.0 * m / total};
    case kDensity: return {M > 0 ? (M / total) / binWidth : 1.0, (m / total) / binWidth};
    case kSqrt: return {M > 0 ? std::sqrt(M) : 1.0, std::sqrt(m)};
    case kScaled: return {M > 0 ? M * double(m_ScaleFactor) : 1.0, m * double(m_ScaleFactor)};
    default: return {M > 0 ? M : 1.0, m};
    }
}

std::pair<double, double> CHistData::StyleErrors(int bin) const
{
    double u = m_Upper[std::size_t(bin)], d = m_Lower[std::size_t(bin)];
    switch (m_nStyle) {
    case kLog:
        // Zero and negative errors pass unchanged, since their logarithm is not finite.
        if (u > 0) u = std::log(u);
        if (d > 0) d = std::log(d);
        break;
    case kSqrt:
        u = std::sqrt(u);
        d = std::sqrt(d);
        break;
    case kScaled:
        u *= double(m_ScaleFactor);
        d *= double(m_ScaleFactor);
        break;
    default: break;
    }
    return {u, d};
}

std::string CHistData::GetDataAsText(double xmin, double xmax) const
{
    std::string out = FormatCLocale("Count <\t%lf\t%d\n", xmin, m_nBelow);
    const int n = GetNumBins();
    for (int i = 0; i < n; ++i)
        out += FormatCLocale("Count bin LB\t%lf\t%f\n", xmin + i * (xmax - xmin) / n, double(m_Counts[std::size_t(i)]));
    out += FormatCLocale("Count >=\t%lf\t%d\n", xmax, m_nAbove);
    return out;
}

std::vector<SHistBar> HistBars(int plotLeft, int plotWidth, int bins)
{
    std::vector<SHistBar> bars;
    if (bins < 1) return bars;
    bars.reserve(std::size_t(bins));
    // The bins + 1 gaps are taken off first: 101 pixels and 10 bins leave 90, so 9 per bar.
    const float w = float(plotWidth - (bins + 1)) / float(bins);
    // A bar narrower than a pixel would vanish: each keeps at least the pixel its left edge is in.
    const auto bar = [](int l, int r, int centre) { return SHistBar{l, std::max(r, l + 1), centre}; };
    if (w <= 0.0f) {
        for (int i = 0; i < bins; ++i) {
            // The product is formed in 64 bits so that a wide plot with many bins cannot overflow
            // int. One bar's right edge is computed like the next one's left edge, which leaves no
            // gaps.
            const int l = plotLeft + int((long long)plotWidth * i / bins), r = plotLeft + int((long long)plotWidth * (i + 1) / bins);
            bars.push_back(bar(l, r, (l + r) / 2));
        }
        return bars;
    }
    float xl = float(plotLeft + 1), xr = xl + w;
    for (int i = 0; i < bins; ++i) {
        bars.push_back(bar(int(xl), int(xr), int((xl + xr) / 2.0f)));
        // The position stays a float and only the stored edges are truncated, so fractions of a
        // pixel do not add up to a drift across the plot.
        xl = xr + 1.0f;
        xr = xl + w;
    }
    return bars;
}
