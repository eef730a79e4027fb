/*
 * Turns values or finished counts into bars on a graph. Values go through Load or Bin into m_Hist,
 * which counts them over the current x limits; the y axis is then refitted if it autoscales, a
 * repaint is scheduled, and DrawHistogram reads the counts back. Only counts are kept, so a new
 * bin number or new x limits cannot be served from here: the request goes out as FeedHistogram and
 * the owner replies with data. Bin number and x limits must therefore be settled before values are
 * binned.
 */
#include "graphs/Hist.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "graphs/GraphExportFiles.h"
#include "graphs/GraphPaint.h"
#include "numerics/Rounding.h"

CHist::CHist(QWidget* parent) : CGraph(parent) {}

void CHist::PostFeedHistogram()
{
    // Queued, so the owner's SetData runs from the event loop and not inside the setter or edit
    // handler that asked for it. With this as the context object, the call is dropped if the
    // widget is destroyed first.
    QMetaObject::invokeMethod(this, [this] { emit FeedHistogram(this); }, Qt::QueuedConnection);
}

void CHist::SetNumBins(int n, bool notify)
{
    // The resize is the left operand so that it runs even when notify is false.
    if (m_Hist.SetNumBins(n) && notify) PostFeedHistogram();
}

template <typename T> void CHist::Bin(std::span<const T> values)
{
    // Adds to the counts already there; Load clears them before it comes here. The x limits are
    // taken as they stand, so AddData does not widen an autoscaled axis.
    m_Hist.AddData(values, GetXMin(), GetXMax());
    if (m_bAutoScaleY) AutoScaleY();
    update();
}

template <typename T> void CHist::Load(std::span<const T> values)
{
    if (values.empty()) {
        ClearToStart();
        return;
    }
    if (m_bAutoScaleX) {
        // The range of the values that are numbers (NaN is binned nowhere).
        double mn = 0.0, mx = 0.0;
        bool any = false;
        for (const T v : values) {
            if (v != v) continue;
            // The first number sets both limits, so the initial 0.0 stays out of the range: 5 and
            // 7 give 5 to 7, not 0 to 7.
            mn = any ? std::min(mn, double(v)) : double(v);
            mx = any ? std::max(mx, double(v)) : double(v);
            any = true;
        }
        // If every value was NaN, the axis keeps its present limits.
        if (any) SetXRangeFromData(mn, mx);
    }
    m_Hist.ClearCounts();
    Bin(values);
}

void CHist::SetData(const std::valarray<float>& v) { Load(std::span<const float>(std::begin(v), v.size())); }
void CHist::SetData(const std::vector<float>& v) { Load(std::span<const float>(v)); }
void CHist::SetData(const std::valarray<double>& v) { Load(std::span<const double>(std::begin(v), v.size())); }
void CHist::AddData(const std::valarray<float>& v) { Bin(std::span<const float>(std::begin(v), v.size())); }
void CHist::AddData(const std::vector<float>& v) { Bin(std::span<const float>(v)); }
void CHist::AddData(const std::valarray<double>& v) { Bin(std::span<const double>(std::begin(v), v.size())); }

void CHist::SetCounts(const std::vector<float>& counts)
{
    m_Hist.SetCounts(counts);
    if (m_bAutoScaleY) AutoScaleY();
    update();
}

void CHist::SetXRangeFromData(double min, double max)
{
    const auto [xmin, xmax] = CHistData::XRangeFromData(min, max);
    SetXMin(xmin);
    SetXMax(xmax);
}

void CHist::SetDrawStyle(int style)
{
    m_Hist.m_nStyle = style;
    // The y limits are in the units of the draw style, so a new style needs a refit although the
    // counts are the same.
    if (m_bAutoScaleY) AutoScaleY();
    InvalidatePlot();
}

void CHist::SetScaleFactor(float factor)
{
    m_Hist.m_ScaleFactor = factor;
    if (m_bAutoScaleY) AutoScaleY();
    InvalidatePlot();
}

void CHist::SetBarColour(COLORREF colour)
{
    m_BarColour = colour;
    InvalidatePlot();
}

void CHist::SetDrawBars(bool draw)
{
    m_bDrawBars = draw;
    update();
}

