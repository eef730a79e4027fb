/*
 * Converts between time and pixels, derives the window that follows a navigation step, and formats
 * and parses the time edits. The functions keep no state: they take windows by const reference or
 * plain numbers and return new values, so nothing changes until the caller applies the result.
 * Most steps build the end from the start after limiting it to 0, which preserves the intended
 * width at the left edge of the recording. Formatting and reading back share TimeUnitFactor, so a
 * value survives the trip in any unit.
 */
#include "view/TimeWindow.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "doc/DisplayEnvelope.h"
#include "numerics/Rounding.h"

namespace {

// Pixels a far-off time or value may lie outside the area; enough for any window, small enough that
// painting stays in 32-bit coordinates.
constexpr double kPixelLimit = 4.0e6;

int ClampedRound(double x)
{
    // std::clamp lets NaN through, and NaN has no int value, so it must be caught first.
    if (std::isnan(x)) return 0;
    return numerics::RoundToInt(std::clamp(x, -kPixelLimit, kPixelLimit));
}

} // namespace

double XToTimeIn(int x, const CRect& drawArea, const CTimeWindow& w)
{
    const int width = drawArea.Width();
    if (width == 0) return w.start;
    return w.start + double(x - drawArea.left) * w.Width() / width;
}

int TimeToXIn(double t, const CRect& drawArea, const CTimeWindow& w)
{
    const double width = w.Width();
    // A NaN width gets past this test, but the quotient is then NaN too and ClampedRound makes it
    // 0, which gives the left edge as well.
    if (!(width != 0.0)) return drawArea.left;
    return drawArea.left + ClampedRound((t - w.start) * drawArea.Width() / width);
}

int TimeToEnvelopeIndexIn(double t, double datStart, double datEnd)
{
    const double span = datEnd - datStart;
    // Written as a negation so that a NaN span also ends here.
    if (!(span > 0.0)) return 0;
    const double i = kEnvelopePoints * (t - datStart) / span;
    // t = datEnd gives 4000 and is lowered to 3999. Only the upper end is limited: a time before
    // datStart gives a negative index, which the caller has to clamp.
    return std::min(ClampedRound(i), kEnvelopePoints - 1);
}

CTimeWindow CompressWindow(const CTimeWindow& w, bool focusLeft)
{
    const double width = w.Width();
    CTimeWindow r = w;
    // 100..300 becomes 0..400. Near the left edge 20..120 becomes 0..200: the width still doubles,
    // but the centre shifts.
    if (!focusLeft) r.start = std::max(0.0, w.start - width / 2);
    r.end = r.start + 2 * width;
    return r;
}

CTimeWindow ExpandWindow(const CTimeWindow& w, bool focusLeft)
{
    const double width = w.Width();
    CTimeWindow r = w;
    // 100..300 becomes 150..250, so the centre stays at 200.
    if (!focusLeft) r.start = w.start + width / 4;
    r.end = r.start + width / 2;
    return r;
}

CTimeWindow MoveWindowTo(const CTimeWindow& w, double t)
{
    const double width = w.Width();
    CTimeWindow r;
    r.start = std::max(t, 0.0);
    r.end = r.start + width;
    return r;
}

std::optional<double> ScrollPercentStart(const CTimeWindow& w, double pct)
{
    // Only a start of exactly 0 is refused. From start 10 with width 200, -10 % gives -10, which
    // MoveWindowTo would raise to 0.
    if (w.start == 0.0 && pct < 0) return std::nullopt;
    return w.start + pct * w.Width() / 100.0;
}

CTimeWindow PanWindow(const CTimeWindow& w, double d)
{
    CTimeWindow r{w.start - d, w.end - d};
    if (r.start < 0) {
        // Adds the overshoot to the end, so it must run before start is zeroed. 50..250 panned by
        // 80 is first -30..170, then 0..200.
        r.end -= r.start;
        r.start = 0;
    }
    return r;
}

CTimeWindow MagnifyWindow(double t0, double t1)
{
    CTimeWindow r;
    r.start = std::max(0.0, t0);
    // A band without width, or one dragged backwards, still gets 0.1 ms: t0 = t1 = 50 gives
    // 50..50.1.
    r.end = std::max(t1, t0 + 0.1);
    return r;
}

CTimeWindow TimePerDivWindow(const CTimeWindow& w, double perDiv, bool focusLeft)
{
    CTimeWindow r = w;
    // The 4 is half of kTimeDivisions and must change with it. 100..300 at 10 ms per division
    // becomes 160..240.
    if (!focusLeft) r.start = std::max(0.0, (w.start + w.end) / 2 - 4 * perDiv);
    r.end = r.start + kTimeDivisions * perDiv;
    return r;
}

CTimeWindow ShowAllWindow(double duration) { return {0.0, duration}; }

// When the recording is shorter than the window the requested start is negative, and MoveWindowTo
// puts it at 0.
CTimeWindow GoEndWindow(const CTimeWindow& w, double duration) { return MoveWindowTo(w, duration - w.Width()); }

