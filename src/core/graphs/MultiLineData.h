#pragma once
// The lines of the multi-line XY chart and the chart's own rules: each line is a run of (x, y)
// points over the caller's vectors, drawn as a polyline, as round markers or both; the chart fits
// its limits to all lines and maps client points to data through fixed margins.
#include <utility>
#include <vector>

#include "platform/Archive.h"
#include "platform/GdiTypes.h"

struct cXYLine {
    const std::vector<float>* m_pX = nullptr;   // owned by the caller, must outlive the line
    const std::vector<float>* m_pY = nullptr;
    unsigned m_nPoints = 0;                      // x values when the line was added; drawing uses it
    COLORREF m_Colour = 0;                       // polyline, and markers after the first
    COLORREF m_FirstColour = 0;                  // the first point's marker
    int m_nPenWidth = 1;
    int m_nMarkerRadius = 4;
    int m_nMode = 0;                             // 0 polyline and markers, 1 polyline, 2 markers
};

struct SMultiLineLimits {
    double xmin = 0.0, xmax = 10.0, ymin = 0.0, ymax = 10.0;
};

// The limits that fit every value of the lines' current vectors (a range narrower than 1e-7 is
// widened by 1 % of its minimum on each side), rounded outwards to two significant digits. Without
// lines or values: none.
bool MultiLineAutoScale(const std::vector<cXYLine>& lines, SMultiLineLimits& limits);

// The data point under a client point of a client area whose right and bottom are given; outside
// the plot the nearest limit.
std::pair<double, double> MultiLineClientToData(int x, int y, int clientRight, int clientBottom, const SMultiLineLimits& l);
