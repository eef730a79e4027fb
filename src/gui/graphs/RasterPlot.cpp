/*
 * Draws events as upright ticks, one row per trial against latency, with the first trial at the
 * bottom and rows numbered on the left. SetTrials makes the vertical range run from 0 to the
 * number of trials, so one unit is one row, and must set it before the labels are placed. Ticks
 * and selection both take their position from EventPixel, and the selection is rebuilt whenever it
 * is asked for or trials are painted. A changed latency range is passed to the owner through
 * NeedData.
 */
#include "graphs/RasterPlot.h"

#include <QLabel>
#include <QPainter>

#include "graphs/GraphPaint.h"
#include "graphs/SelectionOutline.h"
#include "kit/DoubleEdit.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/VertAxis.h"

CRasterPlot::CRasterPlot(QWidget* parent) : CGraph(parent)
{
    Edit(IDC_GRAPH_YMAX)->hide();
    Edit(IDC_GRAPH_YMIN)->hide();
    SetXLabel(QStringLiteral("Latency (ms)"));
    m_bYMiddleTick = 0;
    auto makeLabel = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setFont(GraphFont());
        l->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->resize(40, 20);
        return l;
    };
    for (QLabel*& l : m_pLabels) {
        l = makeLabel(QString());
        l->hide();
    }
    m_nLabelTrials.fill(-1);
    m_pCaption = makeLabel(QStringLiteral("trial"));
    PlaceLabels();
}

void CRasterPlot::SetTrials(const std::vector<std::vector<RasterEvent>>& trials)
{
    m_Trials = trials;
    SetYMin(0.0);
    SetYMax(double(m_Trials.size()));
    UpdateLabels();
    PlaceLabels();
    update();
}

void CRasterPlot::ClearTrials()
{
    m_Trials.clear();
    update();
}

void CRasterPlot::SetTickWidth(int width)
{
    m_nTickWidth = width;
    InvalidatePlot();
}

void CRasterPlot::SetShowZeroLine(bool show)
{
    m_bShowZeroLine = show;
    InvalidatePlot();
}

std::vector<QString> CRasterPlot::GetTrialLabelTexts() const
{
    std::vector<QString> texts;
    // isHidden reports an explicit hide, so labels in use are returned even while the window
    // itself is not yet visible; unused slots give empty strings.
    for (QLabel* l : m_pLabels) texts.push_back(l->isHidden() ? QString() : l->text());
    return texts;
}

void CRasterPlot::UpdateLabels()
{
    for (QLabel* l : m_pLabels) l->hide();
    m_nLabelTrials.fill(-1);
    const std::vector<int> trials = RasterLabelTrials(int(m_Trials.size()));
    for (std::size_t i = 0; i < trials.size(); ++i) {
        m_nLabelTrials[i] = trials[i];
        m_pLabels[i]->setText(QString::number(trials[i] + 1));
        m_pLabels[i]->show();
    }
}

void CRasterPlot::PlaceLabels()
{
    EnsureLayout();
    const int H = m_rcPlot.Height();
    const double yscale = H / (GetYMax() - GetYMin());
    // Slots fill from the front, so the first -1 ends the labels in use.
    for (std::size_t i = 0; i < m_pLabels.size() && m_nLabelTrials[i] != -1; ++i) {
        // The 20 is the label's height: with H 200 and an offset of 80 the top is at 110 and the
        // bottom edge at 130, where DrawGraph puts that row's mark.
        const int y = H + 10 - GraphPixelOffset((m_nLabelTrials[i] - GetYMin()) * yscale) - 20;
        m_pLabels[i]->move(m_rcPlot.left - 65, y);
    }
    m_pCaption->move(m_rcPlot.left - 65, m_rcPlot.bottom + 5);
}

void CRasterPlot::resizeEvent(QResizeEvent* e)
{
    CGraph::resizeEvent(e);
    PlaceLabels();
}

std::pair<int, int> CRasterPlot::EventPixel(int t, float latency) const
{
    const SGraphScales s = GraphScales(m_rcPlot, m_Axes);
    const int x = kGraphLeftMargin + GraphPixelOffset((double(latency) - GetXMin()) * s.x);
    const int base = m_rcPlot.Height() - GraphPixelOffset((t - GetYMin()) * s.y) + 8;
    return {x, base};
}

void CRasterPlot::CollectSelection()
{
    m_Selected.clear();
    if (m_SelOutline.empty()) return;
    for (std::size_t t = 0; t < m_Trials.size(); ++t)
        for (const RasterEvent& ev : m_Trials[t]) {
            const auto [x, base] = EventPixel(int(t), ev.latency);
            // An event counts as selected when the foot of its tick is inside the outline;
            // touching the upper part is not enough.
            if (OutlineContains(m_SelOutline, CPoint(x, base))) m_Selected.emplace_back(int(t), ev.id);
        }
}

