/*
 * Turns event channels, markers, scale bars and trace labels into strings and client-pixel points,
 * and paints nothing itself. An event's text starts from the channel's numeric-display code, which
 * picks a document computation or the caller's measure source, and may then gain the event's
 * label. A channel's box outline comes back as an ordered list of moves and lines that has to be
 * replayed in that order. Both scale bar builders place their anchor with the same
 * fraction-to-pixel helper and add a label only when the bar shows its value. Nothing is kept
 * between calls, so the functions can be called in any order.
 */
#include "view/EventLayers.h"

#include <algorithm>
#include <cmath>

#include "app/GeneralUtils.h"
#include "doc/DataDoc.h"
#include "doc/EventFunctions.h"
#include "doc/EventMeasures.h"
#include "doc/ScaleBar.h"
#include "platform/Host.h"

namespace {

// Measure codes (the program-wide table of event measures).
enum : int {
    kMeasureID = 2, kMeasureOnTime = 3, kMeasureTimeElap = 5, kMeasureOnDur = 6, kMeasureGapDur = 7,
    kMeasureFreqInst = 8, kMeasureInterval = 10, kMeasureDutyCycle = 11, kMeasureVariable = 12,
    kMeasureP2PAmp = 13, kMeasureP2PDur = 14, kMeasureMaximum = 16, kMeasureMinimum = 17, kMeasureAverage = 18,
    kMeasureSD = 19, kMeasureMedian = 20, kMeasureRobustSD = 22, kMeasureArea = 23, kMeasureAreaReBase = 24,
    kMeasureSlope = 25, kMeasureRMS = 26, kMeasureEnergy = 27, kMeasureRhythmIdx = 50, kMeasureRhythmPeriod = 51,
};

bool MeasureReadsTrace(int code)
{
    // 15 and 21 fall inside the numeric range but have no case in MeasureText, so they are left
    // out and give an empty text instead of "n/a".
    return (code >= kMeasureP2PAmp && code <= kMeasureEnergy && code != 15 && code != 21) ||
           code == kMeasureRhythmIdx || code == kMeasureRhythmPeriod;
}

// chan and idx must be valid, since both lookups are dereferenced unchecked. Event positions are
// in samples and become ms through si.
std::string MeasureText(CDataDoc& doc, int chan, int idx, IEventMeasures* measures)
{
    const CEventChan& ch = *doc.GetEventChan(chan);
    const int code = ch.GetNumericDisplay();
    const double si = doc.GetSampleInterval();
    const int n = ch.GetNumEvents();
    const CEventSK& ev = *ch.GetEvent(idx);
    // Tested before the switch so that no trace measure is computed for a channel without a parent
    // trace.
    if (MeasureReadsTrace(code) && ch.GetParentTrace() < 0)
        return "n/a";
    switch (code) {
    case kMeasureID: return StrFormat("%d", idx + 1);
    case kMeasureOnTime: return StrFormat("%.1f", ev.GetStart() * si);
    case kMeasureTimeElap: return StrFormat("%.1f", doc.SampleToElapsedTime(ev.GetStart()));
    case kMeasureOnDur: return StrFormat("%.1f", double(ev.GetDuration()) * si);
    case kMeasureGapDur:
        // The last event has no successor to measure to, so it shows -1; the measures that look
        // back do the same for the first event.
        if (idx == n - 1)
            return "-1";
        return StrFormat("%.1f", double(WrapSub(ch.GetEventStart(idx + 1), ev.GetEnd())) * si);
    case kMeasureFreqInst:
        if (idx == 0)
            return "-1";
        // The start-to-start interval in ms is turned into a rate per second: 200 samples at 0.5
        // ms are 100 ms, giving "10.0".
        return StrFormat("%.1f", 1000.0 / (double(WrapSub(ev.GetStart(), ch.GetEventStart(idx - 1))) * si));
    case kMeasureInterval:
        if (idx == 0)
            return "-1";
        return StrFormat("%.1f", double(WrapSub(ev.GetStart(), ch.GetEventStart(idx - 1))) * si);
    case kMeasureDutyCycle:
        if (idx == n - 1)
            return "-1";
        // Both terms are in samples, so the sample interval cancels out: 10 samples on in a
        // 50-sample cycle give "0.200".
        return StrFormat("%.3f", double(ev.GetDuration()) / double(WrapSub(ch.GetEventStart(idx + 1), ev.GetStart())));
    case kMeasureVariable: return StrFormat("%.2f", double(ev.GetValue()));
    case kMeasureP2PAmp:
    case kMeasureP2PDur:
    case kMeasureMaximum:
    case kMeasureMinimum:
    case kMeasureArea:
    case kMeasureAreaReBase:
    case kMeasureSlope:
    case kMeasureRMS:
    case kMeasureEnergy: {
        std::optional<float> v;
        float docValue = 0.0f;
        // A supplied source is final: when it returns nothing the text stays empty, and the
        // document's own measure is not tried instead.
        if (measures)
            v = measures->EventMeasure(code, chan, idx);
        else if (GetEventMeasure(doc, ch, idx, code, -1, docValue))
            v = docValue;
        if (!v)
            return "";
        return StrFormat(code == kMeasureP2PAmp || code == kMeasureP2PDur ? "%.1f" : "%.3f", double(*v));
    }
    case kMeasureAverage:
        return StrFormat("%.3f", double(float(GetEventTraceMeanSD(doc, ch, idx, -1).first)));
    case kMeasureSD: return StrFormat("%.3f", double(float(GetEventTraceSD(doc, ch, idx, -1))));
    case kMeasureMedian: return StrFormat("%.3f", double(float(GetEventTraceMedian(doc, ch, idx, -1))));
    case kMeasureRobustSD: return StrFormat("%.3f", double(float(GetEventTraceRobustSD(doc, ch, idx, -1))));
    case kMeasureRhythmIdx: return StrFormat("%.3f", double(GetEventAutoRhythmIdx(doc, ch, idx, -1, 0)));
    case kMeasureRhythmPeriod: return StrFormat("%.3f", GetEventAutoRhythmPeriod(doc, ch, idx, -1, 0));
    default: return "";
    }
}

}   // namespace

