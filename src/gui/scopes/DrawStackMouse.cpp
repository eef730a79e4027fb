// The scope view's mouse and its bar commands: time cursors dragged, the zoom band, scale bars
// placed and dragged, the nearest sweep picked, the Measure window fed by moves and right clicks;
// "Scale bars", "Set size" and the 3-D view.
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <new>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "doc/DataDocNativeFile.h"
#include "doc/DocMarks.h"
#include "graphs/GraphPaint.h"
#include "graphs/PaintArea.h"
#include "graphs/gl/Small3DGraphs.h"
#include "kit/ClrButton.h"
#include "kit/DragLine.h"
#include "kit/MessageBox.h"
#include "numerics/Rounding.h"
#include "scopes/DrawStack.h"
#include "scopes/EventScopeVals.h"
#include "scopes/ScopeMeasure.h"
#include "view/AddInDialogs.h"
#include "view/EventLayers.h"
#include "view/Skelmora.h"
#include "view/TraceRenderer.h"
#include "view/ViewDialogHooks.h"
#include "view/WriteVectorPlot.h"
#include "view/export/ViewSize.h"

namespace {

// Turns mouse input on the plot into actions through one state, m_MouseMode, which decides what a
// press, move or release means. The commands arm a mode, a press starts a drag or places a waiting
// bar, moves reshape the outline m_rBand, and the release writes the result into the settings or
// the scale bar. A new bar waits in a pending pointer until its click. Bars keep their position as
// fractions of the plot area, and DrawScaleBars stores the hit rectangles that later presses test.
std::pair<LOGFONTW, COLORREF> DrawStackScaleBarFont()
{
    if (ViewDialogHooks().scaleBarFont) return ViewDialogHooks().scaleBarFont();
    return {DefaultScaleBarFont(), COLORREF(0)};
}

}   // namespace

CEventScopeVals* CDrawStack::ScopeVals() const
{
    return m_pScopeVals.data();
}

bool CDrawStack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pPlot) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            if (type == QEvent::MouseMove)
                OnPlotMouseMove(p);
            else if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton)
                OnPlotRelease(p);
            else if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton)
                OnPlotPress(p);
            else if (type == QEvent::MouseButtonPress && e->button() == Qt::RightButton)
                OnPlotRightClick(p);
        }
    }
    // The mouse events are acted on but not swallowed here: the base class still sees every event,
    // and its result decides whether the plot handles it too.
    return CBase2EvChanAnalRgn::eventFilter(watched, event);
}

void CDrawStack::OnMeasure()
{
    // The pointer is a QPointer and turns null by itself when the window is destroyed, so a set
    // pointer means that the window still exists and no second one is made.
    if (m_pScopeVals) return;
    m_pScopeVals = new CEventScopeVals(this);
    m_pScopeVals->SetAverageMode(m_bAverage != 0);
    ShowCompanion(m_pScopeVals, m_pMeasureBtn);
}

// Returns true as soon as the press hits the line, even when Track returns false, so that
// OnPlotPress does not go on to the scale bars or pick a sweep with the same press.
bool CDrawStack::DragCursor(int which, QPoint p)
{
    if (!(which == 0 ? m_bShowT1 : m_bShowT2) || m_CursorX[which] < 0) return false;
    CDragLine line(0.0f, true, which == 0 ? m_crT1 : m_crT2, 0, 0, true, true);
    line.m_nPixelPos = m_CursorX[which];
    if (!line.HitTest(p.x(), p.y())) return false;
    const QRect a = m_rDrawArea;
    if (line.Track(m_pPlot, CRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height()))) {
        // Measured from the display's left edge; the paint snaps it to the nearest sample.
        const float t = float(line.m_nPixelPos - a.left()) / float(std::max(1, a.width())) * m_SweepDur;
        (which == 0 ? m_T1 : m_T2) = t;
        m_CursorX[which] = line.m_nPixelPos;
        // The edit has to show the new time as well, or the next Exchange() would read the old
        // value back over it.
        UpdateData(false);
        m_pPlot->repaint();
        if (m_pScopeVals) m_pScopeVals->ShowValues();
    }
    return true;
}

