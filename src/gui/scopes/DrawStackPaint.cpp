// The scope view's drawing: frame, time labels, axis bands, guide lines, the sweeps superimposed,
// their averages (with s.d. lines), the +/- average, the highlighted sweep and the time cursors.
#include <QApplication>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "graphs/GraphPaint.h"
#include "graphs/LineRaster.h"
#include "graphs/PaintArea.h"
#include "kit/ClrButton.h"
#include "kit/DrawnRecord.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "numerics/Rounding.h"
#include "scopes/DrawStack.h"
#include "scopes/EventScopeVals.h"
#include "scopes/ScopeMeasure.h"
#include "scopes/SweepLayer.h"
#include "scopes/SweepPolylines.h"
#include "view/Skelmora.h"
#include "view/WriteVectorPlot.h"

// Lays out and paints the superimposed sweeps, and finds the drawn point nearest a given position.
// DrawSweeps calls SetVerticalAxesPositions first, because SampleX, TraceBand and TraceMapping
// turn sample numbers and values into pixels from the m_rDrawArea it sets. Raw sweeps are copied
// from a cached image where the device allows it and are otherwise drawn singly by DrawTraceLine,
// which also draws the averages and the highlight. DrawAverages must run before DrawPlusMinus and
// the highlight, which align to the first values it leaves. The hit test repeats the painting's
// rounding, so a change to the mapping belongs in DrawTraceLine, DrawSweepImage and both searches.
void CDrawStack::SetVerticalAxesPositions()
{
    // The plot: the scope's area less 70 pixels on the left (axes), 10 at the top and right and 50
    // at the bottom (time labels and edits), cut to a whole number of axis bands.
    const QRect area = m_pPlot->rect();
    m_rClient = QRect(area.left() + 1, area.top() + 1, std::max(0, area.width() - 2), std::max(0, area.height() - 2));
    // The axes' labels sit left of the axis line, 12 pixels left of the plot: the plot starts 70
    // pixels in, or further when a label needs it.
    const int axisX = std::max(58, AxisLabelWidth() + 8);
    // The 22 is the 12 pixels between axis line and plot plus 10 at the right; the 60 is 10 at the
    // top plus 50 below. Both sizes stay at least 1, so a tiny window still gives a usable
    // rectangle.
    const int w = std::max(1, m_rClient.width() - axisX - 22), h = std::max(1, m_rClient.height() - 60);
    m_rDrawArea = QRect(m_rClient.left() + axisX + 12, m_rClient.top() + 10, w, h);
    const int axes = m_pView ? m_pView->GetNumVisibleAxes() : 0;
    // The height becomes a multiple of the band height, so TraceBand's division has no remainder:
    // 500 pixels for 3 axes give bands of 166 and a height of 498. With more axes than pixels each
    // band is still 1 pixel high.
    if (axes > 0) m_rDrawArea.setHeight(std::max(1, h / axes) * axes);
    // One past the last row, as top plus height; QRect::bottom() would give one less.
    const int bottom = m_rDrawArea.top() + m_rDrawArea.height();
    // The start label ends 5 pixels right of the plot's left edge unless that would cut it; its
    // edit follows it.
    const int labelWidth = QFontMetrics(m_pPlot->font()).horizontalAdvance(tr("Start (re trig): "));
    const int startX = std::max(m_rDrawArea.left() + 15, m_rClient.left() + 2 + labelWidth + 10);
    const QPoint start(startX, bottom + 25);
    const QPoint dur(m_rDrawArea.left() + m_rDrawArea.width() / 2 + 5, bottom + 25);
    // This runs inside a paint, and moving a child widget can itself cause repainting, so the
    // edits are moved only when their place really changes.
    if (m_pStartEdit->pos() != start) m_pStartEdit->move(start);
    if (m_pDurEdit->pos() != dur) m_pDurEdit->move(dur);
}

// Spreads n samples over n - 1 equal steps, so the last one lands on left + width, one pixel
// beyond the rectangle's last column: with a width of 400 and 5 samples the step is 100 and sample
// 4 is at left + 400. The clip rectangles are one pixel wider for this reason. j may lie outside
// the sweep, as for the trigger line or a cursor, and is then extrapolated. With fewer than two
// samples everything falls on the left edge.
int CDrawStack::SampleX(int j) const
{
    const int n = m_Sweeps.NumSamples();
    const float step = n > 1 ? float(m_rDrawArea.width()) / float(n - 1) : 0.0f;
    return numerics::RoundFloatToInt(float(j) * step) + m_rDrawArea.left();
}

// Gives the rows between which trace t is scaled, margins taken off. It returns false, with top
// and bottom untouched, for a trace that is out of range or hidden, or when no axis is visible.
bool CDrawStack::TraceBand(int t, int& top, int& bottom) const
{
    if (!m_pView || t < 0 || t >= m_pView->GetNumTraces() || !m_pView->IsTraceVisible(t)) return false;
    const int axes = m_pView->GetNumVisibleAxes();
    if (axes <= 0) return false;
    const int a = m_pView->GetTraceAxis(t);
    int k = 0;
    // Hidden axes take no room, so the band number is the count of visible axes before this one.
    // With bands of 166 pixels and a margin of 5, an axis with one visible axis before it runs
    // from 171 to 327 below the plot's top.
    for (int p = 0; p < a; ++p) k += m_pView->IsAxisVisible(p) ? 1 : 0;
    const int h = m_rDrawArea.height() / axes;
    const int margin = m_pView->GetAxisMargin();
    top = m_rDrawArea.top() + k * h + margin;
    bottom = m_rDrawArea.top() + (k + 1) * h - margin;
    return true;
}

