// CDTRefrAcqView: the sweeps drawn over the data area, hit tests and the mouse, the monitored window
// with its cursor lines, the review of stored sweeps, navigation within one sweep and autoscale.
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/dt/AcqPropPageRefrAutoMon.h"
#include "acquisition/dt/DTRefrAcqView.h"
#include "acquisition/refr/RefrProtocol.h"
#include "app/Globals.h"
#include "app/NumberText.h"
#include "commands/CommandIds.h"
#include "kit/ClrButton.h"
#include "kit/DragLine.h"
#include "kit/TrackDrag.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/TimeWindow.h"
#include "view/VertAxis.h"
#include "view/ViewGestures.h"

namespace {

// The right and bottom edges lie outside: with left 0 and right 100, x = 99 is in and x = 100 is
// not. The cursor lines are drawn down to area.bottom - 1 for the same reason.
bool RefrPointInArea(const CRect& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}   // namespace

// ---------------------------------------------------------------------------------------------------
// Drawing

int CDTRefrAcqView::SweepSamples() const
{
    return m_pProtocol->GetSweepSamples();
}

// Turns the shown time window into a half-open sample range. With an interval of 0.02 and a window
// from 1 to 5, s0 is 50 and s1 is 250, or 251 with plusOne, which adds the sample at the window's
// end so that the drawn line reaches it. s1 is capped at the sweep's length; s0 is not limited
// here, so callers must cope with a negative s0 or with s0 >= s1.
void CDTRefrAcqView::DisplayedSamples(int& s0, int& s1, bool plusOne) const
{
    const double dt = GetAcqDocument().GetSampleInterval();
    // Without a sample interval both ends become 0 instead of a division by zero.
    s0 = dt > 0.0 ? numerics::RoundToInt(GetStartTime() / dt) : 0;
    const int end = dt > 0.0 ? numerics::RoundToInt(GetEndTime() / dt) : 0;
    s1 = std::min(end + (plusOne ? 1 : 0), SweepSamples());
}

// Draws one polyline per channel. Values beyond the axis are not cut off here, so the caller must
// have set the clip to the data area. With an axis maximum of 10 and 2 pixels per unit, a value of
// 4 lies 12 pixels below the axis top.
void CDTRefrAcqView::DrawSweep(QPainter& dc, const cSweep& sweep, int width, COLORREF colour, int s0, int s1) const
{
    if (s0 >= s1) return;
    dc.setPen(QPen(CClrButton::ToQColor(colour), width));
    const double ppf = GetPixelsPerFrame();
    const int left = GetDrawArea().left;
    const int channels = std::min(GetAcqDocument().GetNumTraces(), kChans);
    QVector<QPoint> points;
    for (int k = 0; k < channels; ++k) {
        const std::vector<float>& v = sweep.m_pChan[std::size_t(k)];
        if (v.empty()) continue;
        // A channel may hold fewer samples than the window asks for, so the end is found for each
        // channel.
        const int end = std::min(s1, int(v.size()));
        points.clear();
        // Samples before the sweep's start are skipped, but x is still counted from s0, so with a
        // negative s0 the trace keeps its place in time.
        for (int i = std::max(s0, 0); i < end; ++i)
            points.append(QPoint(left + numerics::RoundToInt(double(i - s0) * ppf),
                                 GetAxisTop(k) + numerics::RoundToInt((GetAxisMax(k) - double(v[std::size_t(i)])) *
                                                                      GetPixelsPerUnit(k))));
        if (points.size() > 1) dc.drawPolyline(points.constData(), int(points.size()));
    }
}

void CDTRefrAcqView::DrawSweeps(QPainter& dc) const
{
    // The samples shown are found before the visit: the visit holds the protocol's lock.
    int s0 = 0, s1 = 0;
    DisplayedSamples(s0, s1, true);
    // The flag for accepted sweeps is ignored: current and accepted ones are both drawn, each in
    // its own colour.
    m_pProtocol->VisitSweeps([&](const cSweep& s, bool) { DrawSweep(dc, s, 1, s.m_Colour, s0, s1); });
}

// Draws the reviewed sweep and its two predecessors over the normal sweeps with a wider pen. Index
// 5 shows sweep 3 in green, 4 in blue and 5 in magenta (a COLORREF holds blue in its high byte).
// An index of 0 or 1 has no full pair of predecessors and shows just itself.
void CDTRefrAcqView::DrawReview(QPainter& dc) const
{
    if (m_nReviewIndex < 0 || !m_pAutoMonPage || !m_pAutoMonPage->IsReviewing()) return;
    // Copies, so that the stored sweeps keep their own colours.
    const int k = m_nReviewIndex;
    int s0 = 0, s1 = 0;
    DisplayedSamples(s0, s1, true);
    cSweep s;
    if (k >= 2 && m_pProtocol->GetSweep(k - 2, s)) DrawSweep(dc, s, 2, 0x00FF00, s0, s1);
    if (k >= 2 && m_pProtocol->GetSweep(k - 1, s)) DrawSweep(dc, s, 2, 0xFF0000, s0, s1);
    // The reviewed sweep comes last so that it lies on top where the three overlap.
    if (m_pProtocol->GetSweep(k, s)) DrawSweep(dc, s, 2, 0xFF00FF, s0, s1);
}

// Paints from back to front: the base view, the sweeps, the review, then the cursor lines. The
// base handler has to return before the painter is made, because Qt does not allow two active
// painters on one widget.
void CDTRefrAcqView::paintEvent(QPaintEvent* e)
{
    CDTAcqView::paintEvent(e);
    QPainter dc(this);
    const CRect& area = GetDrawArea();
    // DrawSweep relies on this clip to keep traces out of the axes and margins.
    dc.setClipRect(QRect(area.left, area.top, area.Width(), area.Height()));
    DrawSweeps(dc);
    DrawReview(dc);
    if (IsAuto()) {
        for (const CDragLine* line : {m_pStartLine.get(), m_pEndLine.get()})
            if (line && line->m_bVisible) {
                dc.setPen(QPen(CClrButton::ToQColor(line->m_Colour), 1));
                dc.drawLine(line->m_nPixelPos, area.top, line->m_nPixelPos, area.bottom - 1);
            }
    }
}

// Draws the sweeps through a painter owned by the caller, without the review and the cursor lines
// that paintEvent adds. The save and restore keep the clip from leaking into whatever the caller
// draws next.
void CDTRefrAcqView::OnDraw(QPainter& dc, bool picture)
{
    CDTAcqView::OnDraw(dc, picture);
    const CRect& area = GetDrawArea();
    dc.save();
    dc.setClipRect(QRect(area.left, area.top, area.Width(), area.Height()));
    DrawSweeps(dc);
    dc.restore();
}

// In the automatic mode, shades the monitored window across the height of the monitored trace's
// axis and brings the cursor lines to the same times.
void CDTRefrAcqView::DrawExtras(QPainter& dc)
{
    if (!IsAuto()) return;
    const int x1 = TimeToX(double(m_fMonStart)), x2 = TimeToX(double(m_fMonEnd));
    // A trace number out of range, or one without an axis, leaves out the shading; the cursor
    // lines are placed all the same.
    const int t = GetAcqDocument().m_nMonitorTrace;
    if (t >= 0 && t < GetNumTraces())
        if (const CVertAxis* axis = GetAxis(GetTraceAxis(t))) {
            const int y1 = ValueToY(float(axis->m_Max), t), y2 = ValueToY(float(axis->m_Min), t);
            dc.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))),
                        CClrButton::ToQColor(0xF0F0F0));
        }
    PlaceCursorLines();
}

