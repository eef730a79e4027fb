// CTraceRenderer: the layers painted between the grid and the traces: markers, scale bars, trace
// annotations, trace labels and IDs, and the event channels with their boxes, per-event texts and
// channel labels. The geometry and texts come from view/EventLayers.h; this file only paints them.
// The scale-bar layer also leaves each bar's hit rectangle in its record for the mouse.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/ScaleBar.h"
#include "kit/ClrButton.h"
#include "platform/GdiTypes.h"
#include "view/DatumLines.h"
#include "view/EventLayers.h"
#include "view/Skelmora.h"
#include "view/TraceRenderer.h"
#include "view/VertAxis.h"

namespace {

QPoint Q(const CPoint& p)
{
    return QPoint(p.x, p.y);
}

// QPainter::drawText with a point takes the baseline, not the top. The three Text helpers differ
// only in which edge of the text p.y stands for, and here it is the baseline itself.
void TextBaselineLeft(QPainter& dc, const CPoint& p, const QString& s)
{
    dc.drawText(QPoint(p.x, p.y), s);
}

// p.y is the bottom of the text's box, so the baseline goes one descent higher: with p.y 100 and a
// descent of 3 it is drawn at 97. The painter's current font counts, so set it first.
void TextBottomLeft(QPainter& dc, const CPoint& p, const QString& s)
{
    dc.drawText(QPoint(p.x, p.y - dc.fontMetrics().descent()), s);
}

// p.y is the top of the box: with p.y 20 and an ascent of 9 the baseline lands on 29.
void TextTopLeft(QPainter& dc, const CPoint& p, const QString& s)
{
    dc.drawText(QPoint(p.x, p.y + dc.fontMetrics().ascent()), s);
}

}   // namespace

