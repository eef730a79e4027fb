#include "view/MouseDrags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CAxisRange DragAxisRange(const CAxisRange& r, const CAxisRows& rows, int dy)
{
    const int h = rows.bottom - rows.top;
    if (h == 0 || dy == 0)
        return r;
    const double u = (r.max - r.min) / h;
    return {r.max + dy * u, r.min + dy * u};
}

namespace {

int CentreX(const CRect& drawArea)
{
    return (drawArea.left + drawArea.right) / 2;
}

}   // namespace

CRect ExpandDragClip(const CRect& timeAxisArea, const CRect& drawArea, bool focusLeft, int pressX)
{
    if (focusLeft)
        return timeAxisArea;
    const int c = CentreX(drawArea);
    CRect r = timeAxisArea;
    if (pressX > c)
        r.left = std::max(r.left, c);
    else
        r.right = std::min(r.right, c + 1);
    return r;
}

EExpandCursor ExpandDragCursor(const CRect& drawArea, bool focusLeft, int startX, int x)
{
    if (focusLeft)
        return x > startX ? EExpandCursor::MagnifyIn : EExpandCursor::MagnifyOut;
    if (x == startX)
        return EExpandCursor::Magnify;
    // Away from the centre expands, towards it compresses.
    const bool rightOfCentre = startX > CentreX(drawArea);
    const bool movedRight = x > startX;
    return movedRight == rightOfCentre ? EExpandCursor::MagnifyIn : EExpandCursor::MagnifyOut;
}

std::optional<CTimeWindow> ExpandDragWindow(const CTimeWindow& w, const CRect& drawArea, bool focusLeft, int startX,
                                            int x)
{
    const double perDiv = w.Width() / kTimeDivisions;
    const int ref = focusLeft ? drawArea.left : CentreX(drawArea);
    const double num = focusLeft ? double(startX - ref) : double(ref - startX);
    const double den = focusLeft ? double(x - ref) : double(ref - x);
    if (den == 0.0)
        return std::nullopt;
    const double factor = num / den;
    const double newPerDiv = perDiv * factor;
    if (!std::isfinite(newPerDiv) || !(newPerDiv > 0.0))
        return std::nullopt;
    CTimeWindow out;
    if (focusLeft) {
        out.start = w.start;
    } else {
        out.start = std::max((w.start + w.end) / 2.0 - 4.0 * newPerDiv, 0.0);
    }
    out.end = out.start + kTimeDivisions * newPerDiv;
    if (!std::isfinite(out.end) || !(out.end > out.start))
        return std::nullopt;
    return out;
}

ESliderPress SliderPressAt(const CRect& thumb, const CPoint& p)
{
    const bool inWide = p.x >= thumb.left - 3 && p.x < thumb.right + 3 && p.y >= thumb.top && p.y < thumb.bottom;
    const bool inThumb = p.x >= thumb.left && p.x < thumb.right && p.y >= thumb.top && p.y < thumb.bottom;
    if (thumb.Width() > 10 && inWide) {
        if (std::abs(p.x - thumb.left) <= 3)
            return ESliderPress::StartEdge;
        if (std::abs(p.x - thumb.right) <= 3)
            return ESliderPress::EndEdge;
    }
    return inWide || inThumb ? ESliderPress::Move : ESliderPress::None;
}

CRect SliderEdgeClip(const CRect& thumb, const CRect& drawArea, ESliderPress edge)
{
    if (edge == ESliderPress::StartEdge)
        return CRect(drawArea.left, thumb.top, thumb.right - 20, thumb.bottom);
    if (edge == ESliderPress::EndEdge)
        return CRect(thumb.left + 20, thumb.top, drawArea.right, thumb.bottom);
    return thumb;
}

double SliderTimeAt(int x, const CRect& drawArea, double duration)
{
    if (drawArea.Width() <= 0)
        return 0.0;
    return double(x - drawArea.left) / drawArea.Width() * duration;
}

ESliderCursor SliderCursorAt(const CRect& thumb, const CRect& drawArea, const CPoint& p)
{
    const bool inWide = p.x >= thumb.left - 3 && p.x < thumb.right + 3 && p.y >= thumb.top && p.y < thumb.bottom;
    if (!inWide)
        return ESliderCursor::None;
    if (thumb.Width() > 10 && (std::abs(p.x - thumb.left) <= 3 || std::abs(p.x - thumb.right) <= 3))
        return ESliderCursor::Edge;
    return thumb.Width() < drawArea.Width() ? ESliderCursor::SizeWE : ESliderCursor::None;
}

double MarkerDropTime(int x, const CRect& drawArea, const CTimeWindow& w)
{
    return std::clamp(XToTimeIn(x, drawArea, w), w.start, std::max(w.start, w.end));
}

CFractionPlace HorzScaleBarPlace(const CRect& r, const CRect& drawArea)
{
    if (drawArea.Width() <= 0 || drawArea.Height() <= 0)
        return {};
    const float cy = float(r.top + r.bottom) / 2.0f;
    return {float(r.left - drawArea.left) / float(drawArea.Width()),
            (cy - float(drawArea.top)) / float(drawArea.Height())};
}

CFractionPlace VertScaleBarPlace(const CRect& r, const CRect& drawArea)
{
    if (drawArea.Width() <= 0 || drawArea.Height() <= 0)
        return {};
    const float cx = float(r.left + r.right) / 2.0f;
    return {(cx - float(drawArea.left)) / float(drawArea.Width()),
            float(std::min(r.top, r.bottom) - drawArea.top) / float(drawArea.Height())};
}

double EventChanPosAt(int y, const CRect& drawArea)
{
    if (drawArea.Height() <= 0)
        return 0.5;
    return double(y - drawArea.top) / drawArea.Height();
}