std::string GetEventLabelText(CDataDoc& doc, int chan, int idx, bool showLabels, IEventMeasures* measures)
{
    std::string text = MeasureText(doc, chan, idx, measures);
    if (showLabels) {
        const CEventSK& ev = *doc.GetEvent(chan, idx);
        // The separator needs a text on both sides, so an event without a measure text shows its
        // label alone, with no leading colon.
        if (!text.empty() && ev.HasLabel())
            text += ": ";
        text += ev.Label();
    }
    return text;
}

std::string EventChanLabelText(const CEventChan& ch, int chan, int numChans)
{
    const int parent = ch.GetParentTrace() + 1;
    const std::string desc = ch.GetDescription();
    // The form depends on the channel count, so all labels switch to numbers together at 27
    // channels. Channel 2 with parent trace 4 reads "c:5" among 26 channels and "3:5" among 30. A
    // parent of -1 prints as 0.
    if (numChans <= 26) {
        const char letter = char('a' + std::clamp(chan, 0, 25));
        return desc.empty() ? StrFormat("%c:%1d", letter, parent) : StrFormat("%s %c:%1d", desc.c_str(), letter, parent);
    }
    return desc.empty() ? StrFormat("%d:%1d", chan + 1, parent) : StrFormat("%s %d:%1d", desc.c_str(), chan + 1, parent);
}

CEventChanGlyphs BuildEventChanGlyphs(const CEventChan& ch, int y, const CRect& drawArea, const CTimeWindow& w,
                                      double sampleInterval, int xs, int highlightIndex)
{
    CEventChanGlyphs g;
    g.y = y;
    const double si = sampleInterval;
    const double half = si / 2.0;
    g.steps.push_back({false, CPoint(drawArea.left + xs, y), -1});
    bool ended = false;
    for (int i = 0; i < ch.GetNumEvents(); ++i) {
        const CEventSK& ev = *ch.GetEvent(i);
        // The end is exclusive, so the last sample is end - 1. With si 0.5, an event from 100 to
        // 110 spans 49.75 to 54.75 ms and is skipped once the window starts after 54.75.
        if (w.start > (double(ev.GetEnd()) - 1.0) * si + half)
            continue;
        // Stopping here relies on events being in ascending start order; a later entry that
        // started earlier would not be drawn.
        if (double(ev.GetStart()) * si - half > w.end) {
            g.steps.push_back({true, CPoint(drawArea.right + xs, y), -1});
            ended = true;
            break;
        }
        const int h = i == highlightIndex ? 20 : 10;
        // Clamping to one pixel outside the area keeps coordinates small and also marks a cut box:
        // x0 below left means no rising edge, x1 at right + 1 means no falling edge.
        const int x0 = std::max(TimeToXIn(double(ev.GetStart()) * si - half, drawArea, w), drawArea.left - 1);
        const int x1 = std::min(TimeToXIn(double(ev.GetEnd()) * si - half, drawArea, w), drawArea.right + 1);
        if (x0 < drawArea.left) {
            // A move rather than a line, so the box top begins at the area's edge without a
            // vertical stroke there.
            g.steps.push_back({false, CPoint(drawArea.left + xs, y - h), i});
        } else {
            g.steps.push_back({true, CPoint(x0 + xs, y), -1});
            g.steps.push_back({true, CPoint(x0 + xs, y - h), i});
        }
        g.steps.push_back({true, CPoint(x1 + xs, y - h), i});
        if (x1 < drawArea.right + 1)
            g.steps.push_back({true, CPoint(x1 + xs, y), i});
        g.texts.push_back({i, CPoint(x0 + 2 + xs, y + 12)});
    }
    if (!ended)
        g.steps.push_back({true, CPoint(drawArea.right + xs, y), -1});
    g.labelAt = CPoint(drawArea.right + xs, y - 2);
    return g;
}

