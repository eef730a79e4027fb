// CXYGraph: series, curves and settings, auto-scaling, typed limits, hit tests, selection, zoom and
// the data texts.
#include "graphs/XYGraph.h"

#include "graphs/GraphExportFiles.h"
#include "kit/DoubleEdit.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/VertAxis.h"

// Passes work between the series held in m_Data and the axes, edit boxes and painting of the
// CGraph base. Adding a series refits the auto-scaled axes and then asks for a repaint. Limits
// worked out by m_Data are first stored through SetXMin and its siblings, and UpdateData(false)
// then carries them to the boxes; typed limits come the other way through OnEditLostFocus. Hit
// tests and selection hand m_Data the first-axis map, so that pixels can be compared with data
// points. The zooms turn a pixel rectangle into new axis limits.
CXYGraph::CXYGraph(QWidget* parent) : CGraph(parent) {}

// ---- Series ----

int CXYGraph::AfterAdd(int count, bool secondAxis)
{
    // Setting the flag to the value it already has is what triggers the refit: when on, x is
    // fitted to the data including the new series; when off, the call only makes the x boxes
    // editable again.
    SetAutoScaleX(m_bAutoScaleX, 1);
    if (secondAxis) SetAutoScaleY2(m_bAutoScaleY2);
    else SetAutoScaleY(m_bAutoScaleY);
    update();
    return count;
}

int CXYGraph::AddSeriesDouble(const double* x, const double* y, int n, const COLORREF* pointColours, COLORREF colour,
                              int lineWidth, int symbol, int symbolSize, int joined, const int* pointFlags, int highlightFlagged,
                              bool visible, bool secondAxis)
{
    // The braces fill the style by position, so this order must follow the members of
    // SSeriesStyle. Several neighbours are plain ints, and two of them swapped would still
    // compile.
    const CXYGraphData::SSeriesStyle st{pointColours, colour, lineWidth, symbol, symbolSize, joined, pointFlags, highlightFlagged, visible, secondAxis};
    // The series is in m_Data before AfterAdd starts, because arguments are evaluated first; the
    // refit therefore sees it.
    return AfterAdd(m_Data.AddSeries(x, y, n, st), secondAxis);
}

int CXYGraph::AddSeriesFloat(const float* x, const float* y, int n, const COLORREF* pointColours, COLORREF colour, int lineWidth,
                             int symbol, int symbolSize, int joined, const int* pointFlags, int highlightFlagged, bool visible,
                             bool secondAxis)
{
    const CXYGraphData::SSeriesStyle st{pointColours, colour, lineWidth, symbol, symbolSize, joined, pointFlags, highlightFlagged, visible, secondAxis};
    return AfterAdd(m_Data.AddSeries(x, y, n, st), secondAxis);
}

int CXYGraph::AddSeriesInt(const int* x, const int* y, int n, const COLORREF* pointColours, COLORREF colour, int lineWidth,
                           int symbol, int symbolSize, int joined, const int* pointFlags, int highlightFlagged, bool visible,
                           bool secondAxis)
{
    const CXYGraphData::SSeriesStyle st{pointColours, colour, lineWidth, symbol, symbolSize, joined, pointFlags, highlightFlagged, visible, secondAxis};
    return AfterAdd(m_Data.AddSeries(x, y, n, st), secondAxis);
}

int CXYGraph::RemoveSeries(int i)
{
    const int count = m_Data.RemoveSeries(i);
    SetAutoScaleX(m_bAutoScaleX, 1);
    SetAutoScaleY(m_bAutoScaleY);
    update();
    return count;
}

void CXYGraph::RemoveAllSeries()
{
    m_Data.RemoveAllSeries();
    // Autoscaled axes without data read as a graph's that never had any, not as the data gone.
    if (m_bAutoScaleX) {
        SetXMax(1.0);
        SetXMin(0.0);
        // As a graph that never had data: auto-scaling without points leaves the x boxes as they were.
        SetXMinEditReadOnly(0);
        SetXMaxEditReadOnly(0);
    }
    // AutoScaleAxis only stores limits, so the UpdateData below is needed to show them in the
    // boxes.
    if (m_bAutoScaleY) AutoScaleAxis(0);
    if (m_bAutoScaleX || m_bAutoScaleY) UpdateData(false);
    update();
}

template <typename F> void CXYGraph::ForSeries(int i, F f)
{
    // With -1 and no series the loop does nothing, so the all-series setters can be called on an
    // empty graph. Another index goes straight to m_Data and must name an existing series.
    if (i == -1) {
        for (int k = 0; k < m_Data.GetNumSeries(); ++k) f(m_Data.Series(k));
    } else {
        f(m_Data.Series(i));
    }
}

