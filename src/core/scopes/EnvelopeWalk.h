#pragma once
// How the secondary trace windows (the clone of one trace, the superimposed traces) draw a trace
// from the main view's display envelope instead of reading samples: the envelope's 4,000 points
// spread evenly over the span it covers, each with a lower and an upper value, mapped onto a window
// that shows the view's time window. Also the two questions the superimposed window asks of the
// envelopes: which traces reach beyond a band of values, and which trace is nearest to a click.
#include <functional>
#include <utility>
#include <vector>

// The points drawn over the time window [start, end] of a window width pixels wide, the envelope
// covering [datStart, datEnd]: from the first point not before start - step up to the last point
// before the first one after end + step.
struct SEnvelopeWalk {
    double d0 = 0.0;
    double step = 0.0;
    double start = 0.0;
    double end = 0.0;
    int width = 0;
    int first = 0;
    int last = -1;   // below first: nothing to draw

    double Time(int i) const { return d0 + i * step; }
    double XExact(int i) const { return (Time(i) - start) * width / (end - start); }
    // RoundToInt of XExact.
    int X(int i) const;
    // Whether point i lies within [start, end] itself.
    bool InWindow(int i) const { return Time(i) >= start && Time(i) <= end; }
};
SEnvelopeWalk EnvelopeWalk(double datStart, double datEnd, double start, double end, int width);
// The row of value v in a window height pixels high showing max at the top and min at the bottom.
int EnvelopeValueY(float v, float max, float min, int height);

// The lower and upper values of a trace's envelope (null when the trace has none).
using EnvelopeSource = std::function<std::pair<const float*, const float*>(int trace)>;

// The listed traces (in list order) of which an envelope value within the window is >= the larger or
// <= the smaller of the two levels.
std::vector<int> TracesCrossingLevels(const SEnvelopeWalk& walk, const std::vector<int>& traces,
                                      const EnvelopeSource& envelope, float level1, float level2);
// The list position of the trace nearest to the point (x, y): the Euclidean distance to each window
// point's lower value and, where it differs, its upper value (x unrounded, y by EnvelopeValueY);
// the first found wins ties. -1 when no listed trace has a point in the window.
int NearestEnvelopeTrace(const SEnvelopeWalk& walk, const std::vector<int>& traces, const EnvelopeSource& envelope,
                         float max, float min, int height, int x, int y);
