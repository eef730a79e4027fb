/*
 * Computes the geometry, hit testing, drawing and mouse dragging of a selection rectangle with
 * eight handles around it. HandleRect places the handles for both HitTest and Draw, so what is
 * drawn is also what can be grabbed. The part number from HitTest picks the cursor in SetCursor
 * and tells Track which edges to move. m_rect may be stored with its edges swapped, so each method
 * works on a normalised copy.
 */
#include "graphs/RectTracker.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "graphs/GraphPaint.h"
#include "kit/DragLoop.h"

namespace {

// Right and bottom are exclusive, so a handle that starts at r.right does not share a pixel with
// the rectangle.
bool RtContains(const CRect& r, CPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

CRect RtNormalised(const CRect& r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

} // namespace

CRect CRectTracker::HandleRect(int handle) const
{
    const CRect r = RtNormalised(m_rect);
    const int s = m_nHandleSize;
    // Centres the middle handles on the sides: with edges 100 and 201 and size 6, mx is 150 - 3 =
    // 147 and the top handle spans 147 to 153.
    const int mx = (r.left + r.right) / 2 - s / 2, my = (r.top + r.bottom) / 2 - s / 2;
    // Handles lie outside the rectangle.
    switch (handle) {
    case hitTopLeft: return {r.left - s, r.top - s, r.left, r.top};
    case hitTopRight: return {r.right, r.top - s, r.right + s, r.top};
    case hitBottomRight: return {r.right, r.bottom, r.right + s, r.bottom + s};
    case hitBottomLeft: return {r.left - s, r.bottom, r.left, r.bottom + s};
    case hitTop: return {mx, r.top - s, mx + s, r.top};
    case hitRight: return {r.right, my, r.right + s, my + s};
    case hitBottom: return {mx, r.bottom, mx + s, r.bottom + s};
    case hitLeft: return {r.left - s, my, r.left, my + s};
    default: return {};
    }
}

int CRectTracker::HitTest(CPoint p) const
{
    // Corners are tested before sides, so they win where the handles overlap on a rectangle
    // narrower than a handle.
    for (int h = hitTopLeft; h <= hitLeft; ++h)
        if (RtContains(HandleRect(h), p)) return h;
    if (RtContains(RtNormalised(m_rect), p)) return hitMiddle;
    return hitNothing;
}

CRect CRectTracker::GetTrueRect() const
{
    const CRect r = RtNormalised(m_rect);
    return {r.left - m_nHandleSize, r.top - m_nHandleSize, r.right + m_nHandleSize, r.bottom + m_nHandleSize};
}

void CRectTracker::Draw(QPainter& dc) const
{
    const CRect r = RtNormalised(m_rect);
    dc.save();
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(Qt::black, 0, Qt::DotLine));
    // drawRect with a one-pixel pen covers one pixel more than the given size, so the - 1 keeps
    // the frame on the last pixels inside the rectangle.
    dc.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    for (int h = hitTopLeft; h <= hitLeft; ++h) dc.fillRect(ToQRect(HandleRect(h)), Qt::black);
    dc.restore();
}

bool CRectTracker::SetCursor(QWidget* window, CPoint p) const
{
    const int hit = HitTest(p);
    if (hit == hitNothing) return false;
    // Indexed by the EHit value, 0 to 8, so the order must follow the enum; hitNothing is -1 and
    // has to return before this.
    static const Qt::CursorShape kShapes[] = {Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                              Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                              Qt::SizeAllCursor};
    window->setCursor(kShapes[hit]);
    return true;
}

bool CRectTracker::Track(QWidget* window, CPoint p, int hit)
{
    if (hit == hitNothing) return false;
    const CRect start = RtNormalised(m_rect);
    CDragLoop loop(window, CRect(), 0);
    if (!loop.Begin()) return false;
    CRect r = start;
    auto follow = [&](CPoint q) {
        const int dx = q.x - p.x, dy = q.y - p.y;
        // Each move starts again from the rectangle at the press, so offsets do not add up.
        r = start;
        switch (hit) {
        case hitMiddle: r = CRect(start.left + dx, start.top + dy, start.right + dx, start.bottom + dy); break;
        case hitTopLeft: r.left += dx; r.top += dy; break;
        case hitTopRight: r.right += dx; r.top += dy; break;
        case hitBottomRight: r.right += dx; r.bottom += dy; break;
        case hitBottomLeft: r.left += dx; r.bottom += dy; break;
        case hitTop: r.top += dy; break;
        case hitRight: r.right += dx; break;
        case hitBottom: r.bottom += dy; break;
        case hitLeft: r.left += dx; break;
        default: break;
        }
        // Dragging an edge past the opposite one flips the rectangle: left 100 moved by 150 with
        // right at 201 gives 201 to 250.
        r = RtNormalised(r);
        loop.Overlay()->SetFocusRect(&r);
    };
    loop.Overlay()->SetFocusRect(&r);
    loop.m_OnMove = [&](CPoint q) {
        follow(q);
        return false;
    };
    loop.m_OnLeftUp = [&](CPoint q) {
        follow(q);
        return true;
    };
    if (!loop.Run()) return false;
    // Written after Run has succeeded, so a cancelled drag leaves m_rect untouched.
    m_rect = r;
    return !(r == start);
}
