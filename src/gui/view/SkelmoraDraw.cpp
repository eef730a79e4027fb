// CSkelmora: painting. The picture (background, time axis, slider, frame, grid, the data layers
// and the traces) goes into a cached image, rebuilt only when InvalidateView says it is out of date;
// the cursor lines and drag feedback are drawn over it at every paint. Traces come from the display
// envelope only, so a paint costs the same whatever the length of the recording.
#include <QPainter>
#include <QPolygon>
#include <cmath>
#include <vector>

#include "kit/DoubleEdit.h"
#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "numerics/Rounding.h"
#include "kit/ClrButton.h"
#include "view/Skelmora.h"
#include "view/TraceLayout.h"
#include "view/VertAxis.h"

namespace {

const QColor kFrameColour(255, 192, 192);
const QColor kGridColour(192, 192, 224);
const QColor kGapColour(192, 192, 192);
constexpr int kBig = 100000;   // extent of the rectangles that anchor texts


// A CRect's right and bottom edges lie one past its last pixel, so the conversion hands QRect a
// width and height. Building the QRect from two corner points would add a column and a row.
QRect Q(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Compares against a small tolerance because the fraction is a float that may have been computed.
// Callers use it to decide whether there is an area for traces at all.
bool IsZeroFraction(float f) { return std::fabs(f) < 1e-7f; }

// Texts anchored at a point, as the picture's text alignments place them.
void TextLeftTop(QPainter& dc, int x, int y, const QString& s) { dc.drawText(QRect(x, y, kBig, kBig), Qt::AlignLeft | Qt::AlignTop, s); }
void TextRightTop(QPainter& dc, int x, int y, const QString& s) { dc.drawText(QRect(x - kBig, y, kBig, kBig), Qt::AlignRight | Qt::AlignTop, s); }
// The rectangle runs from x - 50000 to x + 50000, so its middle, and with it the text's, falls on
// x.
void TextCentreTop(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x - kBig / 2, y, kBig, kBig), Qt::AlignHCenter | Qt::AlignTop, s);
}
void TextRightBottom(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x - kBig, y - kBig, kBig, kBig), Qt::AlignRight | Qt::AlignBottom, s);
}
// The point form of drawText puts y on the baseline and x at the left end, so the text's advance
// is subtracted to make it end at x.
void TextRightBaseline(QPainter& dc, int x, int y, const QString& s) { dc.drawText(x - dc.fontMetrics().horizontalAdvance(s), y, s); }

// Units outside 0 to 2 fall back to "ms", which keeps the table index in range. For example, units
// 1 with metric 1 gives "s/viewport", and units 7 with metric 0 gives "ms/div".
QString UnitLabel(int units, int metric)
{
    static const char* const kUnit[] = {"ms", "s", "min"};
    const int u = units >= 0 && units <= 2 ? units : 0;
    return QString::fromLatin1(kUnit[u]) + (metric == 1 ? QStringLiteral("/viewport") : QStringLiteral("/div"));
}

// One trace's path drawn with a pen that may change from segment to segment: runs of one pen are
// drawn as one polyline.
class CSegmentPath {
public:
    enum EPen { kTrace, kGrey, kNone };
    CSegmentPath(QPainter& dc, const QPen& trace, const QPen& grey) : m_dc(dc), m_Trace(trace), m_Grey(grey) {}
    // The last run is drawn only here, so the object must go out of scope while the painter is
    // still active and before the clip is changed for the next trace.
    ~CSegmentPath() { Flush(); }
    // Draws what is pending and lifts the pen. The emptied polygon makes the next LineTo start a
    // new run at this point, even if its pen is the same as before.
    void MoveTo(QPoint p)
    {
        Flush();
        m_Cur = p;
    }
    void LineTo(QPoint p, EPen pen)
    {
        // A new run starts at the end of the previous one, so the two share a vertex and leave no
        // hole. With trace segments to A and B and then a grey one to C, the polylines are
        // start-A-B and B-C. Under kNone the polygon stays empty and only the current point moves.
        if (pen != m_Pen || m_Poly.isEmpty()) {
            Flush();
            m_Pen = pen;
            if (pen != kNone) m_Poly << m_Cur;
        }
        if (pen != kNone) m_Poly << p;
        m_Cur = p;
    }
    QPoint Current() const { return m_Cur; }

private:
    void Flush()
    {
        // A run needs two points to be a line. kNone never adds points, so the pen choice below
        // has to tell only trace from grey.
        if (m_Poly.size() > 1) {
            m_dc.setPen(m_Pen == kTrace ? m_Trace : m_Grey);
            m_dc.drawPolyline(m_Poly);
        }
        m_Poly.clear();
    }
    QPainter& m_dc;
    QPen m_Trace, m_Grey;
    QPolygon m_Poly;
    QPoint m_Cur;
    EPen m_Pen = kNone;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Paint and picture

void CSkelmora::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0) return;
    // A change of size also forces a rebuild, since the cached image must match the widget pixel
    // for pixel.
    if (!m_bPictureValid || m_Picture.size() != size()) {
        m_Picture = QImage(size(), QImage::Format_RGB32);
        // This painter is destroyed at the end of the block, so painting on the image has finished
        // before the image is drawn to the widget below.
        QPainter pic(&m_Picture);
        DrawPicture(pic, false);
        m_bPictureValid = true;
    }
    QPainter dc(this);
    dc.drawImage(0, 0, m_Picture);
    DrawCursorLines(dc);
    DrawOverlay(dc);
}