// The monitored times are the source and the pixel positions follow from them. Call this before
// any hit test or drawing of the lines that may come after a change of the time scale or the
// monitored window.
void CDTRefrAcqView::PlaceCursorLines()
{
    if (m_pStartLine) m_pStartLine->m_nPixelPos = TimeToX(double(m_fMonStart));
    if (m_pEndLine) m_pEndLine->m_nPixelPos = TimeToX(double(m_fMonEnd));
}

// DragTraceAxis ends here after moving an axis. The channel scales are recomputed before the
// redraw, since drawing and hit tests both depend on them.
void CDTRefrAcqView::ChangedVertDisp()
{
    ComputeChannelScales();
    CDTAcqView::ChangedVertDisp();
    InvalidateView();
}

// ---------------------------------------------------------------------------------------------------
// Hit tests and the mouse

int CDTRefrAcqView::HitTestSweep(const cSweep& sweep, int x, int y, int s0, int s1) const
{
    // Returns the first channel with a sample near the point, or -1. The pixel arithmetic must
    // stay the same as in DrawSweep, otherwise the pointer would find traces where none are drawn.
    // The sample points are tested, not the line segments between them.
    const double ppf = GetPixelsPerFrame();
    const int left = GetDrawArea().left;
    const int channels = std::min(GetAcqDocument().GetNumTraces(), kChans);
    for (int k = 0; k < channels; ++k) {
        const std::vector<float>& v = sweep.m_pChan[std::size_t(k)];
        const int end = std::min(s1, int(v.size()));
        for (int i = std::max(s0, 0); i < end; ++i) {
            const int px = left + numerics::RoundToInt(double(i - s0) * ppf);
            const int py =
                GetAxisTop(k) + numerics::RoundToInt((GetAxisMax(k) - double(v[std::size_t(i)])) * GetPixelsPerUnit(k));
            // Both distances must be below the margin, so the target is a square around the sample
            // and not a circle.
            if (std::abs(y - py) < HitMargin && std::abs(x - px) < HitMargin) return k;
        }
    }
    return -1;
}

