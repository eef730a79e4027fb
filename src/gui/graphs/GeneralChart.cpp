/*
 * Draws each series as one polyline, reading the list and the view's axis limits afresh on each
 * paint, so the owner must keep both alive and call update after changing them. Series are drawn
 * in list order, later ones on top.
 */
#include "graphs/GeneralChart.h"

#include <QPainter>
#include <QPolygon>

#include "numerics/Rounding.h"
#include "view/Skelmora.h"

void CGeneralChart::paintEvent(QPaintEvent*)
{
    if (!m_pSeries) return;
    QPainter dc(this);
    DrawChart(dc);
}

void CGeneralChart::DrawChart(QPainter& dc)
{
    using numerics::RoundFloatToInt;
    if (!m_pSeries) return;
    dc.fillRect(rect(), Qt::white);
    dc.setRenderHint(QPainter::Antialiasing, false);
    const int w = width(), h = height();
    // Kept across series: 400 pixels and 100 values give step 4, and a later series in x mode 2
    // puts position 25 at x 100.
    float step = 0.0f;
    for (const SSeries& s : *m_pSeries) {
        if (s.values.empty()) continue;
        float bottom = s.bottom, top = s.top;
        if (s.rangeMode == 0) {
            if (!m_pView) continue;
            bottom = float(m_pView->GetTraceAxisMin(m_nTrace));
            top = float(m_pView->GetTraceAxisMax(m_nTrace));
        }
        if (top == bottom) continue;   // no range to draw in
        // Bottom maps to h and top to 0: with h 200 and range -50 to 50, value 25 gives 200 - 150
        // = 50.
        const auto y = [&](float v) { return h - RoundFloatToInt((v - bottom) * float(h) / (top - bottom)); };
        QPolygon line;
        if (s.xMode == 0) {
            step = float(w) / float(s.values.size());
            for (std::size_t i = 0; i < s.values.size(); ++i) line << QPoint(RoundFloatToInt(float(i) * step), y(s.values[i]));
        } else if (s.xMode == 2) {
            const std::size_t n = std::min(s.xPositions.size(), s.values.size());
            for (std::size_t i = 0; i < n; ++i)
                line << QPoint(RoundFloatToInt(float(s.xPositions[i]) * step), y(s.values[i]));
        }
        dc.setPen(QPen(QColor(GetRValue(s.colour), GetGValue(s.colour), GetBValue(s.colour)), 0));
        if (line.size() > 1) dc.drawPolyline(line);
        else if (line.size() == 1) dc.drawPoint(line[0]);
    }
}