void CXYGraph::InvalidatePlotGrown() { InvalidatePlot(1); }

void CXYGraph::SetSeriesNumPoints(int n, int i)
{
    // A negative count is stored as 0. A large one is not compared with the arrays, which the
    // series only points to, so the caller must keep n within their length. The axes are not
    // refitted.
    m_Data.Series(i).m_nPoints = n < 0 ? 0 : n;
    update();
}

void CXYGraph::SetSeriesLineWidth(int width, int i)
{
    ForSeries(i, [&](cGraphTaggedDataSeries& s) { s.m_nLineWidth = width; });
    InvalidatePlotGrown();
}

void CXYGraph::SetSeriesJoined(int joined, int i)
{
    ForSeries(i, [&](cGraphTaggedDataSeries& s) { s.m_bJoined = joined; });
    InvalidatePlotGrown();
}

void CXYGraph::SetSeriesSymbol(int symbol, int i)
{
    ForSeries(i, [&](cGraphTaggedDataSeries& s) { s.m_nSymbol = symbol; });
    InvalidatePlotGrown();
}

void CXYGraph::SetSeriesSymbolSize(int size, int i)
{
    ForSeries(i, [&](cGraphTaggedDataSeries& s) { s.m_nSymbolSize = size; });
    InvalidatePlotGrown();
}

void CXYGraph::SetSeriesColour(COLORREF colour, int i)
{
    ForSeries(i, [&](cGraphTaggedDataSeries& s) { s.m_Colour = colour; });
    InvalidatePlotGrown();
}

void CXYGraph::SetSeriesPointColours(const COLORREF* colours, int i)
{
    // Works on one series only, as a colour array belongs to the points of that series. Just the
    // pointer is stored, so the array must stay alive while the series uses it.
    m_Data.Series(i).m_pPointColours = colours;
    InvalidatePlotGrown();
}

void CXYGraph::ShowSeries(int i, bool visible)
{
    m_Data.Series(i).m_bVisible = visible;
    InvalidatePlotGrown();
}

// Neither this nor ClearSeriesTags asks for a repaint: a caller can change many tags and then call
// update() once.
void CXYGraph::AddSeriesTag(int i, int point, int style, COLORREF colour) { m_Data.Series(i).m_Tags.push_back({point, style, colour}); }

void CXYGraph::ClearSeriesTags(int i) { m_Data.Series(i).m_Tags.clear(); }

void CXYGraph::SetPointFilter(int mode)
{
    m_Data.m_nPointFilter = mode;
    InvalidatePlotGrown();
}

void CXYGraph::SetColourLinesByPoint(int on)
{
    m_Data.m_bLineColourPerPoint = on;
    update();
}

void CXYGraph::SetIntervalMarks(const std::vector<std::pair<double, double>>& marks, COLORREF colour)
{
    m_Data.m_IntervalMarks = marks;
    m_Data.m_IntervalMarkColour = colour;
    // The marks lie in a strip under the plot, so only that is repainted. With a plot from x 50 to
    // 450 and its bottom at 300, the strip is 400 wide and covers y 301 to 308.
    update(QRect(m_rcPlot.left, m_rcPlot.bottom + 1, m_rcPlot.Width(), 8));
}

void CXYGraph::SetIntervalMarkColour(COLORREF colour)
{
    m_Data.m_IntervalMarkColour = colour;
    update(QRect(m_rcPlot.left, m_rcPlot.bottom + 1, m_rcPlot.Width(), 8));
}

// ---- Curves ----

int CXYGraph::AddPolyLine(std::valarray<double> coefficients, COLORREF colour, int width)
{
    const int n = m_Data.AddPolyLine(coefficients, colour, width);
    update();
    return n;
}

int CXYGraph::RemovePolyLine(int i)
{
    const int n = m_Data.RemovePolyLine(i);
    update();
    return n;
}

void CXYGraph::RemoveAllPolyLines()
{
    m_Data.RemoveAllPolyLines();
    update();
}

void CXYGraph::SetPolyLineColour(COLORREF colour, int i)
{
    m_Data.PolyLine(i).m_Colour = colour;
    update();
}

void CXYGraph::SetPolyLineWidth(int width, int i)
{
    m_Data.PolyLine(i).m_nWidth = width;
    update();
}

