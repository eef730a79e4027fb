#pragma once
// The geometry and texts of the circular plot (a rose diagram of a histogram's counts): the
// circle in a client area, the wedge of a bin, the four value labels and the counts as text.
#include <string>
#include <valarray>

#include "platform/Geometry.h"

struct SCircleGeometry {
    float radius = 0.0f;   // (S - 70) / 2, S the smaller side
    CPoint centre;         // centre of the square from (35, 35) to (S - 35, S - 35)
    CRect square;
};
SCircleGeometry CircleGeometry(int w, int h);

// The outer corners of bin i's wedge (count / scaleMax of the radius). With cycles the bins sit at
// their own angles (start .. end of one turn); without, they fill the whole circle from the top.
void WedgePoints(const SCircleGeometry& g, int i, int bins, float count, float scaleMax, float start, float end,
                 bool cycles, CPoint& a0, CPoint& a1);

// The labels at the top, right, bottom and left.
void CircleLabels(float start, float end, bool cycles, std::string labels[4]);

// "start A\tend A\tcount\n" and per bin "%f\t%f\t%f\n" (radians with cycles).
std::string CircularCountsAsText(const std::valarray<float>& counts, float start, float end, bool cycles);