// Paints straight to the given painter without using or refreshing the cached image. The drag
// overlay is left out, so drag feedback does not get into a rendered picture.
void CSkelmora::OnDraw(QPainter& dc, bool picture)
{
    DrawPicture(dc, picture);
    DrawCursorLines(dc);
}

QImage CSkelmora::RenderPicture(bool picture)
{
    // The size is kept to at least 1 by 1 because a QImage of zero size is null and cannot be
    // painted on. New pixels are uninitialised; the background fill is the first thing drawn over
    // them.
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&img);
    OnDraw(dc, picture);
    return img;
}

// Only marks the image as stale and schedules a paint, so several calls before the next paint cost
// a single rebuild.
void CSkelmora::InvalidateView()
{
    m_bPictureValid = false;
    update();
}

// Leaves the cached image valid: the next paint copies it and redraws just the cursor lines and
// the overlay.
void CSkelmora::InvalidateOverlay() { update(); }

void CSkelmora::DrawPicture(QPainter& dc, bool picture)
{
    m_ClickTrackX = -1;
    const QFont small(QStringLiteral("MS Sans Serif"), 8);
    dc.setFont(small);
    const double width = m_EndTime - m_StartTime;
    // A negative lead time shifts the content right by that time in pixels. With a lead of -2 s, a
    // 10 s window and an area 500 pixels wide, the shift is 100. The width test prevents a
    // division by zero. The slider is drawn only when the shift is 0.
    const int xs = m_VideoLeadTime < 0 && width > 0
                       ? numerics::RoundToInt(-m_VideoLeadTime * m_rDrawArea.Width() / width)
                       : 0;
    CViewPaint p{dc, xs, picture, small};
    const bool noTraces = IsZeroFraction(m_DataAreaFraction);

    DrawBackground(dc, picture);
    if (m_bShowAxes) DrawTimeAxis(dc, picture);
    if (m_bShowSlider && xs == 0) DrawSlider(dc);
    DrawExtras(dc);
    if (m_bShowAxes) DrawFrame(dc);

    // The data layers stay inside the data area.
    dc.save();
    dc.setClipRect(Q(m_rDrawArea));
    if (m_bShowGrid) DrawGrid(dc);
    if (m_bShowMarkers) DrawMarkers(p);
    if (m_bShowScaleBars) DrawScaleBars(p);
    if (m_bShowTraceAnnotations && !noTraces) DrawTraceAnnotations(p);
    if ((m_bShowTraceLabels || m_bShowTraceIDs) && !noTraces) DrawTraceLabels(p);
    if (m_bShowEvents) DrawEventChannels(p);
    // Traces come last so that they lie over the grid, markers and events. DrawTraces replaces the
    // clip for each trace and puts the data area back when it gets to its end.
    if (!noTraces) DrawTraces(p);
    dc.restore();

    // Must follow the restore, because the mark sits in the top right corner of the client area
    // and could be cut off by the data area's clip.
    if (m_bShowEvents && m_Doc.EventChans().IsAnyEventChanHidden()) DrawHiddenChannelMark(dc);
}

void CSkelmora::DrawBackground(QPainter& dc, bool)
{
    // Takes the larger of the stored client size and the widget's size, so that no part of the
    // image stays unpainted when the two differ.
    dc.fillRect(QRect(0, 0, std::max(m_ClientWidth, width()), std::max(m_ClientHeight, height())), m_BackBrush);
}

