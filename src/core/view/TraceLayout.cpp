/*
 * Turns the client size and axis settings into the view's rectangles, maps values to rows and
 * back, and derives new axis limits. ComputeViewLayout settles the band height and margin;
 * AxisBandRows turns these into limit rows, which the value mappings then take. Rows grow
 * downwards while values grow upwards, so the mappings count from the bottom row. Gain and scale
 * changes end in RoundRangeOutward, while moves and autoscaling keep unrounded limits.
 */
#include "view/TraceLayout.h"

#include <algorithm>
#include <cmath>

#include "doc/DisplayEnvelope.h"
#include "numerics/Rounding.h"

namespace {

constexpr double kRowLimit = 4.0e6;   // far-off values stay a few million pixels away

// Clamping first keeps the int conversion in range. NaN would pass through the clamp, so callers
// test for it beforehand.
int ClampedRowRound(double x) { return numerics::RoundToInt(std::clamp(x, -kRowLimit, kRowLimit)); }

CViewLayout LayoutWithMargin(const CViewLayoutInput& in, int margin)
{
    CViewLayout L;
    L.axisMargin = margin;
    const int W = in.clientWidth, H = in.clientHeight, N = in.numVisibleAxes;
    const float f = in.dataAreaFraction;
    int top = 0, bottom = 0, n = 0;
    if (in.showAxes) {
        const int A = H - 60;
        const int T = numerics::RoundFloatToInt(float(A) * f);
        // Whole pixels per axis: for H = 660, f = 0.5 and N = 7, T is 300, n is 42, top is 310 and
        // bottom is 604. The 6 pixels left over go to the time-axis strip, which starts at bottom.
        n = N > 0 ? T / N : 0;
        top = 10 + (A - T);
        bottom = top + n * N;
        const int left = kDrawAreaLeft + std::max(0, in.axisWindowWidth - kAxisWindowWidth);
        L.drawArea = CRect(left, 10, W - 10, bottom);
        L.traceArea = CRect(left, top, W - 10, bottom);
    } else {
        L.drawArea = L.traceArea = CRect(0, 0, W, H);
        if (std::fabs(f) < 1e-7f) {
            L.placeAxes = false;
            return L;
        }
        top = numerics::RoundFloatToInt((1.0f - f) * float(H));
        n = N > 0 ? (H - top) / N : 0;
        bottom = top + n * N;
        L.drawArea.bottom = L.traceArea.bottom = bottom;
        L.traceArea.top = top;
    }
    L.axisHeight = n;
    L.timeAxisArea = CRect(L.drawArea.left, L.drawArea.bottom, L.drawArea.right, H);
    if (in.showSlider) L.timeAxisArea.bottom -= kSliderHeight;
    return L;
}

} // namespace

CViewLayout ComputeViewLayout(const CViewLayoutInput& in)
{
    CViewLayout L = LayoutWithMargin(in, kAxisMargin);
    // placeAxes is tested first because a layout without placed axes has height 0 and would
    // otherwise count as too short. The second pass yields the same rectangles; only the recorded
    // margin differs.
    if (L.placeAxes && L.axisHeight < 2 * kAxisMargin + 6) {
        L = LayoutWithMargin(in, 0);
        L.marginDropped = true;
    }
    return L;
}

CAxisRows AxisBandRows(const CRect& traceArea, int numVisibleAxes, int rank, int margin)
{
    // ComputeViewLayout makes the trace area exactly n x N high, so this division gives back n.
    // With top 310, b = 75 and margin 10, rank 1 gets rows 395..450.
    const int b = numVisibleAxes > 0 ? traceArea.Height() / numVisibleAxes : 0;
    return {traceArea.top + rank * b + margin, traceArea.top + (rank + 1) * b - margin};
}

int ValueToRowF(float v, const CAxisRows& rows, double max, double min)
{
    const float s = float(max - min) / float(rows.bottom - rows.top);
    const float q = (v - float(min)) / s;
    // Rows on one line divide by zero above, which leaves s infinite or NaN, so one test covers
    // that case and equal limits. An infinite v passes and is clamped instead.
    if (!std::isfinite(s) || s == 0.0f || std::isnan(q)) return (rows.top + rows.bottom) / 2;
    return rows.bottom - ClampedRowRound(double(q));
}

int ValueToRow(double v, const CAxisRows& rows, double max, double min)
{
    const double s = (max - min) / double(rows.bottom - rows.top);
    // For rows 10..110 and limits -100..100, s is 2; v = 50 gives q = -75 and row 35, which
    // RowToValue maps back to 50.
    const double q = (min - v) / s;
    if (!std::isfinite(s) || s == 0.0 || std::isnan(q)) return (rows.top + rows.bottom) / 2;
    return rows.bottom + ClampedRowRound(q);
}

