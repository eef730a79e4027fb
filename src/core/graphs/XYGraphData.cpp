/*
 * Keeps the series and curves of an XY graph and works out the ranges that axes are fitted to.
 * AddSeries stores the caller's pointers and Add fills in count and style; the range methods then
 * read points through X() and Y(), whatever their element type. Ranges travel as (maximum,
 * minimum) pairs. The range methods do not look at m_bVisible or the point filter, so hidden
 * series still count. The auto-scale methods return limits and leave the axes as they are, so the
 * caller applies them.
 */
#include "graphs/XYGraphData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "numerics/Rounding.h"
#include "numerics/Lowess.h"

namespace {

// Start value of the searches for minimum and maximum; an unchanged pair of them also means that
// no point was found.
constexpr double kXYBig = std::numeric_limits<double>::max();

// Widens a range narrower than 1e-10 and rounds it outwards to two significant digits: (max, min).
std::pair<double, double> XYFitRange(double lo, double hi)
{
    if (hi - lo < 1e-10) {
        // A flat series gets a range around it; at zero a widening of 1e-10 would give limits that
        // read as 0 and -0 in the boxes, so it gets -1 to 1.
        const double widen = std::max(std::fabs(hi), std::fabs(lo)) < 1e-10 ? 1.0 : 1e-10;
        // A series flat at 5 becomes 5 plus and minus 1e-10, which the outward rounding turns into
        // about 4.9 to 5.1.
        hi += widen;
        lo -= widen;
    }
    return {numerics::RoundUpSignificant(hi, 2), numerics::RoundDownSignificant(lo, 2)};
}

} // namespace

// Completes a series whose data pointers are already set. A negative n is stored as 0, so loops
// over the points simply do not run. The new series has the index one below the returned count.
int CXYGraphData::Add(cGraphTaggedDataSeries s, int n, const SSeriesStyle& style)
{
    s.m_nPoints = n < 0 ? 0 : n;
    s.m_pPointColours = style.pointColours;
    s.m_Colour = style.colour;
    s.m_nLineWidth = style.lineWidth;
    s.m_nSymbol = style.symbol;
    s.m_nSymbolSize = style.symbolSize;
    s.m_bJoined = style.joined;
    s.m_pFlags = style.pointFlags;
    s.m_bHighlightFlagged = style.highlightFlagged;
    s.m_bVisible = style.visible;
    s.m_bSecondAxis = style.secondAxis;
    m_Series.push_back(std::move(s));
    return GetNumSeries();
}

int CXYGraphData::AddSeries(const double* x, const double* y, int n, const SSeriesStyle& style)
{
    // One pair of pointers is set and the others stay null, which is how X() and Y() find the
    // element type.
    cGraphTaggedDataSeries s;
    s.m_pXd = x;
    s.m_pYd = y;
    return Add(std::move(s), n, style);
}

int CXYGraphData::AddSeries(const float* x, const float* y, int n, const SSeriesStyle& style)
{
    cGraphTaggedDataSeries s;
    s.m_pXf = x;
    s.m_pYf = y;
    return Add(std::move(s), n, style);
}

int CXYGraphData::AddSeries(const int* x, const int* y, int n, const SSeriesStyle& style)
{
    cGraphTaggedDataSeries s;
    s.m_pXi = x;
    s.m_pYi = y;
    return Add(std::move(s), n, style);
}

int CXYGraphData::RemoveSeries(int i)
{
    Series(i);   // checks the index
    // Later series move down by one index; m_nHitTestSeries and m_nSelectionSeries keep their
    // values.
    m_Series.erase(m_Series.begin() + i);
    return GetNumSeries();
}

CXYGraphData::cGraphTaggedDataSeries& CXYGraphData::Series(int i)
{
    if (i < 0 || i >= GetNumSeries()) throw std::out_of_range("XY graph series index");
    return m_Series[std::size_t(i)];
}

const CXYGraphData::cGraphTaggedDataSeries& CXYGraphData::Series(int i) const
{
    if (i < 0 || i >= GetNumSeries()) throw std::out_of_range("XY graph series index");
    return m_Series[std::size_t(i)];
}

int CXYGraphData::GetLongestSeries() const
{
    int best = 0;
    for (int i = 1; i < GetNumSeries(); ++i)
        if (m_Series[std::size_t(i)].m_nPoints > m_Series[std::size_t(best)].m_nPoints) best = i;
    return best;
}

