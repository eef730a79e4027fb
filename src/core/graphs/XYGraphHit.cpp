// CXYGraphData: the nearest point to a pixel and the points inside a selection outline.
#include <climits>
#include <cmath>

#include "graphs/SelectionOutline.h"
#include "graphs/XYGraphData.h"

namespace {

// Both ends are included: a plot from 10 to 110 accepts pixels 9 to 111, so a point on the border
// can still be hit.
bool XYInGrownRect(const CRect& plot, int px, int py)
{
    return px >= plot.left - 1 && px <= plot.right + 1 && py >= plot.top - 1 && py <= plot.bottom + 1;
}

} // namespace

// Scans the points of the series that m_nHitTestSeries admits and keeps the smallest squared pixel
// distance; no square root is needed to compare.
std::pair<int, int> CXYGraphData::GetNearestItem(int x, int y, const SGraphMap& map, const CRect& plot) const
{
    std::pair<int, int> best{-1, 0};
    // Squares are summed as long long, since an int overflows from a distance of 46341 pixels on;
    // a squared distance above INT_MAX is never taken.
    long long bestD = INT_MAX;
    for (int i = 0; i < GetNumSeries(); ++i) {
        if (m_nHitTestSeries != -1 && i != m_nHitTestSeries) continue;
        const auto& s = m_Series[std::size_t(i)];
        for (int j = 0; j < s.m_nPoints; ++j) {
            const double vx = s.X(j), vy = s.Y(j);
            if (std::isnan(vx) || std::isnan(vy)) continue;
            const int px = map.PixelX(vx), py = map.PixelY(vy);
            if (!XYInGrownRect(plot, px, py)) continue;
            const long long dx = px - x, dy = py - y;
            const long long d = dx * dx + dy * dy;
            // Distances 25, 9 and 9 give the third point, as an equal distance replaces the
            // earlier one.
            if (d <= bestD) {
                best = {j, i};
                bestD = d;
            }
        }
    }
    return best;
}

int CXYGraphData::GetNearestPoint(int x, int y, int* series, const SGraphMap& map, const CRect& plot) const
{
    int point = -1, found = 0;
    long long bestD = INT_MAX;
    for (int i = 0; i < GetNumSeries(); ++i) {
        if (m_nHitTestSeries != -1 && i != m_nHitTestSeries) continue;
        const auto& s = m_Series[std::size_t(i)];
        for (int j = 0; j < s.m_nPoints; ++j) {
            const int px = map.PixelX(s.X(j)), py = map.PixelY(s.Y(j));
            if (!XYInGrownRect(plot, px, py)) continue;
            const long long dx = px - x, dy = py - y;
            const long long d = dx * dx + dy * dy;
            if (d <= bestD) {
                point = j;
                found = i;
                bestD = d;
            }
        }
    }
    // Without a hit the caller's *series keeps its old value; a null pointer is accepted.
    if (point >= 0 && series) *series = found;
    return point;
}

int CXYGraphData::FindNearestX(int series, double x) const
{
    const auto& s = Series(series);
    int best = -1;
    double bestD = 0.0;
    for (int j = 0; j < s.m_nPoints; ++j) {
        const double d = std::fabs(x - s.X(j));
        // A NaN taken as the first best would never be replaced, since no distance compares less
        // than it.
        if (std::isnan(d)) continue;
        if (best < 0 || d < bestD) {
            best = j;
            bestD = d;
        }
    }
    return best;
}

std::vector<int> CXYGraphData::PointsInOutline(const std::vector<CPoint>& outline, const SGraphMap& map) const
{
    std::vector<int> inside;
    // The field is public and may hold any number, so an invalid one selects nothing instead of
    // throwing.
    if (m_nSelectionSeries < 0 || m_nSelectionSeries >= GetNumSeries()) return inside;
    const auto& s = m_Series[std::size_t(m_nSelectionSeries)];
    for (int j = 0; j < s.m_nPoints; ++j) {
        // Tested one pixel below the drawn point (the plot's bottom edge taken as included).
        const CPoint p(map.PixelX(s.X(j)), map.PixelY(s.Y(j)) + 1);
        if (OutlineContains(outline, p)) inside.push_back(j);
    }
    return inside;
}

std::vector<int> CXYGraphData::SeriesInOutline(const std::vector<CPoint>& outline, const SGraphMap& map) const
{
    std::vector<int> found;
    for (int i = 0; i < GetNumSeries(); ++i) {
        const auto& s = m_Series[std::size_t(i)];
        for (int j = 0; j < s.m_nPoints; ++j) {
            // Here the point is tested where it is drawn, without the one-pixel shift of
            // PointsInOutline.
            if (OutlineContains(outline, CPoint(map.PixelX(s.X(j)), map.PixelY(s.Y(j))))) {
                found.push_back(i);
                // One hit is enough; going on would list the series again.
                break;
            }
        }
    }
    return found;
}