void CDrawStack::OnPlotPress(QPoint p)
{
    if (!m_pView || !m_pDoc) return;
    // One more column and row are taken in, so a press on the closing edge still counts. With left
    // 0 and width 400, x = 400 is accepted and gives the fraction 1.0.
    const QRect a = m_rDrawArea.adjusted(0, 0, 1, 1);
    if (!a.contains(p)) return;
    const float fx = float(p.x() - m_rDrawArea.left()) / float(std::max(1, m_rDrawArea.width()));
    const float fy = float(p.y() - m_rDrawArea.top()) / float(std::max(1, m_rDrawArea.height()));
    switch (m_MouseMode) {
    case kPlaceHorzBar:
        m_MouseMode = kIdle;
        if (m_pPendingHorzBar) {
            m_pPendingHorzBar->m_XFraction = fx;
            m_pPendingHorzBar->m_YFraction = fy;
            // The fractions are set before this line because the move gives the bar up to the
            // document.
            m_pDoc->SetHorzScaleBar(std::move(m_pPendingHorzBar), true);
        }
        m_pPlot->unsetCursor();
        m_pPlot->repaint();
        return;
    case kPlaceVertBar:
        m_pView->ShowStatusText(QString());
        m_MouseMode = kIdle;
        if (m_pPendingVertBar) {
            m_pPendingVertBar->m_XFraction = fx;
            m_pPendingVertBar->m_YFraction = fy;
            m_pDoc->AddVertScaleBar(std::move(m_pPendingVertBar), true);
        }
        m_pPlot->unsetCursor();
        m_pPlot->repaint();
        return;
    case kZoomArmed:
        m_pPlot->setCursor(Qt::CrossCursor);
        m_ptAnchor = p;
        m_rBand = QRect(p.x(), p.y(), 1, 10);
        m_MouseMode = kZoomBand;
        m_pPlot->update();
        return;
    case kIdle: break;
    // A press during a running drag is ignored, which leaves that drag's anchor and outline
    // untouched.
    default: return;
    }
    // The order settles overlaps: a time cursor wins over a scale bar, the horizontal bar over the
    // vertical ones, a lower index over a higher one, and a sweep is picked only when none of them
    // is hit.
    if (DragCursor(0, p) || DragCursor(1, p)) return;
    if (const cHorzScaleBar* bar = m_pDoc->GetHorzScaleBar(true)) {
        const CRect& r = bar->m_HitRect;
        if (QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).contains(p)) {
            m_MouseMode = kDragHorzBar;
            m_ptAnchor = p;
            m_rBand = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
            m_pPlot->setCursor(Qt::SizeAllCursor);
            m_pPlot->update();
            return;
        }
    }
    for (int i = 0; i < m_pDoc->GetNumVertScaleBars(true); ++i) {
        const CRect& r = m_pDoc->GetVertScaleBar(i, true)->m_HitRect;
        if (QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).contains(p)) {
            m_MouseMode = kDragVertBar;
            m_nDragVertBar = i;
            m_ptAnchor = p;
            m_rBand = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
            m_pPlot->setCursor(Qt::SizeAllCursor);
            m_pPlot->update();
            return;
        }
    }
    OnPlotClicked(p);
}

