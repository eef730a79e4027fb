// CSkelmora: the left mouse button. The press, move and release handlers, the mouse modes, the hit
// tests that decide what lies under the pointer, and the drags that move traces, markers,
// annotations, scale bars, event-channel lines, the slider and the time window. The hit tests and
// the drag arithmetic are view/MouseHitTests.h and view/MouseDrags.h.
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/Globals.h"
#include "kit/TrackDrag.h"
#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "doc/ScaleBar.h"
#include "view/AnalysisWindowHub.h"
#include "view/EventLayers.h"
#include "view/MouseDrags.h"
#include "view/MouseHitTests.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/VertAxis.h"

CPoint g_AnnotGrabOffset;

namespace {

// Mouse modes this file gives their behaviour (the others belong to the event-editing commands).
enum : int {
    kModeNone = 0, kModeDelMarker = 8, kModeEditMarker = 9, kModeDelAnnotation = 10, kModeEditAnnotation = 11,
    kModeExpand = 17, kModeSliderStart = 18, kModeSliderEnd = 19,
};

bool InRect(const CRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

CPoint ClampInto(const CRect& r, int x, int y)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return CPoint(x, y);
    return CPoint(std::clamp(x, r.left, r.right - 1), std::clamp(y, r.top, r.bottom - 1));
}

}   // namespace

// ---------------------------------------------------------------------------------------------------
// Small operations and hit tests

void CSkelmora::EndMouseMode()
{
    m_pParts->m_ModeClip = CRect();
    unsetCursor();
    m_MouseMode = kModeNone;
    ShowStatusText(QString());
}

double CSkelmora::PixelsPerMs() const
{
    const double w = m_EndTime - m_StartTime;
    return w > 0 ? m_rDrawArea.Width() / w : 0.0;
}

double CSkelmora::PixelsPerSample() const { return PixelsPerMs() * GetSampleInterval(); }

int CSkelmora::GetEventChanY(int c) const { return EventChanYIn(m_rDrawArea, m_Doc.GetEventChanDisplayPos(c)); }

int CSkelmora::TraceAtPoint(int x, int y) const
{
    const double si = GetSampleInterval();
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    if (!(si > 0) || m_DatStartTime < 0 || n == 0)
        return -1;
    const std::int64_t s0 = std::max(TimeToSample(XToTime(x - HitMargin)), 0);
    const std::int64_t s1 = TimeToSample(XToTime(x + HitMargin));
    std::vector<CTraceBand> bands(static_cast<std::size_t>(n));
    const float* maxRows[kViewMaxTraces] = {};
    const float* minRows[kViewMaxTraces] = {};
    for (int t = 0; t < n; ++t) {
        maxRows[t] = m_pEnvMax[t].get();
        minRows[t] = m_pEnvMin[t].get();
        CTraceBand& b = bands[std::size_t(t)];
        b.shown = IsTraceVisible(t);
        if (!b.shown)
            continue;
        const int p = m_TraceAxis[t];
        b.hi = PixelToAxisValue(p, y - 3);
        b.lo = PixelToAxisValue(p, y + 3);
        if (b.lo > b.hi)
            std::swap(b.lo, b.hi);
    }
    const CEnvelopeRef env{maxRows, minRows, n, std::llround(m_DatStartTime / si), EnvelopeSamplesPerPoint(m_ZoomLevel),
                           kEnvelopePoints};
    return TraceAtSamples(env, s0, s1, bands);
}

int CSkelmora::EventChanLineAtPoint(int, int y) const
{
    return EventChanLineAt(m_Doc.EventChans(), EventChannelNumber, m_rDrawArea, y, HitMargin);
}

int CSkelmora::EventChanAtRow(int, int y) const
{
    return ::EventChanAtRow(m_Doc.EventChans(), EventChannelNumber, m_rDrawArea, y);
}

CEventSK* CSkelmora::EventAtPoint(int x, int y, int& chan, int& index) const
{
    return EventAt(m_Doc.EventChans(), EventChannelNumber, m_rDrawArea, y, TimeToSample(XToTime(x)), chan, index);
}

