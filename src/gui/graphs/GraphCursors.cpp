// CGraph: cursor lines, the selection rectangle and outline, the modal drags and the mouse.
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/GeneralUtils.h"
#include "graphs/Graph.h"
#include "graphs/GraphPaint.h"
#include "graphs/SelectionOutline.h"
#include "kit/DragLoop.h"
#include "kit/DrawnRecord.h"
#include "kit/TrackCursor.h"

namespace {

// The drag cursor of the line and range drags: a cross-hair.
constexpr int kGraphLineCursor = IDC_CROSS;
// The pixel of a cursor not drawn yet: far from any point, so that it cannot be hit.
constexpr int kGraphUndrawn = -1000000;

enum { kVertList = 0, kHorzList = 1, kY2List = 2 };

} // namespace

// ---- Cursors ----

float CGraph::ClampVertCursorPos(float v) const
{
    // Limits are stored upper first. With {10, 2}, 12 becomes 10 and 1 becomes 2; if upper lies
    // below lower, upper wins because min is applied last.
    const auto [upper, lower] = m_CursorLimits[kVertList];
    return std::min(upper, std::max(lower, v));
}

float CGraph::ClampHorzCursorPos(float v, bool secondAxis) const
{
    const auto [upper, lower] = m_CursorLimits[secondAxis ? kY2List : kHorzList];
    return std::min(upper, std::max(lower, v));
}

void CGraph::AddCursor(bool vertical, float value, COLORREF colour, int penStyle, int penWidth, bool enabled, bool visible,
                       bool secondAxis)
{
    CDragLine line(0.0f, vertical, colour, penStyle, penWidth, enabled, visible);
    line.m_nPixelPos = kGraphUndrawn;
    if (vertical) {
        line.m_RelPos = ClampVertCursorPos(value);
        m_VertCursors.push_back(line);
    } else {
        line.m_RelPos = ClampHorzCursorPos(value, secondAxis);
        (secondAxis ? m_Y2HorzCursors : m_HorzCursors).push_back(line);
    }
    InvalidatePlot();
}

// Adds a ready-made line without asking for a repaint, so the caller has to see to that. A
// horizontal line goes to the first y axis and is clamped to that axis' limits.
void CGraph::AddCursorQuiet(CDragLine line)
{
    line.m_nPixelPos = kGraphUndrawn;
    if (line.m_bVertical) {
        line.m_RelPos = ClampVertCursorPos(line.m_RelPos);
        m_VertCursors.push_back(line);
    } else {
        line.m_RelPos = ClampHorzCursorPos(line.m_RelPos, false);
        m_HorzCursors.push_back(line);
    }
}

// i must be a valid index, as erase does not check it. Later cursors move down by one, so indices
// held elsewhere go stale, and no repaint is asked for.
void CGraph::RemoveVertCursor(int i) { m_VertCursors.erase(m_VertCursors.begin() + i); }
void CGraph::RemoveHorzCursor(int i) { m_HorzCursors.erase(m_HorzCursors.begin() + i); }

void CGraph::ClearVertCursors()
{
    m_VertCursors.clear();
    InvalidatePlot();
}

void CGraph::ClearHorzCursors()
{
    m_HorzCursors.clear();
    InvalidatePlot();
}

void CGraph::ClearCursors()
{
    ClearVertCursors();
    ClearHorzCursors();
}

void CGraph::SetVertCursorPos(int i, float value)
{
    m_VertCursors.at(std::size_t(i)).m_RelPos = ClampVertCursorPos(value);
    InvalidatePlot();
}

void CGraph::SetHorzCursorPos(int i, float value)
{
    m_HorzCursors.at(std::size_t(i)).m_RelPos = ClampHorzCursorPos(value, false);
    InvalidatePlot();
}

void CGraph::SetY2HorzCursorPos(int i, float value)
{
    m_Y2HorzCursors.at(std::size_t(i)).m_RelPos = ClampHorzCursorPos(value, true);
    InvalidatePlot();
}

void CGraph::SetVertCursorLimits(float upper, float lower)
{
    m_CursorLimits[kVertList] = {upper, lower};
    // Cursors already placed are pulled into the new limits: when the upper limit drops to 5, one
    // at 8 moves to 5. No repaint is requested here.
    for (CDragLine& c : m_VertCursors) c.m_RelPos = ClampVertCursorPos(c.m_RelPos);
}