void CDrawStack::OnPlotMouseMove(QPoint p)
{
    const QRect a = m_rDrawArea.adjusted(0, 0, 1, 1);
    // A running drag is still followed outside the plot. Without one, leaving the plot takes the
    // marker off its point (x -1 stands for no point) and empties the Measure window.
    if (!a.contains(p) && m_MouseMode != kZoomBand && m_MouseMode != kDragHorzBar && m_MouseMode != kDragVertBar) {
        m_NodeMarker.Move(-1, 0);
        if (m_pScopeVals) m_pScopeVals->ClearValues();
        return;
    }
    p = QPoint(std::clamp(p.x(), a.left(), a.right()), std::clamp(p.y(), a.top(), a.bottom()));
    for (int c = 0; c < 2; ++c) {
        if (!(c == 0 ? m_bShowT1 : m_bShowT2) || m_CursorX[c] < 0 || m_MouseMode != kIdle) continue;
        CDragLine line(0.0f, true, 0, 0, 0, true, true);
        line.m_nPixelPos = m_CursorX[c];
        // Returning here keeps the pointer shape just set over the line; the idle case below would
        // reset it and move the marker to a sweep point.
        if (line.SetHitCursor(m_pPlot, p.x(), p.y())) return;
    }
    switch (m_MouseMode) {
    case kZoomArmed: m_pPlot->setCursor(Qt::CrossCursor); return;
    case kZoomBand:
        // Taking the smaller and larger x lets the drag run either way: anchor 300 and mouse 120
        // give a band from 120 to 300, so the release finds its start on the left. The height
        // stays at 10 rows, y to y + 9, because QRect corners are inclusive.
        m_rBand = QRect(QPoint(std::min(m_ptAnchor.x(), p.x()), m_ptAnchor.y()),
                        QPoint(std::max(m_ptAnchor.x(), p.x()), m_ptAnchor.y() + 9));
        m_pPlot->update();
        return;
    case kDragHorzBar:
    case kDragVertBar: {
        // The outline stays whole inside the plot.
        QPoint d = p - m_ptAnchor;
        // The limits are what is left between outline and plot edge: with the outline's right side
        // at 390 and the plot's at 400, a move of 30 is cut to 10.
        d.setX(std::clamp(d.x(), a.left() - m_rBand.left(), a.right() - m_rBand.right()));
        d.setY(std::clamp(d.y(), a.top() - m_rBand.top(), a.bottom() - m_rBand.bottom()));
        m_rBand.translate(d);
        // The anchor follows the shortened move, not the mouse. After overshooting an edge, the
        // mouse must come back to the point where it grabbed the bar before the outline moves
        // again.
        m_ptAnchor += d;
        m_pPlot->update();
        return;
    }
    case kIdle: m_pPlot->unsetCursor(); break;
    default: break;
    }
    if (m_MouseMode != kIdle) return;
    QPoint node;
    // One search serves both uses: node places the marker, and the Measure window gets the values
    // when it is open. A null window leaves just the marker.
    FindNearestPoint(p, &node, m_pScopeVals.data());
    m_NodeMarker.Move(node.x(), node.y());
}