int CSkelmora::MarkerAtPoint(int x, int y) const
{
    return MarkerAt(m_Doc.Marks(), m_rDrawArea, GetTimeWindow(), x, y, m_bShowMarkers != 0, HitMargin);
}

CAnnotation* CSkelmora::AnnotationAtPoint(int x, int y, int& trace, int& index) const
{
    if (!m_bShowTraceAnnotations)
        return nullptr;
    const bool hit = AnnotationAt(
        m_Doc.Marks(), std::min(GetNumTraces(), kViewMaxTraces), GetTimeWindow(), CPoint(x, y),
        [this](int t) { return IsTraceVisible(t); }, [this](int t, int i) { return GetAnnotationRect(t, i); }, trace,
        index, g_AnnotGrabOffset);
    return hit ? m_Doc.GetTraceAnnotation(trace, index) : nullptr;
}

int CSkelmora::HorzScaleBarAtPoint(int x, int y) const
{
    const cHorzScaleBar* bar = m_Doc.GetHorzScaleBar();
    return bar && RectHoldsPoint(bar->m_HitRect, CPoint(x, y)) ? 0 : -1;
}

int CSkelmora::VertScaleBarAtPoint(int x, int y) const
{
    for (int i = 0; i < m_Doc.GetNumVertScaleBars(); ++i)
        if (RectHoldsPoint(m_Doc.GetVertScaleBar(i)->m_HitRect, CPoint(x, y)))
            return i;
    return -1;
}

std::string CSkelmora::GetPointValuesText(int x, int y, bool tabbed) const
{
    for (int p = 0; p < kViewMaxTraces; ++p) {
        if (!IsAxisVisible(p) || !m_pVertAxis[p])
            continue;
        const CRect r = GetAxisRect(p);
        if (r.top < y && y < r.bottom) {
            const std::string label = m_pVertAxis[p]->m_Label.toStdString();
            return FormatPointValues(XToTime(x), &label, PixelToAxisValue(p, y), tabbed);
        }
    }
    return FormatPointValues(XToTime(x), nullptr, 0.0, tabbed);
}

// ---------------------------------------------------------------------------------------------------
// Press

namespace {

// Shows every event channel in use again (the Unhide events command).
void UnhideEvents(CSkelmora& v)
{
    CDataDoc& doc = *v.GetDocument();
    for (int c = 0; c < std::clamp(EventChannelNumber, 0, kMaxEventChans); ++c)
        doc.SetEventChanShown(c, 1);
    v.InvalidateView();
}

}   // namespace

