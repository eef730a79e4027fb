#pragma once
// The arithmetic of the main trace view's mouse drags, as pure functions: the trace drag that shifts
// an axis, the expand/compress drag on the time axis, the timebase slider's thumb and edges, and the
// new places of a dragged marker, annotation, scale bar or event-channel line. Points are client
// pixels, times ms.
#include <optional>

#include "platform/Geometry.h"
#include "view/TimeWindow.h"
#include "view/TraceLayout.h"

// ---- Trace drag -----------------------------------------------------------------------------------
// A trace dragged dy pixels down: both limits of its axis grow by dy x (max - min) / (bottom - top)
// of the limit rows, so every trace on the axis moves with the pointer. Rows on one line leave the
// range as it was.
CAxisRange DragAxisRange(const CAxisRange& r, const CAxisRows& rows, int dy);

// ---- Expand/compress drag on the time axis (mouse mode 17) ---------------------------------------
// Where the pointer is kept during the drag: the time-axis strip, and with the centre kept
// (focusLeft false) only the half of it on the press's side of the data area's centre.
CRect ExpandDragClip(const CRect& timeAxisArea, const CRect& drawArea, bool focusLeft, int pressX);
// What the cursor shows: a release would expand, compress, or change nothing.
enum class EExpandCursor { Magnify, MagnifyIn, MagnifyOut };
EExpandCursor ExpandDragCursor(const CRect& drawArea, bool focusLeft, int startX, int x);
// The window after a release at x. Left edge kept: the time per division times
// (startX - left) / (x - left), from the old start. Centre kept: times (c - startX) / (c - x) about
// the old centre, start not below 0. A release on the reference (the left edge, or the centre) or a
// factor that is not finite and positive changes nothing (empty).
std::optional<CTimeWindow> ExpandDragWindow(const CTimeWindow& w, const CRect& drawArea, bool focusLeft, int startX,
                                            int x);

// ---- Timebase slider (mouse modes 18 and 19) -----------------------------------------------------
enum class ESliderPress { None, StartEdge, EndEdge, Move };
// What a press on the slider does: on a thumb wider than 10 pixels, within 3 pixels of its left edge
// (inclusive) the start is dragged, of its right edge the end; elsewhere in the thumb widened by
// 3 pixels on each side the thumb is moved.
ESliderPress SliderPressAt(const CRect& thumb, const CPoint& p);
// Where the pointer is kept while an edge is dragged: the start edge from the data area's left to
// the thumb's right - 20, the end edge from the thumb's left + 20 to the data area's right; rows of
// the thumb.
CRect SliderEdgeClip(const CRect& thumb, const CRect& drawArea, ESliderPress edge);
// The time of an x in the slider strip: (x - left) / width x duration (0 for an area without width).
double SliderTimeAt(int x, const CRect& drawArea, double duration);
// Hover over the slider: the edge cursor near an edge of a thumb wider than 10 pixels, the
// horizontal-size cursor over a thumb narrower than the data area, else none.
enum class ESliderCursor { None, Edge, SizeWE };
ESliderCursor SliderCursorAt(const CRect& thumb, const CRect& drawArea, const CPoint& p);

// ---- Add-ins -------------------------------------------------------------------------------------
// A marker dropped at x: its time, kept within the window.
double MarkerDropTime(int x, const CRect& drawArea, const CTimeWindow& w);
// Scale bars dropped with their rectangle at r: fractions of the data area (single precision).
// Horizontal bar: x from r's left, y from its centre row; vertical bar: x from its centre column,
// y from its top.
struct CFractionPlace {
    float x = 0.0f;
    float y = 0.0f;
};
CFractionPlace HorzScaleBarPlace(const CRect& r, const CRect& drawArea);
CFractionPlace VertScaleBarPlace(const CRect& r, const CRect& drawArea);
// An event channel's display position for its line at row y: (y - top) / height (the document keeps
// it within 0.05 to 0.95); 0.5 for an area without height.
double EventChanPosAt(int y, const CRect& drawArea);