void CGraph::SetHorzCursorLimits(float upper, float lower, bool secondAxis)
{
    m_CursorLimits[secondAxis ? kY2List : kHorzList] = {upper, lower};
    for (CDragLine& c : secondAxis ? m_Y2HorzCursors : m_HorzCursors) c.m_RelPos = ClampHorzCursorPos(c.m_RelPos, secondAxis);
}

int CGraph::HitTestVertCursor(int x, int y) const
{
    // Works from the pixel positions left by the last DrawCursors; where lines overlap, the one
    // earliest in the list wins.
    for (std::size_t i = 0; i < m_VertCursors.size(); ++i)
        if (m_VertCursors[i].HitTest(x, y)) return int(i);
    return -1;
}

int CGraph::HitTestHorzCursor(int x, int y, bool secondAxis) const
{
    const auto& list = secondAxis ? m_Y2HorzCursors : m_HorzCursors;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].HitTest(x, y)) return int(i);
    return -1;
}

void CGraph::DrawCursors(QPainter& dc)
{
    dc.save();
    SDrawnRecord* drawn = dc.device() == this ? &CurrentDrawnRecord(this) : nullptr;
    const auto note = [drawn](const char* kind, std::size_t i, bool vertical, float value, const char* axis) {
        if (drawn)
            drawn->lines.push_back(
                {QString::fromLatin1(kind) + QString::number(i + 1), vertical, value, QString::fromLatin1(axis)});
    };
    const CRect& r = m_rcPlot;
    for (std::size_t i = 0; i < m_VertCursors.size(); ++i) {
        CDragLine& c = m_VertCursors[i];
        if (!c.m_bVisible) continue;
        // Stored as well as drawn: hit tests and drags work from this pixel position, so a changed
        // axis range reaches them only through a repaint.
        c.m_nPixelPos = ValueToPixelX(c.m_RelPos, GetXMax(), GetXMin(), r);
        dc.setPen(GraphPen(c.m_nParam1, c.m_nParam2, c.m_Colour));
        dc.drawLine(c.m_nPixelPos, r.top, c.m_nPixelPos, r.bottom);
        note("vertical cursor ", i, true, c.m_RelPos, "x");
    }
    for (std::size_t i = 0; i < m_HorzCursors.size(); ++i) {
        CDragLine& c = m_HorzCursors[i];
        if (!c.m_bVisible) continue;
        c.m_nPixelPos = ValueToPixelY(c.m_RelPos, GetYMax(), GetYMin(), r);
        dc.setPen(GraphPen(c.m_nParam1, c.m_nParam2, c.m_Colour));
        dc.drawLine(r.left, c.m_nPixelPos, r.right, c.m_nPixelPos);
        note("horizontal cursor ", i, false, c.m_RelPos, "y");
    }
    const CRect r2 = SecondAxisRect();
    for (std::size_t i = 0; i < m_Y2HorzCursors.size(); ++i) {
        CDragLine& c = m_Y2HorzCursors[i];
        if (!c.m_bVisible) continue;
        // The height is worked out in the second axis' own rectangle, while the line drawn below
        // still spans the width of the whole plot.
        c.m_nPixelPos = ValueToPixelY(c.m_RelPos, GetY2Max(), GetY2Min(), r2);
        dc.setPen(GraphPen(c.m_nParam1, c.m_nParam2, c.m_Colour));
        dc.drawLine(r.left, c.m_nPixelPos, r.right, c.m_nPixelPos);
        note("second-axis cursor ", i, false, c.m_RelPos, "y2");
    }
    dc.restore();
}

// ---- Mouse ----

void CGraph::mouseMoveEvent(QMouseEvent* e)
{
    const CPoint p(int(e->position().x()), int(e->position().y()));
    // The branch is empty because a true result means the tracker has already set its own cursor
    // shape.
    if (m_bTrackerShown && m_Tracker.SetCursor(this, p)) {
    } else if (HitTestHorzCursor(p.x, p.y, false) >= 0) {
        setCursor(Qt::SizeVerCursor);
    } else if (HitTestVertCursor(p.x, p.y) >= 0) {
        setCursor(Qt::SizeHorCursor);
    } else {
        unsetCursor();
    }
    emit GraphMousePos(this, p);
    QWidget::mouseMoveEvent(e);
}