void CSkelmora::OnLButtonDown(Qt::KeyboardModifiers, CPoint point)
{
    const int x = point.x, y = point.y;
    CDatumLinesHost& host = m_pParts->m_DatumHost;

    if (m_MouseMode == kModeDelMarker || m_MouseMode == kModeEditMarker) {
        const int i = MarkerAtPoint(x, y);
        if (i >= 0 && m_MouseMode == kModeDelMarker) {
            m_Doc.Marks().RemoveMarker(i);
            m_Doc.SetModifiedFlag(true);
            InvalidateView();
            m_Doc.UpdateAllViews(this, 0);
        }
        EndMouseMode();
        return;
    }
    if (m_MouseMode == kModeDelAnnotation || m_MouseMode == kModeEditAnnotation) {
        int t = -1, i = -1;
        if (AnnotationAtPoint(x, y, t, i) && m_MouseMode == kModeDelAnnotation) {
            m_Doc.DeleteTraceAnnotation(t, i);
            InvalidateView();
        }
        EndMouseMode();
        return;
    }
    if (m_MouseMode != kModeNone)
        return;

    // 1. The cursor lines take the press first.
    if (m_pDatumLines->OnLButtonDown(host, x, y)) {
        m_Doc.SetModifiedFlag(true);
        return;
    }

    // 2. The slider: its edges start modes 18 and 19, the thumb itself is dragged.
    if (m_bShowSlider) {
        const ESliderPress press = SliderPressAt(m_rSliderThumb, point);
        if (press == ESliderPress::StartEdge || press == ESliderPress::EndEdge) {
            m_MouseMode = press == ESliderPress::StartEdge ? kModeSliderStart : kModeSliderEnd;
            m_pParts->m_ModeClip = SliderEdgeClip(m_rSliderThumb, m_rDrawArea, press);
            setCursor(ViewCursor(IDC_PICK));
            return;
        }
        if (press == ESliderPress::Move) {
            CPoint pt = point;
            CRect thumb = m_rSliderThumb;
            TrackRectDrag(this, pt, thumb, CRect(m_rDrawArea.left, thumb.top, m_rDrawArea.right, thumb.bottom), 0, 1);
            SetStartTime(std::max(SliderTimeAt(thumb.left, m_rDrawArea, m_Doc.GetDuration()), 0.0));
            InvalidateView();
            return;
        }
    }

    // 3. The time axis: expand or compress by dragging.
    if (m_bShowAxes && InRect(m_rTimeAxisArea, x, y)) {
        m_MouseMode = kModeExpand;
        m_ExpandDragStartX = x;
        m_pParts->m_ModeClip = ExpandDragClip(m_rTimeAxisArea, m_rDrawArea, ExpandContractFocus != 0, x);
        setCursor(ViewCursor(IDC_MAGNIFY));
        return;
    }

    // 4. A trace: dragging it moves its axis, and every trace on that axis with it.
    const int t = TraceAtPoint(x, y);
    if (t >= 0) {
        const float v = m_Doc.GetSampleValue(t, TimeToSample(XToTime(x)));
        const int y0 = std::isfinite(v) ? ValueToY(v, t) : y;
        CPoint pt = point;
        CRect r(x - 20, y0, x + 20, y0);
        TrackRectDrag(this, pt, r, m_rDrawArea, 0, 0);
        const int dy = r.top - y0;
        const int p = m_TraceAxis[t];
        if (dy != 0 && m_pVertAxis[p]) {
            CVertAxis& axis = *m_pVertAxis[p];
            const CRect ar = GetAxisRect(p);
            const CAxisRange moved =
                DragAxisRange({axis.m_Max, axis.m_Min}, AxisRowsOf(ar.top, ar.bottom, m_AxisMargin), dy);
            axis.m_Max = moved.max;
            axis.m_Min = moved.min;
            axis.UpdateData(false);
            m_Doc.SetModifiedFlag(true);
            ChangedVertDisp();
        }
        return;
    }

    // 5. A marker: dragged along the time axis, kept within the window.
    if (!IsMarkersLocked()) {
        const int i = MarkerAtPoint(x, y);
        if (i >= 0) {
            const int mx = MarkerXIn(m_Doc.GetMarker(i)->m_Time, m_rDrawArea, GetTimeWindow());
            CPoint pt = point;
            CRect r(mx, y - 10, mx, y + 20);
            TrackRectDrag(this, pt, r, m_rDrawArea, 0, 1);
            if (r.left != mx) {
                // Taken out and put back in time order, so that the jumps keep finding markers in order.
                std::unique_ptr<CMarker> m = m_Doc.Marks().RemoveMarker(i);
                m->m_Time = MarkerDropTime(pt.x, m_rDrawArea, GetTimeWindow());
                m_Doc.AddMarker(m.release());
                m_Doc.SetModifiedFlag(true);
                InvalidateView();
                m_Doc.UpdateAllViews(this, 0);
            }
            return;
        }
    }

    // 6. An annotation: its text dragged freely.
    if (!IsAnnotationsLocked()) {
        int at = -1, ai = -1;
        if (CAnnotation* a = AnnotationAtPoint(x, y, at, ai)) {
            const CPoint grab = g_AnnotGrabOffset;
            CPoint pt = point;
            CRect r = GetAnnotationRect(at, ai);
            TrackRectDrag(this, pt, r, m_rDrawArea, 0, 2);
            a->m_Time = double(float(XToTime(pt.x - grab.x)));
            a->m_Value = float(PixelToAxisValue(m_TraceAxis[at], pt.y - grab.y));
            m_Doc.SetModifiedFlag(true);
            InvalidateView();
            m_Doc.UpdateAllViews(this, 0);
            return;
        }
    }

    // 7, 8. The scale bars: their hit rectangles dragged freely; new places as fractions of the area.
    const auto dropBar = [&](const CRect& hit, float& xFraction, float& yFraction, bool vertical) {
        CPoint pt = point;
        CRect r(std::min(hit.left, hit.right), std::min(hit.top, hit.bottom), std::max(hit.left, hit.right),
                std::max(hit.top, hit.bottom));
        const CRect old = r;
        TrackRectDrag(this, pt, r, m_rDrawArea, 0, 2);
        if (r == old)
            return;
        const CFractionPlace f = vertical ? VertScaleBarPlace(r, m_rDrawArea) : HorzScaleBarPlace(r, m_rDrawArea);
        xFraction = f.x;
        yFraction = f.y;
        m_Doc.SetModifiedFlag(true);
        InvalidateView();
        m_Doc.UpdateAllViews(this, 0);
    };
    if (HorzScaleBarAtPoint(x, y) == 0) {
        cHorzScaleBar& bar = *m_Doc.GetHorzScaleBar();
        dropBar(bar.m_HitRect, bar.m_XFraction, bar.m_YFraction, false);
        return;
    }
    if (const int vb = VertScaleBarAtPoint(x, y); vb >= 0) {
        cVertScaleBar& bar = *m_Doc.GetVertScaleBar(vb);
        dropBar(bar.m_HitRect, bar.m_XFraction, bar.m_YFraction, true);
        return;
    }

    // 9, 10. An event goes to the single-event editor when it is open; otherwise the press drags
    // the event's channel line, as a press on the line itself does.
    int chan = -1, idx = -1;
    if (EventAtPoint(x, y, chan, idx)) {
        if (AnalysisWindows().PickEvent(this, chan, idx))
            return;
    } else {
        chan = EventChanLineAtPoint(x, y);
    }
    if (chan >= 0) {
        const int line = GetEventChanY(chan);
        CPoint pt = point;
        CRect r(x - 20, line, x + 20, line);
        TrackRectDrag(this, pt, r, m_rDrawArea, 0, 0);
        if (r.top != line) {
            SetEventChanPosFromY(chan, r.top);
            InvalidateView();
            m_Doc.SetModifiedFlag(true);
            m_Doc.UpdateAllViews(this, 0);
        }
        return;
    }

    // 11. Empty data area: pan.
    if (InRect(m_rDrawArea, x, y) && !m_bPanBlocked)
        PanScreen(x, y);
}

