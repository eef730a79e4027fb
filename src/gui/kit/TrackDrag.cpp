/*
 * Turns mouse drags into plain calls that return when the mouse work is over and hand the result
 * back through the reference parameters.
 */
#include "kit/TrackDrag.h"

#include "kit/DragLoop.h"
#include "kit/MouseGesture.h"
#include "kit/TrackCursor.h"

namespace {

// TrackRectDrag as a gesture: the result is where the rectangle ended.
class CTrackRect : public CRectDragGesture {
public:
    // Run starts the drag itself, so a press offered to the gesture always misses.
    EGesture Press(const CPoint&) override { return EGesture::Missed; }
    void Run(QWidget* window, CPoint& point, CRect& rect, const CRect& bounds, int cursorId, int direction)
    {
        Track(window, point, rect, bounds, cursorId, direction);
        point = m_Point;
        rect = m_Rect;
    }

protected:
    void Dropped() override {}
};

} // namespace

void TrackRectDrag(QWidget* window, CPoint& point, CRect& rect, const CRect& bounds, int cursorId, int direction)
{
    CTrackRect().Run(window, point, rect, bounds, cursorId, direction);
}

bool TrackClickPoint(QWidget* window, CPoint& point, const CRect& bounds, int cursorId)
{
    CDragLoop loop(window, bounds, cursorId);
    if (!loop.Begin()) return false;
    loop.m_OnMove = [](CPoint) { return false; };
    bool clicked = false;
    // point is written only on a left press, so a wait that ends otherwise leaves the caller's
    // value unchanged.
    loop.m_OnLeftDown = [&](CPoint p) {
        point = p;
        clicked = true;
        return true;
    };
    return loop.Run() && clicked;
}
