// CXYGraph: painting the series, symbols, tags, curves and interval marks over the frame.
//
// Series are drawn in full on every paint. To keep a million points quick, runs of points with the
// same pen go to the painter as one polyline (or one batch of points or lines), consecutive points
// on the same pixel are dropped (they change nothing), and segments reaching far outside the plot
// are clipped before they reach the painter. On screen and in images, thin joined lines are
// stepped into a raster of the plot's pixels and put on the painter once per series.
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphs/GraphPaint.h"
#include "graphs/GraphPolyline.h"
#include "graphs/LineRaster.h"
#include "graphs/XYGraph.h"
#include "numerics/Rounding.h"

namespace {

bool XYVisible(int px, int py, const CRect& r, int margin)
{
    return px >= r.left - margin && px <= r.right + margin && py >= r.top - margin && py <= r.bottom + margin;
}

} // namespace

void CXYGraph::DrawGraph(QPainter& dc)
{
    CGraph::DrawGraph(dc);
    const CRect clip(m_rcPlot.left - 1, m_rcPlot.top - 1, m_rcPlot.right + 1, m_rcPlot.bottom + 1);
    dc.save();
    dc.setClipRect(ToQRect(clip));
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setBrush(Qt::NoBrush);

    const SGraphMap map1 = GraphMap(m_rcPlot, m_Axes, m_Scales, false);
    const SGraphMap map2 = GraphMap(m_rcPlot, m_Axes, m_Scales, true);
    std::vector<QPoint> points;
    std::vector<QLine> lines;
    std::vector<std::uint32_t> stamps;   // per pixel of the plot and its margin: the pen run that drew there
    CLineRaster raster(dc, ToQRect(clip));
    for (int si = 0; si < m_Data.GetNumSeries(); ++si) {
        const cGraphTaggedDataSeries& s = m_Data.Series(si);
        if (!s.m_bVisible) continue;
        const SGraphMap& map = s.m_bSecondAxis ? map2 : map1;
        const int n = s.m_nPoints;
        const bool perPoint = m_Data.m_bLineColourPerPoint != 0;

        // Lines, NaN points bridged.
        if (s.m_bJoined == 1) {
            int first = 0;
            while (first < n && (std::isnan(s.X(first)) || std::isnan(s.Y(first)))) ++first;
            if (first == n) continue;   // nothing to draw at all
            CGraphPolyline line(dc, clip, s.m_nLineWidth + 2, &raster);
            COLORREF lineColour = perPoint ? s.PointColour(0) : s.m_Colour;
            line.SetPen(GraphPen(PS_SOLID, s.m_nLineWidth, lineColour));
            line.MoveTo(map.PixelX(s.X(first)), map.PixelY(s.Y(first)));
            for (int j = first + 1; j < n; ++j) {
                const double x = s.X(j), y = s.Y(j);
                if (std::isnan(x) || std::isnan(y) || !m_Data.PassesFilter(s, j)) continue;
                if (perPoint && s.PointColour(j) != lineColour) {   // a pen made only when the colour changes
                    lineColour = s.PointColour(j);
                    line.SetPen(GraphPen(PS_SOLID, s.m_nLineWidth, lineColour));
                }
                line.LineTo(map.PixelX(x), map.PixelY(y));
            }
            line.Flush();
            raster.Flush();
        }

        // Symbols, batched by pen.
        const int size = s.m_nSymbolSize;
        const bool single = s.m_nSymbol == 0 && !s.m_bJoined;
        if (s.m_nSymbol != 0 || single) {
            QPen current;
            bool hasPen = false;
            int penWidth = 0;
            COLORREF penColour = 0;
            // While the pen stays the same, a symbol on a pixel that already has one adds nothing:
            // each pixel's last run of the pen (a new run at every change of pen) is kept, and
            // repeats are skipped, so that dense series cost what the screen shows.
            const int margin = size + m_Data.m_nHighlightPenWidth;
            // A symbol whose point lies on the plot is drawn whole, over the frame at the plot's
            // edges (the extreme points of an autoscaled graph sit there).
            dc.setClipRect(
                ToQRect(CRect(clip.left - margin, clip.top - margin, clip.right + margin, clip.bottom + margin)));
            const int left0 = clip.left - margin, top0 = clip.top - margin;
            const int stampWidth = clip.right - clip.left + 2 * margin + 1;
            stamps.assign(std::size_t(stampWidth) * std::size_t(clip.bottom - clip.top + 2 * margin + 1), 0u);
            std::uint32_t run = 1;
            auto flush = [&] {
                if (!points.empty()) dc.drawPoints(points.data(), int(points.size()));
                if (!lines.empty()) dc.drawLines(lines.data(), int(lines.size()));
                points.clear();
                lines.clear();
            };
            for (int j = 0; j < n; ++j) {
                const double x = s.X(j), y = s.Y(j);
                if (std::isnan(x) || std::isnan(y) || !m_Data.PassesFilter(s, j)) continue;
                const int px = map.PixelX(x), py = map.PixelY(y);
                if (!XYVisible(px, py, clip, 0)) continue;
                const COLORREF colour = s.PointColour(j);
                const bool highlight = s.m_bHighlightFlagged && m_Data.m_nPointFilter == 0 && s.Flag(j) != 0;
                const int width = highlight ? m_Data.m_nHighlightPenWidth : 1;
                if (!hasPen || width != penWidth || colour != penColour) {   // a pen made only when it may change
                    penWidth = width;
                    penColour = colour;
                    const QPen pen = GraphPen(PS_SOLID, width, colour);
                    if (!hasPen || pen != current) {
                        flush();
                        current = pen;
                        hasPen = true;
                        dc.setPen(pen);
                        ++run;
                    }
                }
                std::uint32_t& stamp =
                    stamps[std::size_t(py - top0) * std::size_t(stampWidth) + std::size_t(px - left0)];
                if (stamp == run) continue;
                stamp = run;
                switch (s.m_nSymbol) {
                case 0: points.emplace_back(px, py); break;
                case 1:
                    flush();
                    dc.drawEllipse(QRect(px - size, py - size, 2 * size, 2 * size));
                    break;
                case 2:
                    lines.emplace_back(px, py - size, px, py + size);
                    lines.emplace_back(px - size, py, px + size, py);
                    break;
                case 3:
                    lines.emplace_back(px - size, py - size, px + size, py + size);
                    lines.emplace_back(px + size, py - size, px - size, py + size);
                    break;
                default: break;
                }
                if (lines.size() >= 4096 || points.size() >= 4096) flush();
            }
            flush();
            dc.setClipRect(ToQRect(clip));
        }

        // Tags.
        for (const CXYGraphData::STag& t : s.m_Tags) {
            if (t.point < 0 || t.point >= n || !m_Data.PassesFilter(s, t.point)) continue;
            const int px = map.PixelX(s.X(t.point)), py = map.PixelY(s.Y(t.point));
            if (!XYVisible(px, py, clip, s.m_nTagSize + 1)) continue;
            dc.setPen(GraphPen(PS_SOLID, 1, t.colour));
            if (t.style == 1) dc.drawLine(px, py - s.m_nTagSize, px, py + s.m_nTagSize);
            else if (t.style == 0) dc.drawLine(px - s.m_nTagSize, py, px + s.m_nTagSize, py);
        }
    }

    // Polynomial curves, one evaluation per pixel column, on the first axis.
    for (int k = 0; k < m_Data.GetNumPolyLines(); ++k) {
        const cGraphPolyLine& c = m_Data.PolyLine(k);
        CGraphPolyline line(dc, clip, c.m_nWidth + 2);
        line.SetPen(GraphPen(PS_SOLID, c.m_nWidth, c.m_Colour));
        const double xmin = GetXMin();
        line.MoveTo(map1.PixelX(xmin), map1.PixelY(CXYGraphData::PolyValue(c.m_Coeffs, xmin)));
        for (int i = 1; i < m_rcPlot.Width(); ++i) {
            const double x = xmin + i / m_Scales.x;
            line.LineTo(map1.PixelX(x), map1.PixelY(CXYGraphData::PolyValue(c.m_Coeffs, x)));
        }
    }

    // The points found by the last selection, marked on screen.
    if (!IsMetafileDC(dc) && !m_Data.m_SelectedPoints.empty() && m_Data.m_nSelectionSeries >= 0 &&
        m_Data.m_nSelectionSeries < m_Data.GetNumSeries()) {
        const cGraphTaggedDataSeries& s = m_Data.Series(m_Data.m_nSelectionSeries);
        dc.setPen(QPen(Qt::black, 0));
        for (int j : m_Data.m_SelectedPoints) {
            if (j < 0 || j >= s.m_nPoints) continue;
            const int px = map1.PixelX(s.X(j)), py = map1.PixelY(s.Y(j)) + 1;
            if (XYVisible(px, py, clip, 4)) dc.drawEllipse(QRect(px - 3, py - 3, 6, 6));
        }
    }
    dc.restore();

    DrawCursors(dc);

    // Interval marks under the plot, cut at its edges.
    if (!m_Data.m_IntervalMarks.empty()) {
        dc.save();
        dc.setClipping(false);
        dc.setPen(GraphPen(PS_SOLID, 2, m_Data.m_IntervalMarkColour));
        const double xmin = GetXMin(), xmax = GetXMax();
        for (const auto& [start, end] : m_Data.m_IntervalMarks) {
            if (!(start <= xmax && end >= xmin)) continue;
            const double a = std::max(start, xmin), b = std::min(end, xmax);
            const int y = m_rcPlot.bottom + 5;
            dc.drawLine(m_rcPlot.left + numerics::RoundToInt((a - xmin) * m_Scales.x), y, m_rcPlot.left + numerics::RoundToInt((b - xmin) * m_Scales.x), y);
        }
        dc.restore();
    }
}
