/*
 * Draws cursor lines over a histogram and lets the mouse drag them. A press stores the signed
 * result of HitTestCursor in m_nDragIndex, which stays non-zero while the drag lasts. Moves shift
 * only an overlay line; the release turns the last pixel back into an x value or a raw count,
 * stores it and posts HistLineDragged. Drawing and hit testing share the same pixel conversions,
 * so a line is grabbed where it is seen.
 */
#include "graphs/HistWithCursors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "graphs/GraphPaint.h"
#include "kit/DragLoop.h"
#include "kit/DrawnRecord.h"

CHistWithCursors::CHistWithCursors(QWidget* parent) : CHist(parent) {}

CHistWithCursors::~CHistWithCursors()
{
    // The window can be destroyed in mid-drag, with the mouse still grabbed and the overlay still
    // up.
    if (m_nDragIndex) EndDrag();
}

void CHistWithCursors::AddVertCursor(double position, COLORREF colour, int penStyle, int penWidth, bool draggable)
{
    // The values follow the field order of cHistCursor; the final true makes the cursor visible.
    m_VertCursors.push_back({position, colour, penStyle, penWidth, draggable, true});
    update();
}

void CHistWithCursors::AddHorzCursor(double position, COLORREF colour, int penStyle, int penWidth, bool draggable)
{
    m_HorzCursors.push_back({position, colour, penStyle, penWidth, draggable, true});
    update();
}

void CHistWithCursors::ResetCursors()
{
    m_VertCursors.clear();
    m_HorzCursors.clear();
    update();
}

void CHistWithCursors::RemoveAllVertCursors()
{
    m_VertCursors.clear();
    update();
}

void CHistWithCursors::RemoveAllHorzCursors()
{
    m_HorzCursors.clear();
    update();
}

void CHistWithCursors::RemoveVertCursor(int i)
{
    if (i < 0 || i >= GetNumVertCursors()) throw std::out_of_range("histogram cursor index");
    // The cursors after i move down by one, so indexes the owner holds for them change.
    m_VertCursors.erase(m_VertCursors.begin() + i);
    InvalidatePlot();
}

void CHistWithCursors::SetVertCursorPos(int i, double position)
{
    m_VertCursors.at(std::size_t(i)).m_Position = position;
    InvalidatePlot();
}

void CHistWithCursors::SetVertCursorColour(int i, COLORREF colour)
{
    m_VertCursors.at(std::size_t(i)).m_Colour = colour;
    InvalidatePlot();
}

void CHistWithCursors::SetVertCursorVisible(int i, bool visible)
{
    m_VertCursors.at(std::size_t(i)).m_bVisible = visible;
    InvalidatePlot();
}

void CHistWithCursors::SetAllVertCursorsColour(COLORREF colour)
{
    for (cHistCursor& c : m_VertCursors) c.m_Colour = colour;
    InvalidatePlot();
}

int CHistWithCursors::VertCursorPixel(const cHistCursor& c) const
{
    // With x from 0 to 100 and a plot 200 pixels wide starting at pixel 30, position 25 gives 50 +
    // 30 = 80.
    return GraphPixelOffset(m_rcPlot.Width() * (c.m_Position - GetXMin()) / GetXRange()) + m_rcPlot.left;
}

bool CHistWithCursors::HorzCursorPixel(const cHistCursor& c, int* y) const
{
    // The stored level is a raw count, so it is first converted to the draw style's units, in
    // which the y limits are given. Without a value the function returns false and leaves *y
    // untouched.
    const auto v = m_Hist.CursorLevelValue(c.m_Position, GetBinWidth());
    if (!v) return false;
    *y = m_rcPlot.bottom - GraphPixelOffset(m_rcPlot.Height() * (*v - GetYMin()) / (GetYMax() - GetYMin()));
    return true;
}

int CHistWithCursors::HitTestCursor(int x, int y) const
{
    for (std::size_t i = 0; i < m_HorzCursors.size(); ++i) {
        const cHistCursor& c = m_HorzCursors[i];
        int py = 0;
        // A hit is at most 4 pixels away, and where lines lie close together the one added first
        // wins. HorzCursorPixel must come before the distance test, since it sets py.
        if (c.m_bDraggable && c.m_bVisible && HorzCursorPixel(c, &py) && std::abs(py - y) < 5) return -int(i + 1);
    }
    for (std::size_t i = 0; i < m_VertCursors.size(); ++i) {
        const cHistCursor& c = m_VertCursors[i];
        if (c.m_bDraggable && c.m_bVisible && std::abs(VertCursorPixel(c) - x) < 5) return int(i + 1);
    }
    return 0;
}

