#include "kit/TrackDrag.h"

#include "kit/DragLoop.h"
#include "kit/TrackCursor.h"

void TrackRectDrag(QWidget* window, CPoint& point, CRect& rect, const CRect& bounds, int cursorId, int direction)
{
    if (cursorId == 0) cursorId = direction == 0 ? IDC_SIZENS : direction == 1 ? IDC_SIZEWE : IDC_SIZEALL;
    CDragLoop loop(window, bounds, cursorId);
    if (!loop.Begin()) return;
    const CPoint startPoint = point;
    const CRect startRect = rect;
    // The mouse may go only where the rectangle, held at the grab offset, stays inside the bounds.
    const CRect& b = loop.GetBounds();
    loop.SetClamp(CRect(b.left + (point.x - rect.left), b.top + (point.y - rect.top), b.right - (rect.right - point.x) + 1,
                        b.bottom - (rect.bottom - point.y) + 1));
    loop.Overlay()->SetFocusRect(&rect);
    CPoint last = point;
    auto follow = [&](CPoint p) {
        point = p;
        const int dx = direction == 0 ? 0 : p.x - last.x;
        const int dy = direction == 1 ? 0 : p.y - last.y;
        rect = CRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
        last = p;
        loop.Overlay()->SetFocusRect(&rect);
    };
    loop.m_OnMove = [&](CPoint p) {
        follow(p);
        return false;
    };
    loop.m_OnLeftDown = loop.m_OnMove;
    loop.m_OnLeftUp = [&](CPoint p) {
        point = p;
        return true;
    };
    if (!loop.Run()) {
        point = startPoint;
        rect = startRect;
    }
}

bool TrackClickPoint(QWidget* window, CPoint& point, const CRect& bounds, int cursorId)
{
    CDragLoop loop(window, bounds, cursorId);
    if (!loop.Begin()) return false;
    loop.m_OnMove = [](CPoint) { return false; };
    bool clicked = false;
    loop.m_OnLeftDown = [&](CPoint p) {
        point = p;
        clicked = true;
        return true;
    };
    return loop.Run() && clicked;
}