// Runs one cursor's drag to its end, then turns the final pixel back into a data value on the axis
// given by kind. On false, the list's record is not updated and no move is signalled.
bool CGraph::CursorDrag(std::vector<CDragLine>& list, int index, int kind)
{
    // The drag follows a copy: a repaint while it runs redraws the list's records.
    CDragLine drag = list[std::size_t(index)];
    const CRect bounds = kind == kY2List ? SecondAxisRect() : m_rcPlot;
    // The size is tested again because the list may have shrunk while Track ran, and the reference
    // below is taken only after that.
    if (!drag.Track(this, bounds) || index >= int(list.size())) return false;
    CDragLine& line = list[std::size_t(index)];
    line.m_nPixelPos = drag.m_nPixelPos;
    // The value is rebuilt from a whole pixel, so its resolution is the axis range over the plot
    // width: 0 to 100 across 200 pixels gives steps of 0.5.
    if (kind == kVertList) line.m_RelPos = float(PixelToValueX(line.m_nPixelPos, GetXMax(), GetXMin(), m_rcPlot));
    else if (kind == kHorzList) line.m_RelPos = float(PixelToValueY(line.m_nPixelPos, GetYMax(), GetYMin(), m_rcPlot));
    else line.m_RelPos = float(PixelToValueY(line.m_nPixelPos, GetY2Max(), GetY2Min(), bounds));
    InvalidatePlot();
    // The pointer goes straight into the vector, so a receiver must not keep it: adding or
    // removing a cursor can invalidate it.
    if (kind == kVertList) emit GraphVCursorMoved(index, &line);
    else emit GraphVCursor2Moved(index, &line, kind == kY2List);
    return true;
}

void CGraph::mousePressEvent(QMouseEvent* e)
{
    EnsureLayout();
    const CPoint p(int(e->position().x()), int(e->position().y()));
    if (e->button() == Qt::RightButton) {
        emit GraphRButtonDown(this, p);
        QWidget::mousePressEvent(e);
        return;
    }
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);

    // A left press goes to the first taker: the selection tracker, then the vertical, horizontal
    // and second-axis cursors, and only if none is hit to GraphLButtonDown.
    if (m_bTrackerShown) {
        const int hit = m_Tracker.HitTest(p);
        if (hit != CRectTracker::hitNothing) {
            const CRect before = m_Tracker.GetTrueRect();
            if (m_Tracker.Track(this, p, hit)) {
                m_Tracker.m_rect = FitSelectionRect(m_Tracker.m_rect, hit == CRectTracker::hitMiddle, m_rcPlot);
                update(ToQRect(before));
                update(ToQRect(m_Tracker.GetTrueRect()));
                // The outline is replaced before the signal, so a receiver that asks for
                // GetSelectionBounds gets the new rectangle.
                m_SelOutline = RectCorners(m_Tracker.m_rect);
                emit GraphLButtonNotify(this, p);
            }
            return;
        }
    }
    int i = HitTestVertCursor(p.x, p.y);
    if (i >= 0) {
        CursorDrag(m_VertCursors, i, kVertList);
        return;
    }
    if ((i = HitTestHorzCursor(p.x, p.y, false)) >= 0) {
        CursorDrag(m_HorzCursors, i, kHorzList);
        return;
    }
    if ((i = HitTestHorzCursor(p.x, p.y, true)) >= 0) {
        CursorDrag(m_Y2HorzCursors, i, kY2List);
        return;
    }
    // Set only while the signal is delivered: a directly connected receiver that calls TrackBand
    // or TrackRubberBand then starts its drag from this press point, without waiting for another
    // press.
    m_bInPress = true;
    m_PressPoint = p;
    emit GraphLButtonDown(this, p);
    m_bInPress = false;
}

// ---- Selection and modal drags ----

