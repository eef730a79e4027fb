/*
 * Paints a list of traces over each other on one scale and lets the mouse pick one or drag two
 * level cursors. The highlight is a position in m_Traces, not a trace number, and the same holds
 * for the picked position sent to the owner. Paint refreshes the scale through TakeScale, and the
 * conversions between rows and values use the limits stored there. Picking and the crossing test
 * build the same envelope walk from the view's times and the window's width, so their results
 * follow what is on screen.
 */
#include "scopes/TraceViewSuper.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "doc/DataDoc.h"
#include "graphs/GraphPaint.h"
#include "scopes/EnvelopePaint.h"
#include "scopes/EnvelopeWalk.h"
#include "view/Skelmora.h"

CTraceViewSuper::CTraceViewSuper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GraphWnd"));
    // Qt leaves the background alone, so both branches of Paint begin by filling the full
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// Stores everything without scheduling a repaint, unlike SetTraces; a caller that replaces the
// data of a visible window has to update it.
void CTraceViewSuper::SetData(const std::vector<int>& traces, int highlight, COLORREF highlightColour,
                              COLORREF otherColour, CSkelmora* view)
{
    m_Traces = traces;
    m_Highlight = highlight;
    m_HighlightColour = highlightColour;
    m_OtherColour = otherColour;
    m_pView = view;
}

void CTraceViewSuper::SetTraces(const std::vector<int>& traces, int highlight)
{
    m_Traces = traces;
    m_Highlight = highlight;
    update();
}

void CTraceViewSuper::SetHighlight(int position)
{
    // Without a view the call is ignored and the old position stays. A position outside the list
    // is accepted, and Paint then highlights nothing.
    if (!m_pView) return;
    m_Highlight = position;
    update();
}

void CTraceViewSuper::SetHighlightColour(COLORREF colour)
{
    m_HighlightColour = colour;
    update();
}

void CTraceViewSuper::SetOtherColour(COLORREF colour)
{
    m_OtherColour = colour;
    update();
}

void CTraceViewSuper::SetThick(bool thick)
{
    m_bThick = thick;
    update();
}

void CTraceViewSuper::Clear()
{
    m_pView = nullptr;
    m_Traces.clear();
    update();
}

void CTraceViewSuper::TakeScale()
{
    // The limits come from the view's trace 0, whether or not it is in the list. With no view or
    // no traces the previous limits remain.
    if (m_pView && m_pView->GetNumTraces() > 0) {
        m_AxisMax = float(m_pView->GetTraceAxisMax(0));
        m_AxisMin = float(m_pView->GetTraceAxisMin(0));
    }
}

int CTraceViewSuper::ValueToY(float v) const
{
    return EnvelopeValueY(v, m_AxisMax, m_AxisMin, height());
}

std::pair<double, double> CTraceViewSuper::PixelToData(int x, int y) const
{
    if (!m_pView) return {0.0, 0.0};
    const double start = m_pView->GetStartTime(), end = m_pView->GetEndTime();
    // The width is raised to at least 1 so that a collapsed window does not divide by zero. With
    // width 500 and a window from 100 to 200, x = 250 gives 150.
    const double time = start + (end - start) * x / std::max(width(), 1);
    const double span = double(m_AxisMax) - double(m_AxisMin);
    // With height 200 and limits 1 and -1, row 50 gives 1 - 50 / 100 = 0.5. A flat scale has no
    // rows per unit, so its single value is returned.
    const double value = span != 0.0 ? m_AxisMax - y / (height() / span) : double(m_AxisMax);
    return {time, value};
}

void CTraceViewSuper::ShowCursors(bool show)
{
    m_Cursor1.m_bVisible = m_Cursor2.m_bVisible = show;
    if (show) {
        // The scale may not have been taken yet if nothing was painted, and the levels below
        // depend on it. With limits -1 and 1 they become about -0.33 and 0.33. Each showing resets
        // them, so SetCursorLevel has to come after ShowCursors(true).
        TakeScale();
        m_Cursor1.m_RelPos = m_AxisMin + (m_AxisMax - m_AxisMin) / 3;
        m_Cursor2.m_RelPos = m_AxisMin + 2 * (m_AxisMax - m_AxisMin) / 3;
    }
    update();
}

void CTraceViewSuper::SetCursorLevel(int i, float level)
{
    (i == 0 ? m_Cursor1 : m_Cursor2).m_RelPos = level;
    update();
}

