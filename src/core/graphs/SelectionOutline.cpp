#include "graphs/SelectionOutline.h"

#include <algorithm>

bool OutlineContains(const std::vector<CPoint>& outline, CPoint p)
{
    const std::size_t n = outline.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const CPoint a = outline[i], b = outline[j];
        // Half-open in y, so that a vertex shared by two edges counts once and the bottom edge of
        // a rectangle lies outside.
        if ((a.y > p.y) == (b.y > p.y)) continue;
        // x of the edge at p.y, compared without division: p lies left of the edge when
        // p.x < a.x + (p.y - a.y) (b.x - a.x) / (b.y - a.y).
        const long long dy = (long long)b.y - a.y;
        const long long lhs = ((long long)p.x - a.x) * dy;
        const long long rhs = ((long long)p.y - a.y) * ((long long)b.x - a.x);
        if (dy > 0 ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside;
}

CRect OutlineBounds(const std::vector<CPoint>& outline)
{
    if (outline.empty()) return CRect();
    CRect r(outline[0].x, outline[0].y, outline[0].x, outline[0].y);
    for (const CPoint& p : outline) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    if (r.Width() == 0 || r.Height() == 0) return CRect();
    return r;
}

std::vector<CPoint> RectCorners(const CRect& r)
{
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

CRect FitSelectionRect(CRect r, bool moved, const CRect& plot)
{
    if (moved) {
        int dx = 0, dy = 0;
        if (r.left < plot.left) dx = plot.left - r.left;
        else if (r.right > plot.right) dx = plot.right - r.right;
        if (r.top < plot.top) dy = plot.top - r.top;
        else if (r.bottom > plot.bottom) dy = plot.bottom - r.bottom;
        r = CRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    }
    r.left = std::clamp(r.left, plot.left, plot.right);
    r.right = std::clamp(r.right, plot.left, plot.right);
    r.top = std::clamp(r.top, plot.top, plot.bottom);
    r.bottom = std::clamp(r.bottom, plot.top, plot.bottom);
    return r;
}