// A line through the samples of v (offset added) in trace t's band; broken where a sample is not a
// number (past the recording's end).
bool CDrawStack::TraceMapping(int t, int& top, float& max, float& scale) const
{
    // Callers compute a row as RoundFloatToInt((max - value) * scale) + top, so larger values lie
    // higher. The outputs are complete only when the result is true.
    int bottom = 0;
    if (!TraceBand(t, top, bottom)) return false;
    max = float(m_pView->GetTraceAxisMax(t));
    const float min = float(m_pView->GetTraceAxisMin(t));
    // Pixels per unit: a band of 156 rows for values from -2 to 10 gives 13, and the value 4 lies
    // 78 rows below top. An axis whose limits are equal gets scale 0, which avoids the division by
    // zero and puts each finite value on the top row.
    scale = max != min ? float(bottom - top) / (max - min) : 0.0f;
    return true;
}

// The number of samples at a sweep's start whose mean is used for aligning, at least 1. A duration
// longer than the sweep is cut to one sample less than the sweep holds: 150 wanted of 100 gives
// 99, while exactly 100 is kept. DrawSweepPass detects the cut by comparing this result with the
// uncut number.
int CDrawStack::AlignSamples() const
{
    const int n = std::max(1, m_pDoc->TimeToSample(m_AlignDur));
    return n > m_Sweeps.NumSamples() ? std::max(1, m_Sweeps.NumSamples() - 1) : n;
}

// Draws v with the pen already set on dc, offset added in the trace's own units before scaling.
// With toVector true and a vector writer present, the same points also go to the writer in the
// pen's colour. A null v or a trace without a band draws nothing.
void CDrawStack::DrawTraceLine(QPainter& dc, int t, const float* v, float offset, bool toVector) const
{
    int top = 0;
    float max = 0.0f, scale = 0.0f;
    if (!v || !TraceMapping(t, top, max, scale)) return;
    const int n = m_Sweeps.NumSamples();
    WriteVectorPlot* writer = toVector ? m_pVectorWriter : nullptr;
    const COLORREF colour = writer ? CClrButton::FromQColor(dc.pen().color()) : 0;
    QPainterPath path;
    bool open = false;
    int index = 0;   // the point's place in the writer's current line
    for (int j = 0; j < n; ++j) {
        const float value = v[j] + offset;
        if (!std::isfinite(value)) {
            // A gap ends the writer's line as well, and index restarts at 0, so each unbroken run
            // becomes a line of its own. Runs of gaps close the line only once because open is
            // already false.
            if (writer && open) writer->EndTrace();
            open = false;
            index = 0;
            continue;
        }
        // The product is rounded before top is added. The layer image and the hit test round in
        // the same order; otherwise a found point could lie a pixel away from the drawn line.
        const QPointF p(SampleX(j), numerics::RoundFloatToInt((max - value) * scale) + top);
        if (open) path.lineTo(p);
        else path.moveTo(p);
        open = true;
        // The writer gets the unrounded value, its offset and the mapping instead of the pixel, so
        // the screen's rounding is not forced on it.
        if (writer) writer->AddPoint(top, scale, max, v[j], offset, t, index++, colour);
    }
    if (n == 1 && std::isfinite(v[0] + offset)) path.lineTo(path.currentPosition());
    if (writer && open) writer->EndTrace();
    dc.drawPath(path);
}

// Four significant digits, so 0.123456 is shown as 0.1235. AxisLabelWidth measures these same
// strings, which keeps the room reserved equal to the text drawn.
QString CDrawStack::AxisLabel(int t, bool top) const
{
    return QString::number(top ? m_pView->GetTraceAxisMax(t) : m_pView->GetTraceAxisMin(t), 'g', 4);
}

// The widest label among the visible traces, in pixels. It must be measured in the font DrawAxes
// sets, since the plot's left edge is derived from it; without a view it is 0 and the minimum
// indent applies.
int CDrawStack::AxisLabelWidth() const
{
    if (!m_pView) return 0;
    const QFontMetrics fm(QApplication::font());
    int widest = 0;
    for (int t = 0; t < m_pView->GetNumTraces(); ++t)
        if (m_pView->IsTraceVisible(t))
            widest =
                std::max({widest, fm.horizontalAdvance(AxisLabel(t, true)), fm.horizontalAdvance(AxisLabel(t, false))});
    return widest;
}

void CDrawStack::DrawAxes(QPainter& dc) const
{
    if (!m_pView) return;
    dc.setFont(QApplication::font());
    const QFontMetrics fm(dc.font());
    // The same 12 pixels that the layout leaves between axis and plot. Labels end 6 pixels left of
    // this line, so a 70 pixel label, for which the layout puts the axis 78 pixels in, starts 2
    // pixels inside the client area.
    const int x = m_rDrawArea.left() - 12;
    for (int t = 0; t < m_pView->GetNumTraces(); ++t) {
        int top = 0, bottom = 0;
        // Traces that share an axis share its band, so their lines and labels are drawn over each
        // other in trace order.
        if (!TraceBand(t, top, bottom)) continue;
        dc.setPen(GraphColour(m_pDoc ? m_pDoc->GetTraceColour(t) : 0));
        dc.drawLine(x, top, x, bottom);
        dc.drawLine(x - 4, top, x, top);
        dc.drawLine(x - 4, bottom, x, bottom);
        const QString max = AxisLabel(t, true), min = AxisLabel(t, false);
        dc.drawText(x - 6 - fm.horizontalAdvance(max), top + fm.ascent() / 2, max);
        dc.drawText(x - 6 - fm.horizontalAdvance(min), bottom + fm.ascent() / 2, min);
        // Only painting to the window is recorded. The entry is added to the record that
        // DrawSweeps began earlier in the same paint.
        if (!m_bPicture) {
            // Whole when the text starts inside the window.
            SDrawnAxis& axis = CurrentDrawnRecord(m_pPlot).axes.emplace_back();
            axis.name = QStringLiteral("trace ") + QString::number(t + 1);
            axis.min = m_pView->GetTraceAxisMin(t);
            axis.max = m_pView->GetTraceAxisMax(t);
            for (const QString& s : {min, max}) axis.labels.push_back({s, DrawnTextFits(fm, s, x - 6)});
        }
    }
}

