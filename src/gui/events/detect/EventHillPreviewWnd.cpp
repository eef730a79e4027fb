/*
 * Draws a stretch of samples with the hill outline, event brackets and threshold marks, and turns
 * mouse drags into new threshold values. The data stay with the owner: SetData keeps pointers, and
 * Paint reads through them afresh. Paint takes the pixel scales first, and the mouse handlers use
 * the scales of that last paint to turn pixels back into trace units and samples. Dragging the
 * absolute line writes to the settings at once, while a box drag only reports its size by signal.
 */
#include "events/detect/EventHillPreviewWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "events/detect/HillDetection.h"
#include "numerics/Rounding.h"

namespace {
const QColor kTraceColour(192, 192, 192);
const QColor kAbsColour(0, 128, 0);
const QColor kMergeColour(64, 64, 255);
const QColor kMolehillColour(218, 117, 47);
const QColor kMinDurColour(255, 0, 255);
const QColor kMaxDurColour(0, 255, 255);
const QColor kEventColour(255, 0, 0);
constexpr int kHitMargin = 3;
}   // namespace

QColor CEventHillPreviewWnd::MarkColour(int mark)
{
    const QColor colours[5] = {kMergeColour, kMolehillColour, kAbsColour, kMinDurColour, kMaxDurColour};
    return mark >= 0 && mark < 5 ? colours[mark] : kTraceColour;
}

CEventHillPreviewWnd::CEventHillPreviewWnd(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is down, and the cursor could not
    // change as it passes over the absolute line.
    setMouseTracking(true);
    setMinimumSize(320, 160);
}

// Only pointers are kept, so the vectors and the settings must live as long as they are set here,
// and new contents show at the next repaint.
void CEventHillPreviewWnd::SetData(const std::vector<float>* samples, const std::vector<int>* outline,
                                   const std::vector<std::pair<int, int>>* events, CEventHillAnalysisSettings* settings,
                                   std::function<std::pair<float, float>()> axisLimits,
                                   std::function<double()> sampleInterval)
{
    m_pSamples = samples;
    m_pOutline = outline;
    m_pEvents = events;
    m_pSettings = settings;
    m_AxisLimits = std::move(axisLimits);
    m_SampleInterval = std::move(sampleInterval);
    update();
}

void CEventHillPreviewWnd::BeginDragBox(int kind)
{
    m_nBoxKind = kind;
    setCursor(Qt::CrossCursor);
}

int CEventHillPreviewWnd::XOf(double offset) const
{
    return numerics::RoundFloatToInt(float(offset) * m_fXScale);
}

int CEventHillPreviewWnd::YOf(float v) const
{
    return m_nClientHeight - numerics::RoundFloatToInt((v - m_fAxisMin) * m_fYScale);
}

// Fits the whole stretch to the widget: 1,000 samples in 500 pixels give 0.5 pixels a sample, and
// an axis of -10 to 10 in 200 pixels gives 10 pixels a unit. With no samples, or a range that is
// not positive, the scale is 1, which avoids a division by zero.
void CEventHillPreviewWnd::TakeScales()
{
    m_nClientHeight = height();
    if (m_AxisLimits) std::tie(m_fAxisMin, m_fAxisMax) = m_AxisLimits();
    const float range = m_fAxisMax - m_fAxisMin;
    m_fYScale = range > 0.0f ? float(m_nClientHeight) / range : 1.0f;
    const std::size_t n = m_pSamples ? m_pSamples->size() : 0;
    m_fXScale = n > 0 ? float(width()) / float(n) : 1.0f;
}