void CXYGraph::GetXDataRange(double* max, double* min) const
{
    // The pair comes with the maximum first, as do the fitted limits further down. Either pointer
    // may be null when only one end is wanted.
    const auto [mx, mn] = m_Data.GetXDataRange();
    if (max) *max = mx;
    if (min) *min = mn;
}

void CXYGraph::GetYDataRange(double* max, double* min) const
{
    const auto [mx, mn] = m_Data.GetYDataRange();
    if (max) *max = mx;
    if (min) *min = mn;
}

// ---- Scaling ----

void CXYGraph::SetAutoScaleX(int on, int notify)
{
    (void)notify;
    // Stored before anything is fitted, because AutoScaleAxis reads this flag when it is called
    // below.
    m_bAutoScaleX = on;
    if (on) {
        const auto fit = m_Data.AutoScaleXLimits();
        // Without a fit the axis becomes 0 to 1 and the method returns early, leaving y and the
        // read-only state of the boxes untouched.
        if (!fit) {
            SetXMax(1.0);
            SetXMin(0.0);
            return;
        }
        SetXMin(fit->second);
        SetXMax(fit->first);
        // Runs after the new x limits are stored, since the y fit is given the axes as they stand.
        if (m_bAutoScaleY) AutoScaleAxis(0);
        // Keeps the axis from having no width: a fit of 5 to 5, as for a single point, becomes 5
        // to 5.01.
        if (GetXRange() <= 2.220446049250313e-16) SetXMax(GetXMax() + 0.01);
        UpdateData(false);
        update();
    }
    SetXMinEditReadOnly(on);
    SetXMaxEditReadOnly(on);
}

void CXYGraph::AutoScaleAxis(int axis)
{
    // Stores limits only; box text and repaint are left to the caller. An axis number other than 0
    // means the second y axis.
    const auto [mx, mn] = m_Data.AutoScaleAxisLimits(axis, m_bAutoScaleX != 0, m_Axes);
    if (axis == 0) {
        SetYMax(mx);
        SetYMin(mn);
    } else {
        SetY2Max(mx);
        SetY2Min(mn);
    }
}

void CXYGraph::AutoScaleXToVisibleY()
{
    const auto [mx, mn] = m_Data.AutoScaleXToVisibleYLimits(m_bAutoScaleY != 0, m_Axes);
    SetXMax(mx);
    SetXMin(mn);
}

void CXYGraph::AutoScaleY()
{
    // The y limits come first because the x fit that follows looks at the y range now in force.
    AutoScaleAxis(0);
    if (m_bAutoScaleX) AutoScaleXToVisibleY();
    UpdateData(false);
    update();
}

void CXYGraph::AutoScaleY2()
{
    AutoScaleAxis(1);
    if (m_bAutoScaleX) AutoScaleXToVisibleY();
    UpdateData(false);
    update();
}

void CXYGraph::OnEditLostFocus(int id)
{
    // Limits before the boxes are read, kept to tell afterwards whether the user really changed
    // something or just left the box.
    const double xmin = GetXMin(), xmax = GetXMax(), ymin = GetYMin(), ymax = GetYMax();
    const bool isX = id == IDC_GRAPH_XMIN || id == IDC_GRAPH_XMAX;
    const bool isY = id == IDC_GRAPH_YMIN || id == IDC_GRAPH_YMAX;
    // The range the edit belongs to, as stored (with stacked axes the effective y minimum is another).
    const EGraphLimit lo = isX ? kXMin : kYMin, hi = isX ? kXMax : kYMax;
    const double keptLo = m_Axes.GetLimit(lo), keptHi = m_Axes.GetLimit(hi);
    UpdateData(true);
    // Written as a negated "less than" so that equal limits and NaN are refused too: a minimum of
    // 10 with a maximum of 10 does not pass.
    if ((isX || isY) && !(m_Axes.GetLimit(lo) < m_Axes.GetLimit(hi))) {
        // A crossed range leaves nothing to draw: refused aloud, the range in force kept and the box
        // ready for another value.
        m_Axes.StoreLimit(lo, keptLo);
        // Both limits are restored before the message opens, so that anything drawn while it is up
        // has a valid range.
        m_Axes.StoreLimit(hi, keptHi);
        Host().MessageBox(kAxisLimitsCrossedText, MB_ICONEXCLAMATION);
        UpdateData(false);
        Edit(id)->setFocus();
        Edit(id)->selectAll();
        return;
    }
    if (isX) {
        // Differences within the 1e-7 tolerance count as no change, so passing through a box
        // neither refits y nor emits the signal.
        if (!numerics::IsNearlyEqual(xmin, GetXMin(), 1e-7) || !numerics::IsNearlyEqual(xmax, GetXMax(), 1e-7)) {
            if (m_bAutoScaleY) {
                AutoScaleAxis(0);
                UpdateData(false);
            }
            // Emitted after the y refit, so receivers read the final limits of both axes.
            emit XYGraphXRescaled(id);
        }
    } else if ((!numerics::IsNearlyEqual(ymin, GetYMin(), 1e-7) || !numerics::IsNearlyEqual(ymax, GetYMax(), 1e-7)) &&
               m_bAutoScaleX) {
        AutoScaleXToVisibleY();
        UpdateData(false);
        emit XYGraphYRescaled(id);
    }
    InvalidatePlot(1, 5);
}