// The first sweep hit in the order of the visit decides the channel. The callback cannot end the
// visit, so once a hit is found the remaining sweeps are passed over without a test.
int CDTRefrAcqView::HitTestSweeps(int x, int y) const
{
    int s0 = 0, s1 = 0;
    DisplayedSamples(s0, s1, false);
    int hit = -1;
    m_pProtocol->VisitSweeps([&](const cSweep& s, bool) {
        if (hit < 0) hit = HitTestSweep(s, x, y, s0, s1);
    });
    return hit;
}

void CDTRefrAcqView::OnLButtonDown(Qt::KeyboardModifiers mods, CPoint point)
{
    (void)mods;
    // A press is offered in turn to the cursor lines, the sweeps, the slider box and finally the
    // pan, and the first that takes it ends the handling.
    const CRect& area = GetDrawArea();
    const bool inArea = RefrPointInArea(area, point.x, point.y);
    if (IsAuto() && inArea && m_pStartLine && m_pEndLine) {
        // The lines' pixel positions may date from another scale, so they are refreshed before the
        // hit tests.
        PlaceCursorLines();
        const double dt = GetAcqDocument().GetSampleInterval();
        // Two sample intervals in pixels, the least distance kept between the lines. At 3 pixels
        // per sample the start line stops 6 pixels before the end line.
        const int gap = TimeToX(2.0 * dt) - TimeToX(0.0);
        if (m_pStartLine->HitTest(point.x, point.y)) {
            GetHost().Trace("Hit cur 1\n");
            if (m_pStartLine->Track(this, CRect(area.left, area.top, m_pEndLine->m_nPixelPos - gap, area.bottom))) {
                GetHost().Trace("Dragged cur 1\n");
                OnStartLineDragged();
            }
            return;
        }
        if (m_pEndLine->HitTest(point.x, point.y)) {
            GetHost().Trace("Hit cur 2\n");
            if (m_pEndLine->Track(this, CRect(m_pStartLine->m_nPixelPos + gap, area.top, area.right, area.bottom))) {
                GetHost().Trace("Dragged cur 2\n");
                OnEndLineDragged();
            }
            return;
        }
    }
    const int ch = inArea ? HitTestSweeps(point.x, point.y) : -1;
    if (ch >= 0) {
        // The sweep follows the pointer vertically: its channel's axis moves, not the data.
        CPoint end = point;
        // A band one pixel high and up to 40 wide around the pointer, cut at the area's sides: a
        // press 10 pixels from the left edge gives a band from 0 to 30.
        CRect band(std::max(area.left, point.x - 20), point.y, std::min(area.right, point.x + 20), point.y + 1);
        TrackRectDrag(this, end, band, area, 0, 0);
        DragTraceAxis(ch, point.y, end.y);
        return;
    }
    if (PointInSliderBox(point)) {
        // The box stands for the window within the sweep: dropped, the window starts where its left
        // edge is, keeping its width.
        CSliderThumbDrag(*this).Move(point);
        UpdateTimeAxis();
        return;
    }
    if (inArea && !IsPanBlocked()) PanWithinSweep(point);
}

