/*
 * Runs a whole drag inside the constructor, collecting the points from the press to the release in
 * m_Path.
 */
#include "kit/PathDragTracker.h"

#include "kit/DragLoop.h"

CPathDragTracker::CPathDragTracker(QWidget* window, const CRect& bounds) : m_pWnd(window)
{
    CDragLoop loop(window, bounds, 0);
    if (!loop.Begin()) return;
    bool dragging = false;
    loop.m_OnLeftDown = [&](CPoint p) {
        m_Path.push_back(p);
        m_Start = p;
        dragging = true;
        loop.Overlay()->SetPath(&m_Path);
        return false;
    };
    loop.m_OnMove = [&](CPoint p) {
        // Moves before the press are not part of the path, and a release then is ignored too.
        if (!dragging) return false;
        m_Path.push_back(p);
        loop.Overlay()->SetPath(&m_Path);
        return false;
    };
    loop.m_OnLeftUp = [&](CPoint) { return dragging; };
    if (!loop.Run()) m_Path.clear();
}
