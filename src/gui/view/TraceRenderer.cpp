// CTraceRenderer: the picture steps (background, time axis, slider, frame, grid, the hand-off to the
// data layers, the traces, the hidden-channel mark) and the cursor lines. Traces come from the
// display envelope only, so a paint costs the same whatever the length of the recording.
#include "view/TraceRenderer.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "kit/ClrButton.h"
#include "kit/DoubleEdit.h"
#include "numerics/Rounding.h"
#include "view/DatumLines.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/TraceLayout.h"
#include "view/VertAxis.h"

namespace {

const QColor kFrameColour(255, 192, 192);
const QColor kGridColour(192, 192, 224);
const QColor kGapColour(192, 192, 192);
constexpr int kBig = 100000;   // extent of the rectangles that anchor texts

QRect Q(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

bool ZeroDataArea(float f) { return std::fabs(f) < 1e-7f; }

// Texts anchored at a point, as the picture's text alignments place them.
void TextLeftTop(QPainter& dc, int x, int y, const QString& s) { dc.drawText(QRect(x, y, kBig, kBig), Qt::AlignLeft | Qt::AlignTop, s); }
void TextRightTop(QPainter& dc, int x, int y, const QString& s) { dc.drawText(QRect(x - kBig, y, kBig, kBig), Qt::AlignRight | Qt::AlignTop, s); }
void TextCentreTop(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x - kBig / 2, y, kBig, kBig), Qt::AlignHCenter | Qt::AlignTop, s);
}
void TextRightBottom(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x - kBig, y - kBig, kBig, kBig), Qt::AlignRight | Qt::AlignBottom, s);
}
void TextRightBaseline(QPainter& dc, int x, int y, const QString& s) { dc.drawText(x - dc.fontMetrics().horizontalAdvance(s), y, s); }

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
    ~CSegmentPath() { Flush(); }
    void MoveTo(QPoint p)
    {
        Flush();
        m_Cur = p;
    }
    void LineTo(QPoint p, EPen pen)
    {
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
// The picture

CTraceRenderer::CTraceRenderer(CSkelmora& view) : m_View(view) {}

QSize CTraceRenderer::SourceSize() const { return QSize(std::max(1, m_View.width()), std::max(1, m_View.height())); }

QFont CTraceRenderer::ViewFont(const QString& family, int points) const
{
    QFont f(family, points);
    if (m_FontScale != 1.0) f.setPointSizeF(points * m_FontScale);
    return f;
}

void CTraceRenderer::RenderTo(QPainter& dc, const QRect& target, const SRenderOptions& options)
{
    const QSize source = SourceSize();
    dc.save();
    dc.translate(target.topLeft());
    if (target.size() != source)
        dc.scale(double(target.width()) / source.width(), double(target.height()) / source.height());
    // Point sizes resolve at the device's resolution: scaled back to the view's, a text covers as
    // many view pixels as it does on the screen.
    const QPaintDevice* device = dc.device();
    const int deviceDpi = device ? device->logicalDpiY() : 0;
    m_FontScale = deviceDpi > 0 ? double(m_View.logicalDpiY()) / deviceDpi : 1.0;
    m_SliderThumb.reset();
    DrawPicture(dc, options.picture);
    if (options.cursorLines) DrawCursorLines(dc);
    dc.restore();
}

void CTraceRenderer::DrawPicture(QPainter& dc, bool picture)
{
    const CViewDisplaySettings s = m_View.GetViewDisplaySettings();
    const CRect& area = m_View.GetDrawArea();
    m_SmallFont = ViewFont(QStringLiteral("MS Sans Serif"), 8);
    dc.setFont(m_SmallFont);
    const double width = m_View.GetEndTime() - m_View.GetStartTime();
    const double lead = m_View.GetVideoLeadTime();
    m_xs = lead < 0 && width > 0 ? numerics::RoundToInt(-lead * area.Width() / width) : 0;
    const bool noTraces = ZeroDataArea(s.m_DataAreaFraction);

    DrawBackground(dc);
    if (s.m_bShowAxes) DrawTimeAxis(dc, picture);
    if (s.m_bShowSlider && m_xs == 0 && !picture) DrawSlider(dc);   // a picture has no scroll bar
    m_View.DrawExtras(dc);
    if (s.m_bShowAxes) DrawFrame(dc);

    // The data layers stay inside the data area; their texts never lie on one another.
    ReserveFixedTexts(dc);
    dc.save();
    dc.setClipRect(Q(area), Qt::IntersectClip);
    if (s.m_bShowGrid) DrawGrid(dc);
    if (s.m_bShowMarkers) DrawMarkers(dc);
    if (s.m_bShowScaleBars) DrawScaleBars(dc);
    if (s.m_bShowTraceAnnotations && !noTraces) DrawTraceAnnotations(dc);
    if (s.m_bShowEvents) DrawEventChannels(dc);
    if (!noTraces && m_View.DrawsStoredTraces()) DrawTraces(dc);
    // The trace labels over the traces, so that a trace filling its band does not hide them.
    if ((s.m_bShowTraceLabels || s.m_bShowTraceIDs) && !noTraces) DrawTraceLabels(dc);
    dc.restore();

    if (s.m_bShowEvents && m_View.GetDocument()->EventChans().IsAnyEventChanHidden()) DrawHiddenChannelMark(dc);
}

void CTraceRenderer::DrawBackground(QPainter& dc)
{
    dc.fillRect(QRect(0, 0, std::max(m_View.GetClientWidth(), m_View.width()),
                      std::max(m_View.GetClientHeight(), m_View.height())),
                m_View.GetBackBrush());
}

void CTraceRenderer::DrawFrame(QPainter& dc)
{
    const CRect& r = m_View.GetDrawArea();
    dc.setPen(QPen(kFrameColour, 1));
    dc.setBrush(Qt::NoBrush);
    const QPoint frame[] = {{r.left - 1, r.top - 1}, {r.right, r.top - 1}, {r.right, r.bottom}, {r.left - 1, r.bottom},
                            {r.left - 1, r.top - 1}};
    dc.drawPolyline(frame, 5);
    dc.setPen(Qt::black);
}

void CTraceRenderer::DrawTimeAxis(QPainter& dc, bool picture)
{
    const CRect& r = m_View.GetDrawArea();
    const int units = m_View.GetTimeUnits(), metric = m_View.GetTimebaseMetric();
    const int mid = (r.left + r.right) / 2, b = r.bottom;
    dc.setPen(QPen(Qt::black, picture ? 0 : 1));
    const QPoint bracket[] = {{r.left, b + 20}, {r.left, b + 10}, {r.right, b + 10}, {r.right, b + 20}};
    dc.drawPolyline(bracket, 4);
    dc.drawLine(mid, b + 20, mid, b + 10);
    if (!picture) {
        // The unit just right of its box and level with it, whatever the box's width and wherever
        // the axis bands leave the bottom of the data area.
        if (m_View.IsTimePerDivEditShown()) {
            const QRect box = m_View.GetTimePerDivEdit()->geometry();
            TextLeftTop(dc, box.right() + 5, box.top() + (box.height() - dc.fontMetrics().height()) / 2,
                        UnitLabel(units, metric));
        }
        return;
    }
    // A picture has no edits: their numbers are drawn as text.
    static const char* const kUnits[] = {"ms", "s", "min"};
    const CViewDisplaySettings s = m_View.GetViewDisplaySettings();
    const QString title = s.m_bShowGrid ? QStringLiteral("time (%1 %2)").arg(m_View.GetTimePerDivEdit()->text(),
                                                                               UnitLabel(units, metric))
                                        : QStringLiteral("time (%1)").arg(QLatin1String(kUnits[std::clamp(units, 0, 2)]));
    TextCentreTop(dc, mid, b + 25, title);
    TextLeftTop(dc, r.left, b + 25, m_View.GetStartEdit()->text());
    TextRightTop(dc, r.right, b + 25, m_View.GetEndEdit()->text());
    if (!ZeroDataArea(s.m_DataAreaFraction)) DrawPictureAxes(dc);
}

void CTraceRenderer::DrawPictureAxes(QPainter& dc)
{
    int rank = 0;
    for (int p = 0; p < std::min(m_View.GetNumTraces(), kViewMaxTraces); ++p) {
        const CVertAxis* a = m_View.GetAxis(p);
        if (!a || !m_View.IsAxisVisible(p)) continue;
        const CAxisRows rows =
            AxisBandRows(m_View.GetTraceArea(), m_View.GetNumVisibleAxes(), rank++, m_View.GetAxisMargin());
        const int w = m_View.GetAxisColumnWidth();   // 60 unless wider limits need more
        const QPoint bracket[] = {{w - 10, rows.bottom}, {w, rows.bottom}, {w, rows.top}, {w - 10, rows.top}};
        dc.drawPolyline(bracket, 4);
        // Short bands: the limits while both fit, the label only where nothing else lies.
        const int fh = dc.fontMetrics().height(), band = rows.bottom - rows.top;
        const bool limits = band >= 2 * fh;
        if (limits) {
            TextRightTop(dc, w - 4, rows.top, a->MaxEdit()->text());
            TextRightBottom(dc, w - 4, rows.bottom, a->MinEdit()->text());
        }
        if (!limits || band >= 3 * fh) TextRightBaseline(dc, w - 20, (rows.top + rows.bottom) / 2, a->m_Label);
    }
}

void CTraceRenderer::DrawGrid(QPainter& dc)
{
    const CRect& d = m_View.GetDrawArea();
    const CRect& traces = m_View.GetTraceArea();
    dc.setPen(QPen(kGridColour, 1, Qt::DotLine));
    if (!ZeroDataArea(m_View.GetViewDisplaySettings().m_DataAreaFraction)) {
        int rank = 0;
        for (int p = 0; p < std::min(m_View.GetNumTraces(), kViewMaxTraces); ++p) {
            if (!m_View.GetAxis(p) || !m_View.IsAxisVisible(p)) continue;
            const CAxisRows rows = AxisBandRows(traces, m_View.GetNumVisibleAxes(), rank++, m_View.GetAxisMargin());
            dc.drawLine(traces.left, rows.bottom, traces.right - 1, rows.bottom);
            dc.drawLine(traces.left, rows.top, traces.right - 1, rows.top);
        }
    }
    for (int i = 1; i < kTimeDivisions; ++i) {
        const int x = d.left + d.Width() * i / kTimeDivisions;
        dc.drawLine(x, d.bottom - 1, x, d.top);
    }
}

void CTraceRenderer::DrawSlider(QPainter& dc)
{
    const CSliderThumb s = ComputeSliderThumb(m_View.GetDrawArea(), m_View.GetClientHeight(), m_View.GetTimeWindow(),
                                              m_View.GetSliderSpan());
    m_SliderThumb = s.rect;
    dc.setPen(Qt::black);
    dc.setBrush(s.full ? QBrush(Qt::white) : QBrush(QColor(128, 128, 128)));
    if (s.rect.Width() > 0) dc.drawRect(s.rect.left, s.rect.top, s.rect.Width() - 1, s.rect.Height() - 1);
    dc.setBrush(Qt::NoBrush);
}

void CTraceRenderer::DrawHiddenChannelMark(QPainter& dc)
{
    const int cx = m_View.GetClientWidth();
    dc.setPen(Qt::black);
    dc.drawLine(cx - 2, 7, cx - 14, 7);
    dc.drawLine(cx - 7, 1, cx - 7, 14);
}

// ---------------------------------------------------------------------------------------------------
// Traces

bool CTraceRenderer::GapAware() const
{
    // Gap-aware when the document has gaps and some point of some trace is invalid.
    const CSkelmora& v = m_View;
    if (!v.GetDocument()->HasGaps())
        return false;
    const int n = std::min(v.GetNumTraces(), kViewMaxTraces);
    for (int t = 0; t < n; ++t)
        if (const bool* valid = v.GetEnvValid(t))
            if (std::find(valid, valid + kEnvelopePoints, false) != valid + kEnvelopePoints)
                return true;
    return false;
}

CTraceRenderer::SColumns CTraceRenderer::Columns(const std::function<int(double)>& timeToX) const
{
    // The points of the window, one beyond each edge, and their columns (the same for every trace).
    const CSkelmora& v = m_View;
    SColumns c;
    const double datStart = v.GetDatStartTime();
    const double span = v.GetDatEndTime() - datStart;
    if (!(span > 0)) return c;
    const double d = span / kEnvelopePoints;
    c.xcol.resize(kEnvelopePoints);
    for (int i = 0; i < kEnvelopePoints; ++i) {
        const double ti = datStart + i * d;
        if (ti < v.GetStartTime() - d) continue;
        if (ti > v.GetEndTime() + d) break;
        c.first = std::min(c.first, i);
        c.last = i;
        c.xcol[i] = timeToX(ti);
    }
    c.xEnd = timeToX(v.GetEndTime());
    return c;
}

void CTraceRenderer::DrawTraces(QPainter& dc)
{
    const CSkelmora& v = m_View;
    const CDataDoc& doc = *v.GetDocument();
    const SColumns cols = Columns([&](double t) { return v.TimeToX(t) + m_xs; });
    if (cols.last < cols.first) return;
    const bool gapAware = GapAware();
    const int n = std::min(v.GetNumTraces(), kViewMaxTraces);
    const QRect area = Q(v.GetDrawArea());

    for (int t = 0; t < n; ++t) {
        const CVertAxis* a = v.GetAxis(v.GetTraceAxis(t));
        if (!a || !v.IsTraceVisible(t) || !v.GetEnvMax(t)) continue;
        const CRect R = v.GetAxisRect(v.GetTraceAxis(t));
        const CAxisRows rows = AxisRowsOf(R.top, R.bottom, v.GetAxisMargin());
        const double amax = a->m_Max, amin = a->m_Min;
        auto y = [&](double value) { return ValueToRow(value, rows, amax, amin); };

        // Clip: every trace stays in its own panel, the band of its axis window, so that a large
        // gain never draws over a neighbour's trace; with the trace's "Clip" set, within the rows
        // of the axis limits when "Clip with axes gap" is on.
        QRect clip = area.intersected(QRect(area.left(), R.top, area.width(), R.Height()));
        if (doc.GetTraceClip(t) && doc.GetClipWithAxesGap() == 1) {
            const int top = y(amax), bottom = y(amin);
            clip = area.intersected(QRect(area.left(), top, area.width(), bottom - top + 1));
        }
        dc.save();
        dc.setClipRect(clip, Qt::IntersectClip);
        DrawTraceLine(dc, t, cols, gapAware, y);
        dc.restore();
    }
    dc.setPen(Qt::black);
    dc.setBrush(Qt::NoBrush);
}

void CTraceRenderer::DrawTraceInCell(QPainter& dc, int t, const QRect& cell)
{
    const CSkelmora& v = m_View;
    if (!v.GetEnvMax(t)) return;   // also a trace beyond the view's
    const CVertAxis* a = v.GetAxis(v.GetTraceAxis(t));
    const double span = v.GetEndTime() - v.GetStartTime();
    if (!a || !(span > 0) || cell.width() < 2 || cell.height() < 2) return;
    const SColumns cols = Columns([&](double ti) {
        return cell.left() + numerics::RoundToInt((ti - v.GetStartTime()) / span * (cell.width() - 1));
    });
    if (cols.last < cols.first) return;
    const CAxisRows rows = AxisRowsOf(cell.top(), cell.bottom(), 0);
    const double amax = a->m_Max, amin = a->m_Min;
    dc.save();
    dc.setClipRect(cell, Qt::IntersectClip);
    DrawTraceLine(dc, t, cols, GapAware(), [&](double value) { return ValueToRow(value, rows, amax, amin); });
    dc.restore();
}

void CTraceRenderer::DrawTraceLine(QPainter& dc, int t, const SColumns& cols, bool gapAware,
                                   const std::function<int(double)>& y)
{
    const CDataDoc& doc = *m_View.GetDocument();
    const int dotSize = doc.GetDotSize();
    const int r = dotSize == 1 ? 2 : dotSize == 2 ? 4 : dotSize == 3 ? 6 : 0;
    const bool showGaps = doc.GetShowGaps() != 0;
    const QPen greyPen(kGapColour, 1);
    const float* emax = m_View.GetEnvMax(t);
    const float* emin = m_View.GetEnvMin(t);
    const bool* valid = gapAware ? m_View.GetEnvValid(t) : nullptr;
    const int first = cols.first, last = cols.last, xEnd = cols.xEnd;
    const std::vector<int>& xcol = cols.xcol;
    // While a new window's samples are read (a message of the read may be up), the envelope is still
    // the last window's: the new window is drawn unread.
    const bool unread = m_View.IsLoadingEnvelope();

    const QColor colour = CClrButton::ToQColor(doc.GetTraceColour(t));
    const int lineWidth = std::clamp(doc.GetTraceLineWidth(t), 1, 4);
    const bool dots = doc.GetTraceLineMode(t) == 0;
    const QPen tracePen(colour, lineWidth);
    const int y0 = y(0.0);
    if (!dots) {
        CSegmentPath path(dc, tracePen, greyPen);
        bool drawn = false, prevValid = true;
        for (int i = first; i <= last; ++i) {
            const int x = xcol[i];
            if (unread || std::isnan(emax[i]) || std::isnan(emin[i])) {
                // The end of the data: the trace ends; a grey line at zero runs on to the end.
                if (showGaps) {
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
            const QPoint top(x, y(emax[i])), bottom(x, y(emin[i]));
            if (!drawn) {
                path.MoveTo(top);
                drawn = true;
            } else {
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
            if (unread || std::isnan(emax[i]) || std::isnan(emin[i])) {
                if (showGaps) {
                    dc.setPen(greyPen);
                    dc.drawLine(x, y0, xEnd, y0);
                }
                break;
            }
            const bool ok = !valid || valid[i];
            if (!ok && !showGaps) continue;
            for (const float value : {emax[i], emin[i]}) {
                const int yv = y(value);
                if (r == 0) {
                    (ok ? pixels : greyPixels) << QPoint(x, yv);
                } else {
                    dc.setPen(ok ? dotPen : greyPen);
                    dc.setBrush(ok ? traceBrush : QBrush(kGapColour));
                    dc.drawEllipse(QRect(x - r, yv - r, 2 * r, 2 * r));
                }
            }
        }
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

// ---------------------------------------------------------------------------------------------------
// Cursor lines

void CTraceRenderer::DrawCursorLines(QPainter& dc)
{
    CDatumLines& lines = m_View.GetDatumLines();
    // Every paint gives the lines the data area, also while there are none: the labels of the next
    // line added are laid out in it.
    lines.SetArea(m_View.GetDrawArea());
    if (!lines.HasLines()) return;
    const CDatumLines::cDrawing d = lines.DrawInArea(m_View.GetDrawArea(), m_View.GetDatumHost());
    dc.save();
    dc.setPen(QPen(Qt::black, 1));
    for (int x : d.vertX) dc.drawLine(x, d.area.top, x, d.area.bottom);
    for (int y : d.horzY) dc.drawLine(d.area.left, y, d.area.right, y);
    QFont font = DatumLabelFont();
    if (m_FontScale != 1.0) font.setPointSizeF(font.pointSizeF() * m_FontScale);
    dc.setFont(font);
    const int ascent = QFontMetrics(font, dc.device()).ascent();
    for (const auto& t : d.texts) dc.drawText(QPoint(t.rect.left, t.rect.top + ascent), QString::fromStdString(t.text));
    dc.restore();
}
