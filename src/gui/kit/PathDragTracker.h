#pragma once
// CPathDragTracker: a free-hand path drawn with the left button held; constructing it performs the
// whole drag. Escape or the right button cancel and leave the path empty.
#include <vector>

#include "platform/Geometry.h"

class QWidget;

class CPathDragTracker {
public:
    // bounds: client coordinates; empty: the whole window.
    CPathDragTracker(QWidget* window, const CRect& bounds);

    std::vector<CPoint> m_Path;
    QWidget* m_pWnd;
    CPoint m_Start;
};
