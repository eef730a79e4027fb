// CSkelmora: the layers painted between the grid and the traces: markers, scale bars, trace
// annotations, trace labels and IDs, and the event channels with their boxes, per-event texts and
// channel labels. The geometry and texts come from view/EventLayers.h; this file only paints them.
// The scale-bar layer also leaves each bar's hit rectangle in its record for the mouse.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <array>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/ScaleBar.h"
#include "kit/ClrButton.h"
#include "platform/GdiTypes.h"
#include "view/EventLayers.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

namespace {


QPoint Q(const CPoint& p)
{
    return QPoint(p.x, p.y);
}

// A font made from a stored font record; heightScale scales its height to another target.
QFont FontOf(const LOGFONTW& lf, double heightScale = 1.0)
{
    QFont f;
    const std::string face = lf.FaceName();
    if (!face.empty())
        f.setFamily(QString::fromStdString(face));
    const int h = ScaledFontHeight(lf.lfHeight, heightScale, 1.0);
    f.setPixelSize(std::max(1, h < 0 ? -h : (h > 0 ? h : 13)));
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

// Vertical resolution of the target over the screen's: an annotation keeps its physical size.
double TargetScale(QPainter& dc)
{
    const QPaintDevice* dev = dc.device();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double screenDpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dev && screenDpi > 0 ? dev->logicalDpiY() / screenDpi : 1.0;
}

void TextBaselineLeft(QPainter& dc, const CPoint& p, const QString& s)
{
    dc.drawText(QPoint(p.x, p.y), s);
}

void TextBottomLeft(QPainter& dc, const CPoint& p, const QString& s)
{
    dc.drawText(QPoint(p.x, p.y - dc.fontMetrics().descent()), s);
}

void TextTopLeft(QPainter& dc, const CPoint& p, const QString& s)
{
    dc.drawText(QPoint(p.x, p.y + dc.fontMetrics().ascent()), s);
}

void TextBaselineRight(QPainter& dc, const CPoint& p, const QString& s)
{
    dc.drawText(QPoint(p.x - dc.fontMetrics().horizontalAdvance(s), p.y), s);
}

}   // namespace

// ---------------------------------------------------------------------------------------------------
// Markers

void CSkelmora::DrawMarkers(CViewPaint& p)
{
    QPainter& dc = p.dc;
    dc.save();
    dc.setFont(p.smallFont);
    dc.setPen(QPen(QColor(255, 0, 255), 2));
    const CTimeWindow w = GetTimeWindow();
    for (int i = 0; i < m_Doc.GetNumMarkers(); ++i) {
        const CMarker& m = *m_Doc.GetMarker(i);
        if (m.m_Time < w.start || m.m_Time > w.end)
            continue;
        const int x = MarkerXIn(m.m_Time, m_rDrawArea, w) + p.xs;
        dc.drawLine(x - 5, 15, x + 5, 15);
        dc.drawLine(x, 10, x, 20);
        dc.save();
        dc.setPen(Qt::black);
        TextBaselineLeft(dc, CPoint(x + 8, 20), QString::fromStdString(m.m_Label));
        dc.restore();
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Scale bars

void CSkelmora::DrawScaleBars(CViewPaint& p)
{
    QPainter& dc = p.dc;
    dc.save();
    if (cHorzScaleBar* bar = m_Doc.GetHorzScaleBar()) {
        const CScaleBarGeometry g = HorzScaleBarGeometry(*bar, m_rDrawArea, TimeToX(m_StartTime),
                                                         TimeToX(m_StartTime + bar->m_Duration), m_TimeUnits);
        dc.setPen(QPen(Qt::black, std::max(1, bar->m_Thickness), Qt::SolidLine, Qt::FlatCap));
        dc.drawLine(Q(g.from), Q(g.to));
        bar->m_HitRect = g.hit;
        if (!g.label.empty()) {
            dc.setFont(FontOf(bar->m_Font));
            dc.setPen(CClrButton::ToQColor(bar->m_Colour));
            TextBottomLeft(dc, g.labelAt, QString::fromStdString(g.label));
        }
    }
    if (std::fabs(m_DataAreaFraction) >= 1e-7f) {
        for (int i = 0; i < m_Doc.GetNumVertScaleBars(); ++i) {
            cVertScaleBar& bar = *m_Doc.GetVertScaleBar(i);
            if (bar.m_Trace < 0 || bar.m_Trace >= std::min(GetNumTraces(), kViewMaxTraces) ||
                !IsTraceVisible(bar.m_Trace))
                continue;
            const CScaleBarGeometry g = VertScaleBarGeometry(bar, m_rDrawArea, ValueToY(bar.m_Amplitude, bar.m_Trace),
                                                             ValueToY(0.0f, bar.m_Trace));
            dc.setPen(QPen(CClrButton::ToQColor(m_Doc.GetTraceColour(bar.m_Trace)), std::max(1, bar.m_Thickness), Qt::SolidLine,
                           Qt::FlatCap));
            dc.drawLine(Q(g.from), Q(g.to));
            bar.m_HitRect = g.hit;
            if (!g.label.empty()) {
                dc.setFont(FontOf(bar.m_Font));
                dc.setPen(CClrButton::ToQColor(bar.m_Colour));
                TextBaselineLeft(dc, g.labelAt, QString::fromStdString(g.label));
            }
        }
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Annotations and trace labels

CRect CSkelmora::GetAnnotationRect(int t, int index) const
{
    const CAnnotation& a = *m_Doc.GetTraceAnnotation(t, index);
    CPoint at;
    TimeValueToPoint(at, float(a.m_Time), a.m_Value, t);
    const QFontMetrics fm(FontOf(a.m_Font));
    const int w = fm.horizontalAdvance(QString::fromStdString(a.m_Label));
    return CRect(at.x, at.y - fm.ascent(), at.x + w, at.y + fm.descent());
}

void CSkelmora::DrawTraceAnnotations(CViewPaint& p)
{
    QPainter& dc = p.dc;
    dc.save();
    const double scale = TargetScale(dc);
    const CTimeWindow w = GetTimeWindow();
    for (int t = 0; t < std::min(GetNumTraces(), kViewMaxTraces); ++t) {
        if (!IsTraceVisible(t))
            continue;
        for (int i = 0; i < m_Doc.GetNumTraceAnnotations(t); ++i) {
            const CAnnotation& a = *m_Doc.GetTraceAnnotation(t, i);
            if (a.m_Time < w.start || a.m_Time > w.end)
                continue;
            CPoint at;
            TimeValueToPoint(at, float(a.m_Time), a.m_Value, t);
            dc.setFont(FontOf(a.m_Font, scale));
            dc.setPen(CClrButton::ToQColor(a.m_Colour));
            TextBaselineLeft(dc, CPoint(at.x + p.xs, at.y), QString::fromStdString(a.m_Label));
        }
    }
    dc.restore();
}

void CSkelmora::DrawTraceLabels(CViewPaint& p)
{
    QPainter& dc = p.dc;
    dc.save();
    dc.setFont(p.smallFont);
    std::array<int, kViewMaxTraces> stack{};
    for (int t = 0; t < std::min(GetNumTraces(), kViewMaxTraces); ++t) {
        if (!IsTraceVisible(t))
            continue;
        const int pos = m_TraceAxis[t];
        const std::string text =
            TraceLabelText(t, m_Doc.GetTraceInfo(t), m_bShowTraceIDs != 0, m_bShowTraceLabels != 0);
        const CPoint at = TraceLabelPoint(GetAxisRect(pos), m_AxisMargin, stack[std::size_t(pos)]++);
        dc.setPen(CClrButton::ToQColor(m_Doc.GetTraceColour(t)));
        TextTopLeft(dc, at, QString::fromStdString(text));
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Event channels

std::string CSkelmora::GetEventLabelText(int c, int i)
{
    return ::GetEventLabelText(m_Doc, c, i, m_bShowEventLabels != 0, nullptr);
}

void CSkelmora::DrawEventChannels(CViewPaint& p)
{
    QPainter& dc = p.dc;
    dc.save();
    QFont bold = p.smallFont;
    bold.setWeight(QFont::Bold);
    dc.setFont(bold);
    const CTimeWindow w = GetTimeWindow();
    const double si = GetSampleInterval();
    const int chans = std::clamp(EventChannelNumber, 0, kMaxEventChans);
    for (int c = 0; c < chans; ++c) {
        const CEventChan& ch = *m_Doc.GetEventChan(c);
        if (ch.GetNumEvents() == 0 || !ch.IsShown())
            continue;
        const int width = std::max(1, ch.GetLineWidth());
        const QPen base(CClrButton::ToQColor(ch.GetColour()), width, Qt::SolidLine, Qt::FlatCap);
        const CEventChanGlyphs g = BuildEventChanGlyphs(ch, GetEventChanY(c), m_rDrawArea, w, si, p.xs,
                                                        c == m_HighlightChan ? m_HighlightEvent : -1);
        QPoint cur;
        for (const CGlyphStep& s : g.steps) {
            if (s.line) {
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
        dc.setPen(Qt::black);
        for (const auto& [idx, at] : g.texts) {
            const std::string text = GetEventLabelText(c, idx);
            if (!text.empty())
                TextBaselineLeft(dc, at, QString::fromStdString(text));
        }
        if (m_bShowEventChanLabels) {
            dc.setPen(CClrButton::ToQColor(ch.GetColour()));
            TextBaselineRight(dc, g.labelAt, QString::fromStdString(EventChanLabelText(ch, c, EventChannelNumber)));
        }
    }
    dc.restore();
}