// ---------------------------------------------------------------------------------------------------
// Move

void CSkelmora::OnMouseMove(Qt::KeyboardModifiers, Qt::MouseButtons, CPoint point)
{
    const int x = point.x, y = point.y;
    if (m_pDatumLines->OnMouseMove(m_pParts->m_DatumHost, x, y))
        return;

    switch (m_MouseMode) {
    case kModeExpand: {
        const CPoint p = ClampInto(m_pParts->m_ModeClip, x, y);
        static const int kIds[] = {IDC_MAGNIFY, IDC_MAGNIFY_IN, IDC_MAGNIFY_OUT};
        setCursor(ViewCursor(kIds[int(ExpandDragCursor(m_rDrawArea, ExpandContractFocus != 0, m_ExpandDragStartX, p.x))]));
        return;
    }
    case kModeSliderStart:
    case kModeSliderEnd:
        setCursor(ViewCursor(IDC_PICK));
        return;
    case kModeDelMarker:
    case kModeEditMarker:
        setCursor(MarkerAtPoint(x, y) >= 0 ? ViewCursor(IDC_PICK) : QCursor(Qt::UpArrowCursor));
        return;
    case kModeDelAnnotation:
    case kModeEditAnnotation: {
        int t = -1, i = -1;
        setCursor(AnnotationAtPoint(x, y, t, i) ? ViewCursor(IDC_PICK) : QCursor(Qt::UpArrowCursor));
        return;
    }
    case kModeNone:
        break;
    default:
        return;
    }

    if (m_pDatumLines->GetState() != CDatumLines::kIdle)
        return;   // a pending cursor mode keeps its up arrow
    if (m_bShowSlider) {
        const ESliderCursor s = SliderCursorAt(m_rSliderThumb, m_rDrawArea, point);
        if (s != ESliderCursor::None) {
            setCursor(s == ESliderCursor::Edge ? ViewCursor(IDC_EDGE) : QCursor(Qt::SizeHorCursor));
            return;
        }
    }
    if (InRect(m_rTimeAxisArea, x, y)) {
        setCursor(ViewCursor(IDC_MAGNIFY));
        ShowStatusText(QString());
        return;
    }
    if (!InRect(m_rDrawArea, x, y)) {
        unsetCursor();
        ShowStatusText(QString());
        return;
    }
    bool up = TraceAtPoint(x, y) >= 0 || EventChanLineAtPoint(x, y) >= 0 || HorzScaleBarAtPoint(x, y) >= 0 ||
              VertScaleBarAtPoint(x, y) >= 0 || MarkerAtPoint(x, y) >= 0;
    up = up || m_pDatumLines->FindVertLine(x, y) >= 0 || m_pDatumLines->FindHorzLine(x, y) >= 0 ||
         m_pDatumLines->HitsAnyLabel(point);
    int t = -1, i = -1;
    up = up || AnnotationAtPoint(x, y, t, i) != nullptr;
    bool pick = false;
    if (EventAtPoint(x, y, t, i)) {
        up = true;
        pick = AnalysisWindows().Get(EAnalysisWnd::EventEditSingle) != nullptr;
    }
    if (pick)
        setCursor(ViewCursor(IDC_PICK));
    else if (up)
        setCursor(Qt::UpArrowCursor);
    else
        unsetCursor();
    ShowStatusText(QString::fromStdString(GetPointValuesText(x, y, false)));
}