void CSkelmora::DrawFrame(QPainter& dc)
{
    const CRect& r = m_rDrawArea;
    dc.setPen(QPen(kFrameColour, 1));
    dc.setBrush(Qt::NoBrush);
    // The lines run one pixel outside the area on every side: left - 1 and top - 1, and right and
    // bottom, which are already one past the last pixel. The frame therefore covers no data.
    const QPoint frame[] = {{r.left - 1, r.top - 1}, {r.right, r.top - 1}, {r.right, r.bottom}, {r.left - 1, r.bottom},
                            {r.left - 1, r.top - 1}};
    dc.drawPolyline(frame, 5);
    dc.setPen(Qt::black);
}

void CSkelmora::DrawTimeAxis(QPainter& dc, bool picture)
{
    const CRect& r = m_rDrawArea;
    const int mid = (r.left + r.right) / 2, b = r.bottom;
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any scaling of the
    // painter.
    dc.setPen(QPen(Qt::black, picture ? 0 : 1));
    const QPoint bracket[] = {{r.left, b + 20}, {r.left, b + 10}, {r.right, b + 10}, {r.right, b + 20}};
    dc.drawPolyline(bracket, 4);
    dc.drawLine(mid, b + 20, mid, b + 10);
    if (!picture) {
        if (IsTimePerDivEditShown()) TextLeftTop(dc, mid + 15, b + 25, UnitLabel(m_TimeUnits, m_TimebaseMetric));
        return;
    }
    // A picture has no edits: their numbers are drawn as text.
    static const char* const kUnits[] = {"ms", "s", "min"};
    // With the grid on, the title gives the scale, such as "time (0.5 s/div)"; without it, only
    // the unit, as in "time (s)".
    const QString title = m_bShowGrid ? QStringLiteral("time (%1 %2)").arg(m_pTimePerDivEdit->text(),
                                                                             UnitLabel(m_TimeUnits, m_TimebaseMetric))
                                      : QStringLiteral("time (%1)").arg(QLatin1String(kUnits[std::clamp(m_TimeUnits, 0, 2)]));
    TextCentreTop(dc, mid, b + 25, title);
    TextLeftTop(dc, r.left, b + 25, m_pStartEdit->text());
    TextRightTop(dc, r.right, b + 25, m_pEndEdit->text());
    if (!IsZeroFraction(m_DataAreaFraction)) DrawPictureAxes(dc);
}

void CSkelmora::DrawPictureAxes(QPainter& dc)
{
    // The rank counts visible axes only, while p runs over all of them, so a hidden axis leaves no
    // empty band. If axes 0 and 2 are visible, they take ranks 0 and 1. DrawGrid counts in the
    // same way, which keeps its lines level with these brackets.
    int rank = 0;
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p) {
        const CVertAxis* a = m_pVertAxis[p];
        if (!a || !m_AxisVisible[p]) continue;
        const CAxisRows rows = AxisBandRows(m_rTraceArea, m_NumVisibleAxes, rank++, m_AxisMargin);
        const QPoint bracket[] = {{50, rows.bottom}, {60, rows.bottom}, {60, rows.top}, {50, rows.top}};
        dc.drawPolyline(bracket, 4);
        TextRightTop(dc, 56, rows.top, a->MaxEdit()->text());
        TextRightBottom(dc, 56, rows.bottom, a->MinEdit()->text());
        TextRightBaseline(dc, 40, (rows.top + rows.bottom) / 2, a->m_Label);
    }
}

void CSkelmora::DrawGrid(QPainter& dc)
{
    const CRect& d = m_rDrawArea;
    dc.setPen(QPen(kGridColour, 1, Qt::DotLine));
    if (!IsZeroFraction(m_DataAreaFraction)) {
        int rank = 0;
        for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p) {
            if (!m_pVertAxis[p] || !m_AxisVisible[p]) continue;
            const CAxisRows rows = AxisBandRows(m_rTraceArea, m_NumVisibleAxes, rank++, m_AxisMargin);
            dc.drawLine(m_rTraceArea.left, rows.bottom, m_rTraceArea.right - 1, rows.bottom);
            dc.drawLine(m_rTraceArea.left, rows.top, m_rTraceArea.right - 1, rows.top);
        }
    }
    for (int i = 1; i < kTimeDivisions; ++i) {
        const int x = d.left + d.Width() * i / kTimeDivisions;
        dc.drawLine(x, d.bottom - 1, x, d.top);
    }
}