CRect CGraph::TrackBand(int mode)
{
    // As the kit's rubber band, but a press being handled starts it at once.
    CDragLoop loop(this, m_rcPlot, kGraphLineCursor);
    if (!loop.Begin()) return {};
    bool dragging = false;
    CPoint start;
    CRect rect;
    auto constrained = [&](CPoint q) {
        // Mode 1 fixes the band at 10 pixels high, mode 0 at 10 pixels wide, and other modes leave
        // it free. The corners are then sorted: in mode 1 a start at (100, 50) and a move to (60,
        // 80) give left 60, top 50, right 100, bottom 60.
        if (mode == 1) q.y = start.y + 10;
        else if (mode == 0) q.x = start.x + 10;
        return CRect(std::min(start.x, q.x), std::min(start.y, q.y), std::max(start.x, q.x), std::max(start.y, q.y));
    };
    auto begin = [&](CPoint q) {
        start = q;
        rect = CRect(q.x, q.y, q.x + 1, q.y + 1);
        dragging = true;
        loop.Overlay()->SetFocusRect(&rect);
    };
    if (m_bInPress) begin(loop.Clamp(QPointF(m_PressPoint.x, m_PressPoint.y)));
    loop.m_OnLeftDown = [&](CPoint q) {
        begin(q);
        return false;
    };
    loop.m_OnMove = [&](CPoint q) {
        if (!dragging) return false;
        rect = constrained(q);
        loop.Overlay()->SetFocusRect(&rect);
        return false;
    };
    loop.m_OnLeftUp = [&](CPoint q) {
        // True ends the loop, so a release that belongs to no started band is ignored.
        if (!dragging) return false;
        rect = constrained(q);
        return true;
    };
    // The press is used up before the loop runs, so a second band started by the same receiver
    // waits for a press of its own.
    m_bInPress = false;
    if (!loop.Run()) return {};
    return rect;
}

std::pair<double, double> CGraph::TrackDataLine()
{
    const CRect r = TrackBand(1);
    if (r == CRect()) return {0.0, 0.0};
    return {ClientToData(r.TopLeft()).first, ClientToData(r.BottomRight()).first};
}

std::pair<double, double> CGraph::TrackDataLineVert()
{
    const CRect r = TrackBand(0);
    if (r == CRect()) return {0.0, 0.0};
    // Pixel y grows downwards, so the bottom corner is converted first to put the value at the
    // axis' lower end ahead of the one at its upper end.
    return {ClientToData(r.BottomRight()).second, ClientToData(r.TopLeft()).second};
}

bool CGraph::TrackSelectionRect()
{
    const CRect r = TrackBand(2);
    if (r == CRect()) return false;
    const std::vector<CPoint> corners = RectCorners(r);
    // The corners go after those already in the outline, so the newest rectangle is the last four
    // points; SelectRegion relies on that.
    m_SelOutline.insert(m_SelOutline.end(), corners.begin(), corners.end());
    update(QRect(r.left - 1, r.top - 1, r.Width() + 2, r.Height() + 2));
    return true;
}

bool CGraph::SelectRegion()
{
    if (!TrackSelectionRect()) return false;
    const std::size_t n = m_SelOutline.size();
    // Entries n - 4 and n - 2 are opposite corners of the rectangle just added, enough to rebuild
    // it for the tracker.
    m_Tracker.m_rect = CRect(m_SelOutline[n - 4].x, m_SelOutline[n - 4].y, m_SelOutline[n - 2].x, m_SelOutline[n - 2].y);
    m_bTrackerShown = true;
    update(ToQRect(m_Tracker.GetTrueRect()));
    return true;
}

bool CGraph::TrackRubberBand()
{
    CDragLoop loop(this, m_rcPlot, 0);
    if (!loop.Begin()) return false;
    std::vector<CPoint> path;
    bool dragging = false;
    auto add = [&](CPoint q) {
        path.push_back(q);
        loop.Overlay()->SetPath(&path);
    };
    if (m_bInPress) {
        add(loop.Clamp(QPointF(m_PressPoint.x, m_PressPoint.y)));
        dragging = true;
    }
    m_bInPress = false;
    loop.m_OnLeftDown = [&](CPoint q) {
        path.clear();
        add(q);
        dragging = true;
        return false;
    };
    loop.m_OnMove = [&](CPoint q) {
        // Each move adds a point, so the path follows the mouse freehand instead of spanning a
        // rectangle.
        if (dragging) add(q);
        return false;
    };
    loop.m_OnLeftUp = [&](CPoint) { return dragging; };
    if (!loop.Run() || path.empty()) return false;
    // Reached only after a completed drag, so a cancelled one leaves the earlier outline in place.
    // Unlike TrackSelectionRect, this replaces the outline.
    m_SelOutline = std::move(path);
    InvalidatePlot();
    return true;
}

void CGraph::ClearSelectionRect()
{
    m_SelOutline.clear();
    m_bTrackerShown = false;
    // The handle size is passed along because the tracker's handles can stick out beyond the plot.
    InvalidatePlot(m_Tracker.m_nHandleSize);
}

void CGraph::GetSelectionBounds(CRect* r) const
{
    if (r) *r = OutlineBounds(m_SelOutline);
}
