/*
 * Moves a rectangle with the mouse until the button is released, the drag is cancelled or the
 * mouse is lost. Track sets the start state and feeds loop events to Drag and Release. Each way
 * out of Track ends in Dropped, with m_bCancelled telling a cancel from the rest.
 */
#include "kit/MouseGesture.h"

#include "kit/DragLoop.h"
#include "kit/TrackCursor.h"

void CRectDragGesture::Track(QWidget* window, const CPoint& point, const CRect& rect, const CRect& bounds, int cursorId,
                             int direction)
{
    m_Point = m_StartPoint = point;
    m_Rect = m_StartRect = rect;
    m_Direction = direction;
    m_bCancelled = false;
    if (cursorId == 0) cursorId = direction == 0 ? IDC_SIZENS : direction == 1 ? IDC_SIZEWE : IDC_SIZEALL;
    CDragLoop loop(window, bounds, cursorId);
    if (!loop.Begin()) {
        Dropped();
        return;
    }
    // The mouse may go only where the rectangle, held at the grab offset, stays inside the bounds.
    const CRect& b = loop.GetBounds();
    // With bounds 0 to 100, a rectangle from 20 to 50 and a grab at 30, x is limited to 10 up to
    // 81. At x 80 the right edge is at 100.
    loop.SetClamp(CRect(b.left + (point.x - rect.left), b.top + (point.y - rect.top), b.right - (rect.right - point.x) + 1,
                        b.bottom - (rect.bottom - point.y) + 1));
    m_ShowRect = [this, &loop] { loop.Overlay()->SetFocusRect(&m_Rect); };
    m_ShowRect();
    loop.m_OnMove = [this](CPoint p) {
        Drag(p);
        return false;
    };
    loop.m_OnLeftDown = loop.m_OnMove;
    bool released = false;
    loop.m_OnLeftUp = [this, &released](CPoint p) {
        released = true;
        Release(p);
        return true;
    };
    const bool cancelled = !loop.Run();
    // The callback refers to the local loop, so it must not outlive this call.
    m_ShowRect = nullptr;
    if (cancelled) Cancel();
    else if (!released) Dropped();   // the window lost the mouse: the drag ends where it is
}

void CRectDragGesture::Drag(const CPoint& p)
{
    const int dx = m_Direction == 0 ? 0 : p.x - m_Point.x;
    const int dy = m_Direction == 1 ? 0 : p.y - m_Point.y;
    m_Point = p;
    m_Rect = CRect(m_Rect.left + dx, m_Rect.top + dy, m_Rect.right + dx, m_Rect.bottom + dy);
    if (m_ShowRect) m_ShowRect();
}

EGesture CRectDragGesture::Release(const CPoint& p)
{
    // Stores the point without moving m_Rect, which stays where the last Drag put it.
    m_Point = p;
    Dropped();
    return EGesture::Done;
}

void CRectDragGesture::Cancel()
{
    m_Point = m_StartPoint;
    m_Rect = m_StartRect;
    m_bCancelled = true;
    Dropped();
}
