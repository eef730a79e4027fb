#include "view/MouseHitTests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "doc/DocMarks.h"
#include "doc/EventChans.h"
#include "platform/Host.h"

bool RectHoldsPoint(const CRect& r, const CPoint& p)
{
    const int l = std::min(r.left, r.right), rt = std::max(r.left, r.right);
    const int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    return p.x >= l && p.x < rt && p.y >= t && p.y < b;
}

int TraceAtSamples(const CEnvelopeRef& env, std::int64_t s0, std::int64_t s1, const std::vector<CTraceBand>& bands)
{
    if (s1 <= s0 || env.numPoints <= 0 || env.samplesPerPoint <= 0 || !env.maxRows || !env.minRows)
        return -1;
    const std::int64_t n = env.samplesPerPoint;
    const std::int64_t spanEnd = env.firstSample + n * env.numPoints;
    const std::int64_t a = std::max(s0, env.firstSample);
    const std::int64_t b = std::min(s1, spanEnd);   // exclusive
    if (b <= a)
        return -1;
    const int i0 = int((a - env.firstSample) / n);
    const int i1 = int((b - 1 - env.firstSample) / n);
    const int traces = std::min<int>(env.numTraces, int(bands.size()));
    for (int i = i0; i <= i1; ++i) {
        for (int t = 0; t < traces; ++t) {
            const CTraceBand& band = bands[std::size_t(t)];
            if (!band.shown || !env.maxRows[t] || !env.minRows[t])
                continue;
            const float hi = env.maxRows[t][i], lo = env.minRows[t][i];
            // NaN compares false: points past the end of the data are never hit.
            if (hi >= band.lo && lo <= band.hi)
                return t;
        }
    }
    return -1;
}

int EventChanYIn(const CRect& drawArea, double displayPos)
{
    const double y = drawArea.top + drawArea.Height() * displayPos;
    if (!std::isfinite(y))
        return drawArea.top;
    return int(std::clamp(y, -1.0e9, 1.0e9));
}

namespace {

bool ChannelOnShow(const CEventChanSet& chans, int c)
{
    return chans.GetNumEvents(c) > 0 && chans.IsEventChanShown(c);
}

int ChannelLimit(int numChans)
{
    return std::clamp(numChans, 0, CEventChanSet::kNumEventChans);
}

}   // namespace

int EventChanLineAt(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y, int hitMargin)
{
    for (int c = 0; c < ChannelLimit(numChans); ++c)
        if (std::abs(y - EventChanYIn(drawArea, chans.GetEventChanDisplayPos(c))) < hitMargin && ChannelOnShow(chans, c))
            return c;
    return -1;
}

int EventChanAtRow(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y)
{
    for (int c = 0; c < ChannelLimit(numChans); ++c) {
        if (!ChannelOnShow(chans, c))
            continue;
        const int line = EventChanYIn(drawArea, chans.GetEventChanDisplayPos(c));
        if (line - 10 < y && y < line)
            return c;
    }
    return -1;
}

CEventSK* EventAt(const CEventChanSet& chans, int numChans, const CRect& drawArea, int y, int s, int& chan,
                  int& index)
{
    for (int c = 0; c < ChannelLimit(numChans); ++c) {
        if (!ChannelOnShow(chans, c))
            continue;
        const int line = EventChanYIn(drawArea, chans.GetEventChanDisplayPos(c));
        if (!(line - 10 < y && y < line))
            continue;
        const CEventChan& ch = chans.GetEventChan(c);
        for (int i = 0; i < ch.GetNumEvents(); ++i) {
            CEventSK* ev = ch.GetEvent(i);
            if (ev->GetEnd() < s)
                continue;
            if (ev->GetStart() > s)
                return nullptr;
            chan = c;
            index = i;
            return ev;
        }
    }
    return nullptr;
}

int MarkerAt(const CDocMarks& marks, const CRect& drawArea, const CTimeWindow& w, int x, int y, bool shown,
             int hitMargin)
{
    if (y < 11 || y > 19 || !shown || marks.AreMarkersLocked() || !(w.Width() > 0.0))
        return -1;
    for (int i = 0; i < marks.GetNumMarkers(); ++i) {
        const double off = drawArea.Width() * (marks.GetMarker(i)->m_Time - w.start) / w.Width();
        if (!std::isfinite(off) || std::fabs(off) > 1.0e9)
            continue;
        const int mx = int(off);
        const int dx = x - drawArea.left;
        if (mx - hitMargin < dx && dx < mx + hitMargin)
            return i;
    }
    return -1;
}

bool AnnotationAt(const CDocMarks& marks, int numTraces, const CTimeWindow& w, const CPoint& p,
                  const std::function<bool(int)>& traceVisible, const std::function<CRect(int, int)>& textRect,
                  int& trace, int& index, CPoint& grab)
{
    const int traces = std::clamp(numTraces, 0, CDocMarks::kMaxTraces);
    for (int t = 0; t < traces; ++t) {
        if (traceVisible && !traceVisible(t))
            continue;
        for (int i = 0; i < marks.GetNumTraceAnnotations(t); ++i) {
            const double time = marks.GetTraceAnnotation(t, i)->m_Time;
            if (time < w.start || time > w.end)
                continue;
            const CRect r = textRect(t, i);
            if (!RectHoldsPoint(r, p))
                continue;
            trace = t;
            index = i;
            grab = CPoint(p.x - r.left, p.y - r.bottom);
            return true;
        }
    }
    return false;
}

std::string FormatPointValues(double time, const std::string* axisLabel, double value, bool tabbed)
{
    std::string s = StrFormat(tabbed ? "t\t%.3lf" : "t = %.3lf", time);
    if (axisLabel)
        s += StrFormat(tabbed ? "\t%s\t%.3f\r\n" : ", %s = %.3f", axisLabel->c_str(), value);
    return s;
}
