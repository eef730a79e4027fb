/*
 * Maps an array of samples to window pixels and strokes it as one line. Setters and range steps
 * store new state and call update(); the mapping is worked out at each paint from the current
 * window size, so a resize needs no extra step.
 */
#include "scopes/SimpleScope.h"

#include <QPainter>
#include <algorithm>
#include <tuple>

#include "graphs/GraphPaint.h"
#include "numerics/Rounding.h"
#include "scopes/ScopeGeometry.h"

using numerics::RoundFloatToInt;

CSimpleScope::CSimpleScope(QWidget* parent) : QWidget(parent) {}

void CSimpleScope::SetData(const std::vector<float>& samples, float max, float min, COLORREF colour)
{
    m_Samples = samples;
    m_Max = max;
    m_Min = min;
    m_Colour = colour;
    update();
}

// Range and colour stay, so samples outside the old range run off the window.
void CSimpleScope::SetData(const std::vector<float>& samples)
{
    m_Samples = samples;
    update();
}

void CSimpleScope::AutoScale()
{
    if (m_Samples.empty()) return;
    const auto [lo, hi] = std::minmax_element(m_Samples.begin(), m_Samples.end());
    // Equal samples give a range of no span, which SamplePoint draws along the top row.
    m_Max = *hi;
    m_Min = *lo;
    update();
}

void CSimpleScope::TraceUp()
{
    std::tie(m_Max, m_Min) = ScopeRangeStep(EScopeRangeStep::Up, m_Max, m_Min);
    update();
}

void CSimpleScope::TraceDown()
{
    std::tie(m_Max, m_Min) = ScopeRangeStep(EScopeRangeStep::Down, m_Max, m_Min);
    update();
}

void CSimpleScope::TraceInc()
{
    std::tie(m_Max, m_Min) = ScopeRangeStep(EScopeRangeStep::Inc, m_Max, m_Min);
    update();
}

void CSimpleScope::TraceDec()
{
    std::tie(m_Max, m_Min) = ScopeRangeStep(EScopeRangeStep::Dec, m_Max, m_Min);
    update();
}

QPoint CSimpleScope::SamplePoint(int k) const
{
    // A range of no span puts the curve on the top row rather than dividing by zero.
    const float yScale = m_Max != m_Min ? float(height()) / (m_Max - m_Min) : 0.0f;
    // Divides by the count, not count - 1: 4 samples across 200 pixels stand at x = 0, 50, 100 and
    // 150, short of the right edge.
    const float xStep = float(width()) / float(m_Samples.size());
    return {RoundFloatToInt(float(k) * xStep), RoundFloatToInt((m_Max - m_Samples[std::size_t(k)]) * yScale)};
}

void CSimpleScope::Paint(QPainter& dc) const
{
    if (m_Samples.empty()) return;
    QPolygon line(static_cast<int>(m_Samples.size()));
    for (int k = 0; k < int(m_Samples.size()); ++k) line[k] = SamplePoint(k);
    dc.setPen(GraphPen(PS_SOLID, 1, m_Colour));
    // A polyline of one point would draw nothing.
    if (line.size() == 1)
        dc.drawPoint(line[0]);
    else
        dc.drawPolyline(line);
}

void CSimpleScope::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), palette().window());
    Paint(dc);
}