std::vector<std::pair<int, int>> CRasterPlot::GetSelectedEvents()
{
    // The selection is what the drawing finds inside the outline; worked out here without painting.
    CollectSelection();
    update();
    return m_Selected;
}

void CRasterPlot::DrawGraph(QPainter& dc)
{
    CGraph::DrawGraph(dc);
    dc.save();
    // The row marks sit 10 to 20 pixels left of the plot, where a clip to the plot would cut them
    // off.
    dc.setClipping(false);
    const int n = int(m_Trials.size());
    if (n == 0) {
        dc.restore();
        return;
    }
    const int H = m_rcPlot.Height();
    const int h = RasterTickHeight(H, n);
    dc.setPen(QPen(Qt::black, 0));
    for (int t = 0; t < n; ++t) {
        if (!RasterTickTrial(t, n)) continue;
        const int yt = H + 10 - GraphPixelOffset((t - GetYMin()) * m_Scales.y);
        dc.drawLine(m_rcPlot.left - 20, yt, m_rcPlot.left - 10, yt);
    }
    dc.setClipRect(QRect(m_rcPlot.left - 1, m_rcPlot.top - 1, m_rcPlot.Width() + 2, m_rcPlot.Height() + 2));
    CollectSelection();
    const RasterEvent* first = nullptr;
    for (const auto& trial : m_Trials)
        if (!trial.empty()) {
            first = &trial.front();
            break;
        }
    if (!first) {
        dc.restore();
        return;
    }
    // Qt's default square cap would lengthen each tick by half the pen width at both ends.
    QPen pen(GraphColour(first->colour), m_nTickWidth, Qt::SolidLine, Qt::FlatCap);
    COLORREF colour = first->colour;
    dc.setPen(pen);
    // A tick covers the h rows from its foot upwards (the foot included, the top end not).
    std::vector<QLineF> ticks;
    for (int t = 0; t < n; ++t) {
        for (const RasterEvent& ev : m_Trials[std::size_t(t)]) {
            if (ev.colour != colour) {
                // Ticks are gathered and drawn per run of one colour; the run must go out before
                // the pen changes, or it would take the next colour.
                if (!ticks.empty()) dc.drawLines(ticks.data(), int(ticks.size()));
                ticks.clear();
                colour = ev.colour;
                pen.setColor(GraphColour(colour));
                dc.setPen(pen);
            }
            const auto [x, base] = EventPixel(t, ev.latency);
            // The pen width widens the limits, so a thick tick centred just outside still shows
            // its edge.
            if (x < m_rcPlot.left - 2 - m_nTickWidth || x > m_rcPlot.right + 2 + m_nTickWidth) continue;
            // With foot 128 and h 10 the line runs from 129 to 119 and fills pixel rows 119 to
            // 128; the 0.5 centres it on its column.
            ticks.emplace_back(x + 0.5, base + 1.0, x + 0.5, base - h + 1.0);
        }
    }
    if (!ticks.empty()) dc.drawLines(ticks.data(), int(ticks.size()));
    if (m_bShowZeroLine) {
        dc.setPen(QPen(QColor(0x7F, 0x7F, 0x7F), 0));
        const int x = kGraphLeftMargin + GraphPixelOffset((0.0 - GetXMin()) * m_Scales.x);
        dc.drawLine(x, m_rcPlot.bottom, x, m_rcPlot.top);
    }
    dc.restore();
    DrawCursors(dc);
}

void CRasterPlot::OnEditLostFocus(int id)
{
    const double xmin = GetXMin(), xmax = GetXMax();
    UpdateData(true);
    // Negated so that a limit that is not a number is refused too.
    if (!(GetXMin() < GetXMax())) {
        // A crossed or empty latency range leaves no row to draw: refused aloud, the range in force kept.
        m_Axes.StoreLimit(kXMin, xmin);
        m_Axes.StoreLimit(kXMax, xmax);
        Host().MessageBox(kAxisLimitsCrossedText, MB_ICONEXCLAMATION);
        UpdateData(false);
        if (CDoubleEdit* e = Edit(id)) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
    // Leaving a field without a real change asks for no new data.
    if (numerics::IsNearlyEqual(xmin, GetXMin(), 1e-7) && numerics::IsNearlyEqual(xmax, GetXMax(), 1e-7)) return;
    UpdateData(false);
    emit NeedData(this);
    update();
}