int CXYGraphData::AddPolyLine(const std::valarray<double>& coefficients, COLORREF colour, int width)
{
    cGraphPolyLine c;
    c.m_Coeffs = coefficients;
    c.m_Colour = colour;
    c.m_nWidth = width;
    m_PolyLines.push_back(std::move(c));
    return GetNumPolyLines();
}

int CXYGraphData::RemovePolyLine(int i)
{
    // Called for its range check, so a bad index throws before anything is erased.
    PolyLine(i);
    m_PolyLines.erase(m_PolyLines.begin() + i);
    return GetNumPolyLines();
}

CXYGraphData::cGraphPolyLine& CXYGraphData::PolyLine(int i)
{
    if (i < 0 || i >= GetNumPolyLines()) throw std::out_of_range("XY graph curve index");
    return m_PolyLines[std::size_t(i)];
}

const CXYGraphData::cGraphPolyLine& CXYGraphData::PolyLine(int i) const
{
    if (i < 0 || i >= GetNumPolyLines()) throw std::out_of_range("XY graph curve index");
    return m_PolyLines[std::size_t(i)];
}

double CXYGraphData::PolyValue(const std::valarray<double>& c, double x)
{
    return numerics::PolyEval(std::span<const double>(std::begin(c), c.size()), x);
}

std::pair<double, double> CXYGraphData::GetXDataRange() const
{
    double mx = -kXYBig, mn = kXYBig;
    for (const auto& s : m_Series)
        for (int j = 0; j < s.m_nPoints; ++j) {
            const double x = s.X(j), y = s.Y(j);
            // A point counts when both coordinates are finite; a single infinity would otherwise
            // become the limit.
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            mx = std::max(mx, x);
            mn = std::min(mn, x);
        }
    return {mx, mn};
}

std::pair<double, double> CXYGraphData::GetYDataRange() const
{
    double mx = -kXYBig, mn = kXYBig;
    for (const auto& s : m_Series) {
        // Second-axis values have their own scale and would distort the range of the first axis.
        if (s.m_bSecondAxis) continue;
        for (int j = 0; j < s.m_nPoints; ++j) {
            const double x = s.X(j), y = s.Y(j);
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            mx = std::max(mx, y);
            mn = std::min(mn, y);
        }
    }
    return {mx, mn};
}

std::optional<std::pair<double, double>> CXYGraphData::AutoScaleXLimits() const
{
    const auto [mx, mn] = GetXDataRange();
    // Exact comparison works because both values are still the untouched start values when no
    // point counted.
    if (mx == -kXYBig && mn == kXYBig) return std::nullopt;
    return std::pair<double, double>{numerics::RoundUpSignificant(mx, 2), numerics::RoundDownSignificant(mn, 2)};
}

std::pair<double, double> CXYGraphData::AutoScaleAxisLimits(int axis, bool xAutoScale, const CGraphAxes& axes) const
{
    double lo = kXYBig, hi = -kXYBig;
    bool found = false;
    const double xmin = axes.GetXMin(), xmax = axes.GetXMax();
    for (const auto& s : m_Series) {
        if (int(s.m_bSecondAxis) != axis) continue;
        for (int j = 0; j < s.m_nPoints; ++j) {
            if (!xAutoScale) {
                const double x = s.X(j);
                // With fixed x limits the y fit follows what lies between them: for 0 to 10, a
                // peak at x = 12 has no effect.
                if (x < xmin || x > xmax) continue;
            }
            const double y = s.Y(j);
            if (!std::isfinite(y)) continue;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            found = true;
        }
    }
    if (!found || lo > hi) return {1.0, 0.0};
    return XYFitRange(lo, hi);
}

std::pair<double, double> CXYGraphData::AutoScaleXToVisibleYLimits(bool yAutoScale, const CGraphAxes& axes) const
{
    double lo = kXYBig, hi = -kXYBig;
    bool found = false;
    for (const auto& s : m_Series) {
        // Each series is held against the limits of the axis it belongs to.
        const double amin = s.m_bSecondAxis ? axes.GetY2Min() : axes.GetYMin();
        const double amax = s.m_bSecondAxis ? axes.GetY2Max() : axes.GetYMax();
        for (int j = 0; j < s.m_nPoints; ++j) {
            const double x = s.X(j), y = s.Y(j);
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            // With y auto-scaling on, the current y limits exclude nothing.
            if (!yAutoScale && (y < amin || y > amax)) continue;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            found = true;
        }
    }
    if (!found) return {1.0, 0.0};
    return XYFitRange(lo, hi);
}