void CHist::SetMarkerColour(COLORREF colour)
{
    m_MarkerColour = colour;
    // Repaints only the ten rows from bottom + 2, which hold the ticks DrawHistogram draws from
    // bottom + 3 to bottom + 10. Change the two together.
    update(QRect(m_rcPlot.left, m_rcPlot.bottom + 2, m_rcPlot.Width(), 10));
}

void CHist::SetMarkerValues(const std::vector<float>* values)
{
    // Only the pointer is kept and each paint reads through it, so the vector must stay alive
    // until another pointer or null is set.
    m_pMarkers = values;
    update(QRect(m_rcPlot.left, m_rcPlot.bottom + 2, m_rcPlot.Width(), 10));
}

void CHist::Clear()
{
    m_Hist.ClearCounts();
    // The limits stay apart even with no counts, because the drawing divides by their difference.
    SetYMin(0.0);
    SetYMax(0.1);
    update();
}

void CHist::ClearToStart()
{
    if (m_bAutoScaleX) {
        const CGraphAxes start;
        SetXMin(start.GetXMin());
        SetXMax(start.GetXMax());
        UpdateData(false);
    }
    Clear();
}

double CHist::GetBinCentre(int i) const
{
    const double w = GetBinWidth();
    // With x starting at 0 and bins 2 wide, bin 1 has its centre at 0 + 2 + 1 = 3.
    return GetXMin() + i * w + w / 2.0;
}

std::pair<double, double> CHist::GetBinBounds(int i) const
{
    const double lo = GetXMin() + i * GetBinWidth();
    return {lo, lo + GetBinWidth()};
}

float CHist::GetCountAtPoint(CPoint p) const
{
    // The plot's right edge maps to the x maximum, whose index is one past the last bin.
    const int i = std::clamp(GetBinIndex(ClientToData(p).first), 0, GetNumBins() - 1);
    return GetCount(i);
}

CPoint CHist::DataToClient(double x, double y) const
{
    const SGraphMap m = GraphMap(m_rcPlot, m_Axes, m_Scales);
    return {m.PixelX(x), m.PixelY(y)};
}

bool CHist::CopyDataToClipboard() { return CopyGraphText(GetDataAsText()); }
bool CHist::SaveDataAsText() { return SaveGraphText("Save histogram data", GetDataAsText()); }

void CHist::SetAutoScaleX(int on, int notify)
{
    // Switching this on moves no limits by itself; they are refitted when values next reach Load.
    m_bAutoScaleX = on;
    if (on && notify) PostFeedHistogram();
    // A lock keeps its edit read-only even after autoscaling is switched off.
    SetEditReadOnly(IDC_GRAPH_XMAX, on || IsXMaxLocked());
    SetEditReadOnly(IDC_GRAPH_XMIN, on || IsXMinLocked());
}

void CHist::AutoScaleY()
{
    // The maximum comes first in the returned pair.
    const auto [ymax, ymin] = m_Hist.AutoScaleY(GetBinWidth());
    SetYMax(ymax);
    SetYMin(ymin);
    update();
}

void CHist::OnEditLostFocus(int id)
{
    if ((id == IDC_GRAPH_XMAX && IsXMaxLocked()) || (id == IDC_GRAPH_XMIN && IsXMinLocked()) ||
        (id == IDC_GRAPH_YMAX && IsYMaxLocked()) || (id == IDC_GRAPH_YMIN && IsYMinLocked())) {
        UpdateData(false);
        return;
    }
    // Taken before UpdateData(true) brings in the typed limits, since the comparison below needs
    // the old ones.
    const double xmin = GetXMin(), xmax = GetXMax(), ymin = GetYMin(), ymax = GetYMax();
    if (!UpdateData(true)) return;
    SetXMin(GetXMin());
    SetXMax(GetXMax());
    SetYMin(m_Axes.GetStoredYMin());
    SetYMax(GetYMax());
    const bool xChanged = !numerics::IsNearlyEqual(xmin, GetXMin(), 1e-7) || !numerics::IsNearlyEqual(xmax, GetXMax(), 1e-7);
    // With x unchanged the bins still hold, so new y limits need a repaint but no data.
    if (!xChanged) {
        if (numerics::IsNearlyEqual(ymin, GetYMin(), 1e-7) && numerics::IsNearlyEqual(ymax, GetYMax(), 1e-7)) return;
        update();
        QMetaObject::invokeMethod(this, [this] { emit VertAxisScaled(this); }, Qt::QueuedConnection);
        return;
    }
    // When the limits cross, the edit just left wins and the other limit moves to 1 beyond it: a
    // minimum of 12 typed over a maximum of 10 gives 12 to 13.
    if (GetXMin() > GetXMax()) {
        if (id == IDC_GRAPH_XMIN) SetXMax(GetXMin() + 1.0);
        else SetXMin(GetXMax() - 1.0);
        UpdateData(false);
    }
    PostFeedHistogram();
}

