#pragma once
// The geometry and texts of the main trace view's add-in layers, as pure functions: the event
// channels with their event boxes, per-event texts and channel labels; the markers; the horizontal
// and vertical scale bars with their labels and hit rectangles; the trace labels and IDs; and the
// size of an annotation's font on a target of another resolution. The view paints what these
// return. Points are client pixels, times ms.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Geometry.h"
#include "view/TimeWindow.h"

class CDataDoc;
class CEventChan;
struct cHorzScaleBar;
struct cVertScaleBar;

// ---- Event texts ----------------------------------------------------------------------------------
// The trace measures of one event that the document computes ("P2P amp", "P2P dur", "Maximum",
// "Minimum", "Area", "Area re Base", "Slope", "RMS", "Energy (rel)"): the value of measure code for
// event idx of chan on the channel's parent trace, or nothing when it cannot be had.
class IEventMeasures {
public:
    virtual ~IEventMeasures() = default;
    virtual std::optional<float> EventMeasure(int code, int chan, int idx) = 0;
};

// The text written under event idx of channel chan by the channel's numeric-display measure; "n/a"
// for a measure of the trace when the channel has no parent trace. With showLabels the event's label
// is appended (after ": " when there is a text before it). measures may be null: the document's own
// measures of the event are then written.
std::string GetEventLabelText(CDataDoc& doc, int chan, int idx, bool showLabels, IEventMeasures* measures);
// The channel's label: with 26 channels "a:3" (letter, parent trace + 1), with 999 "1:3"; the
// description first ("stim a:3") when the channel has one.
std::string EventChanLabelText(const CEventChan& ch, int chan, int numChans);

// ---- Event channel glyphs -------------------------------------------------------------------------
// One drawing step of a channel: a move or a line to a point, with the baseline pen (event -1) or
// the pen of event `event`.
struct CGlyphStep {
    bool line = false;
    CPoint to;
    int event = -1;
    bool operator==(const CGlyphStep&) const = default;
};
struct CEventChanGlyphs {
    int y = 0;                                      // the channel's line
    std::vector<CGlyphStep> steps;                  // from the first move on
    std::vector<std::pair<int, CPoint>> texts;      // event index and its text's baseline-left point
    CPoint labelAt;                                 // baseline-right point of the channel label
};
// The channel's glyphs at row y: the baseline from the data area's left to its right, interrupted
// by a box 10 pixels high (20 for the highlighted event) from half a sample before each event's
// first sample to half a sample after its last one; events before the window are skipped, the first
// event after it ends the channel. Boxes cut by the window's edges lose their rising or falling edge.
// xs shifts every x (the video lead-in).
CEventChanGlyphs BuildEventChanGlyphs(const CEventChan& ch, int y, const CRect& drawArea, const CTimeWindow& w,
                                      double sampleInterval, int xs, int highlightIndex);

// ---- Markers --------------------------------------------------------------------------------------
// The marker's x: left + width x (t - start) / window width, truncated (not rounded).
int MarkerXIn(double t, const CRect& drawArea, const CTimeWindow& w);

// ---- Scale bars -----------------------------------------------------------------------------------
// The bar's anchor: left + width x x place, top + height x y place (single precision, truncated).
CPoint ScaleBarAnchor(float xPlace, float yPlace, const CRect& drawArea);
// "0.5 s", "100 ms", "2 min": the duration in the display units (0 ms, 1 s, 2 min), trimmed.
std::string HorzScaleBarText(float duration, int timeUnits);
// "10 mV": the amplitude trimmed, a space and the units text.
std::string VertScaleBarText(float amplitude, const std::string& units);
struct CScaleBarGeometry {
    CPoint from;
    CPoint to;
    CRect hit;          // stored in the bar's record for the mouse
    CPoint labelAt;     // horizontal: bottom-left of the label; vertical: baseline-left
    std::string label;  // empty when the bar has no label
};
// Horizontal bar: length = the pixel span of its duration from the window's start (x1 - x0).
CScaleBarGeometry HorzScaleBarGeometry(const cHorzScaleBar& bar, const CRect& drawArea, int x0, int x1,
                                       int timeUnits);
// Vertical bar: rowAmp and rowZero are the rows of its amplitude and of 0 on its trace's axis; the bar
// runs down from its anchor by their difference.
CScaleBarGeometry VertScaleBarGeometry(const cVertScaleBar& bar, const CRect& drawArea, int rowAmp, int rowZero);

// ---- Trace labels and annotations -----------------------------------------------------------------
// "6: EMG" with IDs and labels, "6" with IDs alone, "EMG" with labels alone.
std::string TraceLabelText(int trace, const std::string& label, bool showIDs, bool showLabels);
// The top-left point of trace label number `stack` (0 first) on an axis window at axisRect.
CPoint TraceLabelPoint(const CRect& axisRect, int axisMargin, int stack);
// An annotation font's height on a target with targetDpi vertical pixels per inch when it was made
// for a screen of screenDpi: height x targetDpi / screenDpi, truncated.
int ScaledFontHeight(int height, double targetDpi, double screenDpi);
