#pragma once
// CLineDragTracker: a rubber-band rectangle dragged with the left button; constructing it performs the
// whole drag. Constraint 0 makes a vertical band 10 pixels wide, 1 a horizontal band 10 pixels high,
// any other value leaves the rectangle free. Escape or the right button cancel: the result is empty.
#include "platform/Geometry.h"

class QWidget;

class CLineDragTracker {
public:
    // bounds: client coordinates; empty: the whole window.
    CLineDragTracker(QWidget* window, const CRect& bounds, int constraint);

    CRect m_Rect;            // normalised; (0, 0, 0, 0) when cancelled
    QWidget* m_pWnd;
};

// The drag of CLineDragTracker as a function, with a cursor (0: unchanged); the left-button-up point
// counts. Empty when cancelled.
CRect TrackFocusRect(QWidget* window, const CRect& bounds, int cursorId, int constraint);