// ---- Hit tests, selection and zoom ----

std::pair<int, int> CXYGraph::GetNearestItem(int x, int y) const { return m_Data.GetNearestItem(x, y, FirstAxisMap(), GetPlotRect()); }

int CXYGraph::GetNearestPoint(int x, int y, int* series) const { return m_Data.GetNearestPoint(x, y, series, FirstAxisMap(), GetPlotRect()); }

void CXYGraph::GetPointsInSel()
{
    // Emptied first, so that the early return below leaves no points of an earlier selection
    // behind.
    m_Data.m_SelectedPoints.clear();
    if (m_Data.GetNumSeries() == 0) {
        Host().MessageBox("You don't seem to have any points on the graph", MB_OK);
        ClearSelection();
        return;
    }
    m_Data.m_SelectedPoints = m_Data.PointsInOutline(m_SelOutline, FirstAxisMap());
    update();
}

std::vector<int> CXYGraph::GetSeriesInSel()
{
    if (m_Data.GetNumSeries() == 0) {
        Host().MessageBox("You don't seem to have any points on the graph", MB_OK);
        ClearSelection();
        return {};
    }
    return m_Data.SeriesInOutline(m_SelOutline, FirstAxisMap());
}

void CXYGraph::ClearSelection()
{
    ClearSelectionRect();
    m_Data.m_SelectedPoints.clear();
    update();
}

void CXYGraph::ZoomToRect(CRect r)
{
    // Only the part of the rectangle over the plot counts: points outside it map to the limits, so
    // a rectangle beside the plot would otherwise give ranges of zero.
    r.left = std::max(r.left, m_rcPlot.left);
    r.top = std::max(r.top, m_rcPlot.top);
    r.right = std::min(r.right, m_rcPlot.right);
    r.bottom = std::min(r.bottom, m_rcPlot.bottom);
    // A rectangle fully beside the plot ends up with a negative width here: 500 to 600 against a
    // right edge of 450 becomes 500 to 450.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // Pixel y grows downwards, so the top left corner gives the smallest x and the largest y.
    const auto [x0, y1] = ClientToData(r.TopLeft());
    const auto [x1, y0] = ClientToData(r.BottomRight());
    if (!(x1 > x0) || !(y1 > y0)) return;
    // The auto-scale flags stay as they are: on an axis with its flag on, the next refit, for
    // example after adding a series, replaces the zoom.
    SetXMin(x0);
    SetYMax(y1);
    SetXMax(x1);
    SetYMin(y0);
    InvalidatePlot(1, 5);
}

void CXYGraph::ZoomToSelection()
{
    if (!HasSelOutline()) return;
    CRect r;
    GetSelectionBounds(&r);
    ZoomToRect(r);
}

void CXYGraph::ZoomByOutline()
{
    if (!TrackRubberBand()) return;
    ZoomToSelection();
    // The outline was drawn in pixels of the old scale and would enclose other data after the
    // zoom, so it is dropped.
    ClearSelection();
}

void CXYGraph::ZoomByRect()
{
    if (!TrackSelectionRect()) return;
    ZoomToSelection();
    ClearSelection();
}

// ---- Text ----

bool CXYGraph::CopyDataToClipboard() { return CopyGraphText(GetDataAsText()); }
// GetDataAsText is virtual, so a derived graph that overrides it changes what is copied and saved
// alike; the visible-data text is not virtual.
bool CXYGraph::SaveDataAsText() { return SaveGraphText("Save graph data", GetDataAsText()); }
bool CXYGraph::CopyVisibleDataToClipboard() { return CopyGraphText(GetVisibleDataAsText()); }
bool CXYGraph::SaveVisibleDataAsText() { return SaveGraphText("Save graph data", GetVisibleDataAsText()); }
