// The trace view's gestures. The hit tests are the view's (view/MouseHitTests.h does the geometry),
// the drag arithmetic is view/MouseDrags.h; each gesture only joins them to the document and the view.
#include "view/ViewGestures.h"

#include <QCursor>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/ScaleBar.h"
#include "view/AnalysisWindowHub.h"
#include "view/DatumLines.h"
#include "view/EventLayers.h"
#include "view/MouseDrags.h"
#include "view/MouseHitTests.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/VertAxis.h"

namespace {

// Right and bottom are outside: a rectangle from 0 to 100 holds 99 but not 100, and an empty one
// holds no point.
bool GestureInRect(const CRect& r, const CPoint& p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The pointer kept inside a clip rectangle (an empty one keeps it where it is).
CPoint ClampIntoClip(const CRect& r, const CPoint& p)
{
    // std::clamp needs its lower limit not above its upper one, which right - 1 would break for an
    // empty rectangle.
    if (r.Width() <= 0 || r.Height() <= 0)
        return p;
    // The last pixel inside is right - 1: with a clip from 10 to 20, a pointer at 25 becomes 19.
    return CPoint(std::clamp(p.x, r.left, r.right - 1), std::clamp(p.y, r.top, r.bottom - 1));
}

// The document changed in a way every view shows: modified, repainted here, the other views told.
void StoredItemMoved(CSkelmora& view)
{
    CDataDoc& doc = *view.GetDocument();
    doc.SetModifiedFlag(true);
    view.InvalidateView();
    doc.UpdateAllViews(&view, 0);
}

// Gives each gesture class a function of the same signature, so that the press table can hold them
// side by side. CScaleBarDrag takes a second constructor argument, so it has two functions of its
// own below.
template <class Gesture>
std::unique_ptr<CMouseGesture> Make(CSkelmora& view)
{
    return std::make_unique<Gesture>(view);
}

std::unique_ptr<CMouseGesture> MakeHorzScaleBarDrag(CSkelmora& view)
{
    return std::make_unique<CScaleBarDrag>(view, false);
}

std::unique_ptr<CMouseGesture> MakeVertScaleBarDrag(CSkelmora& view)
{
    return std::make_unique<CScaleBarDrag>(view, true);
}

}   // namespace

// The order decides who gets a press where items overlap, since a gesture that returns Missed
// leaves it to another. CPanDrag accepts any point of the data area unless panning is blocked, so
// an entry placed after it would hardly get a press there.
const std::vector<ViewGestureFactory>& ViewPressOrder()
{
    static const std::vector<ViewGestureFactory> order = {
        &Make<CCursorLineDrag>,     // 1. the cursor lines take the press first
        &Make<CSliderEdgeDrag>,     // 2. the slider: its edges (modes 18, 19), then its thumb
        &Make<CSliderThumbDrag>,
        &Make<CExpandDrag>,         // 3. the time axis (mode 17)
        &Make<CTraceDrag>,          // 4. a trace
        &Make<CMarkerDrag>,         // 5. a marker
        &Make<CAnnotationDrag>,     // 6. an annotation
        &MakeHorzScaleBarDrag,      // 7, 8. the scale bars
        &MakeVertScaleBarDrag,
        &Make<CEventChanLineDrag>,  // 9, 10. an event, or an event channel's line
        &Make<CPanDrag>,            // 11. empty data area
    };
    return order;
}

// ---------------------------------------------------------------------------------------------------
// Cursor lines

EGesture CCursorLineDrag::Press(const CPoint& p)
{
    // A second press during a drag is refused before it can reach the lines and disturb their
    // state.
    if (m_bHeld)
        return EGesture::Missed;
    CDatumLines& lines = m_View.GetDatumLines();
    // The lines object does its own hit test and keeps the drag state; this gesture only forwards
    // the mouse and remembers that it is holding.
    if (!lines.OnLButtonDown(m_View.GetDatumHost(), p.x, p.y))
        return EGesture::Missed;
    m_View.GetDocument()->SetModifiedFlag(true);
    switch (lines.GetState()) {
    case CDatumLines::kDragVert:
    case CDatumLines::kDragHorz:
    case CDatumLines::kDragVertLabel:
    case CDatumLines::kDragHorzLabel: m_bHeld = true; return EGesture::Held;
    default: return EGesture::Done;   // a line added or deleted in a pending mode of the lines
    }
}

void CCursorLineDrag::Drag(const CPoint& p)
{
    m_View.GetDatumLines().OnMouseMove(m_View.GetDatumHost(), p.x, p.y);
}

EGesture CCursorLineDrag::Release(const CPoint& p)
{
    // The analysis windows hear of the drop only when the lines report true for the release.
    if (m_View.GetDatumLines().OnLButtonUp(m_View.GetDatumHost(), p.x, p.y))
        AnalysisWindows().CursorsDropped(&m_View, m_View.GetNumVertCursors());
    return EGesture::Done;
}

void CCursorLineDrag::Paint(QPainter& dc) const
{
    const CDatumLines& l = m_View.GetDatumLines();
    const CRect& a = l.GetArea();
    // The composition mode would otherwise stay on the painter and affect whatever is drawn after
    // this.
    dc.save();
    // The rubber line and the label frame stand out on any background, as an inverting line would.
    dc.setCompositionMode(QPainter::CompositionMode_Difference);
    // White in difference mode gives 255 minus what lies beneath, so a background level of 200
    // shows as 55.
    dc.setPen(QPen(Qt::white, 1, Qt::DotLine));
    dc.setBrush(Qt::NoBrush);
    switch (l.GetState()) {
    case CDatumLines::kDragVert: dc.drawLine(l.GetLastDrawn().x, a.top, l.GetLastDrawn().x, a.bottom); break;
    case CDatumLines::kDragHorz: dc.drawLine(a.left, l.GetLastDrawn().y, a.right, l.GetLastDrawn().y); break;
    case CDatumLines::kDragVertLabel:
    case CDatumLines::kDragHorzLabel: {
        const CRect f = l.GetDragFrame();
        dc.drawRect(QRect(f.left, f.top, f.Width() - 1, f.Height() - 1));
        break;
    }
    default: break;
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Slider

EGesture CSliderEdgeDrag::Press(const CPoint& p)
{
    if (m_bStarted || !m_View.GetViewDisplaySettings().m_bShowSlider)
        return EGesture::Missed;
    const CRect& thumb = m_View.GetSliderThumb();
    const ESliderPress press = SliderPressAt(thumb, p);
    // A press on the thumb's body is missed here and taken by CSliderThumbDrag, which comes next
    // in the press order.
    if (press != ESliderPress::StartEdge && press != ESliderPress::EndEdge)
        return EGesture::Missed;
    m_bStarted = true;
    m_bEnd = press == ESliderPress::EndEdge;
    // The limits are worked out once, from the thumb as it was at the press, and Release clamps
    // the pointer to them.
    m_Clip = SliderEdgeClip(thumb, m_View.GetDrawArea(), press);
    m_View.setCursor(ViewCursor(IDC_PICK));
    return EGesture::Held;
}

// The window does not follow the edge during the drag; it changes once, in Release.
void CSliderEdgeDrag::Drag(const CPoint&)
{
    m_View.setCursor(ViewCursor(IDC_PICK));
}

EGesture CSliderEdgeDrag::Release(const CPoint& p)
{
    const CPoint c = ClampIntoClip(m_Clip, p);
    // w is a copy of the current window in which only the dragged end is replaced, so the other
    // end keeps its exact time.
    CTimeWindow w = m_View.GetTimeWindow();
    (m_bEnd ? w.end : w.start) = SliderTimeAt(c.x, m_View.GetDrawArea(), m_View.GetSliderSpan());
    // Written as a negated comparison so that a NaN at either end is refused as well as an empty
    // or reversed window.
    if (!(w.end > w.start) || w.start < 0)
        w = m_View.GetTimeWindow();   // a recording too short for the slider's pixels: the window stays
    m_View.SetTimeWindow(w, false);
    return EGesture::Done;
}

EGesture CSliderThumbDrag::Press(const CPoint& p)
{
    if (!m_View.GetViewDisplaySettings().m_bShowSlider)
        return EGesture::Missed;
    const CRect& thumb = m_View.GetSliderThumb();
    if (SliderPressAt(thumb, p) != ESliderPress::Move)
        return EGesture::Missed;
    Move(p);
    return EGesture::Done;
}

void CSliderThumbDrag::Move(const CPoint& p)
{
    const CRect& thumb = m_View.GetSliderThumb();
    const CRect& area = m_View.GetDrawArea();
    // The bounds take top and bottom from the thumb itself, leaving it room to move only sideways,
    // across the width of the data area.
    Track(&m_View, p, thumb, CRect(area.left, thumb.top, area.right, thumb.bottom), 0, 1);
}

void CSliderThumbDrag::Dropped()
{
    // The left edge of the dropped thumb gives the new start time. A result below zero, say -0.3,
    // becomes 0.
    const double t = SliderTimeAt(m_Rect.left, m_View.GetDrawArea(), m_View.GetSliderSpan());
    m_View.SetStartTime(std::max(t, 0.0));
    m_View.InvalidateView();
}

// ---------------------------------------------------------------------------------------------------
// Time axis

EGesture CExpandDrag::Press(const CPoint& p)
{
    if (m_bStarted || !m_View.GetViewDisplaySettings().m_bShowAxes || !GestureInRect(m_View.GetTimeAxisArea(), p))
        return EGesture::Missed;
    m_bStarted = true;
    m_ExpandDragStartX = p.x;
    // The clip depends on ExpandContractFocus and on where the press fell, so it is fixed here for
    // the whole drag.
    m_Clip = ExpandDragClip(m_View.GetTimeAxisArea(), m_View.GetDrawArea(), ExpandContractFocus != 0, p.x);
    m_View.setCursor(ViewCursor(IDC_MAGNIFY));
    return EGesture::Held;
}

void CExpandDrag::Drag(const CPoint& p)
{
    // The result of ExpandDragCursor is used as an index, so these ids must stay in the order of
    // its values.
    static const int kIds[] = {IDC_MAGNIFY, IDC_MAGNIFY_IN, IDC_MAGNIFY_OUT};
    // Clamped just as in Release, so the cursor is chosen from the same x that a release here
    // would use.
    const CPoint c = ClampIntoClip(m_Clip, p);
    m_View.setCursor(ViewCursor(kIds[int(ExpandDragCursor(m_View.GetDrawArea(), ExpandContractFocus != 0, m_ExpandDragStartX, c.x))]));
}

EGesture CExpandDrag::Release(const CPoint& p)
{
    const CPoint c = ClampIntoClip(m_Clip, p);
    // An empty result means that the drag gives no new window, and the current one stays.
    if (const auto w = ExpandDragWindow(m_View.GetTimeWindow(), m_View.GetDrawArea(), ExpandContractFocus != 0, m_ExpandDragStartX, c.x))
        m_View.SetTimeWindow(*w, false);
    return EGesture::Done;
}

// ---------------------------------------------------------------------------------------------------
// Trace

EGesture CTraceDrag::Press(const CPoint& p)
{
    const int t = m_View.TraceAtPoint(p.x, p.y);
    if (t < 0)
        return EGesture::Missed;
    const float v = m_View.GetDocument()->GetSampleValue(t, m_View.TimeToSample(m_View.XToTime(p.x)));
    m_Trace = t;
    // The drag starts from the trace's own height at the pointer's time, not from the pointer, so
    // pressing slightly off the line causes no jump. A sample that is NaN or infinite has no
    // height, and the pointer's y stands in.
    m_y0 = std::isfinite(v) ? m_View.ValueToY(v, t) : p.y;
    Track(&m_View, p, CRect(p.x - 20, m_y0, p.x + 20, m_y0), m_View.GetDrawArea(), 0, 0);
    return EGesture::Done;
}

// Moves the trace by shifting the limits of its axis; the samples are not touched. With m_y0 at
// 120 and a drop at 150, dy is 30 pixels, which DragAxisRange turns into new limits.
void CTraceDrag::Dropped()
{
    const int dy = m_Rect.top - m_y0;
    const int p = m_View.GetTraceAxis(m_Trace);
    CVertAxis* axis = m_View.GetAxis(p);
    // A plain click ends here, so it neither changes the axis nor marks the document modified.
    if (dy == 0 || !axis)
        return;
    const CRect ar = m_View.GetAxisRect(p);
    const CAxisRange moved =
        DragAxisRange({axis->m_Max, axis->m_Min}, AxisRowsOf(ar.top, ar.bottom, m_View.GetAxisMargin()), dy);
    axis->m_Max = moved.max;
    axis->m_Min = moved.min;
    axis->UpdateData(false);
    m_View.GetDocument()->SetModifiedFlag(true);
    m_View.ChangedVertDisp();
}

// ---------------------------------------------------------------------------------------------------
// Markers and annotations

EGesture CMarkerDrag::Press(const CPoint& p)
{
    if (m_View.IsMarkersLocked())
        return EGesture::Missed;
    const int i = m_View.MarkerAtPoint(p.x, p.y);
    if (i < 0)
        return EGesture::Missed;
    m_Marker = i;
    // Taken from the marker's stored time rather than from the press, so that Dropped can tell a
    // moved marker from one merely clicked.
    m_x0 = MarkerXIn(m_View.GetDocument()->GetMarker(i)->m_Time, m_View.GetDrawArea(), m_View.GetTimeWindow());
    Track(&m_View, p, CRect(m_x0, p.y - 10, m_x0, p.y + 20), m_View.GetDrawArea(), 0, 1);
    return EGesture::Done;
}

void CMarkerDrag::Dropped()
{
    if (m_Rect.left == m_x0)
        return;
    // Taken out and put back in time order, so that the jumps keep finding markers in order.
    CDataDoc& doc = *m_View.GetDocument();
    // Ownership passes out to m here and back to the document through release() below. The marker
    // may return at another position in the list, so m_Marker must not be used after this.
    std::unique_ptr<CMarker> m = doc.Marks().RemoveMarker(m_Marker);
    m->m_Time = MarkerDropTime(m_Point.x, m_View.GetDrawArea(), m_View.GetTimeWindow());
    doc.AddMarker(m.release());
    StoredItemMoved(m_View);
}

EGesture CAnnotationDrag::Press(const CPoint& p)
{
    // The hit test also fills m_Trace and m_Index, which Dropped uses to find the annotation
    // again.
    if (m_View.IsAnnotationsLocked() || !m_View.AnnotationAtPoint(p.x, p.y, m_Trace, m_Index))
        return EGesture::Missed;
    // Copied from the global at the press, so the drop does not depend on what the global holds by
    // then.
    m_Grab = g_AnnotGrabOffset;
    Track(&m_View, p, m_View.GetAnnotationRect(m_Trace, m_Index), m_View.GetDrawArea(), 0, 2);
    return EGesture::Done;
}

void CAnnotationDrag::Dropped()
{
    CAnnotation* a = m_View.GetDocument()->GetTraceAnnotation(m_Trace, m_Index);
    // The grab offset is taken off so that the annotation's anchor, not the pointer, sets the
    // place: a drop at x 200 with an offset of 15 uses the time at 185. The cast rounds the time
    // to single precision.
    a->m_Time = double(float(m_View.XToTime(m_Point.x - m_Grab.x)));
    a->m_Value = float(m_View.PixelToAxisValue(m_View.GetTraceAxis(m_Trace), m_Point.y - m_Grab.y));
    StoredItemMoved(m_View);
}

// ---------------------------------------------------------------------------------------------------
// Scale bars

EGesture CScaleBarDrag::Press(const CPoint& p)
{
    CDataDoc& doc = *m_View.GetDocument();
    CRect hit;
    if (m_bVertical) {
        // Vertical bars are found by index, with a negative one for a miss. The horizontal test
        // below instead reports a hit as 0, and there is no index to keep.
        m_Bar = m_View.VertScaleBarAtPoint(p.x, p.y);
        if (m_Bar < 0)
            return EGesture::Missed;
        hit = doc.GetVertScaleBar(m_Bar)->m_HitRect;
    } else {
        if (m_View.HorzScaleBarAtPoint(p.x, p.y) != 0)
            return EGesture::Missed;
        hit = doc.GetHorzScaleBar()->m_HitRect;
    }
    // Puts the sides in order before tracking, as the stored hit rectangle may have them swapped:
    // left 90 and right 40 become 40 and 90.
    const CRect r(std::min(hit.left, hit.right), std::min(hit.top, hit.bottom), std::max(hit.left, hit.right),
                  std::max(hit.top, hit.bottom));
    Track(&m_View, p, r, m_View.GetDrawArea(), 0, 2);
    return EGesture::Done;
}

void CScaleBarDrag::Dropped()
{
    // A click without a move leaves the stored fractions exactly as they were, with no rounding
    // through pixels.
    if (m_Rect == m_StartRect)
        return;
    // New places as fractions of the data area.
    CDataDoc& doc = *m_View.GetDocument();
    const CRect& area = m_View.GetDrawArea();
    const CFractionPlace f = m_bVertical ? VertScaleBarPlace(m_Rect, area) : HorzScaleBarPlace(m_Rect, area);
    if (m_bVertical) {
        cVertScaleBar& bar = *doc.GetVertScaleBar(m_Bar);
        bar.m_XFraction = f.x;
        bar.m_YFraction = f.y;
    } else {
        cHorzScaleBar& bar = *doc.GetHorzScaleBar();
        bar.m_XFraction = f.x;
        bar.m_YFraction = f.y;
    }
    StoredItemMoved(m_View);
}

// ---------------------------------------------------------------------------------------------------
// Events and their channels' lines

EGesture CEventChanLineDrag::Press(const CPoint& p)
{
    int chan = -1, idx = -1;
    if (m_View.EventAtPoint(p.x, p.y, chan, idx)) {
        // An event under the pointer is first offered to the analysis windows. If they take it, no
        // drag starts; if not, chan is already set and the press drags that event's channel line.
        if (AnalysisWindows().PickEvent(&m_View, chan, idx))
            return EGesture::Done;
    } else {
        chan = m_View.EventChanLineAtPoint(p.x, p.y);
    }
    // Reached with -1 when there was neither an event nor a channel line under the pointer.
    if (chan < 0)
        return EGesture::Missed;
    m_Chan = chan;
    m_Line = m_View.GetEventChanY(chan);
    // A flat line at the channel's height, not the pointer's, so that Dropped can compare its top
    // with m_Line.
    Track(&m_View, p, CRect(p.x - 20, m_Line, p.x + 20, m_Line), m_View.GetDrawArea(), 0, 0);
    return EGesture::Done;
}

void CEventChanLineDrag::Dropped()
{
    // Only a vertical move counts; a sideways drag leaves the channel in place and the document
    // unmodified.
    if (m_Rect.top == m_Line)
        return;
    m_View.SetEventChanPosFromY(m_Chan, m_Rect.top);
    m_View.InvalidateView();
    m_View.GetDocument()->SetModifiedFlag(true);
    m_View.GetDocument()->UpdateAllViews(&m_View, 0);
}

// ---------------------------------------------------------------------------------------------------
// Pan

EGesture CPanDrag::Press(const CPoint& p)
{
    if (!GestureInRect(m_View.GetDrawArea(), p) || m_View.IsPanBlocked())
        return EGesture::Missed;
    Pan(p);
    return EGesture::Done;
}

// Relies on Track calling Dropped before it returns, because that is where m_bResult gets the
// answer of SetTimeWindow.
bool CPanDrag::Pan(const CPoint& p)
{
    m_x0 = p.x;
    Track(&m_View, p, CRect(p.x, p.y - 20, p.x, p.y + 20), m_View.GetDrawArea(), IDC_PAN, 2);
    return m_bResult;
}

void CPanDrag::Dropped()
{
    // Both positions are converted with the window still unchanged, so d is purely the dragged
    // distance in time: if 500 pixels show 10 units, a drag of 50 pixels gives 1.
    const double d = m_View.XToTime(m_Point.x) - m_View.XToTime(m_x0);
    m_bResult = m_View.SetTimeWindow(PanWindow(m_View.GetTimeWindow(), d), false);
}

// ---------------------------------------------------------------------------------------------------
// Modes 8 to 11

EGesture CMarkerPickMode::Press(const CPoint& p)
{
    const int i = m_View.MarkerAtPoint(p.x, p.y);
    if (i >= 0 && m_bEdit) {
        // The mode ends before the editor opens, so the editor does not run with the pick mode
        // still armed.
        m_View.EndMouseMode();
        m_View.EditMarker(i);
        return EGesture::Missed;   // the mode has already ended
    }
    if (i >= 0) {
        // The returned pointer owns the marker, so letting it go here deletes the marker.
        m_View.GetDocument()->Marks().RemoveMarker(i);
        StoredItemMoved(m_View);
    }
    return EGesture::Done;   // hit or miss, the mode ends
}

void CMarkerPickMode::Drag(const CPoint& p)
{
    // Uses the same hit test as Press, so the pick cursor appears just where a click would find a
    // marker.
    m_View.setCursor(m_View.MarkerAtPoint(p.x, p.y) >= 0 ? ViewCursor(IDC_PICK) : QCursor(Qt::UpArrowCursor));
}

EGesture CAnnotationPickMode::Press(const CPoint& p)
{
    // Both are filled by the hit test and serve the edit and the delete branch alike; on a miss
    // neither branch runs and the mode simply ends.
    int t = -1, i = -1;
    const bool hit = m_View.AnnotationAtPoint(p.x, p.y, t, i) != nullptr;
    if (hit && m_bEdit) {
        m_View.EndMouseMode();
        m_View.EditAnnotation(t, i);
        return EGesture::Missed;   // the mode has already ended
    }
    if (hit) {
        m_View.GetDocument()->DeleteTraceAnnotation(t, i);
        m_View.InvalidateView();
    }
    return EGesture::Done;
}

void CAnnotationPickMode::Drag(const CPoint& p)
{
    int t = -1, i = -1;
    // Only hit or miss matters here; the trace and index are thrown away, and Press looks them up
    // afresh.
    m_View.setCursor(m_View.AnnotationAtPoint(p.x, p.y, t, i) ? ViewCursor(IDC_PICK) : QCursor(Qt::UpArrowCursor));
}
