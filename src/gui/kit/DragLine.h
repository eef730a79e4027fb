#pragma once
// CDragLine: a cursor line the user drags (histogram and stacked-display cursors). The owner keeps
// its pixel position up to date and draws it; Track follows the mouse until the left button is
// released (or Escape or the right button, which keep the position reached).
#include "platform/GdiTypes.h"
#include "platform/Geometry.h"

class QWidget;

class CDragLine {
public:
    CDragLine() = default;
    CDragLine(float relPos, bool vertical, COLORREF colour, int param1, int param2, bool enabled, bool visible);

    // Within the "Hit margin" option of the line (across it), while enabled and visible.
    bool HitTest(int x, int y) const;
    // On a hit, gives window the resize cursor across the line and returns true.
    bool SetHitCursor(QWidget* window, int x, int y) const;
    // Drags the line inside bounds (client coordinates; empty: the window). True when the pixel
    // position at the end differs from the one at the start.
    bool Track(QWidget* window, const CRect& bounds);

    float m_RelPos = 0.5f;
    bool m_bEnabled = true;
    bool m_bVisible = true;
    COLORREF m_Colour = 0x0000FF;
    int m_nParam1 = 0;
    int m_nParam2 = 0;
    int m_nPixelPos = 0;
    bool m_bVertical = false;
};
