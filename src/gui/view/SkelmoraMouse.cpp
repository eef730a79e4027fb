// CSkelmora: the left mouse button. The press, move and release handlers hand the mouse to the
// gestures (view/ViewGestures.h): the current mouse mode, a drag that holds the mouse, or, for a press
// in mode 0, the gestures in their hit-test order. Also the hit tests that decide what lies under the
// pointer (their geometry is view/MouseHitTests.h) and the pointer's shape and point values in mode 0.
#include <QCursor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "doc/ScaleBar.h"
#include "view/AnalyseClick.h"
#include "view/AnalysisWindowHub.h"
#include "view/EventLayers.h"
#include "view/MouseDrags.h"
#include "view/MouseHitTests.h"
#include "view/Skelmora.h"
#include "view/ViewDialogHooks.h"
#include "view/SkelmoraParts.h"
#include "view/VertAxis.h"
#include "view/ViewGestures.h"

// AnnotationAtPoint passes this as an output of its hit test, on hovering as well as on a press,
// so a value needed later must be used or copied before the next test.
CPoint g_AnnotGrabOffset;

namespace {

bool InRect(const CRect& r, int x, int y)
{
    // Left and top belong to the rectangle, right and bottom do not, so two adjoining areas never
    // both claim a pixel.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}   // namespace

// ---------------------------------------------------------------------------------------------------
// Mouse modes

int CSkelmora::GetMouseMode() const
{
    // 0 stands for no pending mode, which is why OnLButtonDown can use a gesture's Mode() to tell
    // a mode from a plain drag.
    return m_MouseMode ? m_MouseMode->Mode() : 0;
}

void CSkelmora::BeginMouseMode(std::shared_ptr<CMouseGesture> mode, const QString& prompt)
{
    // The old mode must be cancelled before the new one is stored, since cancelling empties
    // m_MouseMode and clears the status text that the new prompt then fills.
    if (m_MouseMode)
        CancelMouseMode();
    m_MouseMode = std::move(mode);
    ShowStatusText(prompt);
}

void CSkelmora::EndMouseMode()
{
    // This drops only the view's reference. The mouse handlers and CancelMouseMode hold their own,
    // so a gesture whose method led here stays alive until that method returns.
    m_MouseMode.reset();
    unsetCursor();
    ShowStatusText(QString());
    // The insertion channel's pane is emptied with the mode.
    if (ViewDialogHooks().eventPane)
        ViewDialogHooks().eventPane(QString());
}

void CSkelmora::CancelMouseMode()
{
    // Held here while it cancels: what it calls may end the mode meanwhile.
    if (const std::shared_ptr<CMouseGesture> mode = m_MouseMode)
        mode->Cancel();
    // This runs even when no mode was pending or Cancel has already ended it, so the pointer and
    // status text are reset in each case.
    EndMouseMode();
}

void CSkelmora::DrawOverlay(QPainter& dc)
{
    // Click-and-list's guide lines: yellow at the pointer, grey n samples either side.
    if (const CAnalyseClick* list = CAnalyseClick::Instance(); list && m_ClickTrackX >= 0) {
        const int h = int(std::lround(list->GetHalfWidth() * PixelsPerSample()));
        if (h > 0) {
            dc.setPen(QPen(QColor(128, 128, 128), 1));
            for (const int x : {m_ClickTrackX - h, m_ClickTrackX + h})
                dc.drawLine(x, m_rDrawArea.top, x, m_rDrawArea.bottom - 1);
        }
        dc.setPen(QPen(QColor(255, 255, 0), 1));
        dc.drawLine(m_ClickTrackX, m_rDrawArea.top, m_ClickTrackX, m_rDrawArea.bottom - 1);
    }
    // A held drag paints above the guide lines, and the mode paints last, above both.
    if (m_pDrag)
        m_pDrag->Paint(dc);
    if (m_MouseMode)
        m_MouseMode->Paint(dc);
}

// ---------------------------------------------------------------------------------------------------
// Small operations and hit tests

double CSkelmora::PixelsPerMs() const
{
    const double w = m_EndTime - m_StartTime;
    // An area 800 pixels wide over a 200 ms window gives 4. An empty or reversed window gives 0
    // instead of a division by zero or a negative scale.
    return w > 0 ? m_rDrawArea.Width() / w : 0.0;
}

double CSkelmora::PixelsPerSample() const { return PixelsPerMs() * GetSampleInterval(); }

int CSkelmora::GetEventChanY(int c) const { return EventChanYIn(m_rDrawArea, m_Doc.GetEventChanDisplayPos(c)); }

// Returns the trace near the point, or -1. The pointer is widened to a range of samples across and
// a range of values up and down, the latter worked out for each shown trace on its own axis, and
// TraceAtSamples compares these with the loaded envelope.
int CSkelmora::TraceAtPoint(int x, int y) const
{
    const double si = GetSampleInterval();
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    // Written as !(si > 0) so that a NaN interval is refused too; si is a divisor further down.
    if (!(si > 0) || m_DatStartTime < 0 || n == 0)
        return -1;
    // Near the start of the data the margin can reach before the first sample, so the lower end
    // stops at 0.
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
        // Pixel rows grow downwards, so y - 3 normally gives the larger value: at 0.5 units per
        // pixel and 10 under the pointer, the band is 8.5 to 11.5. The swap below keeps lo <= hi
        // on an axis that runs the other way.
        b.hi = PixelToAxisValue(p, y - 3);
        b.lo = PixelToAxisValue(p, y + 3);
        if (b.lo > b.hi)
            std::swap(b.lo, b.hi);
    }
    // The envelope's start is given as a sample number, to match s0 and s1: a start of 500 at an
    // interval of 0.1 is sample 5000. The row pointers refer to the view's own buffers and serve
    // only this call.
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
    // With annotations hidden, trace, index and the grab offset are left as they were, so callers
    // must go by the returned pointer.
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
    // The document gives a single horizontal bar, so the result is 0 for a hit and -1 for a miss,
    // as an index like those of the other tests.
    return bar && RectHoldsPoint(bar->m_HitRect, CPoint(x, y)) ? 0 : -1;
}

int CSkelmora::VertScaleBarAtPoint(int x, int y) const
{
    // Where bars overlap, the one with the lowest index wins.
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
        // Both bounds are exclusive, so a point on the border between two panes belongs to neither
        // and gets the time without a value.
        if (r.top < y && y < r.bottom) {
            const std::string label = m_pVertAxis[p]->m_Label.toStdString();
            return FormatPointValues(XToTime(x), &label, PixelToAxisValue(p, y), tabbed);
        }
    }
    return FormatPointValues(XToTime(x), nullptr, 0.0, tabbed);
}