// A hidden slider, or a box without width, takes no presses, so these go on to the pan.
bool CDTRefrAcqView::PointInSliderBox(const CPoint& p) const
{
    const CRect& box = GetSliderThumb();
    return GetViewDisplaySettings().m_bShowSlider && box.Width() > 0 && RefrPointInArea(box, p.x, p.y);
}

void CDTRefrAcqView::PanWithinSweep(const CPoint& p)
{
    // The main view's pan; a pan towards later times stops where the window's end reaches the
    // sweep's end (a window already past it goes no further).
    const double start = GetStartTime(), w = GetEndTime() - start;
    PanScreen(p.x, p.y);
    double s = GetStartTime();
    // With a sweep of 20, a window from 12 to 17 panned to 18 stops at 15, where its end meets the
    // sweep's end. A window that already starts at 18 has a limit of 18 and stays there.
    if (s > start) s = std::min(s, std::max(start, double(GetAcqDocument().m_fSweepDur) - w));
    SetWindow(std::max(s, 0.0), std::max(s, 0.0) + w);
    UpdateTimeAxis();
}

// The slider's full length stands for one sweep, so its box shows the window's place within the
// sweep.
double CDTRefrAcqView::GetSliderSpan() const
{
    return double(GetAcqDocument().m_fSweepDur);
}

// Shifts both axis limits by the dragged distance. Pixels grow downwards, so a drag down raises
// the limits: 30 pixels at 2 per unit turn a maximum of 50 into 65, and a value of 20 moves from
// 60 to 90 pixels below the axis top.
void CDTRefrAcqView::DragTraceAxis(int ch, int pressY, int endY)
{
    const int offset = endY - pressY;
    if (offset == 0 || ch < 0 || ch >= GetNumTraces()) return;
    GetHost().Trace(QString::asprintf("CDTRefrAcqView::OnLButtonDown drag trace iOff = %d\n", offset).toStdString());
    const double ppu = GetPixelsPerUnit(ch);
    CVertAxis* axis = GetAxis(GetTraceAxis(ch));
    if (!axis || ppu == 0.0) return;
    const double d = double(offset) / ppu;
    axis->m_Max += d;
    axis->m_Min += d;
    axis->UpdateData(false);
    // The document holds its own copy of the limits, which has to follow the axis.
    GetAcqDocument().SetTraceMax(ch, axis->m_Max);
    GetAcqDocument().SetTraceMin(ch, axis->m_Min);
    ChangedVertDisp();
}