double RowToValue(int y, const CAxisRows& rows, double max, double min)
{
    const int h = rows.bottom - rows.top;
    if (h == 0) return (max + min) / 2;
    return min + (max - min) * double(rows.bottom - y) / h;
}

CAxisRange RoundRangeOutward(const CAxisRange& r)
{
    CAxisRange o;
    // This test wins over the next one: 0..500 is rounded to hundredths because its min is above
    // -0.1. By contrast, -4.6..12.3 becomes -5..13, and -3.01..0.52 becomes -3.1..0.6.
    if (r.max < 0.1 || r.min > -0.1) {
        o.max = std::ceil(r.max * 100) / 100;
        o.min = std::floor(r.min * 100) / 100;
    } else if (r.max >= 1.0 && r.min <= -1.0) {
        o.max = std::ceil(r.max);
        o.min = std::floor(r.min);
    } else {
        o.max = std::ceil(r.max * 10) / 10;
        o.min = std::floor(r.min * 10) / 10;
    }
    return o;
}

CAxisRange MoveRangeUp(const CAxisRange& r)
{
    const double s = r.max - r.min;
    // -100..100 becomes -140..60; a fixed value is then closer to max and is drawn higher.
    return {r.max - s / 5, r.min - s / 5};
}

CAxisRange MoveRangeDown(const CAxisRange& r)
{
    const double s = r.max - r.min;
    return {r.max + s / 5, r.min + s / 5};
}

CAxisRange IncreaseRangeGain(const CAxisRange& r)
{
    const double s = r.max - r.min;
    // A quarter of the span comes off each side: -100..100 becomes -50..50.
    return RoundRangeOutward({r.max - s / 4, r.min + s / 4});
}

CAxisRange DecreaseRangeGain(const CAxisRange& r)
{
    const double s = r.max - r.min;
    return RoundRangeOutward({r.max + s / 2, r.min - s / 2});
}

std::optional<double> ScaleDragFactor(int centreY, int startY, int endY)
{
    const int from = centreY - startY, to = centreY - endY;
    // On the centre row the factor is 0 or infinite; across it the range would turn upside down.
    if (from == 0 || to == 0 || (from > 0) != (to > 0)) return std::nullopt;
    // With the centre at row 100, a drag from 50 to 0 gives 50 / 100 = 0.5, so limits of -90..90
    // become -45..45 and the traces look twice as tall.
    return double(from) / double(to);
}

CAxisRange ScaleRange(const CAxisRange& r, double factor)
{
    return RoundRangeOutward({r.max * factor, r.min * factor});
}

void PadFlatRange(double& hi, double& lo, double divisor)
{
    // Flat relative to the values' own size, so that a trace in amperes (1e-10) autoscales as one
    // in millivolts does; only a trace of zeros gets the fixed +-0.1.
    const double scale = std::max(std::fabs(hi), std::fabs(lo));
    // The negation also returns on NaN limits, leaving them untouched.
    if (!(std::fabs(hi - lo) <= 1e-7 * scale)) return;
    if (scale == 0.0) {
        hi = 0.1;
        lo = -0.1;
    } else {
        // The absolute values push both limits outwards for negative data too: a flat -50 with
        // divisor 20 becomes -52.5..-47.5.
        hi = hi + std::fabs(hi) / divisor;
        lo = lo - std::fabs(lo) / divisor;
    }
}

std::optional<CAxisRange> AutoscaleFromEnvelope(const float* const* maxRows, const float* const* minRows,
                                                int numRows, int i0, int i1)
{
    // After clamping, i0 > i1 reads no points and the result is empty.
    i0 = std::clamp(i0, 0, kEnvelopePoints - 1);
    i1 = std::clamp(i1, 0, kEnvelopePoints - 1);
    // Starting from the reversed float extremes lets the first finite value replace both; any
    // records whether there was one.
    double hi = -3.4028235e38, lo = 3.4028235e38;
    bool any = false;
    for (int r = 0; r < numRows; ++r) {
        for (int i = i0; i <= i1; ++i) {
            for (const float v : {maxRows[r][i], minRows[r][i]}) {
                if (!std::isfinite(v)) continue;
                hi = std::max(hi, double(v));
                lo = std::min(lo, double(v));
                any = true;
            }
        }
    }
    if (!any) return std::nullopt;
    PadFlatRange(hi, lo, 20);
    return CAxisRange{hi, lo};
}