// ---------------------------------------------------------------------------------------------------
// Press, move, release

namespace {

// Shows every event channel in use again (the Unhide events command).
void UnhideEvents(CSkelmora& v)
{
    CDataDoc& doc = *v.GetDocument();
    // The clamp keeps the loop inside kMaxEventChans, and a negative channel count shows nothing.
    for (int c = 0; c < std::clamp(EventChannelNumber, 0, kMaxEventChans); ++c)
        doc.SetEventChanShown(c, 1);
    v.InvalidateView();
}

}   // namespace

void CSkelmora::OnLButtonDown(Qt::KeyboardModifiers, CPoint point)
{
    // While click-and-list is open the press only lists.
    if (CAnalyseClick* list = CAnalyseClick::Instance()) {
        list->OnClick(*this, point.x);
        return;
    }
    // A mode takes the press whatever lies under it; Done ends it.
    if (const std::shared_ptr<CMouseGesture> mode = m_MouseMode) {
        // The local copy keeps the gesture alive if Press itself ends the mode. The comparison
        // makes sure that a mode begun during Press is not ended in its place.
        if (mode->Press(point) == EGesture::Done && m_MouseMode == mode)
            EndMouseMode();
        return;
    }
    // Mode 0: the first gesture with something under the point takes the press.
    for (const ViewGestureFactory make : ViewPressOrder()) {
        // Each trial builds a new gesture, and one that misses is dropped before the next is
        // tried.
        std::shared_ptr<CMouseGesture> g = make(*this);
        const EGesture r = g->Press(point);
        if (r == EGesture::Missed)
            continue;
        // A held gesture with a mode number becomes the mouse mode and outlasts the button; one
        // with 0 becomes the drag, which the next release ends. A gesture that is done already is
        // not kept.
        if (r == EGesture::Held)
            (g->Mode() != 0 ? m_MouseMode : m_pDrag) = std::move(g);
        return;
    }
}