void CDTRefrAcqView::OnMouseMove(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, CPoint point)
{
    (void)mods;
    (void)buttons;
    // The lines take precedence over the slider box and the sweeps, as they do for a press. When
    // one of them sets the pointer's shape, the status text is left as it is.
    if (IsAuto()) PlaceCursorLines();
    if (IsAuto() && m_pStartLine && m_pEndLine &&
        (m_pStartLine->SetHitCursor(this, point.x, point.y) || m_pEndLine->SetHitCursor(this, point.x, point.y)))
        return;
    // Stays empty over the slider box and outside the data area, which clears the values shown
    // before.
    QString text;
    if (PointInSliderBox(point)) {
        setCursor(Qt::SizeHorCursor);
    } else if (RefrPointInArea(GetDrawArea(), point.x, point.y)) {
        if (HitTestSweeps(point.x, point.y) >= 0)
            setCursor(Qt::UpArrowCursor);
        else
            unsetCursor();
        text = QString::fromStdString(GetPointValuesText(point.x, point.y, false));
    } else {
        unsetCursor();
    }
    ShowStatusText(text);
}

// ---------------------------------------------------------------------------------------------------
// The monitored window and the review

void CDTRefrAcqView::OnStartLineDragged()
{
    // A line dragged left of time zero counts as 0. UpdateMonitorWindow then reads the document,
    // so the page's setter must leave the new time there, as the direct assignment does.
    const float t = float(std::max(0.0, XToTime(m_pStartLine->m_nPixelPos)));
    if (m_pAutoMonPage)
        m_pAutoMonPage->SetMonitorStart(t);
    else
        GetAcqDocument().m_fMonitorStart = t;
    UpdateMonitorWindow();
}

void CDTRefrAcqView::OnEndLineDragged()
{
    // No lower limit is needed here, because the drag was tracked to the right of the start line.
    const float t = float(XToTime(m_pEndLine->m_nPixelPos));
    if (m_pAutoMonPage)
        m_pAutoMonPage->SetMonitorEnd(t);
    else
        GetAcqDocument().m_fMonitorEnd = t;
    UpdateMonitorWindow();
}

// Takes the view's copies of the monitored window from the document again. They are separate
// because ApplyNotice moves them during a run while the document keeps its own times.
void CDTRefrAcqView::UpdateMonitorWindow()
{
    m_fMonStart = GetAcqDocument().m_fMonitorStart;
    m_fMonEnd = GetAcqDocument().m_fMonitorEnd;
    InvalidateView();
}

bool CDTRefrAcqView::ReviewSweep(unsigned k)
{
    GetHost().Trace(QString::asprintf("CDTRefrAcqView::ReviewSweep %u\n", k).toStdString());
    // The index counts from 0 over the current sweeps: with three of them, 0 to 2 are accepted.
    // This is the one case that returns false.
    if (k >= unsigned(GetNumSweeps())) {
        Host().MessageBox("Not enough sweeps for this selection.", MB_ICONEXCLAMATION);
        return false;
    }
    m_nReviewIndex = int(k);
    InvalidateView();
    // Paints at once instead of waiting for the event loop, so the sweeps appear before the ratio
    // is worked out.
    repaint();
    if (!m_pAutoMonPage) return true;
    // The ratio needs two sweeps before this one, so for the first two its field is emptied.
    if (k < 2) {
        m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_REVIEW_DELTA, QString());
        return true;
    }
    // The document's window (not the one moved by the delay steps), kept inside the sweep.
    const CAcqDoc& doc = GetAcqDocument();
    const double kHz = doc.GetSampleInterval() > 0.0 ? 1.0 / doc.GetSampleInterval() : 0.0;
    const int t = doc.m_nMonitorTrace;
    cSweep a, b, c;
    if (t < 0 || t >= kChans || !m_pProtocol->GetSweep(int(k) - 2, a) || !m_pProtocol->GetSweep(int(k) - 1, b) ||
        !m_pProtocol->GetSweep(int(k), c))
        return true;
    const std::vector<float>& wa = a.m_pChan[std::size_t(t)];
    const std::vector<float>& wb = b.m_pChan[std::size_t(t)];
    const std::vector<float>& wc = c.m_pChan[std::size_t(t)];
    // The comparison runs over the shortest of the three channels, so no sum reads past a vector's
    // end.
    const int size = int(std::min({wa.size(), wb.size(), wc.size()}));
    const int s0 = std::clamp(numerics::RoundToInt(double(doc.m_fMonitorStart) * kHz), 0, size);
    // With an interval of 0.02 and a monitored window from 2 to 5, s0 is 100 and n is 150; if the
    // sweeps hold 200 samples, n is 100.
    const int n = std::min(numerics::RoundToInt(double(doc.m_fMonitorEnd) * kHz), size) - s0;
    const float base = CRefrProtocol::SumAbsDiff(wa.data() + s0, wb.data() + s0, n);
    // The change from the second sweep to the reviewed one, relative to the change between the two
    // before it: sums of 40 and then 100 show as 2.50.
    const float delta = CRefrProtocol::SumAbsDiff(wb.data() + s0, wc.data() + s0, n) / base;
    // Two identical reference sweeps (base 0) give no ratio: "n/a" instead of inf or nan.
    m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_REVIEW_DELTA,
                                std::isfinite(delta) ? QString::asprintf("%.2f", double(delta))
                                                     : QStringLiteral("n/a"));
    return true;
}

