#pragma once
// The layout of a 2-D graph window and the mapping between its client pixels and data values.
// The plot area keeps fixed margins (left 70, top 10, right 10 or 70 with a second y axis, bottom
// 55); the six limit edit boxes (50 by 17 pixels) and the three axis-label anchors sit around it.
// All pixel arithmetic is integer; divisions truncate toward zero.
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "graphs/GraphAxes.h"
#include "platform/Geometry.h"

// Control ids of the limit edit boxes.
enum : int {
    IDC_GRAPH_YMAX = 5001, IDC_GRAPH_YMIN = 5002, IDC_GRAPH_XMIN = 5003, IDC_GRAPH_XMAX = 5004,
    IDC_GRAPH_Y2MAX = 5005, IDC_GRAPH_Y2MIN = 5006,
};

inline constexpr int kGraphLeftMargin = 70;
inline constexpr int kGraphTopMargin = 10;
inline constexpr int kGraphEditWidth = 50;
inline constexpr int kGraphEditHeight = 17;

struct SGraphLayout {
    CRect plot;
    // Top-left corners of the edit boxes, indexed by control id - 5001.
    std::array<CPoint, 6> edits;
    CPoint xLabel, yLabel, y2Label;
};

// The plot rectangle of a client area cx by cy.
CRect GraphPlotRect(int cx, int cy, bool hasY2);
SGraphLayout GraphLayout(int cx, int cy, bool hasY2, bool stacked);

// The data point under a client point, for a graph without a second y axis and without stacked
// axes, from the client area's right and bottom; points outside the plot give the nearest limit.
std::pair<double, double> GraphClientToData(CPoint p, int clientRight, int clientBottom, const CGraphAxes& axes);

// x, y and second-y values of a client point through the plot rectangle, stacked axes included.
struct SGraphValues {
    double x, y, y2;
};
SGraphValues GraphClientToDataWithY2(CPoint p, const CRect& plot, const CGraphAxes& axes);

// Tab between the edit boxes: the id of the edit that takes the focus, or 0 when the focus leaves
// the graph (to the parent's next control, or its previous one when backwards).
int GraphTabTarget(int id, bool backwards);

// Pixels per data unit of the three axes for a plot rectangle (halved for the y axes when stacked).
struct SGraphScales {
    double x = 1.0, y = 1.0, y2 = 1.0;
};
SGraphScales GraphScales(const CRect& plot, const CGraphAxes& axes);

// Grid lines, edges included: x positions of the vertical lines and y positions of the horizontal
// ones for count lines per direction.
std::vector<int> GraphGridX(const CRect& plot, int count);
std::vector<int> GraphGridY(const CRect& plot, int count);

// A data value times a scale as a pixel offset: truncated toward zero and kept within +-2^30, so
// that values far outside the plot stay representable (they are clipped when drawn). NaN maps far
// outside (-2^30). Inline: it maps every point of a plot.
inline int GraphPixelOffset(double offset)
{
    constexpr double kFar = 1073741824.0;        // 2^30
    if (std::isnan(offset)) return -int(kFar);   // far outside, as an invalid conversion would be
    if (offset > kFar) return int(kFar);
    if (offset < -kFar) return -int(kFar);
    return int(offset);   // truncates toward zero
}

// The mapping subclasses use to place content: px = left + trunc((x - xmin) * x scale),
// py = (plot height + 10) - trunc((y - ymin) * y scale), ymin the effective minimum.
struct SGraphMap {
    int left = kGraphLeftMargin;
    int bottom = 0;          // plot height + 10
    double xmin = 0.0, ymin = 0.0;
    double xscale = 1.0, yscale = 1.0;
    int PixelX(double x) const { return left + GraphPixelOffset((x - xmin) * xscale); }
    int PixelY(double y) const { return bottom - GraphPixelOffset((y - ymin) * yscale); }
};
// The first-axis map of a plot (second: the second y axis with its own minimum and scale).
SGraphMap GraphMap(const CRect& plot, const CGraphAxes& axes, const SGraphScales& scales, bool secondAxis = false);
