/*
 * Draws curves on top of a histogram and its cursors. Each curve is a copy of the caller's x and y
 * arrays with a pen, and curves are drawn in the order they were added, so later ones cover
 * earlier ones. DrawGraph has the base class paint first, then converts each y through the current
 * draw style, so a change of style needs no new curve data.
 */
#include "graphs/HistCursorsCurves.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

#include "graphs/GraphPolyline.h"

CHistCursorsCurves::CHistCursorsCurves(QWidget* parent) : CHistWithCursors(parent) {}

cHistCurve& CHistCursorsCurves::Curve(int i)
{
    if (i < 0 || i >= GetNumCurves()) throw std::out_of_range("histogram curve index");
    return m_Curves[std::size_t(i)];
}

void CHistCursorsCurves::AddCurve(const std::valarray<float>& x, const std::valarray<float>& y, COLORREF colour, int penStyle,
                                  int penWidth, bool visible)
{
    cHistCurve c;
    c.m_X = x;
    c.m_Y = y;
    c.m_Colour = colour;
    c.m_nPenStyle = penStyle;
    c.m_nPenWidth = penWidth;
    c.m_bVisible = visible;
    m_Curves.push_back(std::move(c));
    update();
}

void CHistCursorsCurves::SetCurveData(int i, const std::valarray<float>& x, const std::valarray<float>& y)
{
    cHistCurve& c = Curve(i);
    c.m_X = x;
    c.m_Y = y;
    update();
}

void CHistCursorsCurves::SetCurveColour(int i, COLORREF colour)
{
    Curve(i).m_Colour = colour;
    update();
}

void CHistCursorsCurves::ClearCurveData(int i)
{
    cHistCurve& c = Curve(i);
    // The emptied curve keeps its place and pen, so the indexes of the others stay valid;
    // DrawGraph passes over it until SetCurveData fills it again.
    c.m_X = std::valarray<float>();
    c.m_Y = std::valarray<float>();
    update();
}

void CHistCursorsCurves::SetCurveVisible(int i, bool visible)
{
    Curve(i).m_bVisible = visible;
    update();
}

float CHistCursorsCurves::GetCurveY(int curve, int i) const
{
    if (curve < 0 || curve >= GetNumCurves()) throw std::out_of_range("histogram curve index");
    const cHistCurve& c = m_Curves[std::size_t(curve)];
    if (i < 0 || std::size_t(i) >= c.m_Y.size()) throw std::out_of_range("histogram curve point");
    return c.m_Y[std::size_t(i)];
}

void CHistCursorsCurves::RemoveAllCurves()
{
    m_Curves.clear();
    update();
}

void CHistCursorsCurves::DrawGraph(QPainter& dc)
{
    DrawWithCursors(dc);
    const int style = m_Hist.m_nStyle;
    const double w = GetBinWidth();
    const SGraphMap map = GraphMap(m_rcPlot, m_Axes, m_Scales);
    const CRect clip(m_rcPlot.left - 1, m_rcPlot.top - 1, m_rcPlot.right + 1, m_rcPlot.bottom + 1);
    dc.save();
    dc.setClipRect(ToQRect(m_rcPlot));
    for (const cHistCurve& c : m_Curves) {
        if (!c.m_bVisible || c.m_X.size() == 0) continue;
        CGraphPolyline line(dc, clip, c.m_nPenWidth + 2);
        line.SetPen(GraphPen(c.m_nPenStyle, c.m_nPenWidth, c.m_Colour));
        bool started = false;
        // If the arrays differ in length, only the points that have both an x and a y are drawn.
        const std::size_t n = std::min(c.m_X.size(), c.m_Y.size());
        for (std::size_t i = 0; i < n; ++i) {
            const double y = c.m_Y[i];
            // Dropped points leave no gap: the line runs straight from the last kept point to the
            // next. The test must come before the dereference below, as a logarithm has no value
            // at or below zero.
            if ((style == CHistData::kLog || style == CHistData::kPercent || style == CHistData::kDensity) && y <= 0.0) continue;
            const double v = style == CHistData::kSigned ? y : *m_Hist.CursorLevelValue(y, w);
            const int px = map.PixelX(c.m_X[i]), py = map.PixelY(v);
            // Tests started and not i == 0, because the first points may have been dropped.
            if (!started) line.MoveTo(px, py);
            else line.LineTo(px, py);
            started = true;
        }
    }
    dc.restore();
}