// DrawReview returns at once for a negative index, so the next paint shows the sweeps without the
// review.
void CDTRefrAcqView::EndReview()
{
    m_nReviewIndex = -1;
    InvalidateView();
}

// ---------------------------------------------------------------------------------------------------
// Navigation within the sweep and autoscale

void CDTRefrAcqView::SetWindow(double start, double end)
{
    SetLiveTimeWindow(start, end);
}

// Carries a changed window through to the screen. The times are written to the edits and read
// back, and the pixels per frame are computed after that, so the scale matches the times the edits
// hold. Callers of SetWindow need this step too.
void CDTRefrAcqView::UpdateTimeAxis()
{
    SetLiveTimeWindow(GetStartTime(), GetEndTime());
    UpdateData(false);
    UpdateData(true);
    ComputePixelsPerFrame();
    InvalidateView();
}

bool CDTRefrAcqView::TimeEditsLostFocusLive()
{
    // The edits are taken as they are (the window may lie anywhere within or past the sweep).
    UpdateData(true);
    UpdateTimeAxis();
    return true;
}

// The navigation commands just work out a new start and end, which are applied together after the
// switch; the cases that return have nothing to apply.
bool CDTRefrAcqView::OnCommand(int id)
{
    const double start = GetStartTime(), end = GetEndTime(), w = end - start;
    const double sweep = double(GetAcqDocument().m_fSweepDur);
    // With a window from 10 to 20 and a setting of 25 percent the step is 2.5, so a move right
    // gives 12.5 to 22.5.
    const double step = double(GetViewDisplaySettings().m_ScrollPercent) * w / 100.0;
    double s = start, e = end;
    switch (id) {
    case ID_NAV_RIGHT_PAGE:
        // The moves to the right are not cut at the sweep's end; GetCommandState disables them
        // once the window reaches it.
        s = start + w;
        e = end + w;
        break;
    case ID_NAV_RIGHT_PERCENT:
        s = start + step;
        e = end + step;
        break;
    case ID_NAV_LEFT_PAGE:
        // The end is counted from the limited start to keep the width: a page left from 3 to 13
        // gives 0 to 10, not 0 to 3.
        s = std::max(0.0, start - w);
        e = s + w;
        break;
    case ID_NAV_LEFT_PERCENT:
        s = std::max(0.0, start - step);
        e = s + w;
        break;
    case ID_NAV_START:
        s = 0.0;
        e = w;
        break;
    case ID_NAV_END:
        // A window wider than the sweep starts at 0 instead of at a negative time.
        s = std::max(0.0, sweep - w);
        e = s + w;
        break;
    // Compress and expand keep the start and move the end: 10 to 20 becomes 10 to 30 or 10 to 15.
    case ID_NAV_COMPRESS: e = start + 2.0 * w; break;
    case ID_NAV_EXPAND: e = start + w / 2.0; break;
    case ID_NAV_SHOW_ALL:
        s = 0.0;
        e = sweep;
        break;
    case ID_NAV_MAGNIFY_HORZ: {
        const bool done = CDTAcqView::OnCommand(id);
        // The base class changes the window here, so the horizontal scale is brought up to date
        // separately.
        ComputePixelsPerFrame();
        return done;
    }
    case ID_TRACE_AUTOSCALE: OnTraceAutoscale(); return true;
    default: return CDTAcqView::OnCommand(id);
    }
    SetWindow(s, e);
    UpdateTimeAxis();
    return true;
}