void CHistWithCursors::DrawWithCursors(QPainter& dc)
{
    CHist::DrawGraph(dc);
    dc.save();
    // Lines are recorded only when the widget itself is painted; drawing to another device leaves
    // the record alone.
    SDrawnRecord* drawn = dc.device() == this ? &CurrentDrawnRecord(this) : nullptr;
    for (std::size_t i = 0; i < m_HorzCursors.size(); ++i) {
        const cHistCursor& c = m_HorzCursors[i];
        int y = 0;
        if (!c.m_bVisible || !HorzCursorPixel(c, &y)) continue;
        dc.setPen(GraphPen(c.m_nPenStyle, c.m_nPenWidth, c.m_Colour));
        dc.drawLine(m_rcPlot.left, y, m_rcPlot.right, y);
        if (drawn)
            drawn->lines.push_back({QStringLiteral("level ") + QString::number(i + 1), false, c.m_Position, QString()});
    }
    for (std::size_t i = 0; i < m_VertCursors.size(); ++i) {
        const cHistCursor& c = m_VertCursors[i];
        if (!c.m_bVisible) continue;
        const int x = VertCursorPixel(c);
        dc.setPen(GraphPen(c.m_nPenStyle, c.m_nPenWidth, c.m_Colour));
        dc.drawLine(x, m_rcPlot.top, x, m_rcPlot.bottom);
        if (drawn)
            drawn->lines.push_back(
                {QStringLiteral("vertical cursor ") + QString::number(i + 1), true, c.m_Position, QStringLiteral("x")});
    }
    dc.restore();
}

void CHistWithCursors::DrawGraph(QPainter& dc) { DrawWithCursors(dc); }

void CHistWithCursors::mousePressEvent(QMouseEvent* e)
{
    const CPoint p(int(e->position().x()), int(e->position().y()));
    // Ends a drag still under way, so that the overlay made below does not take the place of a
    // live one.
    if (m_nDragIndex) EndDrag();
    if (e->button() == Qt::LeftButton && IsInPlotArea(p)) {
        m_nDragIndex = HitTestCursor(p.x, p.y);
        if (m_nDragIndex > 0) {
            // The overlay starts on the cursor's own pixel, not the mouse's, so a press 3 pixels
            // beside the line does not make it jump.
            m_nDragPixel = VertCursorPixel(m_VertCursors[std::size_t(m_nDragIndex - 1)]);
        } else if (m_nDragIndex < 0) {
            // The result needs no check: HitTestCursor has just found a pixel for this same
            // cursor.
            HorzCursorPixel(m_HorzCursors[std::size_t(-m_nDragIndex - 1)], &m_nDragPixel);
        }
        if (m_nDragIndex) {
            grabMouse(Qt::UpArrowCursor);
            m_pOverlay = new CDragOverlay(this);
            m_pOverlay->SetLine(true, m_nDragIndex > 0, m_nDragPixel, m_rcPlot);
        }
    }
    CHist::mousePressEvent(e);
}

void CHistWithCursors::mouseMoveEvent(QMouseEvent* e)
{
    // Positions are kept inside the plot area while a cursor is dragged.
    const int x = std::clamp(int(e->position().x()), m_rcPlot.left, m_rcPlot.right - 1);
    const int y = std::clamp(int(e->position().y()), m_rcPlot.top, m_rcPlot.bottom - 1);
    if (m_nDragIndex) {
        m_nDragPixel = m_nDragIndex > 0 ? x : y;
        if (m_pOverlay) m_pOverlay->SetLine(true, m_nDragIndex > 0, m_nDragPixel, m_rcPlot);
    } else {
        // Hovering uses the position before clamping; the clamped one would report a hit on a
        // cursor at the plot's edge with the mouse far outside.
        const int hit = HitTestCursor(int(e->position().x()), int(e->position().y()));
        if (hit > 0) setCursor(Qt::SizeHorCursor);
        else if (hit < 0) setCursor(Qt::SizeVerCursor);
    }
    CHist::mouseMoveEvent(e);
}

void CHistWithCursors::EndDrag()
{
    // Released only if this widget holds the grab, so a grab by another widget is not disturbed.
    if (QWidget::mouseGrabber() == this) releaseMouse();
    // Deleting the overlay clears the QPointer, so a second call finds null. m_nDragIndex is left
    // as it is, because the release handler still reads it after this call.
    if (m_pOverlay) delete m_pOverlay.data();
}

void CHistWithCursors::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_nDragIndex && e->button() == Qt::LeftButton) {
        EndDrag();
        const int x = std::clamp(int(e->position().x()), m_rcPlot.left, m_rcPlot.right - 1);
        const int y = std::clamp(int(e->position().y()), m_rcPlot.top, m_rcPlot.bottom - 1);
        const int index = m_nDragIndex;
        if (index > 0) {
            // The reverse of VertCursorPixel: with x from 0 to 100 and 200 pixels starting at 30,
            // pixel 80 gives 100 * 50 / 200 = 25. As x stops at right - 1, the furthest drop there
            // is 99.5.
            m_VertCursors[std::size_t(index - 1)].m_Position =
                GetXMin() + GetXRange() * double(x - m_rcPlot.left) / double(m_rcPlot.Width());
        } else {
            // Measured upwards from the bottom, as pixel rows grow downwards. The result is in the
            // draw style's units, and StyleInverse takes it back to the raw count that m_Position
            // holds.
            const double v = GetYMin() + (GetYMax() - GetYMin()) * double(m_rcPlot.bottom - y) / double(m_rcPlot.Height());
            m_HorzCursors[std::size_t(-index - 1)].m_Position = m_Hist.StyleInverse(v, GetBinWidth());
        }
        m_nDragIndex = 0;
        UpdateData(false);
        InvalidatePlot();
        // The lambda carries its own copy of index, since m_nDragIndex is already 0 when the
        // signal goes out. The new position is stored by then, so the owner can read it in its
        // slot.
        QMetaObject::invokeMethod(this, [this, index] { emit HistLineDragged(index); }, Qt::QueuedConnection);
    }
    CHist::mouseReleaseEvent(e);
}