// Returns the zero-based event index of the nearest sweep, or -1. With averages shown the result
// is -1 even when a point is found, because an average belongs to no single event; the find is
// then told only through node and measure. A node left at x = -1 means that nothing was found.
int CDrawStack::FindNearestPoint(QPoint p, QPoint* node, CEventScopeVals* measure) const
{
    if (node) *node = QPoint(-1, 0);
    if (!HasSweeps()) return -1;
    if (!m_bAverage) return FindNearestSweepPoint(p, node, measure);
    // The average points as the last paint drew them.
    if (!m_Averages.valid) return -1;
    const int n = m_Sweeps.NumSamples(), traces = m_Sweeps.NumTraces();
    long long best = -1;
    int bestT = -1, bestJ = -1, bestG = -1;
    QPoint bestPt;
    for (std::size_t g = 0; g < m_Averages.groups.size(); ++g)
        for (int t = 0; t < traces; ++t) {
            // The averages are stored group by group with one cell per trace: with 3 traces, trace
            // 1 of group 2 is cell 7.
            const std::size_t c = g * std::size_t(traces) + std::size_t(t);
            int top = 0;
            float max = 0.0f, scale = 0.0f;
            // A cell without sweeps has no average to hit, and a hidden trace has no mapping.
            if (m_Averages.counts[c] == 0 || !TraceMapping(t, top, max, scale)) continue;
            const std::vector<float>& mean = m_Averages.mean[c];
            for (int j = 0; j < n; ++j) {
                if (!std::isfinite(mean[std::size_t(j)])) continue;
                const int x = SampleX(j), y = numerics::RoundFloatToInt((max - mean[std::size_t(j)]) * scale) + top;
                // Squared distances are kept in 64 bits, as far-off rows squared would overflow an
                // int.
                const long long dx = x - p.x(), dy = y - p.y(), d = dx * dx + dy * dy;
                // Among equal distances the point visited last wins.
                if (best < 0 || d <= best) {
                    best = d;
                    bestT = t, bestJ = j, bestG = int(g);
                    bestPt = QPoint(x, y);
                }
            }
        }
    if (best < 0) return -1;
    if (node) *node = bestPt;
    if (measure) {
        const std::size_t c = std::size_t(bestG) * std::size_t(traces) + std::size_t(bestT);
        // The time counts from the sweep's start, with n - 1 intervals over the sweep's duration.
        // Trace and group numbers are handed over counted from 1.
        measure->m_TimeReScope = float(bestJ * (n > 1 ? double(m_SweepDur) / double(n - 1) : 0.0));
        measure->m_TraceValue = m_Averages.mean[c][std::size_t(bestJ)];
        measure->m_TraceSD = m_Averages.sd[c][std::size_t(bestJ)];
        measure->m_TraceID = bestT + 1;
        measure->m_EventID = bestG + 1;
        measure->ShowValues();
    }
    return -1;
}

// Keeps, for each trace and sample position, the lowest and highest value among the sweeps in the
// layers, and each sweep's alignment shift. The result is rebuilt only when the sweeps, the
// alignment or the set of layered sweeps changes. It holds values and not pixels, so resizing the
// window or rescaling an axis leaves it usable.
const SHitBounds& CDrawStack::HitBounds() const
{
    const int sweeps = m_Sweeps.NumSweeps(), traces = m_Sweeps.NumTraces(), n = m_Sweeps.NumSamples();
    const bool align = m_bAlign != 0;
    const int alignN = align ? AlignSamples() : 0;
    std::vector<char> inLayers(static_cast<std::size_t>(sweeps));
    for (int k = 0; k < sweeps; ++k)
        inLayers[std::size_t(k)] = ScopeSweepInLayers(m_Sweeps, k, m_ColourMode, m_Layering, m_LayerColours) ? 1 : 0;
    if (!m_pHitBounds) m_pHitBounds = std::make_unique<SHitBounds>();
    SHitBounds& b = *m_pHitBounds;
    if (b.valid && b.generation == m_Sweeps.Generation() && b.align == align && b.alignSamples == alignN &&
        b.inLayers == inLayers)
        return b;
    // Marked invalid until the last line of the rebuild, so that a rebuild broken off halfway is
    // not taken for a finished one.
    b.valid = false;
    b.generation = m_Sweeps.Generation();
    b.align = align;
    b.alignSamples = alignN;
    b.inLayers = std::move(inLayers);
    b.shift.assign(std::size_t(sweeps) * std::size_t(traces), 0.0f);
    // Starting from plus and minus infinity leaves lo > hi wherever no sweep has a finite sample,
    // and the search skips such positions by that test.
    b.lo.assign(std::size_t(traces), std::vector<float>(std::size_t(n), INFINITY));
    b.hi.assign(std::size_t(traces), std::vector<float>(std::size_t(n), -INFINITY));
    for (int t = 0; t < traces; ++t) {
        // Aligned sweeps are drawn shifted as DrawSweepPass shifts them.
        const double ref = align ? ScopeInitialMean(m_Sweeps.Sweep(0, t), alignN) : 0.0;
        float* lo = b.lo[std::size_t(t)].data();
        float* hi = b.hi[std::size_t(t)].data();
        for (int k = 0; k < sweeps; ++k) {
            if (!b.inLayers[std::size_t(k)]) continue;
            const float* v = m_Sweeps.Sweep(k, t);
            // Brings the sweep's initial mean to that of sweep 0: with means of 5 and 2 the shift
            // is -3. Sweep 0 is the reference even when it is not in the layers itself.
            const float shift = align ? float(ref - ScopeInitialMean(v, alignN)) : 0.0f;
            b.shift[std::size_t(k) * std::size_t(traces) + std::size_t(t)] = shift;
            for (int j = 0; j < n; ++j) {
                const float value = v[j] + shift;
                if (!std::isfinite(value)) continue;
                lo[j] = std::min(lo[j], value);
                hi[j] = std::max(hi[j], value);
            }
        }
    }
    b.valid = true;
    return b;
}

