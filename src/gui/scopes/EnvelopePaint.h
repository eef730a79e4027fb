#pragma once
// Drawing a trace of a main trace view from its display envelope into a window that shows the view's
// time window (the trace clone and the superimposed-trace windows).
#include <functional>

class CSkelmora;
class QPainter;

// With the painter's pen: a vertical stroke at the left edge for the first point in the window,
// then for each point a line to its lower value and on to its upper value; y maps a value to a row.
void DrawEnvelopeTrace(QPainter& dc, const CSkelmora& view, int t, int width, const std::function<int(float)>& y);
