/*
 * Paints one trace of another view, with event brackets and level lines on top. Paint does the
 * central work: it takes the axis limits from the view, draws the envelope, then the brackets,
 * then the lines, and records the pixel row of the horizontal lines it draws. A drag moves that
 * recorded row, and when it ends the row is turned back into a level with the same limits. The
 * setters only change state and call update(), so their effect shows at the next paint.
 */
#include "scopes/TraceViewClone.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "graphs/GraphPaint.h"
#include "numerics/Rounding.h"
#include "scopes/EnvelopePaint.h"
#include "scopes/EnvelopeWalk.h"
#include "view/Skelmora.h"

CTraceViewClone::CTraceViewClone(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GraphWnd"));
    // With this attribute Qt does not erase the background, so Paint has to fill the whole
    // rectangle in both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and the cursor shape could
    // not change on hover.
    setMouseTracking(true);
}

CTraceViewClone::~CTraceViewClone() = default;

bool CTraceViewClone::HasTrace() const
{
    // m_pView is a QPointer and turns null when the view is destroyed. The trace number is tested
    // on each call, since the view's trace count may have changed after SetView.
    return m_pView && m_Trace >= 0 && m_Trace < m_pView->GetNumTraces();
}

void CTraceViewClone::SetView(CSkelmora* view, int trace, int eventChan)
{
    m_pView = view;
    m_Trace = trace;
    m_EventChan = eventChan;
    m_pOwnChan = nullptr;
    if (HasTrace()) {
        m_AxisMax = float(view->GetTraceAxisMax(trace));
        m_AxisMin = float(view->GetTraceAxisMin(trace));
    }
    update();
}

void CTraceViewClone::SetView(CSkelmora* view, int trace, const CEventChan* chan)
{
    // The int overload clears m_pOwnChan, so the channel has to be stored after this call. Only
    // the pointer is kept: the caller's channel must live until another SetView replaces it.
    SetView(view, trace, -1);
    m_pOwnChan = chan;
}

void CTraceViewClone::SetUseTraceColour(bool use)
{
    m_bUseTraceColour = use;
    update();
}

void CTraceViewClone::AddHorzLine(float level, COLORREF colour, int penStyle, int penWidth, bool enabled, bool visible)
{
    m_Lines.push_back(std::make_unique<CDragLine>(level, false, colour, penStyle, penWidth, enabled, visible));
    update();
}

void CTraceViewClone::AddVertLine(float time, COLORREF colour, int penStyle, int penWidth, bool enabled, bool visible)
{
    m_Lines.push_back(std::make_unique<CDragLine>(time, true, colour, penStyle, penWidth, enabled, visible));
    update();
}

void CTraceViewClone::DeleteVertLines()
{
    // Later lines move down to fill the gaps, so indices held by the owner change: with
    // horizontal, vertical, horizontal, the last line goes from index 2 to 1.
    std::erase_if(m_Lines, [](const std::unique_ptr<CDragLine>& l) { return l->m_bVertical; });
    update();
}

void CTraceViewClone::SetLineLevel(int i, float level)
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
    // throws too.
    m_Lines.at(std::size_t(i))->m_RelPos = level;
    update();
}

void CTraceViewClone::SetLineVisible(int i, bool visible)
{
    m_Lines.at(std::size_t(i))->m_bVisible = visible;
    update();
}

int CTraceViewClone::TimeToX(double time) const
{
    if (!m_pView) return -1;
    const double start = m_pView->GetStartTime(), end = m_pView->GetEndTime();
    if (time < start || time > end || !(end > start)) return -1;
    // With a width of 500 and a window from 100 to 200, time 150 gives column 250. The end time
    // itself gives 500, one past the last column.
    return numerics::RoundFloatToInt(float(width()) * float(time - start) / float(end - start));
}

int CTraceViewClone::ValueToY(float v) const
{
    return EnvelopeValueY(v, m_AxisMax, m_AxisMin, height());
}

int CTraceViewClone::HitTestLine(int x, int y) const
{
    for (std::size_t i = 0; i < m_Lines.size(); ++i)
        if (!m_Lines[i]->m_bVertical && m_Lines[i]->HitTest(x, y)) return int(i);
    return -1;
}

QImage CTraceViewClone::RenderImage()
{
    // The image starts uninitialised; Paint covers all of it, so no fill is needed here.
    QImage image(size(), QImage::Format_RGB32);
    QPainter dc(&image);
    Paint(dc);
    return image;
}