// ---------------------------------------------------------------------------------------------------
// Release and double click

void CSkelmora::OnLButtonUp(Qt::KeyboardModifiers, CPoint point)
{
    if (m_pDatumLines->OnLButtonUp(m_pParts->m_DatumHost, point.x, point.y)) {
        AnalysisWindows().CursorsDropped(this, GetNumVertCursors());
        return;
    }
    const CPoint p = ClampInto(m_pParts->m_ModeClip, point.x, point.y);
    switch (m_MouseMode) {
    case kModeSliderStart:
    case kModeSliderEnd: {
        const CTimeWindow old = GetTimeWindow();
        const double t = SliderTimeAt(p.x, m_rDrawArea, m_Doc.GetDuration());
        (m_MouseMode == kModeSliderStart ? m_StartTime : m_EndTime) = t;
        if (!(m_EndTime > m_StartTime) || m_StartTime < 0) {
            // A recording too short for the slider's pixels: keep the window rather than invert it.
            m_StartTime = old.start;
            m_EndTime = old.end;
        }
        UpdateTimeRange(false);
        EndMouseMode();
        return;
    }
    case kModeExpand: {
        m_MouseMode = kModeNone;
        m_pParts->m_ModeClip = CRect();
        unsetCursor();
        if (const auto w = ExpandDragWindow(GetTimeWindow(), m_rDrawArea, ExpandContractFocus != 0, m_ExpandDragStartX,
                                            p.x)) {
            m_StartTime = w->start;
            m_EndTime = w->end;
            UpdateTimeRange(false);
        }
        return;
    }
    default:
        break;
    }
    if (point.x >= m_ClientWidth - 14 && point.x < m_ClientWidth && point.y >= 0 && point.y < 14)
        UnhideEvents(*this);
}

void CSkelmora::OnLButtonDblClk(Qt::KeyboardModifiers mods, CPoint point)
{
    // The press of a double click has gone through OnLButtonDown already; the scale-bar dialogs of a
    // double click on a bar are the add-in commands' own.
    (void)mods;
    (void)point;
}
