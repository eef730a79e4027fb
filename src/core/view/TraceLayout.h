#pragma once
// The main trace view's vertical geometry as pure functions: the layout of the data area, the trace
// area in which the visible axes are stacked and the time-axis strip; the mapping between a value
// and a row of an axis band; the axis limit changes (move, gain, outward rounding, scale drag) and
// the autoscale of an axis from the display envelope.
#include <optional>

#include "platform/Geometry.h"

// Pixels between an axis window's top or bottom and its limit rows; 0 when the axes are short.
constexpr int kAxisMargin = 10;
// Width of an axis window and the data area's left edge when axes are shown. Axes whose limits need
// wider boxes widen their column, and the data area moves right with it (10 pixels beyond).
constexpr int kAxisWindowWidth = 60;
constexpr int kDrawAreaLeft = 70;
// Height of the slider strip at the bottom of the client area.
constexpr int kSliderHeight = 8;

struct CViewLayoutInput {
    int clientWidth = 0;
    int clientHeight = 0;
    int numVisibleAxes = 0;
    float dataAreaFraction = 1.0f;
    bool showAxes = true;
    bool showSlider = true;
    int axisWindowWidth = kAxisWindowWidth;   // at least kAxisWindowWidth
};

struct CViewLayout {
    CRect drawArea;        // the whole data area: event channels above, traces below
    CRect traceArea;       // the part in which the axes are stacked
    CRect timeAxisArea;    // only meaningful when placeAxes is true
    int axisHeight = 0;    // n: the height of each visible axis window
    int axisMargin = kAxisMargin;
    // False when axes are hidden and the fraction is 0: the axis windows and the time-axis strip are
    // left as they were.
    bool placeAxes = true;
    // The margin fell to 0 because the axes are shorter than 26 pixels.
    bool marginDropped = false;
};

// The layout of the view. With axes shown: data area (a + 10, 10, W - 10, bottom), a the axis
// window width (60 unless wider limit boxes need more), A = H - 60,
// T = round(A x f), n = T / N, top = 10 + A - T, bottom = top + n x N. Hidden: the client area,
// top = round((1 - f) x H), n = (H - top) / N. With no visible axis n is 0 (the trace area is empty).
// When n < 2 x margin + 6 the margin is 0.
CViewLayout ComputeViewLayout(const CViewLayoutInput& in);

// The limit rows of an axis window spanning windowTop..windowBottom: max at top + margin, min at
// bottom - margin.
struct CAxisRows {
    int top = 0;
    int bottom = 0;
};
inline CAxisRows AxisRowsOf(int windowTop, int windowBottom, int margin)
{
    return {windowTop + margin, windowBottom - margin};
}
// The limit rows of the visible axis of rank k (0 = top) in the trace area, as the grid and the
// picture's axes draw them: band b = height / N; rows top + k b + margin and top + (k + 1) b - margin.
CAxisRows AxisBandRows(const CRect& traceArea, int numVisibleAxes, int rank, int margin);

// Value to row, single precision as the view's ValueToY: s = (max - min) / (bottom - top),
// y = bottom - RoundFloatToInt((v - min) / s). Zero scale (max = min, or rows on one line) and
// non-finite results give the middle row; far-off values are clamped to a few million pixels.
int ValueToRowF(float v, const CAxisRows& rows, double max, double min);
// The same in double precision as the trace drawing uses: y = bottom + RoundToInt((min - v) / s).
int ValueToRow(double v, const CAxisRows& rows, double max, double min);
// Row to value (the inverse, linear; max at rows.top, min at rows.bottom). Rows on one line give
// the middle of the range.
double RowToValue(int y, const CAxisRows& rows, double max, double min);

// ---- Axis limits ------------------------------------------------------------------------------
struct CAxisRange {
    double max = 1000.0;
    double min = -1000.0;
    bool operator==(const CAxisRange&) const = default;
};
// Outward rounding after a scale drag or gain change: hundredths when max < 0.1 or min > -0.1,
// whole numbers when max >= 1 and min <= -1, else tenths.
CAxisRange RoundRangeOutward(const CAxisRange& r);
// Move up: both limits - span / 5 (the traces rise); down: + span / 5. No rounding.
CAxisRange MoveRangeUp(const CAxisRange& r);
CAxisRange MoveRangeDown(const CAxisRange& r);
// Increase gain: the span halves about its centre; decrease: it doubles. Then outward rounding.
CAxisRange IncreaseRangeGain(const CAxisRange& r);
CAxisRange DecreaseRangeGain(const CAxisRange& r);
// The factor of a scale drag from startY to endY about the centre row: (c - startY) / (c - endY).
// A drag that starts or ends on the centre row, or crosses it, is refused (empty).
std::optional<double> ScaleDragFactor(int centreY, int startY, int endY);
// The range after a scale drag: both limits times the factor (about the value 0), then outward
// rounding.
CAxisRange ScaleRange(const CAxisRange& r, double factor);

// A flat range made visible: only when |hi - lo| is within 1e-7 of the larger of |hi| and |lo| (flat
// at the data's own scale): hi = 0.1, lo = -0.1 for zeros, else hi + |hi| / divisor and
// lo - |lo| / divisor.
void PadFlatRange(double& hi, double& lo, double divisor);

// Autoscale of one axis: the extremes of the envelope points i0..i1 (inclusive, clamped to the
// 4,000 points) of the given traces' maximum and minimum rows, padded by PadFlatRange(20). NaN
// points (beyond the end of the data) are skipped. Empty when there is no finite value (an axis
// with no trace, or a window wholly past the end): the axis then keeps its limits.
std::optional<CAxisRange> AutoscaleFromEnvelope(const float* const* maxRows, const float* const* minRows,
                                                int numRows, int i0, int i1);