void CDrawStack::OnPlotRelease(QPoint)
{
    // The sizes are raised to at least 1 because they are divisors below, and an area without
    // width or height would divide by zero.
    const int L = m_rDrawArea.left(), W = std::max(1, m_rDrawArea.width());
    const int H = std::max(1, m_rDrawArea.height());
    switch (m_MouseMode) {
    case kZoomBand: {
        m_MouseMode = kIdle;
        m_pPlot->unsetCursor();
        if (!m_pDoc) return;
        // Both edges are converted with the old duration, so they must be worked out before
        // m_SweepDur changes. In a 500-pixel plot showing 10 ms, a band from 100 to 300 gives 2
        // and 6 ms: the start moves on by 2 ms and the new duration is 4 ms.
        const float t1 = float(m_rBand.left() - L) * m_SweepDur / float(W);
        float t2 = float(m_rBand.right() - L) * m_SweepDur / float(W);
        const float dt = m_pDoc->GetSampleIntervalF();
        // A band narrower than one sample is stretched to two sample intervals. A plain click,
        // where both edges are the same pixel, thus gives a short sweep and not a duration of
        // zero.
        if (t2 - t1 < dt) t2 = t1 + 2.0f * dt;
        m_StartReTrig += t1;
        m_SweepDur = t2 - t1;
        // The edits must be filled first, because RetrieveData re-reads the settings and would
        // otherwise bring back the range from before the zoom.
        UpdateData(false);
        RetrieveData();
        return;
    }
    case kDragHorzBar:
        m_MouseMode = kIdle;
        m_pPlot->unsetCursor();
        if (cHorzScaleBar* bar = m_pDoc ? m_pDoc->GetHorzScaleBar(true) : nullptr) {
            // As a fraction, the place survives a change of plot size: 100 pixels into a width of
            // 400 is 0.25, which is 200 pixels in a width of 800.
            bar->m_XFraction = float(m_rBand.left() - L) / float(W);
            bar->m_YFraction = float(m_rBand.center().y() - m_rDrawArea.top()) / float(H);
        }
        m_pPlot->repaint();
        return;
    case kDragVertBar:
        m_MouseMode = kIdle;
        m_pPlot->unsetCursor();
        // The index was taken at the press, so it is checked again against the present number of
        // bars before it is used.
        if (m_pDoc && m_nDragVertBar >= 0 && m_nDragVertBar < m_pDoc->GetNumVertScaleBars(true)) {
            cVertScaleBar* bar = m_pDoc->GetVertScaleBar(m_nDragVertBar, true);
            bar->m_XFraction = float(m_rBand.center().x() - L) / float(W);
            bar->m_YFraction = float(m_rBand.top() - m_rDrawArea.top()) / float(H);
        }
        m_pPlot->repaint();
        return;
    default: return;
    }
}

void CDrawStack::OnPlotRightClick(QPoint p)
{
    if (!m_pView || !m_pDoc || !m_rDrawArea.adjusted(0, 0, 1, 1).contains(p)) return;
    // An open Measure window already holds the values of the last mouse move, so a line can be
    // added at once. A window opened by this click has none yet and needs its own search first.
    if (!m_pScopeVals) {
        OnMeasure();
        FindNearestPoint(p, nullptr, m_pScopeVals.data());
    }
    m_pScopeVals->AddNodeLine();
}

void CDrawStack::OnZoomBand()
{
    // This only arms the mode; the band starts with the next press in the plot. Without sweeps the
    // mode stays as it was.
    if (HasSweeps()) m_MouseMode = kZoomArmed;
}

void CDrawStack::OnScaleBars()
{
    if (!HasDataOrSay()) return;
    CScaleBarOptions options(this);
    if (options.DoModal() != IDOK) return;
    const auto [font, colour] = DrawStackScaleBarFont();
    switch (options.m_Choice) {
    case CScaleBarOptions::kAddVert: {
        CVertScaleBarDlg dlg(this);
        dlg.m_NumTraces = m_pDoc->GetNumTraces();
        dlg.m_Font = font;
        dlg.m_Colour = colour;
        if (dlg.DoModal() != IDOK) return;
        // The two zero fractions are placeholders: the bar is not in the document yet, and the
        // placing click sets them before handing it over.
        m_pPendingVertBar =
            std::make_unique<cVertScaleBar>(dlg.m_ShowValue, dlg.m_Amplitude, dlg.m_Trace, 0.0f, 0.0f, dlg.m_Thickness,
                                            dlg.m_Font, dlg.m_Colour, dlg.m_Units.toStdString());
        m_MouseMode = kPlaceVertBar;
        m_pView->ShowStatusText(tr("add vertical scale"));
        m_pPlot->setCursor(Qt::UpArrowCursor);
        break;
    }
    case CScaleBarOptions::kDelAllVert:
        m_pDoc->Marks().DeleteAllVertScaleBars(1);
        m_pPlot->repaint();
        break;
    case CScaleBarOptions::kAddHorz: {
        CHorzScaleBarDlg dlg(this);
        // Proposes the whole sweep up to 1 ms, and beyond that a quarter of it rounded to whole ms
        // but at least 1: 0.8 gives 0.8, 12 gives 3, and 1.5 gives 0.375, which rounds to 0 and is
        // raised to 1.
        dlg.m_Duration =
            m_SweepDur <= 1.0f ? m_SweepDur : float(std::max(1, numerics::RoundFloatToInt(m_SweepDur / 4.0f)));
        dlg.m_Font = font;
        dlg.m_Colour = colour;
        // The bar shown so far stays until a new one is confirmed.
        if (dlg.DoModal() != IDOK) return;
        m_pDoc->SetHorzScaleBar(nullptr, true);
        m_pPendingHorzBar = std::make_unique<cHorzScaleBar>(dlg.m_ShowValue, dlg.m_Duration, 0.0f, 0.0f,
                                                            dlg.m_Thickness, dlg.m_Font, dlg.m_Colour);
        m_MouseMode = kPlaceHorzBar;
        m_pPlot->setCursor(Qt::UpArrowCursor);
        m_pPlot->repaint();
        break;
    }
    case CScaleBarOptions::kDelHorz:
        m_pDoc->SetHorzScaleBar(nullptr, true);
        m_pPlot->repaint();
        break;
    default: break;
    }
}

