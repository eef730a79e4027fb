#pragma once
// CScopeCursor: a vertical cursor of the scope windows, at a fraction of the plot's width (0 at the
// left edge), drawn with its own pen; the user may drag it when it is movable.
#include "platform/GdiTypes.h"

class CScopeCursor {
public:
    CScopeCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool movable, bool visible, int trace = -1)
        : m_Pos(pos), m_bMovable(movable), m_bVisible(visible), m_Colour(colour), m_PenStyle(penStyle),
          m_PenWidth(penWidth), m_Trace(trace)
    {}

    float m_Pos = 0.0f;
    bool m_bMovable = true;
    bool m_bVisible = true;
    COLORREF m_Colour = 0;
    int m_PenStyle = 0;
    int m_PenWidth = 1;
    int m_Trace = -1;   // -1: across every trace
};
