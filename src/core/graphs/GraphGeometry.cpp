/*
 * Places the plot, edit boxes and labels of a graph window and converts between pixels and data in
 * both directions. The plot rectangle comes first; scales are derived from it and the axes, and a
 * map combines both for drawing. Pixel y grows downward, so the y conversions measure from the
 * plot's bottom edge.
 */
#include "graphs/GraphGeometry.h"

#include <cmath>

CRect GraphPlotRect(int cx, int cy, bool hasY2)
{
    return CRect(kGraphLeftMargin, kGraphTopMargin, cx - (hasY2 ? 70 : 10), cy - 55);
}

SGraphLayout GraphLayout(int cx, int cy, bool hasY2, bool stacked)
{
    SGraphLayout g;
    g.plot = GraphPlotRect(cx, cy, hasY2);
    const CRect& p = g.plot;
    const int W = p.Width(), H = p.Height();
    auto edit = [&](int id) -> CPoint& { return g.edits[std::size_t(id - IDC_GRAPH_YMAX)]; };
    edit(IDC_GRAPH_XMIN) = {p.left, p.bottom + 20};
    edit(IDC_GRAPH_XMAX) = {p.right - 50, p.bottom + 20};
    edit(IDC_GRAPH_YMAX) = {p.left - 68, p.top + 6};
    // Stacked, the first axis ends at mid-height, so its minimum box sits just above the middle
    // and the second axis' maximum box just below it.
    edit(IDC_GRAPH_YMIN) = stacked ? CPoint(p.left - 68, p.top + H / 2 - 19) : CPoint(p.left - 68, p.bottom - 19);
    edit(IDC_GRAPH_Y2MIN) = {p.right + 18, p.bottom - 19};
    edit(IDC_GRAPH_Y2MAX) = stacked ? CPoint(p.right + 18, p.top + H / 2 + 6) : CPoint(p.right + 18, p.top + 6);
    g.xLabel = {p.left + W / 2, p.bottom + 25};
    g.yLabel = stacked ? CPoint(p.left - 45, p.top + H / 4 - 5) : CPoint(p.left - 45, p.top + H / 2 - 5);
    g.y2Label = stacked ? CPoint(p.right + 45, p.top + 3 * H / 4 - 5) : CPoint(p.right + 45, p.top + H / 2 - 5);
    return g;
}

std::pair<double, double> GraphClientToData(CPoint p, int clientRight, int clientBottom, const CGraphAxes& axes)
{
    const int right = clientRight - 10;
    const int bottom = clientBottom - 55;
    const double xmin = axes.GetXMin(), xmax = axes.GetXMax();
    const double ymin = axes.GetStoredYMin(), ymax = axes.GetYMax();
    double x = xmax;
    // With clientRight 480 the plot spans 70 to 470, so pixel 270 lies halfway and limits 0 to 10
    // give 5.
    if (p.x < kGraphLeftMargin) x = xmin;
    else if (p.x <= right) x = xmin + (xmax - xmin) * double(p.x - kGraphLeftMargin) / double(right - kGraphLeftMargin);
    double y = ymin;
    if (p.y < kGraphTopMargin) y = ymax;
    else if (p.y <= bottom) y = ymin + (ymax - ymin) * double(bottom - p.y) / double(bottom - kGraphTopMargin);
    return {x, y};
}

SGraphValues GraphClientToDataWithY2(CPoint p, const CRect& plot, const CGraphAxes& axes)
{
    SGraphValues v{};
    const double W = plot.Width(), H = plot.Height();
    if (p.x <= plot.left) v.x = axes.GetXMin();
    else if (p.x >= plot.right) v.x = axes.GetXMax();
    else v.x = axes.GetXMin() + axes.GetXRange() * double(p.x - plot.left) / W;

    const double ymin = axes.GetStoredYMin(), yr = axes.GetYRange();
    const double y2min = axes.GetY2Min(), y2r = axes.GetY2Range();
    const double f = double(plot.bottom - p.y) / H;
    if (!axes.IsStacked()) {
        if (p.y >= plot.bottom) { v.y = ymin; v.y2 = y2min; }
        else if (p.y <= plot.top) { v.y = axes.GetYMax(); v.y2 = axes.GetY2Max(); }
        else { v.y = ymin + yr * f; v.y2 = y2min + y2r * f; }
    } else {
        // Stacked, both axes run over two ranges across the full height: the first is extended
        // downward, the second upward. With both at 0 to 10, a quarter of the way up (f = 0.25)
        // gives y = -5 and y2 = 5.
        if (p.y >= plot.bottom) { v.y = ymin - yr; v.y2 = y2min; }
        else if (p.y <= plot.top) { v.y = axes.GetYMax(); v.y2 = axes.GetY2Max() + y2r; }
        else { v.y = (ymin - yr) + 2.0 * yr * f; v.y2 = y2min + 2.0 * y2r * f; }
    }
    return v;
}

int GraphTabTarget(int id, bool backwards)
{
    // Tabbing follows the consecutive ids: 5003 goes on to 5004, and from there forward the focus
    // leaves. Backwards it leaves from 5001.
    if (!backwards) return id < IDC_GRAPH_XMAX ? id + 1 : 0;
    return id > IDC_GRAPH_YMAX ? id - 1 : 0;
}

SGraphScales GraphScales(const CRect& plot, const CGraphAxes& axes)
{
    SGraphScales s;
    s.x = plot.Width() / axes.GetXRange();
    s.y = plot.Height() / axes.GetYRange();
    s.y2 = plot.Height() / axes.GetY2Range();
    // Two ranges share the plot height when stacked, so a unit gets half the pixels; this must
    // agree with the extended minimum that GraphMap takes from GetYMin.
    if (axes.IsStacked()) {
        s.y /= 2.0;
        s.y2 /= 2.0;
    }
    return s;
}

std::vector<int> GraphGridX(const CRect& plot, int count)
{
    std::vector<int> xs;
    // The count > 1 test keeps the divisor from being zero. Multiplying before dividing puts the
    // last line exactly on the edge: 5 lines over 400 pixels fall at 0, 100, 200, 300 and 400.
    for (int i = 0; i < count && count > 1; ++i) xs.push_back(plot.left + plot.Width() * i / (count - 1));
    return xs;
}

std::vector<int> GraphGridY(const CRect& plot, int count)
{
    std::vector<int> ys;
    for (int i = 0; i < count && count > 1; ++i) ys.push_back(plot.top + plot.Height() * i / (count - 1));
    return ys;
}

SGraphMap GraphMap(const CRect& plot, const CGraphAxes& axes, const SGraphScales& scales, bool secondAxis)
{
    SGraphMap m;
    m.left = plot.left;
    m.bottom = plot.bottom;
    m.xmin = axes.GetXMin();
    m.xscale = scales.x;
    m.ymin = secondAxis ? axes.GetY2Min() : axes.GetYMin();
    m.yscale = secondAxis ? scales.y2 : scales.y;
    return m;
}
