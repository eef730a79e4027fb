/*
 * Hit-tests a cursor line and drags it with a CDragLoop, whose handlers write each clamped mouse
 * position into m_nPixelPos. Nothing here changes m_RelPos, so it is the owner's to update after a
 * drag.
 */
#include "kit/DragLine.h"

#include <QWidget>
#include <cstdlib>

#include "app/Globals.h"
#include "kit/DragLoop.h"
#include "kit/TrackCursor.h"

CDragLine::CDragLine(float relPos, bool vertical, COLORREF colour, int param1, int param2, bool enabled, bool visible)
    : m_RelPos(relPos), m_bEnabled(enabled), m_bVisible(visible), m_Colour(colour), m_nParam1(param1), m_nParam2(param2),
      m_bVertical(vertical)
{
}

bool CDragLine::HitTest(int x, int y) const
{
    if (!m_bEnabled || !m_bVisible) return false;
    // With a margin of 3, a line at 100 is hit from 97 to 103 inclusive. The coordinate along the
    // line is not checked.
    return std::abs((m_bVertical ? x : y) - m_nPixelPos) <= HitMargin;
}

bool CDragLine::SetHitCursor(QWidget* window, int x, int y) const
{
    if (!HitTest(x, y)) return false;
    if (window) window->setCursor(m_bVertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    return true;
}

bool CDragLine::Track(QWidget* window, const CRect& bounds)
{
    const int start = m_nPixelPos;
    CDragLoop loop(window, bounds, m_bVertical ? IDC_SIZEWE : IDC_SIZENS);
    if (!loop.Begin()) return false;
    const CRect extent = loop.GetBounds();
    // Shows the line before the first mouse move arrives.
    loop.Overlay()->SetLine(true, m_bVertical, m_nPixelPos, extent);
    auto follow = [&](CPoint p) {
        m_nPixelPos = m_bVertical ? p.x : p.y;
        loop.Overlay()->SetLine(true, m_bVertical, m_nPixelPos, extent);
    };
    loop.m_OnMove = [&](CPoint p) {
        follow(p);
        return false;
    };
    loop.m_OnLeftUp = [&](CPoint p) {
        follow(p);
        return true;
    };
    loop.Run();   // a cancel keeps the position reached
    // A line dragged away and back to its start counts as unmoved.
    return m_nPixelPos != start;
}