void CSkelmora::DrawSlider(QPainter& dc)
{
    const CSliderThumb s = ComputeSliderThumb(m_rDrawArea, m_ClientHeight, GetTimeWindow(), m_Doc.GetDuration());
    // Painting also updates the stored thumb rectangle, so the member matches the slider as last
    // drawn.
    m_rSliderThumb = s.rect;
    dc.setPen(Qt::black);
    dc.setBrush(s.full ? QBrush(Qt::white) : QBrush(QColor(128, 128, 128)));
    // A one-pixel outline makes drawRect cover one pixel more than the given size each way, hence
    // the - 1. An empty thumb is not drawn.
    if (s.rect.Width() > 0) dc.drawRect(s.rect.left, s.rect.top, s.rect.Width() - 1, s.rect.Height() - 1);
    dc.setBrush(Qt::NoBrush);
}

void CSkelmora::DrawHiddenChannelMark(QPainter& dc)
{
    const int cx = m_ClientWidth;
    dc.setPen(Qt::black);
    dc.drawLine(cx - 2, 7, cx - 14, 7);
    dc.drawLine(cx - 7, 1, cx - 7, 14);
}

// A time per division means something only with the grid shown; a time per viewport (metric 1)
// needs no grid.
bool CSkelmora::IsTimePerDivEditShown() const { return m_bShowAxes && (m_bShowGrid || m_TimebaseMetric == 1); }

// ---------------------------------------------------------------------------------------------------
// Traces