// The nearest drawn sweep point: the same point as a look at every point of every sweep, trace and
// sample position would find (among equal distances the one looked at last, in trace, sweep, sample
// order), but only sample positions near enough in x are looked at, and of those only the traces whose
// values there can come near enough in y.
int CDrawStack::FindNearestSweepPoint(QPoint p, QPoint* node, CEventScopeVals* measure) const
{
    const int n = m_Sweeps.NumSamples(), traces = m_Sweeps.NumTraces(), sweeps = m_Sweeps.NumSweeps();
    const SHitBounds& bounds = HitBounds();
    struct SMapping {
        bool shown = false;
        int top = 0;
        float max = 0.0f, scale = 0.0f;
    };
    std::vector<SMapping> maps(static_cast<std::size_t>(traces));
    for (int t = 0; t < traces; ++t) {
        SMapping& m = maps[std::size_t(t)];
        m.shown = TraceMapping(t, m.top, m.max, m.scale);
    }
    // Must round exactly as DrawTraceLine does, so that the reported node lies on the drawn line.
    const auto rowOf = [](const SMapping& m, float value) {
        return numerics::RoundFloatToInt((m.max - value) * m.scale) + m.top;
    };
    long long best = -1;
    int bestT = -1, bestK = -1, bestJ = -1, bestY = 0;
    // Every point of trace t at sample position j (pixel x) that can come as near as the best so far.
    const auto look = [&](int j, int x) {
        const long long dx = x - p.x();
        for (int t = 0; t < traces; ++t) {
            const SMapping& m = maps[std::size_t(t)];
            const float lo = bounds.lo[std::size_t(t)][std::size_t(j)], hi = bounds.hi[std::size_t(t)][std::size_t(j)];
            if (!m.shown || !(lo <= hi)) continue;
            // Rows grow or fall with the value; a row out of int's range is never a candidate.
            const auto bound = [&](float value) {
                // Clamping before the rounding keeps an extreme value within int's range; the sums
                // after it are made in 64 bits.
                const float f = std::clamp((m.max - value) * m.scale, -1.0e9f, 1.0e9f);
                return (long long)numerics::RoundFloatToInt(f) + m.top;
            };
            const long long y1 = bound(lo), y2 = bound(hi);
            // The vertical distance from p to the range of rows, 0 when p lies within it. With p
            // at row 100, rows 120 to 180 and dx = 15, no point here can be nearer than 225 + 400
            // = 625, so the trace is skipped once best is below 625. An equal distance is still
            // looked at, because a tie may replace the best.
            const long long gap = std::max({0LL, std::min(y1, y2) - p.y(), p.y() - std::max(y1, y2)});
            if (best >= 0 && dx * dx + gap * gap > best) continue;
            for (int k = 0; k < sweeps; ++k) {
                if (!bounds.inLayers[std::size_t(k)]) continue;
                const float value =
                    m_Sweeps.Sweep(k, t)[j] + bounds.shift[std::size_t(k) * std::size_t(traces) + std::size_t(t)];
                if (!std::isfinite(value)) continue;
                const int y = rowOf(m, value);
                // Points above row 0 cannot be picked.
                if (y < 0) continue;
                const long long dy = y - p.y(), d = dx * dx + dy * dy;
                // Positions are visited outwards from the mouse, not in scan order, so ties are
                // settled by comparing trace, sweep and sample explicitly. The largest triple wins
                // whatever the order of visits.
                if (best < 0 || d < best || (d == best && std::tie(t, k, j) > std::tie(bestT, bestK, bestJ))) {
                    best = d;
                    bestT = t, bestK = k, bestJ = j, bestY = y;
                }
            }
        }
    };
    // Outwards from p.x on both sides (sample positions run left to right), nearer side first, while
    // the horizontal distance alone can still match the best.
    std::vector<int> xs(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) xs[std::size_t(j)] = SampleX(j);
    // The binary search relies on SampleX never falling as j grows. For positions 100, 110 and 120
    // and p at 112, right is 2 and left is 1; the left one, 2 pixels away, is looked at first.
    int right = int(std::lower_bound(xs.begin(), xs.end(), p.x()) - xs.begin()), left = right - 1;
    const auto reach = [&](int j) { return (long long)(xs[std::size_t(j)] - p.x()) * (xs[std::size_t(j)] - p.x()); };
    while (true) {
        // A side is given up once its next position is further off in x alone than the best point,
        // since positions beyond it are no nearer. Equality goes on, to let ties be compared.
        const bool canLeft = left >= 0 && (best < 0 || reach(left) <= best);
        const bool canRight = right < n && (best < 0 || reach(right) <= best);
        if (!canLeft && !canRight) break;
        if (canRight && (!canLeft || reach(right) <= reach(left))) {
            look(right, xs[std::size_t(right)]);
            ++right;
        } else {
            look(left, xs[std::size_t(left)]);
            --left;
        }
    }
    if (best < 0) return -1;
    // bestK counts the sweeps held here; EventIndex turns it into the event's index in the
    // recording's list.
    const int found = m_Sweeps.EventIndex(bestK);
    if (node) *node = QPoint(xs[std::size_t(bestJ)], bestY);
    if (measure) {
        const double timeStep = n > 1 ? double(m_SweepDur) / double(n - 1) : 0.0;
        measure->m_TimeReScope = float(bestJ * timeStep);
        // The sample's own file time (the sweep starts before its event by the pre-trigger), as the
        // 3-D view gives it.
        measure->m_AbsTime = float(ScopeSweepSampleTime(
            *m_pDoc, GetChan1(), found, ScopeSweepOffset(m_StartReTrig, m_pDoc->GetSampleInterval()), bestJ));
        // The value as recorded, without the alignment shift, although the node lies at the
        // shifted position.
        measure->m_TraceValue = m_Sweeps.Sweep(bestK, bestT)[bestJ];
        measure->m_TraceID = bestT + 1;
        measure->m_EventID = found + 1;
        measure->ShowValues();
    }
    return found;
}