bool CDTRefrAcqView::GetCommandState(int id, CCmdState& state) const
{
    const double start = GetStartTime(), end = GetEndTime();
    const double sweep = double(GetAcqDocument().m_fSweepDur);
    state = CCmdState();
    switch (id) {
    case ID_NAV_RIGHT_PAGE:
    case ID_NAV_RIGHT_PERCENT:
    // Enabled while some of the sweep still lies to the right of the window.
    case ID_NAV_END: state.enabled = end < sweep; return true;
    case ID_NAV_LEFT_PAGE:
    case ID_NAV_LEFT_PERCENT:
    case ID_NAV_START: state.enabled = start > 0.0; return true;
    case ID_NAV_COMPRESS:
    case ID_NAV_EXPAND:
    case ID_NAV_SHOW_ALL:
    case ID_NAV_MAGNIFY_HORZ: state.enabled = true; return true;
    case ID_TRACE_AUTOSCALE:
    // Accepted sweeps alone are enough to enable these, since they are drawn as well.
    case ID_TRACE_MAGNIFY_VERT: state.enabled = GetNumSweeps() + GetNumAcceptedSweeps() > 0; return true;
    default: return CDTAcqView::GetCommandState(id, state);
    }
}

void CDTRefrAcqView::OnTraceAutoscale()
{
    // With Ctrl held the command covers all traces, otherwise the ones whose axis is selected.
    const bool all = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    const double dt = GetAcqDocument().GetSampleInterval();
    const int s0 = std::max(0, dt > 0.0 ? numerics::RoundToInt(GetStartTime() / dt) : 0);
    const int s1 = std::min(dt > 0.0 ? numerics::RoundToInt(GetEndTime() / dt) : 0, SweepSamples());
    const int channels = std::min(GetNumTraces(), kChans);
    for (int k = 0; k < channels; ++k) {
        CVertAxis* axis = GetAxis(GetTraceAxis(k));
        if (!axis || !(all || IsTraceAxisSelected(k))) continue;
        // The limits start crossed, so hi stays below lo when no sample was seen, and the test
        // after the visit can tell.
        float hi = -FLT_MAX, lo = FLT_MAX;
        // The current sweeps only; a channel with no sample shown keeps its axis.
        m_pProtocol->VisitSweeps([&](const cSweep& s, bool accepted) {
            if (accepted) return;
            const std::vector<float>& v = s.m_pChan[std::size_t(k)];
            for (int i = s0; i < std::min(s1, int(v.size())); ++i) {
                hi = std::max(hi, v[std::size_t(i)]);
                lo = std::min(lo, v[std::size_t(i)]);
            }
        });
        if (hi < lo) continue;
        axis->m_Max = FloatAsDecimal(hi);
        axis->m_Min = FloatAsDecimal(lo);
        // A flat trace would give an axis without height and no usable scale, so it is widened:
        // 2.0 becomes 1.9 to 2.1.
        if (hi == lo) {
            axis->m_Max += 0.1;
            axis->m_Min -= 0.1;
        }
        axis->UpdateData(false);
    }
    // One recomputation after the loop serves all the axes changed in it.
    ComputeChannelScales();
    InvalidateView();
}
