#pragma once
// Mouse gestures: one small object per thing the left button can do in a window (drag a trace, a
// marker, a scale, a band ...), with the four steps of every gesture: press, drag, release and
// cancel. The window keeps no integer mode and no long press handler: it offers a press to its
// gestures in their order and hands the moves and the release to the one that holds the mouse.
//
// Two kinds:
//  - A gesture that holds the mouse returns Held from Press; the window then calls Drag for each
//    move and Release at the button's release, and Cancel when Esc or the right button end it.
//  - A modal drag (CRectDragGesture) runs its own loop from the press to the release, as the
//    rectangle tracker does: Press returns only when the drag is over, and the window's own move
//    and release handlers are not called meanwhile.
#include <functional>

#include "platform/Geometry.h"

class QPainter;
class QWidget;

// What became of a press or a release, and of the gesture.
enum class EGesture {
    Missed,   // not this gesture's: nothing under the point (the next gesture in the order is asked)
    Done,     // handled; the gesture is over
    Held,     // handled; the gesture keeps the mouse until its release (or the press of a later step)
};

class CMouseGesture {
public:
    virtual ~CMouseGesture() = default;

    // The number of the window's mouse mode the gesture stands for; 0 for a drag that is no mode.
    virtual int Mode() const { return 0; }
    // The left button went down at p (client pixels).
    virtual EGesture Press(const CPoint& p) = 0;
    // The pointer moved to p while the gesture holds the mouse (a mode that waits for its press gets
    // the moves before it too, with the button up).
    virtual void Drag(const CPoint& p) { (void)p; }
    // The left button went up at p. Missed leaves the release to the window.
    virtual EGesture Release(const CPoint& p)
    {
        (void)p;
        return EGesture::Done;
    }
    // Esc or the right button: undo what the gesture showed; the window then drops it.
    virtual void Cancel() {}
    // Feedback drawn over the window's picture while the gesture holds the mouse (a rubber line, a
    // band); the window repaints it from its cached picture, so nothing is drawn with XOR.
    virtual void Paint(QPainter& dc) const { (void)dc; }
};

// A drag that moves a rectangle with the pointer in its own loop, as TrackRectDrag does: the mouse
// is grabbed, the pointer kept where the rectangle (held at the grab point) stays inside the bounds,
// the rectangle shown as a dotted frame over the window, and Esc or the right button cancel.
// Subclasses decide in Press whether the press is theirs, call Track, and take the result in Dropped.
class CRectDragGesture : public CMouseGesture {
public:
    // The rectangle follows the pointer along its direction.
    void Drag(const CPoint& p) override;
    // The drag ends where the pointer is: Dropped.
    EGesture Release(const CPoint& p) override;
    // Point and rectangle go back to where they started: Dropped.
    void Cancel() override;

protected:
    // Runs the drag of rect, grabbed at point, within bounds (client pixels; empty: the window).
    // direction 0: vertically only, 1: horizontally only, 2: both; cursorId 0 takes the resize
    // cursor of the direction. Returns after Dropped, which also runs at once when another window
    // holds the mouse (point and rectangle unchanged).
    void Track(QWidget* window, const CPoint& point, const CRect& rect, const CRect& bounds, int cursorId,
               int direction);
    // The end of the drag: m_Point and m_Rect where the button was released, or where they started
    // after a cancel (m_bCancelled).
    virtual void Dropped() = 0;

    CPoint m_Point;   // the pointer
    CRect m_Rect;     // the rectangle, moved with the pointer
    CPoint m_StartPoint;
    CRect m_StartRect;
    bool m_bCancelled = false;

private:
    int m_Direction = 2;
    std::function<void()> m_ShowRect;   // puts the moved rectangle on the drag's overlay
};