// The first rule that applies wins: raw sweeps behind an average share one colour, then come
// highlighted tags, then the colour mode. Tagged sweeps therefore do not stand out while an
// average is shown over the raw ones.
QColor CDrawStack::SweepColour(int s, int t) const
{
    if (m_bAverage && m_bShowRaw) return GraphColour(m_crRawBehindAvg);
    if (m_Sweeps.Tag(s) != 0 && m_bHighlightTags) return GraphColour(m_crTagged);
    switch (m_ColourMode) {
    case 1: return GraphColour(ProgramColourMap[std::size_t(ScopeSequenceColourIndex(s, m_Sweeps.NumSweeps()))]);
    case 2: return GraphColour(m_Sweeps.Colour(s));
    default: return GraphColour(m_pDoc ? m_pDoc->GetTraceColour(t) : 0);
    }
}

// Draws the sweeps in layer order, later ones over earlier ones, and shows their number. The
// cached image is tried first; when it cannot be used, each line is drawn by the painter with the
// same offsets.
void CDrawStack::DrawSweepPass(QPainter& dc)
{
    const int nTraces = m_Sweeps.NumTraces(), n = AlignSamples();
    std::vector<double> ref(std::size_t(nTraces), 0.0);
    if (m_bAlign) {
        if (n < std::max(1, m_pDoc->TimeToSample(m_AlignDur))) {
            // Shown once: the shortened duration is written back.
            m_AlignDur = float(m_pDoc->SampleToTime(n));
            UpdateData(false);
            // A modal box runs its own event loop, which must not happen inside a paint, so it
            // waits until control is back in the main loop. Passing this as the context cancels
            // the call if the view is destroyed first.
            QTimer::singleShot(0, this, [this] {
                AfxMessageBox(tr("You are trying to average more points than the display holds. Reducing average."),
                              MB_ICONEXCLAMATION, QString(), this);
            });
        }
        // Without alignment ref stays 0 and is not used.
        for (int t = 0; t < nTraces; ++t) ref[std::size_t(t)] = ScopeInitialMean(m_Sweeps.Sweep(0, t), n);
    }
    const std::vector<int> order = ScopeLayerOrder(m_Sweeps, m_ColourMode, m_Layering, m_LayerColours);
    m_nSweepsDrawn = int(order.size());
    m_bLayerDrawn = DrawSweepLayer(dc, order, ref, n);
    if (!m_bLayerDrawn)
        for (int s : order)
            for (int t = 0; t < nTraces; ++t) {
                if (!m_pView->IsTraceVisible(t)) continue;
                const float* v = m_Sweeps.Sweep(s, t);
                const float offset = m_bAlign ? float(ref[std::size_t(t)] - ScopeInitialMean(v, n)) : 0.0f;
                // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
                dc.setPen(QPen(SweepColour(s, t), 0));
                DrawTraceLine(dc, t, v, offset);
            }
    m_pNVisible->setText(QString::number(m_nSweepsDrawn));
}

