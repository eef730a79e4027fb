#pragma once
// CRectTracker: the movable, resizable selection rectangle of a graph: a dotted frame with eight
// square handles outside it. A press on a handle resizes the rectangle, a press inside moves it
// (Track runs the drag); the window asks it for the mouse shape over it.
#include "platform/Geometry.h"

class QPainter;
class QWidget;

class CRectTracker {
public:
    enum EHit : int {
        hitNothing = -1, hitTopLeft = 0, hitTopRight, hitBottomRight, hitBottomLeft, hitTop, hitRight, hitBottom,
        hitLeft, hitMiddle,
    };

    CRect m_rect{100, 100, 201, 201};
    int m_nHandleSize = 6;

    // Which part of the tracker a client point is over.
    int HitTest(CPoint p) const;
    // The rectangle with its handles.
    CRect GetTrueRect() const;
    void Draw(QPainter& dc) const;
    // Sets the window's mouse shape for the part under p; false when p is not over the tracker.
    bool SetCursor(QWidget* window, CPoint p) const;
    // Follows the mouse from a press at p on part hit until the button is released; Escape or the
    // right button put the rectangle back. True when the rectangle changed.
    bool Track(QWidget* window, CPoint p, int hit);

private:
    CRect HandleRect(int handle) const;
};