CTimeWindow InitialViewWindow(double storedStart, double storedEnd, double sampleInterval, int zoomExp)
{
    CTimeWindow r{storedStart, storedEnd};
    if (r.end < 0) {
        // An interval of 0.1 ms with zoomExp 2 gives 1000 x 0.1 x 4 = 400 ms.
        r.end = r.start + 1000.0 * sampleInterval * std::ldexp(1.0, zoomExp);
        if (std::fmod(r.end, 1.0) > 0.999) r.end = std::ceil(r.end);
    }
    return r;
}

double TimeUnitFactor(int units) { return units == 1 ? 1000.0 : units == 2 ? 60000.0 : 1.0; }

int TimeEditDecimals(double sampleInterval, int units)
{
    const int d = numerics::NumDecimalPlaces(sampleInterval);
    // A second is 1000 ms, hence three more decimals. In minutes the last digit is coarser: with d
    // = 1, a step of 0.00001 min is 0.6 ms.
    return units == 1 ? d + 3 : units == 2 ? d + 4 : d;
}

std::string FormatTimeEdit(double ms, double sampleInterval, int units)
{
    // The longest finite double has 309 digits before the point; with a sign, the point and at
    // most 60 decimals it still fits.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(TimeEditDecimals(sampleInterval, units), 0, 60),
                  ms / TimeUnitFactor(units));
    return buf;
}

double RoundTimeToEdit(double ms, double sampleInterval, int units)
{
    if (!std::isfinite(ms)) return ms;
    return std::strtod(FormatTimeEdit(ms, sampleInterval, units).c_str(), nullptr) * TimeUnitFactor(units);
}

double TimePerDivShown(double perDiv, int metric) { return metric == 1 ? perDiv * kTimeDivisions : perDiv; }

CTimeEditRead ReadTimeEdit(ETimeEdit which, const std::string& text, int units, int metric, double sampleInterval)
{
    CTimeEditRead r;
    double v = 0;
    // One number, as "%lf" reads it: leading blanks, then a number; anything after it is ignored.
    const bool read = std::sscanf(text.c_str(), "%lf", &v) == 1;
    switch (which) {
    case ETimeEdit::Start:
        if (!read) r.message = "Couldn't read a number for the View start time.";
        else if (v < 0) r.message = "View start time must be non-negative.";
        break;
    case ETimeEdit::End:
        if (!read) r.message = "Couldn't read a number for the View end time.";
        else if (v <= 0) r.message = "View end time must be positive.";
        break;
    case ETimeEdit::PerDiv:
        if (!read) r.message = "Couldn't read a number for the View time per division/viewport.";
        else if (v <= 0) r.message = "View time per division/viewport must be non-negative.";
        else if (metric == 1) v /= kTimeDivisions;
        break;
    }
    // Infinite or NaN input would leave the window without a size.
    if (r.message.empty() && !std::isfinite(v)) {
        r.message = which == ETimeEdit::Start ? "Couldn't read a number for the View start time."
                    : which == ETimeEdit::End ? "Couldn't read a number for the View end time."
                                              : "Couldn't read a number for the View time per division/viewport.";
    }
    // From here on ok is false and value is still 0, so the caller has only the message to use.
    if (!r.message.empty()) return r;
    // 2^44 sample intervals: the window's sample positions still resolve there.
    const double ms = v * TimeUnitFactor(units);
    // The time per division is multiplied by 8 so that the limit applies to the whole window. At
    // 0.1 ms sampling the limit is about 1.76e12 ms; the default interval of 0 skips the test.
    if (sampleInterval > 0 &&
        (which == ETimeEdit::PerDiv ? ms * kTimeDivisions : ms) > std::ldexp(sampleInterval, 44)) {
        r.message = which == ETimeEdit::Start ? "View start time is too large."
                    : which == ETimeEdit::End ? "View end time is too large."
                                              : "View time per division/viewport is too large.";
        return r;
    }
    r.ok = true;
    r.value = ms;
    return r;
}

CSliderThumb ComputeSliderThumb(const CRect& drawArea, int clientHeight, const CTimeWindow& w, double duration)
{
    CSliderThumb s;
    const double f = duration > 0 ? w.Width() / duration : 1.0;
    // The negation also sends a NaN fraction to the full strip.
    if (!(f < 1.0)) {
        s.full = true;
        s.rect = CRect(drawArea.left, clientHeight - 8, drawArea.right, clientHeight);
        return s;
    }
    const int width = drawArea.Width();
    const int thumb = int(width * f);
    // Clamped before the cast, because a start far beyond the recording could exceed the range of
    // int.
    int x = drawArea.left + int(std::clamp(width * w.start / duration, -kPixelLimit, kPixelLimit));
    // For 900..1100 in a 1000 ms recording on 800 pixels from left 0, the thumb is 160 wide and x
    // drops from 720 to 640.
    x = std::min(x, drawArea.right - thumb);
    s.rect = CRect(x, clientHeight - 8, x + thumb, clientHeight);
    return s;
}