void CSkelmora::OnMouseMove(Qt::KeyboardModifiers, Qt::MouseButtons, CPoint point)
{
    // The drag comes first and sees moves anywhere, so it goes on when the pointer leaves the data
    // area.
    if (const std::shared_ptr<CMouseGesture> drag = m_pDrag)
        return drag->Drag(point);
    if (CAnalyseClick::Instance()) {
        // -1 makes DrawOverlay leave the guide lines out once the pointer is outside the data
        // area.
        m_ClickTrackX = InRect(m_rDrawArea, point.x, point.y) ? point.x : -1;
        InvalidateOverlay();
        return;
    }
    if (const std::shared_ptr<CMouseGesture> mode = m_MouseMode)
        return mode->Drag(point);
    HoverAt(point);
}

void CSkelmora::OnLButtonUp(Qt::KeyboardModifiers, CPoint point)
{
    if (const std::shared_ptr<CMouseGesture> drag = m_pDrag) {
        // The drag is detached before Release runs, so anything Release calls finds no drag in
        // progress; the local copy keeps the gesture alive.
        m_pDrag.reset();
        drag->Release(point);
        return;
    }
    if (const std::shared_ptr<CMouseGesture> mode = m_MouseMode) {
        const EGesture r = mode->Release(point);
        if (r == EGesture::Done && m_MouseMode == mode)
            EndMouseMode();
        // Only Missed lets the release go on to the corner test below; Held uses it up and leaves
        // the mode pending.
        if (r != EGesture::Missed)
            return;
    }
    // The unhide spot is the top right 14 by 14 pixels of the client area: x 786 to 799 and y 0 to
    // 13 when it is 800 wide.
    if (point.x >= m_ClientWidth - 14 && point.x < m_ClientWidth && point.y >= 0 && point.y < 14)
        UnhideEvents(*this);
}

void CSkelmora::OnLButtonDblClk(Qt::KeyboardModifiers mods, CPoint point)
{
    // The press of a double click has gone through OnLButtonDown already; over a scale bar its dialog.
    (void)mods;
    EditScaleBarAt(point);
}

void CSkelmora::HoverAt(const CPoint& point)
{
    const int x = point.x, y = point.y;
    // Over a line or label the cursor lines show the up arrow; a pending mode of theirs keeps it.
    m_pDatumLines->OnMouseMove(m_pParts->m_DatumHost, x, y);
    // The cursor lines see each hover move first, and while they are not idle the pointer's shape
    // is theirs, so nothing below may set it.
    if (m_pDatumLines->GetState() != CDatumLines::kIdle)
        return;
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
    // This test runs even when something else was hit, because an event also decides on the pick
    // pointer. t and i are only scratch outputs here.
    if (EventAtPoint(x, y, t, i)) {
        up = true;
        pick = AnalysisWindows().Get(EAnalysisWnd::EventEditSingle) != nullptr;
    }
    // The pick pointer goes before the up arrow, since up is set as well whenever pick is.
    if (pick)
        setCursor(ViewCursor(IDC_PICK));
    else if (up)
        setCursor(Qt::UpArrowCursor);
    else
        unsetCursor();
    ShowStatusText(QString::fromStdString(GetPointValuesText(x, y, false)));
}