// Copies the sweeps from an image kept between paints. A paint that only moves a time cursor or
// the node marker thus redraws no sweep. It returns false, with nothing drawn on dc, when the
// caller has to draw the lines itself.
bool CDrawStack::DrawSweepLayer(QPainter& dc, const std::vector<int>& order, const std::vector<double>& ref, int alignN)
{
    // Only where the lines would land pixel for pixel on the device (see CLineRaster); a vector
    // writer needs every point.
    const int n = m_Sweeps.NumSamples(), traces = m_Sweeps.NumTraces();
    if (m_pVectorWriter || n < 2 || !CLineRaster::PainterFits(dc)) return false;
    const QPaintDevice* device = dc.paintEngine()->paintDevice();
    // The painter's translation to device coordinates. The image is kept in device coordinates,
    // while clip stays in the painter's own.
    const QPoint shift(int(dc.deviceTransform().dx()), int(dc.deviceTransform().dy()));
    const QRect clip(m_rDrawArea.left(), m_rDrawArea.top(), m_rDrawArea.width() + 1, m_rDrawArea.height() + 1);
    std::vector<SSweepMapping> mappings(static_cast<std::size_t>(traces));
    for (int t = 0; t < traces; ++t) {
        SSweepMapping& m = mappings[std::size_t(t)];
        // Hidden traces keep the default mapping and, below, colour 0, so a changed colour of a
        // hidden trace does not cause a redraw.
        m.shown = m_pView->IsTraceVisible(t) && TraceMapping(t, m.top, m.max, m.scale);
    }
    std::vector<QRgb> colours(order.size() * std::size_t(traces), 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        for (int t = 0; t < traces; ++t)
            if (mappings[std::size_t(t)].shown)
                colours[i * std::size_t(traces) + std::size_t(t)] = SweepColour(order[i], t).rgb();
    if (!m_pSweepLayer) m_pSweepLayer = std::make_unique<SSweepLayer>();
    SSweepLayer& layer = *m_pSweepLayer;
    const bool align = m_bAlign != 0;
    const QSize deviceSize(device->width(), device->height());
    // Whatever affects the image's pixels has to be compared here and stored below, or an outdated
    // image would be shown. ref needs no entry, as it follows from the sweeps' generation and the
    // number of alignment samples.
    if (!layer.valid || layer.generation != m_Sweeps.Generation() || layer.area != clip.translated(shift) ||
        layer.device != deviceSize || layer.shift != shift || layer.left != m_rDrawArea.left() ||
        layer.width != m_rDrawArea.width() || layer.order != order || layer.mappings != mappings ||
        layer.colours != colours || layer.align != align || layer.alignSamples != (align ? alignN : 0)) {
        // Stays false until the image is complete, so a failed attempt is made again at the next
        // paint.
        layer.valid = false;
        layer.generation = m_Sweeps.Generation();
        layer.area = clip.translated(shift);
        layer.device = deviceSize;
        layer.shift = shift;
        layer.left = m_rDrawArea.left();
        layer.width = m_rDrawArea.width();
        layer.order = order;
        layer.mappings = std::move(mappings);
        layer.colours = std::move(colours);
        layer.align = align;
        layer.alignSamples = align ? alignN : 0;
        if (!DrawSweepImage(layer, ref)) {
            layer.image = QImage();
            return false;
        }
        layer.valid = true;
    }
    // Target and source have the same size and differ only by the shift, so the pixels are copied
    // without scaling.
    dc.drawImage(clip, layer.image, layer.area);
    return true;
}

// The sweeps' lines stepped into a transparent image as large as the device, so that lines are cut
// where the device cuts them, in device coordinates.
bool CDrawStack::DrawSweepImage(SSweepLayer& layer, const std::vector<double>& ref) const
{
    const int n = m_Sweeps.NumSamples(), traces = m_Sweeps.NumTraces();
    // An image of the right size is used again, which spares an allocation at each redraw.
    if (layer.image.size() != layer.device) {
        layer.image = QImage(layer.device, QImage::Format_ARGB32_Premultiplied);
        if (layer.image.isNull()) return false;
    }
    // Only the lines cover anything; the background, axes and grid painted earlier show through.
    layer.image.fill(Qt::transparent);
    QPainter dc(&layer.image);
    CLineRaster lines(dc, layer.area);
    if (!lines.Active()) return false;
    std::vector<int> xs(static_cast<std::size_t>(n));
    // The horizontal positions are the same for all sweeps, so they are worked out once.
    for (int j = 0; j < n; ++j) xs[std::size_t(j)] = SampleX(j) + layer.shift.x();
    // Points whose segments the device never cuts: those within a pixel of it.
    CSweepPolylines line(QRect(QPoint(0, 0), layer.device).adjusted(-1, -1, 1, 1),
                         [&lines](const QPoint* points, int count) { lines.Polyline(points, count); });
    for (std::size_t i = 0; i < layer.order.size(); ++i)
        for (int t = 0; t < traces; ++t) {
            const SSweepMapping& m = layer.mappings[std::size_t(t)];
            if (!m.shown) continue;
            const float* v = m_Sweeps.Sweep(layer.order[i], t);
            const float offset =
                layer.align ? float(ref[std::size_t(t)] - ScopeInitialMean(v, layer.alignSamples)) : 0.0f;
            // 64 bits, because a row near int's limit plus the offset of the band would overflow.
            const long long top = (long long)m.top + layer.shift.y();
            lines.SetColour(layer.colours[i * std::size_t(traces) + std::size_t(t)]);
            // The points DrawTraceLine draws the sweep through.
            for (int j = 0; j < n; ++j) {
                const float value = v[j] + offset;
                if (!std::isfinite(value)) {
                    line.Break();
                    continue;
                }
                const long long row = numerics::RoundFloatToInt((m.max - value) * m.scale) + top;
                // The clamp to 2^30 either way lets the row fit QPoint's int and leaves room for
                // differences between rows; such points are far outside the device in any case.
                line.Add(QPoint(xs[std::size_t(j)], int(std::clamp(row, -(1LL << 30), 1LL << 30))));
            }
            // A failure gives up the whole image, and DrawSweepPass then draws all sweeps with the
            // painter, so no half-filled layer is shown.
            if (!line.End()) return false;
        }
    return true;
}

// Draws each group's mean and, if wanted, its s.d. limits, and records how many sweeps each group
// has. The first mean value of each trace is left in firstAvg for the drawing steps that follow.
void CDrawStack::DrawAverages(QPainter& dc, std::vector<float>& firstAvg)
{
    const SScopeAverages& a = Averages(false);
    const int traces = m_Sweeps.NumTraces();
    m_GroupCount.clear();
    std::vector<float> line;
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        m_GroupCount.push_back(int(a.groups[g].sweeps.size()));
        for (int t = 0; t < traces; ++t) {
            const std::size_t c = g * std::size_t(traces) + std::size_t(t);
            if (!m_pView->IsTraceVisible(t) || a.counts[c] == 0) continue;
            const std::vector<float>& mean = a.mean[c];
            const std::vector<float>& sd = a.sd[c];
            // With several groups the value of the last one drawn for this trace remains.
            firstAvg[std::size_t(t)] = mean[0];
            const QColor colour =
                m_ColourMode == 2 ? GraphColour(a.groups[g].colour) : GraphColour(m_pDoc->GetTraceColour(t));
            dc.setPen(QPen(colour, 2));
            DrawTraceLine(dc, t, mean.data(), 0.0f);
            if (!m_bShowSD) continue;
            dc.setPen(m_ColourMode == 2 ? QPen(colour, 1) : QPen(GraphColour(m_crSD), 2));
            // An undefined s.d. (a single sweep) draws no limits.
            line.resize(mean.size());
            for (int sign : {1, -1}) {
                // A mean of 5 with an s.d. of 2 and a multiplier of 1.5 gives limits at 8 and 2.
                // Where the s.d. is negative or not a number the line gets NAN, which
                // DrawTraceLine treats as a gap.
                for (std::size_t j = 0; j < mean.size(); ++j)
                    line[j] = sd[j] >= 0.0f ? mean[j] + float(sign) * sd[j] * m_SDMult : NAN;
                DrawTraceLine(dc, t, line.data(), 0.0f);
            }
        }
    }
}

