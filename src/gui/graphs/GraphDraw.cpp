// CGraph: drawing the frame of a graph into any painter (the window, an image, a vector export).
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "graphs/Graph.h"
#include "graphs/GraphPaint.h"
#include "kit/DoubleEdit.h"
#include "kit/DrawnRecord.h"

// The y-axis label, centred in the margin left of the plot; a label wider than that takes the whole
// margin and is broken over several lines so that it stays inside the window.
static void GraphDrawYLabel(QPainter& dc, CPoint a, const QString& s)
{
    const int half = a.x - 2;
    const QFontMetrics fm = dc.fontMetrics();
    if (half <= 0 || fm.horizontalAdvance(s) <= 2 * half) {
        GraphTextCentreTop(dc, a.x, a.y, s);
        return;
    }
    int widest = 0;
    for (const QString& word : s.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    if (widest <= 2 * half) {   // broken between words around the anchor
        dc.drawText(QRect(a.x - half, a.y, 2 * half, 200), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, s);
        return;
    }
    // A word wider than that: the margin left of the axis' ticks (the anchor lies 45 pixels left of
    // the plot), broken within the word only where it must be.
    const QRect r(2, a.y, a.x + 45 - 14 - 2, 200);
    dc.drawText(r, Qt::AlignHCenter | Qt::AlignTop | (widest > r.width() ? Qt::TextWrapAnywhere : Qt::TextWordWrap), s);
}

QRect CGraph::CaptionRect() const
{
    if (m_Caption.isEmpty()) return {};
    // One line centred on the plot's middle; a caption wider than the plot is broken between its words
    // to the plot's width.
    const int L = m_rcPlot.left, T = m_rcPlot.top, R = m_rcPlot.right, B = m_rcPlot.bottom;
    const QFontMetrics fm(GraphCaptionFont());
    QRect r = fm.boundingRect(m_Caption);
    if (r.width() <= R - L) {
        r.moveTo((L + R) / 2 - r.width() / 2, (T + B) / 2);
        return r;
    }
    return fm.boundingRect(QRect(L, (T + B) / 2, std::max(1, R - L), 10000),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_Caption);
}

void CGraph::DrawGraph(QPainter& dc)
{
    EnsureLayout();
    const int L = m_rcPlot.left, T = m_rcPlot.top, R = m_rcPlot.right, B = m_rcPlot.bottom;
    const int W = R - L, H = B - T;
    const bool meta = IsMetafileDC(dc);
    const bool stacked = m_Axes.IsStacked() != 0;
    auto text = [this](int id) { return Edit(id)->text(); };
    if (dc.device() == this) {
        // On the screen the limits show in the edits.
        SDrawnRecord& drawn = BeginDrawnRecord(this);
        const auto axis = [&](const char* name, double min, double max, int minId, int maxId) {
            SDrawnAxis a{QString::fromLatin1(name), min, max, {}};
            for (int id : {minId, maxId})
                if (Edit(id)->isVisible()) a.labels.push_back(EditLabel(Edit(id)));
            drawn.axes.push_back(a);
        };
        axis("x", GetXMin(), GetXMax(), IDC_GRAPH_XMIN, IDC_GRAPH_XMAX);
        axis("y", GetYMin(), GetYMax(), IDC_GRAPH_YMIN, IDC_GRAPH_YMAX);
        if (m_bHasY2) axis("y2", GetY2Min(), GetY2Max(), IDC_GRAPH_Y2MIN, IDC_GRAPH_Y2MAX);
    }

    dc.save();
    dc.setFont(GraphFont());
    dc.setPen(QPen(Qt::black, 0));
    dc.setBrush(Qt::NoBrush);

    // First y axis: a bracket 10 pixels left of the plot.
    if (meta) GraphTextRightTop(dc, L - 23, T, text(IDC_GRAPH_YMAX));
    const int yBottom = stacked ? T + H / 2 : B;
    dc.drawLine(L - 20, T, L - 10, T);
    dc.drawLine(L - 10, T, L - 10, yBottom);
    dc.drawLine(L - 10, yBottom, L - 20, yBottom);
    if (meta) GraphTextRightBottom(dc, L - 23, yBottom, text(IDC_GRAPH_YMIN));
    if (m_bYMiddleTick) {
        const int mid = stacked ? T + H / 4 : T + H / 2;
        dc.drawLine(L - 20, mid, L - 10, mid);
    }

    // Second y axis: a bracket 10 pixels right of the plot.
    if (m_bHasY2) {
        const int top = stacked ? T + H / 2 : T;
        dc.drawLine(R + 20, top, R + 10, top);
        dc.drawLine(R + 10, top, R + 10, B);
        dc.drawLine(R + 10, B, R + 20, B);
        const int mid = stacked ? T + 3 * H / 4 : T + H / 2;
        dc.drawLine(R + 10, mid, R + 20, mid);
        if (meta) {
            GraphTextLeftTop(dc, R + 23, top, text(IDC_GRAPH_Y2MAX));
            GraphTextLeftBottom(dc, R + 23, B, text(IDC_GRAPH_Y2MIN));
        }
    }

    // x axis: a bracket 10 pixels below the plot, its middle tick always drawn.
    dc.drawLine(L, B + 20, L, B + 10);
    dc.drawLine(L, B + 10, R, B + 10);
    dc.drawLine(R, B + 10, R, B + 20);
    dc.drawLine(L + W / 2, B + 10, L + W / 2, B + 20);
    if (meta) {
        GraphTextLeftTop(dc, L, B + 23, text(IDC_GRAPH_XMIN));
        GraphTextRightTop(dc, R, B + 23, text(IDC_GRAPH_XMAX));
    }

    if (m_bGridShown) {
        dc.setPen(QPen(QColor(192, 192, 224), 0, Qt::DotLine));
        for (int x : GraphGridX(m_rcPlot, m_nGridLines)) dc.drawLine(x, T, x, B);
        for (int y : GraphGridY(m_rcPlot, m_nGridLines)) dc.drawLine(L, y, R, y);
        dc.setPen(QPen(Qt::black, 0));
    }

    GraphTextCentreTop(dc, m_XLabelAnchor.x, m_XLabelAnchor.y, m_XLabel);
    GraphDrawYLabel(dc, m_YLabelAnchor, m_YLabel);
    if (!m_Y2Label.isEmpty()) GraphTextCentreTop(dc, m_Y2LabelAnchor.x, m_Y2LabelAnchor.y, m_Y2Label);
    if (!m_TopCaption.isEmpty()) GraphTextRightTop(dc, R - 10, T + 5, m_TopCaption);
    if (!m_Caption.isEmpty()) {
        dc.setFont(GraphCaptionFont());
        dc.setPen(QColor(255, 0, 0));
        if (QFontMetrics(GraphCaptionFont()).boundingRect(m_Caption).width() <= R - L)
            GraphTextCentreTop(dc, (L + R) / 2, (T + B) / 2, m_Caption);
        else   // broken between its words to the plot's width (CaptionRect)
            dc.drawText(QRect(L, (T + B) / 2, std::max(1, R - L), std::max(1, B - (T + B) / 2) + 200),
                        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_Caption);
        dc.setFont(GraphFont());
        dc.setPen(QPen(Qt::black, 0));
    }
    dc.restore();

    // The content of the subclasses is clipped to the plot (its bottom edge included).
    dc.setClipRect(QRect(L, T, W, H + 1));
    m_Scales = GraphScales(m_rcPlot, m_Axes);
    PaintSelection(dc);
}

void CGraph::PaintSelection(QPainter& dc)
{
    if (m_SelOutline.empty()) return;
    if (m_bTrackerShown) {
        dc.save();
        dc.setClipping(false);
        m_Tracker.Draw(dc);
        dc.restore();
        return;
    }
    dc.save();
    dc.setPen(QPen(Qt::black, 0));
    QPolygon poly;
    for (const CPoint& p : m_SelOutline) poly << QPoint(p.x, p.y);
    poly << poly.front();
    dc.drawPolyline(poly);
    dc.restore();
}
