#pragma once
// What lies under the pointer in the main trace view, as pure functions over the document's records
// and the view's geometry: a trace, an event channel's line or band, an event, a marker, an
// annotation, a scale bar; and the status text of a point. Points are client pixels, times ms.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "view/TimeWindow.h"

class CEventChanSet;
class CEventSK;
class CDocMarks;

// Windows' point-in-rectangle rule: left <= x < right, top <= y < bottom; a rectangle given with its
// corners swapped is taken normalised.
bool RectHoldsPoint(const CRect& r, const CPoint& p);

// ---- Traces -------------------------------------------------------------------------------------
// The display envelope as the view holds it: per trace the maxima and minima of its points; point i
// summarises samplesPerPoint samples from firstSample + i x samplesPerPoint.
struct CEnvelopeRef {
    const float* const* maxRows = nullptr;
    const float* const* minRows = nullptr;
    int numTraces = 0;
    std::int64_t firstSample = 0;
    std::int64_t samplesPerPoint = 1;
    int numPoints = 4000;
};
// The value band of a trace around the pointer: its axis shown, and the values 3 pixels below (lo)
// and above (hi) the pointer on that axis.
struct CTraceBand {
    bool shown = false;
    double lo = 0.0;
    double hi = 0.0;
};
// The trace under the pointer: the samples s0 .. s1 - 1 around it are looked at through the
// envelope points that hold them, in order, and within a point the shown traces in index order; the
// first trace whose extremes at that point reach into its band [lo, hi] is the result, -1 when none.
// At one sample per point this is a test of each sample; at many samples per point it still costs
// one look per point, never a read of the samples. Samples outside the envelope's span (and NaN
// points past the end of the data) hit nothing.
int TraceAtSamples(const CEnvelopeRef& env, std::int64_t s0, std::int64_t s1, const std::vector<CTraceBand>& bands);

// ---- Event channels -----------------------------------------------------------------------------
// The row of channel c's line: data-area top + height x display position, truncated.
int EventChanYIn(const CRect& drawArea, double displayPos);
// The first channel below numChans that holds events, is shown and whose line is within hitMargin
// of y (|y - line| < hitMargin); -1 when none.
int EventChanLineAt(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y, int hitMargin);
// The first such channel whose event band (the 9 rows above its line: line - 10 < y < line) holds y.
int EventChanAtRow(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y);
// The event under the pointer at sample s: the channels whose band holds y are tried in order; in a
// channel the first event (in list order) that ends at or after s decides: when it starts after s
// nothing is hit and no later channel is tried, otherwise it is the result. A channel whose events
// all end before s hands the search on. Null when nothing is found.
CEventSK* EventAt(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y, int s, int& chan,
                  int& index);

// ---- Markers and annotations --------------------------------------------------------------------
// The marker under the pointer: only in client rows 11 to 19, with markers shown and not locked;
// the first marker (list order) with mx - hitMargin < x - left < mx + hitMargin, mx being the
// truncated x offset of its time in the data area. -1 when none.
int MarkerAt(const CDocMarks& marks, const CRect& drawArea, const CTimeWindow& w, int x, int y, bool shown,
             int hitMargin);
// The annotation under the pointer: traces in order (those for which traceVisible holds), each
// one's annotations in order whose time lies within the window; textRect gives the rectangle of an
// annotation's text as drawn. The first that holds the point; grab = point minus that rectangle's
// bottom-left corner. False when none.
bool AnnotationAt(const CDocMarks& marks, int numTraces, const CTimeWindow& w, const CPoint& p,
                  const std::function<bool(int)>& traceVisible, const std::function<CRect(int, int)>& textRect,
                  int& trace, int& index, CPoint& grab);

// ---- Status text --------------------------------------------------------------------------------
// "t = %.3lf" with the time, and when an axis holds the point ", %s = %.3f" with its label and the
// value there; tabbed: "t\t%.3lf" and "\t%s\t%.3f\r\n". axisLabel null: no axis holds the point.
std::string FormatPointValues(double time, const std::string* axisLabel, double value, bool tabbed);