// Draws each group's +/- average. Its group counts replace those DrawAverages left, and firstAvg
// is filled here only if no averages were drawn before.
void CDrawStack::DrawPlusMinus(QPainter& dc, std::vector<float>& firstAvg)
{
    const SScopeAverages& a = Averages(true);
    const int traces = m_Sweeps.NumTraces();
    m_GroupCount.clear();
    for (std::size_t g = 0; g < a.groups.size(); ++g) {
        // Integer division rounds the number down to whole pairs: 7 sweeps count as 6.
        m_GroupCount.push_back(int(a.groups[g].sweeps.size()) / 2 * 2);
        for (int t = 0; t < traces; ++t) {
            const std::size_t c = g * std::size_t(traces) + std::size_t(t);
            if (!m_pView->IsTraceVisible(t) || a.groups[g].sweeps.empty()) continue;
            const std::vector<float>& pm = a.plusMinus[c];
            if (!m_bAverage) firstAvg[std::size_t(t)] = a.mean[c][0];
            // Moves the line so that its first point meets the average's: a first mean of 3 and a
            // first +/- value of 0.5 give an offset of 2.5.
            const float offset = m_bAlignPlusMinus ? firstAvg[std::size_t(t)] - pm[0] : 0.0f;
            dc.setPen(QPen(m_ColourMode == 2 ? GraphColour(a.groups[g].colour) : GraphColour(m_crPlusMinusAvg), 2));
            DrawTraceLine(dc, t, pm.data(), offset);
        }
    }
}

// The positions mirror those of the edits in SetVerticalAxesPositions, and each label ends 10
// pixels before its edit. Changing one place means changing the other.
void CDrawStack::DrawTimeLabels(QPainter& dc)
{
    const int L = m_rDrawArea.left(), B = m_rDrawArea.top() + m_rDrawArea.height();
    dc.setPen(Qt::black);
    const QFontMetrics fm(dc.font());
    const QString startLabel = tr("Start (re trig): "), durLabel = tr("Sweep dur: ");
    // Each label ends just before its edit; a picture has no edits, so their values follow the labels.
    const QString startText = m_bPicture ? startLabel + m_pStartEdit->text() : startLabel;
    const QString durText = m_bPicture ? durLabel + m_pDurEdit->text() : durLabel;
    // Only the label's own width is measured, so in a picture the appended value runs on to the
    // right, where the edit would stand.
    dc.drawText(std::max(m_rClient.left() + 2, L + 5 - fm.horizontalAdvance(startLabel)), B + 24 + fm.ascent(),
                startText);
    dc.drawText(L + m_rDrawArea.width() / 2 - 5 - fm.horizontalAdvance(durLabel), B + 24 + fm.ascent(), durText);
}