QFont AnnotationFont(const LOGFONTW& lf)
{
    QFont f;
    const std::string face = lf.FaceName();
    if (!face.empty())
        f.setFamily(QString::fromStdString(face));
    // The record's height is in pixels: the picture is drawn in the view's pixels on every device.
    const int h = ScaledFontHeight(lf.lfHeight, 1.0, 1.0);
    // Either sign of the height gives the same pixel size: -12 and 12 both give 12, and 0 falls
    // back to 13. QFont does not accept a pixel size of 0 or less, hence the lower bound of 1.
    f.setPixelSize(std::max(1, h < 0 ? -h : (h > 0 ? h : 13)));
    // Weight 0 leaves QFont's default weight; others are held to 100..900, so 950 becomes 900.
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

// ---------------------------------------------------------------------------------------------------
// Text placement

void CTraceRenderer::ReserveFixedTexts(QPainter& dc)
{
    // Starts every pass with no occupied boxes. This has to run before the layers that call
    // DrawFreeText, which look for room around what is reserved here, and before DrawTraceLabels,
    // which draws the list built here.
    m_Texts.Clear();
    const CDataDoc& doc = *m_View.GetDocument();
    const CViewDisplaySettings s = m_View.GetViewDisplaySettings();
    // Trace labels first, at their places within their own axis band (drawn in DrawTraceLabels);
    // one that would reach into the next band is left out.
    m_TraceLabels.clear();
    // With a data area fraction of practically zero no label is placed, and as the list is already
    // cleared, DrawTraceLabels then draws nothing.
    if ((s.m_bShowTraceLabels || s.m_bShowTraceIDs) && std::fabs(s.m_DataAreaFraction) >= 1e-7f) {
        // The font is set only to get its metrics on this device. The QFontMetrics object keeps
        // them after the restore, and DrawTraceLabels uses the same font, so the boxes measured
        // here fit what it paints.
        dc.save();
        dc.setFont(m_SmallFont);
        const QFontMetrics fm = dc.fontMetrics();
        dc.restore();
        std::array<int, kViewMaxTraces> stack{};
        for (int t = 0; t < std::min(m_View.GetNumTraces(), kViewMaxTraces); ++t) {
            if (!m_View.IsTraceVisible(t))
                continue;
            const int pos = m_View.GetTraceAxis(t);
            const QString text = QString::fromStdString(
                TraceLabelText(t, doc.GetTraceInfo(t), s.m_bShowTraceIDs != 0, s.m_bShowTraceLabels != 0));
            const CRect band = m_View.GetAxisRect(pos);
            // stack counts the labels per axis, so two visible traces on one axis get rows 0 and
            // 1. The count goes up even when the label finds no room, which leaves the later
            // labels on their usual rows.
            const CPoint at = TraceLabelPoint(band, m_View.GetAxisMargin(), stack[std::size_t(pos)]++);
            const CRect box(at.x, at.y, at.x + fm.horizontalAdvance(text), at.y + fm.height());
            if (const std::optional<CRect> placed = m_Texts.Place(box, CRect(band.left, band.top, band.right, band.bottom), 0))
                m_TraceLabels.push_back({t, placed->TopLeft(), text});
        }
    }
    // The cursor labels, wherever the user put them.
    CDatumLines& lines = m_View.GetDatumLines();
    // These boxes are reserved as they are, after the trace labels were placed, so they do not
    // push a trace label aside; only the texts placed later give way to them.
    if (lines.HasLines())
        for (const auto& t : lines.DrawInArea(m_View.GetDrawArea(), m_View.GetDatumHost()).texts)
            m_Texts.Reserve(t.rect);
}

// The box is measured with the painter's current font, so callers set the font first. They also
// pass the top of the box: one that knows the baseline subtracts the ascent, which is added back
// when the text is drawn.
bool CTraceRenderer::DrawFreeText(QPainter& dc, int x, int top, const QString& s)
{
    const QFontMetrics fm = dc.fontMetrics();
    const CRect wanted(x, top, x + fm.horizontalAdvance(s), top + fm.height());
    // Within the data area's columns, from the top of the view (the marker labels sit on its top edge).
    const CRect& area = m_View.GetDrawArea();
    const std::optional<CRect> at = m_Texts.Place(wanted, CRect(area.left, 0, area.right, area.bottom));
    if (!at)
        return false;
    dc.drawText(QPoint(at->left, at->top + fm.ascent()), s);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Markers

void CTraceRenderer::DrawMarkers(QPainter& dc)
{
    const CDataDoc& doc = *m_View.GetDocument();
    dc.save();
    dc.setFont(m_SmallFont);
    dc.setPen(QPen(QColor(255, 0, 255), 2));
    const CTimeWindow w = m_View.GetTimeWindow();
    for (int i = 0; i < doc.GetNumMarkers(); ++i) {
        const CMarker& m = *doc.GetMarker(i);
        // Both ends of the window count as inside, so a marker exactly on the first or last time
        // is drawn.
        if (m.m_Time < w.start || m.m_Time > w.end)
            continue;
        const int x = MarkerXIn(m.m_Time, m_View.GetDrawArea(), w) + m_xs;
        // A cross centred on row 15, whatever the data area's position: for x = 100 it spans
        // columns 95 to 105 and rows 10 to 20.
        dc.drawLine(x - 5, 15, x + 5, 15);
        dc.drawLine(x, 10, x, 20);
        // The inner save keeps the marker pen for the next cross while the label is drawn in
        // black.
        dc.save();
        dc.setPen(Qt::black);
        // Markers at one time (tags) stack their labels instead of writing one over another.
        const QString label = QString::fromStdString(m.m_Label);
        // The wanted baseline is row 20, level with the foot of the cross, and the text starts 3
        // pixels right of its arm.
        if (!label.isEmpty())
            DrawFreeText(dc, x + 8, 20 - dc.fontMetrics().ascent(), label);
        dc.restore();
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Scale bars

void CTraceRenderer::DrawScaleBars(QPainter& dc)
{
    // Not const, unlike in the other layers: painting writes each drawn bar's hit rectangle into
    // its record.
    CDataDoc& doc = *m_View.GetDocument();
    const CRect& area = m_View.GetDrawArea();
    dc.save();
    if (cHorzScaleBar* bar = doc.GetHorzScaleBar()) {
        const double start = m_View.GetStartTime();
        // The duration is handed over as two columns, that of the window's start and that of start
        // plus duration, so the bar follows the current time scale.
        const CScaleBarGeometry g = HorzScaleBarGeometry(*bar, area, m_View.TimeToX(start),
                                                         m_View.TimeToX(start + bar->m_Duration), m_View.GetTimeUnits());
        // Flat caps end the line at its end points. QPen's default square cap would add half the
        // thickness at each end, 3 pixels for a 6-pixel bar, and the bar would show too long a
        // duration.
        dc.setPen(QPen(Qt::black, std::max(1, bar->m_Thickness), Qt::SolidLine, Qt::FlatCap));
        dc.drawLine(Q(g.from), Q(g.to));
        bar->m_HitRect = g.hit;
        if (!g.label.empty()) {
            dc.setFont(AnnotationFont(bar->m_Font));
            dc.setPen(CClrButton::ToQColor(bar->m_Colour));
            TextBottomLeft(dc, g.labelAt, QString::fromStdString(g.label));
        }
    }
    if (std::fabs(m_View.GetViewDisplaySettings().m_DataAreaFraction) >= 1e-7f) {
        for (int i = 0; i < doc.GetNumVertScaleBars(); ++i) {
            cVertScaleBar& bar = *doc.GetVertScaleBar(i);
            // The trace number comes from the bar's record and need not fit the view, so it is
            // checked before it is used as an index.
            if (bar.m_Trace < 0 || bar.m_Trace >= std::min(m_View.GetNumTraces(), kViewMaxTraces) ||
                !m_View.IsTraceVisible(bar.m_Trace))
                continue;
            // The amplitude becomes two rows on the trace's own axis, those of the amplitude and
            // of zero.
            const CScaleBarGeometry g = VertScaleBarGeometry(bar, area, m_View.ValueToY(bar.m_Amplitude, bar.m_Trace),
                                                             m_View.ValueToY(0.0f, bar.m_Trace));
            // The bar takes its trace's colour, while the label below uses the colour stored with
            // the bar.
            dc.setPen(QPen(CClrButton::ToQColor(doc.GetTraceColour(bar.m_Trace)), std::max(1, bar.m_Thickness),
                           Qt::SolidLine, Qt::FlatCap));
            dc.drawLine(Q(g.from), Q(g.to));
            bar.m_HitRect = g.hit;
            if (!g.label.empty()) {
                dc.setFont(AnnotationFont(bar.m_Font));
                dc.setPen(CClrButton::ToQColor(bar.m_Colour));
                TextBaselineLeft(dc, g.labelAt, QString::fromStdString(g.label));
            }
        }
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Annotations and trace labels

void CTraceRenderer::DrawTraceAnnotations(QPainter& dc)
{
    const CDataDoc& doc = *m_View.GetDocument();
    dc.save();
    const CTimeWindow w = m_View.GetTimeWindow();
    for (int t = 0; t < std::min(m_View.GetNumTraces(), kViewMaxTraces); ++t) {
        if (!m_View.IsTraceVisible(t))
            continue;
        for (int i = 0; i < doc.GetNumTraceAnnotations(t); ++i) {
            const CAnnotation& a = *doc.GetTraceAnnotation(t, i);
            if (a.m_Time < w.start || a.m_Time > w.end)
                continue;
            CPoint at;
            m_View.TimeValueToPoint(at, float(a.m_Time), a.m_Value, t);
            dc.setFont(AnnotationFont(a.m_Font));
            dc.setPen(CClrButton::ToQColor(a.m_Colour));
            // The annotation's point is the left end of its baseline: with at.y 200 and an ascent
            // of 11 the box starts at 189 and the text is back on 200 if that row is free.
            DrawFreeText(dc, at.x + m_xs, at.y - dc.fontMetrics().ascent(), QString::fromStdString(a.m_Label));
        }
    }
    dc.restore();
}

void CTraceRenderer::DrawTraceLabels(QPainter& dc)
{
    const CDataDoc& doc = *m_View.GetDocument();
    dc.save();
    dc.setFont(m_SmallFont);
    const QFontMetrics fm = dc.fontMetrics();
    // Only labels that found room are listed, with their final top-left corners, so neither
    // visibility nor display settings are checked again.
    for (const STraceLabel& l : m_TraceLabels) {
        // On the view's background: the label stays readable over its trace.
        dc.fillRect(QRect(l.at.x, l.at.y, fm.horizontalAdvance(l.text), fm.height()), m_View.GetBackBrush());
        dc.setPen(CClrButton::ToQColor(doc.GetTraceColour(l.trace)));
        TextTopLeft(dc, l.at, l.text);
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Event channels

void CTraceRenderer::DrawEventGlyphs(QPainter& dc, const CEventChan& ch, const CEventChanGlyphs& g)
{
    const int width = std::max(1, ch.GetLineWidth());
    const QPen base(CClrButton::ToQColor(ch.GetColour()), width, Qt::SolidLine, Qt::FlatCap);
    // The steps work like a plotter's pen: each one moves cur, and those with line set also draw
    // from the previous point. The list should open with a plain move, as a line first would start
    // at (0, 0).
    QPoint cur;
    for (const CGlyphStep& s : g.steps) {
        if (s.line) {
            // A negative event number marks a line of the channel itself, in the base pen.
            // Otherwise the event's own colour applies, and a tagged event is four times as thick:
            // 8 pixels for a line width of 2.
            if (s.event < 0) {
                dc.setPen(base);
            } else {
                const CEventSK& ev = *ch.GetEvent(s.event);
                dc.setPen(QPen(CClrButton::ToQColor(ev.GetColour()), ev.GetTag() ? 4 * width : width, Qt::SolidLine,
                               Qt::FlatCap));
            }
            dc.drawLine(cur, Q(s.to));
        }
        cur = Q(s.to);
    }
}

void CTraceRenderer::DrawEventChannels(QPainter& dc)
{
    const CDataDoc& doc = *m_View.GetDocument();
    const bool chanLabels = m_View.GetViewDisplaySettings().m_bShowEventChanLabels != 0;
    dc.save();
    QFont bold = m_SmallFont;
    bold.setWeight(QFont::Bold);
    dc.setFont(bold);
    const CTimeWindow w = m_View.GetTimeWindow();
    const double si = m_View.GetSampleInterval();
    // The global channel count is held to 0..kMaxEventChans before it bounds the loop.
    const int chans = std::clamp(EventChannelNumber, 0, kMaxEventChans);
    for (int c = 0; c < chans; ++c) {
        const CEventChan& ch = *doc.GetEventChan(c);
        if (ch.GetNumEvents() == 0 || !ch.IsShown())
            continue;
        // -1 stands for no highlighted event, which is what the channels other than the
        // highlighted one get.
        const int highlight = c == m_View.GetHighlightChan() ? m_View.GetHighlightEvent() : -1;
        const CEventChanGlyphs g =
            BuildEventChanGlyphs(ch, m_View.GetEventChanY(c), m_View.GetDrawArea(), w, si, m_xs, highlight);
        // This leaves the painter with the pen of the last line drawn, so the texts below set
        // their own.
        DrawEventGlyphs(dc, ch, g);
        // Each event's text on its baseline under the event, where it belongs even when it meets
        // its neighbour's: moving it would put it under another event or in the next channel's row.
        dc.setPen(Qt::black);
        // Drawn directly and not through m_Texts, so these texts neither look for a free row nor
        // reserve one.
        for (const auto& [idx, at] : g.texts)
            dc.drawText(QPoint(at.x, at.y), QString::fromStdString(m_View.GetEventLabelText(c, idx)));
        if (chanLabels) {
            dc.setPen(CClrButton::ToQColor(ch.GetColour()));
            const QString label = QString::fromStdString(EventChanLabelText(ch, c, EventChannelNumber));
            // labelAt is the right end of the label's baseline: with x 60 and a text 45 pixels
            // wide the box is wanted from 15.
            DrawFreeText(dc, g.labelAt.x - dc.fontMetrics().horizontalAdvance(label), g.labelAt.y - dc.fontMetrics().ascent(),
                         label);
        }
    }
    dc.restore();
}
