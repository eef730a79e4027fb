#pragma once
// The selection of a graph as pure geometry: the region inside an outline of client points
// (alternate filling: a point is inside when a ray from it crosses the outline an odd number of
// times; as for a filled polygon, left and top edges belong to the region, right and bottom edges
// do not), its bounding box, and the rule that keeps a moved or resized selection rectangle inside
// the plot area.
#include <vector>

#include "platform/Geometry.h"

// True when the outline has at least three points and p lies inside it.
bool OutlineContains(const std::vector<CPoint>& outline, CPoint p);

// The normalised bounding box of the outline's points (right and bottom being the largest x and y,
// which the region itself leaves out); empty when there is no outline.
CRect OutlineBounds(const std::vector<CPoint>& outline);

// The four corners of a rectangle in the order top-left, top-right, bottom-right, bottom-left.
std::vector<CPoint> RectCorners(const CRect& r);

// A selection rectangle after a move (moved: dragged as a whole) or a resize: a moved rectangle is
// shifted back inside plot keeping its size; then every edge is clamped into plot.
CRect FitSelectionRect(CRect r, bool moved, const CRect& plot);