void CEventHillPreviewWnd::paintEvent(QPaintEvent*)
{
    // Drawn off screen first, so that a redraw does not flicker.
    QPixmap buffer(size());
    QPainter dc(&buffer);
    Paint(dc);
    dc.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CEventHillPreviewWnd::Paint(QPainter& dc)
{
    dc.fillRect(rect(), Qt::white);
    if (!m_pSamples || m_pSamples->empty() || !m_pSettings) return;
    TakeScales();
    const std::vector<float>& x = *m_pSamples;
    const int n = int(x.size());
    const auto in = [n](int o) { return o >= 0 && o < n; };
    dc.setPen(QPen(kTraceColour, 1));
    QPolygon trace;
    trace.reserve(n);
    for (int i = 0; i < n; ++i) trace << QPoint(XOf(i), YOf(x[std::size_t(i)]));
    dc.drawPolyline(trace);
    const CEventHillAnalysisSettings& s = *m_pSettings;
    if (s.m_fAbsThresh > m_fAxisMin && m_fAxisMax > m_fAxisMin) {
        dc.setPen(QPen(kAbsColour, 1));
        dc.drawLine(0, YOf(s.m_fAbsThresh), width(), YOf(s.m_fAbsThresh));
    }
    const auto vbar = [&](float h, int at, const QColor& c) {
        if (!(h > 0.0f)) return;
        dc.setPen(QPen(c, 2));
        // The bar's length is the threshold: at 10 pixels a unit a height of 3 gives 30 pixels.
        // Both ends are lifted by 15 to clear the duration bars below.
        dc.drawLine(at, m_nClientHeight - 15, at, YOf(m_fAxisMin + h) - 15);
    };
    vbar(s.m_fMergeFoothills, 10, kMergeColour);
    vbar(s.m_fExcludeMolehills, 20, kMolehillColour);
    const double dt = m_SampleInterval ? m_SampleInterval() : 1.0;
    const auto hbar = [&](float ms, int y, const QColor& c) {
        if (!(ms > 0.0f) || !(dt > 0.0)) return;
        dc.setPen(QPen(c, 2));
        // A duration of 5 ms at 0.1 ms a sample is 50 samples, or 25 pixels at 0.5 pixels a
        // sample, drawn from x = 10 to 35.
        dc.drawLine(10, y, XOf(std::min(ms / dt, 1e9)) + 10, y);
    };
    hbar(s.m_fMinDur, m_nClientHeight - 5, kMinDurColour);
    hbar(s.m_fMaxDur, m_nClientHeight - 10, kMaxDurColour);
    if (m_pOutline && !m_pOutline->empty()) {
        QPolygon outline;
        for (int o : *m_pOutline)
            if (in(o)) outline << QPoint(XOf(o), YOf(x[std::size_t(o)]));
        dc.setPen(QPen(kMergeColour, 1));
        dc.drawPolyline(outline);
    }
    if (!m_pEvents) return;
    const int h = std::max(m_nClientHeight / 30, 5);
    dc.setPen(QPen(kEventColour, 1));
    for (const auto& [a, b] : *m_pEvents) {
        if (!in(a) || b < a) continue;   // an event of another stretch than the one held
        // The end is exclusive, as the loop below shows, so it may equal n; an event that runs on
        // past the stretch is cut there.
        const int e = std::min(b, n);
        const QPoint bracket[4] = {{XOf(a), 0}, {XOf(a), h}, {XOf(e), h}, {XOf(e), 0}};
        dc.drawPolyline(bracket, 4);
        QPolygon part;
        for (int i = a; i < e; ++i) part << QPoint(XOf(i), YOf(x[std::size_t(i)]));
        dc.drawPolyline(part);
    }
}

void CEventHillPreviewWnd::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (m_nBoxKind >= 0) {
        m_bBoxing = true;
        m_BoxStart = p;
        return;
    }
    if (m_bAbsDraggable && m_pSettings && m_pSamples && !m_pSamples->empty() &&
        std::abs(p.y() - YOf(m_pSettings->m_fAbsThresh)) <= kHitMargin)
        m_bDraggingAbs = true;
    QWidget::mousePressEvent(e);
}

void CEventHillPreviewWnd::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (m_bDraggingAbs && m_pSettings) {
        // Inverse of YOf: with an axis of -10 to 10 and 10 pixels a unit, y = 50 gives 10 - 5 = 5.
        // The clamp keeps the level within the axis when the mouse leaves the widget.
        m_pSettings->m_fAbsThresh = m_fAxisMax - float(std::clamp(p.y(), 0, height())) / m_fYScale;
        update();
        return;
    }
    const bool onLine = m_bAbsDraggable && m_pSettings && m_pSamples && !m_pSamples->empty() &&
                        std::abs(p.y() - YOf(m_pSettings->m_fAbsThresh)) <= kHitMargin;
    if (m_nBoxKind < 0) setCursor(onLine ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void CEventHillPreviewWnd::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (m_bDraggingAbs) {
        m_bDraggingAbs = false;
        emit AbsLineDragged();
        return;
    }
    if (m_bBoxing) {
        m_bBoxing = false;
        const int kind = m_nBoxKind;
        // The request is cleared before the signal goes out, so a slot may call BeginDragBox again
        // without having its new kind wiped.
        m_nBoxKind = -1;
        setCursor(Qt::ArrowCursor);
        const QPoint q(std::clamp(p.x(), 0, width()), std::clamp(p.y(), 0, height()));
        emit BoxDragged(kind, float(std::abs(q.y() - m_BoxStart.y())) / m_fYScale,
                        float(std::abs(q.x() - m_BoxStart.x())) / m_fXScale);
    }
}