void CHist::DrawGraph(QPainter& dc)
{
    CGraph::DrawGraph(dc);
    DrawHistogram(dc);
}

namespace {
// Pixels for a data height: limits typed far beyond the counts (1e308, 1e-300) scale heights past any
// int, so the height is held to a band around the plot, which still draws the bar as running off it.
int PlotPixels(double pixels, int plotHeight, bool truncate = false)
{
    // Tested first because clamp would let NaN through, and converting NaN to int is undefined.
    if (std::isnan(pixels)) return 0;
    // A plot 200 high gives a band of -400 to 400. The floor of 1 keeps the clamp's bounds in
    // order for a plot without height.
    const double band = 2.0 * std::max(plotHeight, 1);
    const double held = std::clamp(pixels, -band, band);
    return truncate ? int(held) : numerics::RoundToInt(held);
}
}   // namespace

void CHist::DrawHistogram(QPainter& dc)
{
    const CRect& p = m_rcPlot;
    const int H = p.Height();
    const double range = GetYMax() - GetYMin();
    const double ymin = GetYMin();
    const double w = GetBinWidth();
    const int style = m_Hist.m_nStyle;
    dc.save();
    if (m_bDrawBars) {
        const QColor bar = GraphColour(m_BarColour);
        const std::vector<SHistBar> bars = HistBars(p.left, p.Width(), GetNumBins());
        const QPen errorPen = GraphPen(PS_SOLID, 1, 0xFF0000);
        for (int i = 0; i < GetNumBins(); ++i) {
            const SHistBar& b = bars[std::size_t(i)];
            const double k = GetCount(i);
            int top = p.bottom;
            if (style == CHistData::kSigned) {
                // The zero line. With y from -5 to 5 and H = 200 it lies 100 pixels above the
                // bottom; a count of 2 is 40 pixels high and goes up from it, a count of -2 goes
                // down.
                const int y0 = p.bottom - PlotPixels(H * (-ymin) / range, H, true);
                const int h = PlotPixels(H * std::fabs(k) / range, H);
                const int t = k > 0 ? y0 - h : y0, btm = k > 0 ? y0 : (k < 0 ? y0 + h : y0);
                dc.fillRect(QRect(b.left, t, b.right - b.left, btm - t), bar);
                continue;
            }
            const auto v = m_Hist.StyleValue(k, w);
            // A bin to which the style gives no value gets neither a bar nor an error bar.
            if (!v) continue;
            const int h = PlotPixels(H * (*v - ymin) / range, H);
            top = p.bottom - h;
            // The plot's bottom stands for ymin, so a value below ymin puts top under the bottom;
            // min and max keep the corners in order. A QRect made from two points includes both,
            // hence the - 1, and a height of 0 gives an empty rectangle.
            dc.fillRect(QRect(QPoint(b.left, std::min(top, p.bottom)), QPoint(b.right - 1, std::max(top, p.bottom) - 1)), bar);
            if (m_bShowErrorBars) {
                const auto [u, d] = m_Hist.StyleErrors(i);
                // Extents are differences, so ymin is not subtracted as it is for the bar.
                const int ul = PlotPixels(float(u * H / range), H), dl = PlotPixels(float(d * H / range), H);
                dc.setPen(errorPen);
                dc.drawLine(b.centre, top - ul, b.centre, top + dl);
            }
        }
    }
    if (m_pMarkers) {
        // The ticks lie below the plot, where a clip to the plot would cut them off; restore
        // brings the clip back.
        dc.setClipping(false);
        dc.setPen(GraphPen(PS_SOLID, 1, m_MarkerColour));
        for (float v : *m_pMarkers) {
            if (v < GetXMin() || v > GetXMax()) continue;
            const int x = DataToClient(v, 0.0).x;
            dc.drawLine(x, p.bottom + 3, x, p.bottom + 10);
        }
    }
    dc.restore();
}