void CDrawStack::DrawScaleBars(QPainter& dc)
{
    const CRect area(m_rDrawArea.left(), m_rDrawArea.top(), m_rDrawArea.left() + m_rDrawArea.width(),
                     m_rDrawArea.top() + m_rDrawArea.height());
    const int W = m_rDrawArea.width();
    dc.save();
    if (cHorzScaleBar* bar = m_pDoc->GetHorzScaleBar(true)) {
        // The bar's share of the sweep becomes its share of the width: 3 ms of a 12 ms sweep in
        // 600 pixels is 150 pixels.
        const int len = numerics::RoundFloatToInt(float(W) * bar->m_Duration / m_SweepDur);
        const CScaleBarGeometry g = HorzScaleBarGeometry(*bar, area, 0, len, m_SweepDur > 10000.0f ? 1 : 0);
        // The flat cap keeps the line at its exact length; QPen's default square cap would add
        // half the thickness at each end and make the bar read too long.
        dc.setPen(QPen(Qt::black, std::max(1, bar->m_Thickness), Qt::SolidLine, Qt::FlatCap));
        dc.drawLine(g.from.x, g.from.y, g.to.x, g.to.y);
        bar->m_HitRect = g.hit;
        if (!g.label.empty()) {
            dc.setFont(AnnotationFont(bar->m_Font));
            dc.setPen(CClrButton::ToQColor(bar->m_Colour));
            // drawText takes the y of the baseline, so the text is raised by the descent to keep
            // letters such as g above labelAt.y.
            dc.drawText(g.labelAt.x, g.labelAt.y - QFontMetrics(dc.font()).descent(), QString::fromStdString(g.label));
        }
        if (m_pVectorWriter) m_pVectorWriter->WriteHorzScaleBar(*bar);
    }
    for (int i = 0; i < m_pDoc->GetNumVertScaleBars(true); ++i) {
        cVertScaleBar& bar = *m_pDoc->GetVertScaleBar(i, true);
        int top = 0;
        float max = 0.0f, scale = 0.0f;
        // Without a mapping for its trace a bar has no pixels per unit to be drawn with, so it is
        // passed over.
        if (!TraceMapping(bar.m_Trace, top, max, scale)) continue;
        // At 2.5 pixels per unit an amplitude of 20 is 50 pixels. It goes on as -50 to 0 because y
        // grows downwards and the bar is to rise from its base.
        const int len = numerics::RoundFloatToInt(scale * bar.m_Amplitude);
        const CScaleBarGeometry g = VertScaleBarGeometry(bar, area, -len, 0);
        const COLORREF traceColour = m_pDoc->GetTraceColour(bar.m_Trace);
        dc.setPen(QPen(GraphColour(traceColour), std::max(1, bar.m_Thickness), Qt::SolidLine, Qt::FlatCap));
        dc.drawLine(g.from.x, g.from.y, g.to.x, g.to.y);
        bar.m_HitRect = g.hit;
        if (!g.label.empty()) {
            dc.setFont(AnnotationFont(bar.m_Font));
            dc.setPen(CClrButton::ToQColor(bar.m_Colour));
            dc.drawText(g.labelAt.x, g.labelAt.y, QString::fromStdString(g.label));
        }
        if (m_pVectorWriter) m_pVectorWriter->WriteVertScaleBar(bar, scale, traceColour);
    }
    dc.restore();
}