// Paints from back to front, so the order of the steps decides what covers what: background, axes,
// grid, raw sweeps, averages, highlight, cursors, scale bars and finally the node marker. In a
// picture the window's background, the drag outline, the marker and the drawn record are left out.
void CDrawStack::DrawSweeps(QPainter& dc)
{
    SetVerticalAxesPositions();
    m_GroupCount.clear();
    if (!m_bPicture) {
        // Has to come before DrawAxes and the cursors, which add their entries to this record.
        SDrawnRecord& drawn = BeginDrawnRecord(m_pPlot);
        drawn.source = m_pDoc;
        SDrawnAxis& time = drawn.axes.emplace_back();
        time.name = QStringLiteral("time");
        time.min = m_StartReTrig;
        time.max = double(m_StartReTrig) + double(m_SweepDur);
        for (const QLineEdit* e :
             {static_cast<const QLineEdit*>(m_pStartEdit), static_cast<const QLineEdit*>(m_pDurEdit)})
            if (e && e->isVisible()) time.labels.push_back(EditLabel(e));
    }
    if (!m_bPicture) dc.fillRect(m_pPlot->rect(), QApplication::palette().color(QPalette::Button));
    dc.setPen(Qt::black);
    dc.drawRect(m_rClient.adjusted(-1, -1, 0, 0));
    if (!HasSweeps()) {
        m_pNVisible->clear();
        // With a recording but no sweeps (no events, a refused list, none selected) its axes still
        // show, so that the view reads as that recording's, empty.
        if (m_pDoc) DrawAxes(dc);
        DrawTimeLabels(dc);   // the two time edits keep their labels
        return;
    }
    const QBrush back = m_pView->GetBackBrush();
    dc.fillRect(m_rClient, back);
    dc.drawRect(m_rClient.adjusted(-1, -1, 0, 0));
    const int L = m_rDrawArea.left(), T = m_rDrawArea.top();
    const int R = L + m_rDrawArea.width(), B = T + m_rDrawArea.height();
    dc.setPen(GraphColour(0xC0C0FF));
    // One pixel outside the plot on each side, counting the extra column of the last sample, so
    // the frame does not cover the data.
    dc.drawRect(QRect(L - 1, T - 1, m_rDrawArea.width() + 2, m_rDrawArea.height() + 2));
    DrawAxes(dc);
    // The duration bracket and the labels of the two time edits.
    dc.setPen(Qt::black);
    dc.drawPolyline(QPolygon({QPoint(L, B + 20), QPoint(L, B + 10), QPoint(R, B + 10), QPoint(R, B + 20)}));
    DrawTimeLabels(dc);
    // One pixel more each way than the plot, or the last sample's column at left + width would be
    // cut off.
    dc.setClipRect(QRect(L, T, m_rDrawArea.width() + 1, m_rDrawArea.height() + 1));

    const double dt = m_pDoc->GetSampleInterval();
    const int nSamples = m_Sweeps.NumSamples();
    if (m_pView->GetViewDisplaySettings().m_bShowGrid) {
        dc.setPen(QPen(GraphColour(0xE0C0C0), 1, Qt::DotLine));
        const int axes = m_pView->GetNumVisibleAxes(), margin = m_pView->GetAxisMargin();
        const int h = axes > 0 ? m_rDrawArea.height() / axes : 0;
        // Lines at the top and bottom of each band, worked out with the same height and margin as
        // in TraceBand, so they meet the ends of the axis lines.
        for (int k = 0; k < axes; ++k) {
            dc.drawLine(L, T + k * h + margin, R, T + k * h + margin);
            dc.drawLine(L, T + k * h + h - margin, R, T + k * h + h - margin);
        }
        // The trigger lies -m_StartReTrig after the sweep's start: a start of -10 with an interval
        // of 0.1 puts it at sample 100. If the sweep starts after the trigger, the position falls
        // left of the plot and nothing is drawn.
        const int x = SampleX(numerics::RoundToInt(-m_StartReTrig / dt));
        if (x >= L && x <= R) dc.drawLine(x, B, x, T);   // the trigger time
    }
    if (m_bShowNodeGrid) {
        dc.setPen(QPen(GraphColour(0xC0C0C0), 0));
        // The first and last samples are left out, as their lines would run along the plot's
        // edges.
        for (int j = 1; j < nSamples - 1; ++j) dc.drawLine(SampleX(j), B, SampleX(j), T);
    }
    // Raw sweeps are drawn when no kind of average is shown, or behind the averages on request.
    // They come first so that the averages stay on top.
    if ((!m_bPlusMinusAvg && !m_bAverage) || m_bShowRaw) DrawSweepPass(dc);
    std::vector<float> firstAvg(std::size_t(m_Sweeps.NumTraces()), 0.0f);
    if (m_bAverage) DrawAverages(dc, firstAvg);
    if (m_bPlusMinusAvg) DrawPlusMinus(dc, firstAvg);
    // The highlighted sweep.
    if (m_HighlightSweep >= 1 && m_HighlightSweep <= m_nEvents1 && m_Sweeps.Highlight(0)) {
        // Thin over an average, which is drawn 2 pixels wide, and thick among the single-pixel raw
        // sweeps.
        dc.setPen(QPen(GraphColour(m_crHighlight), m_bAverage ? 0 : 2));
        for (int t = 0; t < m_Sweeps.NumTraces(); ++t) {
            if (!m_pView->IsTraceVisible(t)) continue;
            const float* v = m_Sweeps.Highlight(t);
            const float base = m_bAverage ? firstAvg[std::size_t(t)] : m_Sweeps.Sweep(0, t)[0];
            // When aligning, the first sample alone is brought to the base, unlike the raw sweeps,
            // which use their initial mean. The last argument keeps this line out of the vector
            // writer.
            DrawTraceLine(dc, t, v, m_bAlign ? base - v[0] : 0.0f, false);
        }
    }
    // The time cursors, snapped to whole samples.
    struct SCursor {
        int show;
        // A reference, so that the snapping below changes m_T1 and m_T2 themselves.
        float& time;
        COLORREF colour;
    } cursors[2] = {{m_bShowT1, m_T1, m_crT1}, {m_bShowT2, m_T2, m_crT2}};
    bool snapped = false;
    // -1 marks a cursor that is not drawn.
    m_CursorX[0] = m_CursorX[1] = -1;
    for (auto& c : cursors) {
        if (!c.show) continue;
        // Cursor times count from the sweep's start. With an interval of 0.25 a time of 1.1 rounds
        // to sample 4 and becomes 1.0.
        const int p = numerics::RoundToInt(c.time / dt);
        const float t = float(p * dt);
        snapped = snapped || t != c.time;
        c.time = t;
        dc.setPen(QPen(GraphColour(c.colour), 1));
        dc.drawLine(SampleX(p), T, SampleX(p), B);
        m_CursorX[&c - cursors] = SampleX(p);
        if (!m_bPicture)
            CurrentDrawnRecord(m_pPlot).lines.push_back(
                {QStringLiteral("time cursor ") + QString::number(&c - cursors + 1), true, t, QStringLiteral("time")});
    }
    // The edits are rewritten only if a shown cursor really moved to a sample, so other paints
    // leave their text alone.
    if (snapped) {
        m_pT1Edit->setText(QString::number(double(m_T1), 'f', 2));
        m_pT2Edit->setText(QString::number(double(m_T2), 'f', 2));
    }
    if (m_pView->GetViewDisplaySettings().m_bShowScaleBars) DrawScaleBars(dc);
    // The zoom band or the outline of a scale bar being dragged.
    if (!m_bPicture && (m_MouseMode == kZoomBand || m_MouseMode == kDragHorzBar || m_MouseMode == kDragVertBar)) {
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc.setBrush(Qt::NoBrush);
        // Qt draws a rectangle's outline one pixel beyond its width and height, so the reduction
        // keeps it within m_rBand.
        dc.drawRect(m_rBand.adjusted(0, 0, -1, -1));
    }
    // The nearest point under the mouse, last and unclipped (a sweep's last point is on the edge).
    dc.setClipping(false);
    if (!m_bPicture) m_NodeMarker.Draw(dc);
}
