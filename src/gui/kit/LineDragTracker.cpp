/*
 * Runs a rubber-band drag to its end inside one call and returns the rectangle. Both public
 * entries share Track: a press fixes the start, moves rebuild the rectangle from it, and the
 * release ends the loop. They differ in whether the release point still counts.
 */
#include "kit/LineDragTracker.h"

#include <algorithm>

#include "kit/DragLoop.h"

namespace {

CRect Normalised(CPoint a, CPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

CPoint Constrained(CPoint start, CPoint p, int constraint)
{
    // Start (50, 80) and p (90, 200) with constraint 0 give x 60, so the band is (50, 80, 60,
    // 200).
    if (constraint == 1) p.y = start.y + 10;
    else if (constraint == 0) p.x = start.x + 10;
    return p;
}

// The shared drag; applyUp: the release point is applied before the drag ends.
CRect Track(QWidget* window, const CRect& bounds, int cursorId, int constraint, bool applyUp)
{
    CDragLoop loop(window, bounds, cursorId);
    if (!loop.Begin()) return {};
    bool dragging = false;
    CPoint start;
    CRect rect;
    loop.m_OnLeftDown = [&](CPoint p) {
        start = p;
        // One pixel in size, so a click without a move still gives a rectangle that is not empty.
        rect = CRect(p.x, p.y, p.x + 1, p.y + 1);
        dragging = true;
        loop.Overlay()->SetFocusRect(&rect);
        return false;
    };
    loop.m_OnMove = [&](CPoint p) {
        if (!dragging) return false;
        rect = Normalised(start, Constrained(start, p, constraint));
        loop.Overlay()->SetFocusRect(&rect);
        return false;
    };
    loop.m_OnLeftUp = [&](CPoint p) {
        if (!dragging) return false;
        if (applyUp) rect = Normalised(start, Constrained(start, p, constraint));
        loop.Overlay()->SetFocusRect(nullptr);
        return true;
    };
    // A cancelled loop drops whatever rectangle the moves had built.
    if (!loop.Run()) return {};
    return rect;
}

} // namespace

CLineDragTracker::CLineDragTracker(QWidget* window, const CRect& bounds, int constraint)
    : m_Rect(Track(window, bounds, 0, constraint, false)), m_pWnd(window)
{
}

CRect TrackFocusRect(QWidget* window, const CRect& bounds, int cursorId, int constraint)
{
    return Track(window, bounds, cursorId, constraint, true);
}