void CDrawStack::OnSetSize()
{
    CViewSize dlg(this);
    dlg.m_HorzPixels = m_rClient.width();
    dlg.m_VertPixels = m_rClient.height();
    if (dlg.DoModal() != IDOK) return;
    // The sizes asked for are the plot's, so the window changes by the difference only: a plot of
    // 600 set to 800 widens a window of 850 to 1050.
    resize(width() + dlg.m_HorzPixels - m_rClient.width(), height() + dlg.m_VertPixels - m_rClient.height());
    // Pending events are handled now so that the layout has taken up the new size before the axes
    // are placed and the plot is drawn.
    QApplication::processEvents();
    SetVerticalAxesPositions();
    Redraw();
}

void CDrawStack::On3D()
{
    if (!HasDataOrSay()) return;
    if (!Exchange() || !m_pView || m_nEvents1 <= 0 || !m_Sweeps.HasData()) return;
    const int p = m_pDoc->GetEventChanParentTrace(GetChan1());
    if (p < 0 || p >= m_Sweeps.NumTraces()) {
        AfxMessageBox(tr("The 3D Scope View only displays data from the parent trace of the trigger event channel, but "
                         "no parent trace is specified."),
                      MB_ICONEXCLAMATION, QString(), this);
        return;
    }
    std::vector<int> which;
    std::vector<COLORREF> colours;
    for (int s = 0; s < m_Sweeps.NumSweeps(); ++s) {
        // Sweeps outside the chosen layers are left out of both lists. Each sweep kept adds one
        // entry to which and one to colours, so equal positions must go on describing the same
        // sweep.
        if (!ScopeSweepInLayers(m_Sweeps, s, m_ColourMode, m_Layering, m_LayerColours)) continue;
        which.push_back(s);
        switch (m_ColourMode) {
        case 1:
            // The colour follows the sweep's number among all gathered sweeps, not its position in
            // which, so leaving sweeps out does not shift the colours of the others.
            colours.push_back(ProgramColourMap[std::size_t(ScopeSequenceColourIndex(s, m_Sweeps.NumSweeps()))]);
            break;
        case 2: colours.push_back(m_Sweeps.Colour(s)); break;
        default: colours.push_back(m_pDoc->GetTraceColour(p)); break;
        }
    }
    SScope3DPoints points;
    try {
        points = Scope3DPoints(*m_pDoc, GetChan1(), m_Sweeps, p,
                               ScopeSweepOffset(m_StartReTrig, m_pDoc->GetSampleInterval()), which, colours);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(tr("Unable to allocate enough memory for 3D graph. Abandoning."), MB_ICONEXCLAMATION, QString(),
                      this);
        return;
    }
    C3DScopeView dlg(this);
    // The dialog is given bare pointers into the vectors of points, so these must stay alive and
    // keep their size until DoModal returns.
    dlg.m_pX = points.x.data();
    dlg.m_pY = points.y.data();
    dlg.m_pZ = points.z.data();
    dlg.m_pSweepColours = points.colour.data();
    dlg.m_nCount = int(points.x.size());
    dlg.m_nEventChan = GetChan1();
    dlg.m_nPointsPerSweep = std::max(1, points.perSweep);
    if (points.background != 0) dlg.ApplyBackground(points.background);
    dlg.DoModal();
}