std::vector<int> CTraceViewSuper::GetTracesCrossingCursors() const
{
    if (!m_pView) return {};
    const CSkelmora& v = *m_pView;
    // The walk covers the view's time window at this window's width, so only the visible part of
    // the traces counts and a resize or scroll can change the answer.
    const SEnvelopeWalk walk =
        EnvelopeWalk(v.GetDatStartTime(), v.GetDatEndTime(), v.GetStartTime(), v.GetEndTime(), width());
    return TracesCrossingLevels(
        walk, m_Traces, [&v](int t) { return std::make_pair(v.GetEnvMin(t), v.GetEnvMax(t)); }, m_Cursor1.m_RelPos,
        m_Cursor2.m_RelPos);
}

void CTraceViewSuper::DrawTrace(QPainter& dc, int trace, COLORREF colour, int penWidth) const
{
    // The list may name traces the view does not have; they are skipped. m_pView is used
    // unchecked, as Paint has already returned when it is null.
    if (trace < 0 || trace >= m_pView->GetNumTraces()) return;
    dc.setPen(GraphPen(PS_SOLID, penWidth, colour));
    DrawEnvelopeTrace(dc, *m_pView, trace, width(), [this](float v) { return ValueToY(v); });
}

void CTraceViewSuper::Paint(QPainter& dc)
{
    if (!m_pView) {
        dc.fillRect(rect(), palette().button());
        return;
    }
    dc.fillRect(rect(), Qt::white);
    TakeScale();
    const CDataDoc& doc = *m_pView->GetDocument();
    const auto colourOf = [&doc](int t, bool own, COLORREF other) {
        // The document's own count is checked before its colour is read; a trace outside it gets
        // the shared colour.
        return own && t >= 0 && t < doc.GetNumTraces() ? doc.GetTraceColour(t) : other;
    };
    // The highlighted trace is left out here and drawn after the loop, so that the others cannot
    // cover it.
    for (int k = 0; k < int(m_Traces.size()); ++k)
        if (k != m_Highlight)
            DrawTrace(dc, m_Traces[std::size_t(k)],
                      colourOf(m_Traces[std::size_t(k)], m_bOthersOwnColour, m_OtherColour), 1);
    if (m_Highlight >= 0 && m_Highlight < int(m_Traces.size())) {
        const int t = m_Traces[std::size_t(m_Highlight)];
        DrawTrace(dc, t, colourOf(t, m_bHighlightOwnColour, m_HighlightColour), m_bThick ? 2 : 1);
    }
    // The first cursor's flag and pen serve both, since ShowCursors sets the two flags together.
    if (m_Cursor1.m_bVisible) {
        dc.setPen(GraphPen(m_Cursor1.m_nParam1, m_Cursor1.m_nParam2, m_Cursor1.m_Colour));
        for (CDragLine* c : {&m_Cursor1, &m_Cursor2}) {
            const int y = ValueToY(c->m_RelPos);
            // During a drag the level is still the old one; writing its row here would undo the
            // mouse's movement.
            if (c != m_pDragged) c->m_nPixelPos = y;
            dc.drawLine(0, y, width(), y);
        }
    }
}

void CTraceViewSuper::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    Paint(dc);
}

void CTraceViewSuper::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit MousePosition(p);
    if (m_Cursor1.HitTest(p.x(), p.y()) || m_Cursor2.HitTest(p.x(), p.y()))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void CTraceViewSuper::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit MouseLeft();
}

void CTraceViewSuper::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_pView) return QWidget::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    // Cursors are tried before traces, so a press on a cursor does not pick the trace beneath it.
    // Where both cursors are hit, the first one is dragged.
    for (CDragLine* c : {&m_Cursor1, &m_Cursor2}) {
        if (!c->HitTest(p.x(), p.y())) continue;
        m_pDragged = c;
        const bool moved = c->Track(this, CRect());
        m_pDragged = nullptr;
        // On a flat scale the conversion would divide by zero, so the level stays as it was.
        if (moved && m_AxisMax != m_AxisMin) {
            c->m_RelPos = m_AxisMax - float(c->m_nPixelPos) / (float(height()) / (m_AxisMax - m_AxisMin));
        }
        update();
        return;
    }
    const CSkelmora& v = *m_pView;
    const SEnvelopeWalk walk =
        EnvelopeWalk(v.GetDatStartTime(), v.GetDatEndTime(), v.GetStartTime(), v.GetEndTime(), width());
    const int k = NearestEnvelopeTrace(
        walk, m_Traces, [&v](int t) { return std::make_pair(v.GetEnvMin(t), v.GetEnvMax(t)); }, m_AxisMax, m_AxisMin,
        height(), p.x(), p.y());
    if (k < 0) return;
    // Sent before the highlight changes: a directly connected slot still gets the old position
    // from GetHighlight() and the new one as its argument.
    emit TracePicked(k);
    SetHighlight(k);
}