int MarkerXIn(double t, const CRect& drawArea, const CTimeWindow& w)
{
    // Written as a negated test so that a NaN width is caught along with zero and negative ones.
    if (!(w.Width() > 0.0))
        return drawArea.left;
    // A time outside the window gives an x outside the area. The clamp keeps the offset within int
    // range before the cast. With left 50, width 800 and a window of 1000 to 3000 ms, t = 1500
    // gives 250.
    const double off = drawArea.Width() * (t - w.start) / w.Width();
    return drawArea.left + int(std::clamp(off, -4.0e6, 4.0e6));
}

CPoint ScaleBarAnchor(float xPlace, float yPlace, const CRect& drawArea)
{
    const float x = float(drawArea.left) + float(drawArea.Width()) * xPlace;
    const float y = float(drawArea.top) + float(drawArea.Height()) * yPlace;
    // Casting a non-finite or huge float to int is undefined, so infinities and NaN become client
    // coordinate 0 and the rest is clamped first.
    auto toInt = [](float v) { return std::isfinite(v) ? int(std::clamp(v, -4.0e6f, 4.0e6f)) : 0; };
    return CPoint(toInt(x), toInt(y));
}

std::string HorzScaleBarText(float duration, int timeUnits)
{
    // The duration is in ms, and any unit code other than 1 or 2 is shown as ms.
    switch (timeUnits) {
    case 1: return FormatDoubleTrimmed(duration / 1000.0f) + " s";
    case 2: return FormatDoubleTrimmed(duration / 60000.0f) + " min";
    default: return FormatDoubleTrimmed(duration) + " ms";
    }
}

std::string VertScaleBarText(float amplitude, const std::string& units)
{
    return FormatDoubleTrimmed(amplitude) + " " + units;
}

CScaleBarGeometry HorzScaleBarGeometry(const cHorzScaleBar& bar, const CRect& drawArea, int x0, int x1, int timeUnits)
{
    CScaleBarGeometry g;
    const int len = x1 - x0;
    const CPoint a = ScaleBarAnchor(bar.m_XFraction, bar.m_YFraction, drawArea);
    g.from = a;
    g.to = CPoint(a.x + len, a.y);
    // The hit band reaches 2 pixels above and below the bar, whatever its thickness.
    g.hit = CRect(a.x, a.y - 2, a.x + len, a.y + 2);
    g.labelAt = CPoint(a.x, a.y - bar.m_Thickness);
    if (bar.m_ShowValue)
        g.label = HorzScaleBarText(bar.m_Duration, timeUnits);
    return g;
}

CScaleBarGeometry VertScaleBarGeometry(const cVertScaleBar& bar, const CRect& drawArea, int rowAmp, int rowZero)
{
    CScaleBarGeometry g;
    const int len = rowAmp - rowZero;   // negative for a positive amplitude: rows grow downwards
    const CPoint a = ScaleBarAnchor(bar.m_XFraction, bar.m_YFraction, drawArea);
    g.from = a;
    // With rowAmp 100 and rowZero 180, len is -80 and the bar ends 80 pixels below its anchor; the
    // label is placed level with that end.
    g.to = CPoint(a.x, a.y - len);
    g.hit = CRect(a.x - 2, a.y, a.x + 2, a.y - len);
    g.labelAt = CPoint(a.x + 2 * bar.m_Thickness, a.y - len);
    if (bar.m_ShowValue)
        g.label = VertScaleBarText(bar.m_Amplitude, bar.m_Units);
    return g;
}

std::string TraceLabelText(int trace, const std::string& label, bool showIDs, bool showLabels)
{
    // trace is zero-based and shown from 1. With both flags off the text is empty.
    if (showIDs)
        return showLabels ? StrFormat("%d: %s", trace + 1, label.c_str()) : StrFormat("%d", trace + 1);
    return showLabels ? label : std::string();
}

CPoint TraceLabelPoint(const CRect& axisRect, int axisMargin, int stack)
{
    // Stacked labels are 15 pixels apart, so stack 2 sits 30 pixels below the first.
    return CPoint(axisRect.right + 14, axisRect.top + axisMargin + 15 * stack);
}

int ScaledFontHeight(int height, double targetDpi, double screenDpi)
{
    if (!(screenDpi > 0.0) || !(targetDpi > 0.0))
        return height;
    // The sign of height survives, and truncation is towards zero: 13 from 96 to 600 dpi is 81.25
    // and becomes 81. A resolution that is not positive leaves the height unscaled.
    return int(height * (targetDpi / screenDpi));
}