void CTraceViewClone::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    Paint(dc);
}

void DrawCloneEventMarks(QPainter& dc, const CSkelmora& view, const CEventChan& chan, int w)
{
    const int s0 = view.TimeToSample(view.GetStartTime()), s1 = view.TimeToSample(view.GetEndTime());
    // An empty window would make the division below divide by zero.
    if (s1 <= s0) return;
    const double pps = double(w) / double(s1 - s0);
    dc.setPen(GraphPen(PS_SOLID, 1, 0x0000FF));
    for (int i = 0; i < chan.GetNumEvents(); ++i) {
        const int start = chan.GetEventStart(i), end = chan.GetEventEnd(i);
        if (end < s0) continue;
        // Stopping here relies on the channel keeping its events in ascending order of start.
        if (start > s1) break;
        const int x1 = int(std::trunc((start - s0) * pps)), x2 = int(std::trunc((end - s0) * pps));
        // With 0.5 pixels per sample and s0 = 1000, an event from 1100 to 1101 gives x1 = 50 and
        // x2 = 50; xe = 51 keeps the bracket's two legs apart.
        const int xe = std::max(x1 + 1, x2);
        dc.drawPolyline(QPolygon({QPoint(x1, 0), QPoint(x1, 10), QPoint(xe, 10), QPoint(xe, -1)}));
    }
}

void CTraceViewClone::Paint(QPainter& dc)
{
    if (!HasTrace()) {
        dc.fillRect(rect(), palette().button());
        return;
    }
    const CSkelmora& view = *m_pView;
    m_AxisMax = float(view.GetTraceAxisMax(m_Trace));
    m_AxisMin = float(view.GetTraceAxisMin(m_Trace));
    const int w = width(), h = height();
    dc.fillRect(rect(), Qt::white);
    const CDataDoc& doc = *view.GetDocument();
    dc.setPen(GraphPen(PS_SOLID, 1, m_bUseTraceColour ? doc.GetTraceColour(m_Trace) : m_PenColour));
    DrawEnvelopeTrace(dc, view, m_Trace, w, [this](float v) { return ValueToY(v); });

    // A channel given by pointer wins over the channel number; a number out of range marks
    // nothing.
    const CEventChan* marked = m_pOwnChan                                         ? m_pOwnChan
                               : m_EventChan >= 0 && m_EventChan < kMaxEventChans ? doc.GetEventChan(m_EventChan)
                                                                                  : nullptr;
    if (marked) DrawCloneEventMarks(dc, view, *marked, w);
    for (std::size_t i = 0; i < m_Lines.size(); ++i) {
        CDragLine* line = m_Lines[i].get();
        if (!line->m_bVisible) continue;
        dc.setPen(GraphPen(line->m_nParam1, line->m_nParam2, line->m_Colour));
        if (line->m_bVertical) {
            const int x = TimeToX(line->m_RelPos);
            if (x >= 0) dc.drawLine(x, 0, x, h);
        } else {
            const int y = ValueToY(line->m_RelPos);
            // The dragged line keeps the row the mouse gave it, because its level is still the old
            // one until the drag ends.
            if (int(i) != m_DraggedLine) line->m_nPixelPos = y;
            dc.drawLine(0, y, w, y);
        }
    }
}

void CTraceViewClone::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (HitTestLine(p.x(), p.y()) >= 0)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void CTraceViewClone::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const int i = e->button() == Qt::LeftButton && HasTrace() ? HitTestLine(p.x(), p.y()) : -1;
    if (i < 0) return QWidget::mousePressEvent(e);
    CDragLine& line = *m_Lines[std::size_t(i)];
    // Set only around Track, so that a paint during the drag does not put the line's row back to
    // its old level.
    m_DraggedLine = i;
    const bool moved = line.Track(this, CRect());
    m_DraggedLine = -1;
    // Without a move, or on a flat axis that would divide by zero below, the level stays and the
    // repaint derives the row from it again.
    if (!moved || m_AxisMax == m_AxisMin) return update();
    // The inverse of the drawing scale: with height 200 and limits 1 and -1 there are 100 rows per
    // unit, so row 50 gives 1 - 0.5 = 0.5.
    line.m_RelPos = m_AxisMax - float(line.m_nPixelPos) / (float(height()) / (m_AxisMax - m_AxisMin));
    update();
    // Emitted after the level is stored, so a slot can read the new value with GetLineLevel(i).
    emit ScopeCursorChanged(i);
}