void CSkelmora::DrawTraces(CViewPaint& paint)
{
    QPainter& dc = paint.dc;
    const double span = m_DatEndTime - m_DatStartTime;
    // Written as a negated comparison so that a NaN span is refused along with zero and negative
    // ones.
    if (!(span > 0)) return;
    const double d = span / kEnvelopePoints;
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    const int dotSize = m_Doc.GetDotSize();
    // Dot sizes 1, 2 and 3 give radii of 2, 4 and 6 pixels. Any other size gives 0, which means
    // single pixels below.
    const int r = dotSize == 1 ? 2 : dotSize == 2 ? 4 : dotSize == 3 ? 6 : 0;
    const bool showGaps = m_Doc.GetShowGaps() != 0;

    // Gap-aware when the document has gaps and some point of some trace is invalid.
    bool gapAware = false;
    // The scan stops at the first invalid point found. If there is none, the validity arrays are
    // ignored and each point counts as valid.
    if (m_Doc.HasGaps())
        for (int t = 0; t < n && !gapAware; ++t)
            if (const bool* v = m_pEnvValid[t].get())
                gapAware = std::find(v, v + kEnvelopePoints, false) != v + kEnvelopePoints;

    // The points of the window, one beyond each edge, and their columns (the same for every trace).
    int first = kEnvelopePoints, last = -1;
    std::vector<int> xcol(kEnvelopePoints);
    for (int i = 0; i < kEnvelopePoints; ++i) {
        const double ti = m_DatStartTime + i * d;
        // Keeping a point outside each edge lets the line run right up to the edge, where the clip
        // cuts it. With a spacing of 0.5 s and a start at 10 s, points from 9.5 s on are kept.
        // Times rise with i, so the loop can stop at the first one past the end.
        if (ti < m_StartTime - d) continue;
        if (ti > m_EndTime + d) break;
        first = std::min(first, i);
        last = i;
        xcol[i] = TimeToX(ti) + paint.xs;
    }
    if (last < first) return;
    const int xEnd = TimeToX(m_EndTime) + paint.xs;
    const QRect area = Q(m_rDrawArea);
    const QPen greyPen(kGapColour, 1);

    for (int t = 0; t < n; ++t) {
        const CVertAxis* a = GetAxis(m_TraceAxis[t]);
        if (!a || !IsTraceVisible(t) || !m_pEnvMax[t]) continue;
        const float* emax = m_pEnvMax[t].get();
        const float* emin = m_pEnvMin[t].get();
        const bool* valid = gapAware ? m_pEnvValid[t].get() : nullptr;
        const CRect R = GetAxisRect(m_TraceAxis[t]);
        const CAxisRows rows = AxisRowsOf(R.top, R.bottom, m_AxisMargin);
        const double amax = a->m_Max, amin = a->m_Min;
        auto y = [&](double v) { return ValueToRow(v, rows, amax, amin); };

        // Clip: the axis band (between the limit rows with "Clip with axes gap", else the axis
        // window), or the data area.
        QRect clip = area;
        if (m_Doc.GetTraceClip(t)) {
            const int top = m_Doc.GetClipWithAxesGap() == 1 ? y(amax) : R.top;
            const int bottom = m_Doc.GetClipWithAxesGap() == 1 ? y(amin) : R.bottom;
            // The + 1 includes the bottom row: rows 100 to 199 make a height of 100. Intersecting
            // with the data area is necessary because setClipRect replaces the current clip
            // instead of narrowing it.
            clip = area.intersected(QRect(area.left(), top, area.width(), bottom - top + 1));
        }
        dc.setClipRect(clip);

        const QColor colour = CClrButton::ToQColor(m_Doc.GetTraceColour(t));
        const int lineWidth = std::clamp(m_Doc.GetTraceLineWidth(t), 1, 4);
        const bool dots = m_Doc.GetTraceLineMode(t) == 0;
        const QPen tracePen(colour, lineWidth);
        const int y0 = y(0.0);

        if (!dots) {
            CSegmentPath path(dc, tracePen, greyPen);
            bool drawn = false, prevValid = true;
            for (int i = first; i <= last; ++i) {
                const int x = xcol[i];
                if (std::isnan(emax[i]) || std::isnan(emin[i])) {
                    // The end of the data: the trace ends; a grey line at zero runs on to the end.
                    if (showGaps) {
                        // Starts from the last point drawn, or from the zero row if the trace has
                        // no point yet, then drops to zero and runs to the window's end.
                        const QPoint from = drawn ? path.Current() : QPoint(x, y0);
                        path.MoveTo(from);
                        path.LineTo(QPoint(from.x(), y0), CSegmentPath::kGrey);
                        path.LineTo(QPoint(xEnd, y0), CSegmentPath::kGrey);
                    }
                    break;
                }
                const bool ok = !valid || valid[i];
                const auto pen = [&](bool isTrace) {
                    return isTrace ? CSegmentPath::kTrace : showGaps ? CSegmentPath::kGrey : CSegmentPath::kNone;
                };
                // Each column is a vertical stroke from its maximum to its minimum, joined to the
                // next column's maximum.
                const QPoint top(x, y(emax[i])), bottom(x, y(emin[i]));
                if (!drawn) {
                    path.MoveTo(top);
                    drawn = true;
                } else {
                    // The joining segment counts as trace only if both its ends are valid. For
                    // points valid, invalid, valid, both joins and the middle stroke are grey, or
                    // left out when gaps are not shown.
                    path.LineTo(top, pen(ok && prevValid));
                }
                path.LineTo(bottom, pen(ok));
                prevValid = ok;
            }
        } else {
            QPolygon pixels, greyPixels;
            const QBrush traceBrush(colour);
            const QPen dotPen(colour, valid ? lineWidth : 0);
            for (int i = first; i <= last; ++i) {
                const int x = xcol[i];
                if (std::isnan(emax[i]) || std::isnan(emin[i])) {
                    if (showGaps) {
                        dc.setPen(greyPen);
                        dc.drawLine(x, y0, xEnd, y0);
                    }
                    break;
                }
                const bool ok = !valid || valid[i];
                if (!ok && !showGaps) continue;
                // Both extremes get a dot, so a column shows its range without a line between
                // them.
                for (const float v : {emax[i], emin[i]}) {
                    const int yv = y(v);
                    if (r == 0) {
                        (ok ? pixels : greyPixels) << QPoint(x, yv);
                    } else {
                        dc.setPen(ok ? dotPen : greyPen);
                        dc.setBrush(ok ? traceBrush : QBrush(kGapColour));
                        dc.drawEllipse(QRect(x - r, yv - r, 2 * r, 2 * r));
                    }
                }
            }
            // Single pixels are collected and drawn in one call per colour. The grey ones follow,
            // so they win where both fall on the same pixel.
            if (!pixels.isEmpty()) {
                dc.setPen(QPen(colour, 1));
                dc.drawPoints(pixels);
            }
            if (!greyPixels.isEmpty()) {
                dc.setPen(greyPen);
                dc.drawPoints(greyPixels);
            }
            dc.setBrush(Qt::NoBrush);
        }
    }
    dc.setClipRect(area);
    dc.setPen(Qt::black);
    dc.setBrush(Qt::NoBrush);
}
