#pragma once
// The main trace view's time window as pure functions: the mapping between time and the data
// area's pixels, the navigation steps (compress, expand, page, percent, pan, magnify, time per
// division), the precision at which the three time edits keep the window, the first window of a new
// view, the envelope index of a time and the timebase slider's thumb. The view applies the results
// and then reloads its display envelope by the rules of doc/DisplayEnvelope.h.
//
// Times are ms (f64); pixels are client pixels; the window runs from start to end.
#include <optional>
#include <string>

#include "platform/Geometry.h"

struct CTimeWindow {
    double start = 0.0;
    double end = 0.0;
    double Width() const { return end - start; }
    bool operator==(const CTimeWindow&) const = default;
};

// Grid divisions across the window.
constexpr int kTimeDivisions = 8;
// Tolerance of time comparisons (same start, same time per division).
constexpr double kTimeTolerance = 1e-7;

// ---- Pixels and time --------------------------------------------------------------------------
// start + (x - left) x width / data-area width; the window's start when the area has no width.
double XToTimeIn(int x, const CRect& drawArea, const CTimeWindow& w);
// left + RoundToInt((t - start) x data-area width / width); the area's left when the window has no
// width. Far-off times are clamped to a few million pixels so that painting never overflows.
int TimeToXIn(double t, const CRect& drawArea, const CTimeWindow& w);
// Envelope index of t: round-half-away of 4,000 x (t - datStart) / (datEnd - datStart), at most
// 3,999 (0 when the span is empty).
int TimeToEnvelopeIndexIn(double t, double datStart, double datEnd);

// ---- Navigation ---------------------------------------------------------------------------------
// focusLeft is the "Expand-Contract focus" option: true keeps the left edge, false the centre.
// Compress: the width doubles; with the centre kept the start moves back by half the old width (not
// below 0).
CTimeWindow CompressWindow(const CTimeWindow& w, bool focusLeft);
// Expand: the width halves; centre: start += width / 4; left edge: the start stays.
CTimeWindow ExpandWindow(const CTimeWindow& w, bool focusLeft);
// The window moved to start at max(t, 0) with its width.
CTimeWindow MoveWindowTo(const CTimeWindow& w, double t);
// The start a scroll by pct % of the width asks for; nothing (empty) at start 0 going left.
std::optional<double> ScrollPercentStart(const CTimeWindow& w, double pct);
// Pan by d ms (the time under the pointer moved from x to x'): both edges move back by d; a start
// below 0 is put at 0 keeping the width.
CTimeWindow PanWindow(const CTimeWindow& w, double d);
// Magnify between the times t0 and t1 of a rubber band: start max(0, t0), end max(t1, t0 + 0.1).
CTimeWindow MagnifyWindow(double t0, double t1);
// A window 8 x perDiv wide: centred on the old window (not below 0), or from the old start.
CTimeWindow TimePerDivWindow(const CTimeWindow& w, double perDiv, bool focusLeft);
// Show all: 0 to the document's duration.
CTimeWindow ShowAllWindow(double duration);
// End: the start at duration - width (not below 0).
CTimeWindow GoEndWindow(const CTimeWindow& w, double duration);

// ---- The first window of a new view -------------------------------------------------------------
// From the document's stored window: an unset end (< 0) becomes start + 1,000 x 2^zoomExp sample
// intervals, rounded up to the next whole ms when its fraction of a ms exceeds 0.999.
CTimeWindow InitialViewWindow(double storedStart, double storedEnd, double sampleInterval, int zoomExp);

// ---- The three time edits -----------------------------------------------------------------------
// Units: 0 ms, 1 s, 2 min. Factor from the unit to ms: 1, 1000, 60000.
double TimeUnitFactor(int units);
// Decimals the edits show: d = NumDecimalPlaces(sample interval) in ms, d + 3 in s, d + 4 in min.
int TimeEditDecimals(double sampleInterval, int units);
// The text an edit shows for ms ("%.*f").
std::string FormatTimeEdit(double ms, double sampleInterval, int units);
// ms as the edit keeps it: shown and read back (so 12.3456 ms at 0.1 ms sampling becomes 12.35).
double RoundTimeToEdit(double ms, double sampleInterval, int units);
// The third edit shows the time per division, or per viewport (x 8) when metric is 1.
double TimePerDivShown(double perDiv, int metric);

// Reading an edit: which edit, and what its text gives. On success value holds ms (for the third
// edit the time per division, already divided by 8 per viewport); otherwise message holds the text
// the user is shown and value is unchanged.
enum class ETimeEdit { Start, End, PerDiv };
struct CTimeEditRead {
    bool ok = false;
    double value = 0.0;
    std::string message;
};
// Given the sample interval, times so large that a window there could no longer be told from its
// start by two sample intervals (far beyond any recording) are refused as too large.
CTimeEditRead ReadTimeEdit(ETimeEdit which, const std::string& text, int units, int metric,
                           double sampleInterval = 0.0);

// ---- Timebase slider ----------------------------------------------------------------------------
// The thumb in the 8-pixel strip at the bottom of the client area: the whole data-area width when
// the window covers the recording (or the recording has no length), else width x fraction at the
// window's share of the recording, kept inside the data area. full tells which.
struct CSliderThumb {
    CRect rect;
    bool full = false;
};
CSliderThumb ComputeSliderThumb(const CRect& drawArea, int clientHeight, const CTimeWindow& w, double duration);
