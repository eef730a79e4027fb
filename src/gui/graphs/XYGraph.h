#pragma once
// CXYGraph: the graph of point series (scatter plots, line graphs, trend lines) with polynomial
// curves, tags and interval marks. A series keeps pointers to the caller's arrays (double, float or
// int): the caller keeps them alive and unchanged in size while the series exists. Axes on
// auto-scale refit when a series is added or removed. The user can pick the nearest point, select
// points inside a rectangle or outline, zoom, and copy or save the numbers as text.
//
// How an analysis shows its points:
//     auto* graph = new CXYGraph(dialog);                 // a child over the dialog's placeholder
//     graph->SetAxes(0, 100, 0, 1, "Time (ms)", "Rate");
//     graph->SetAutoScaleX(1, 0); graph->SetAutoScaleY(1);
//     graph->AddSeriesDouble(x.data(), y.data(), n, nullptr, RGB(0, 0, 255), 1, 1, 3, 0, nullptr, 0, true, false);
//     connect(graph, &CGraph::GraphLButtonDown, ...);     // hit test, selection
#include <string>
#include <valarray>
#include <vector>

#include "platform/GdiTypes.h"
#include "graphs/Graph.h"
#include "graphs/XYGraphData.h"

class CXYGraph : public CGraph {
    Q_OBJECT
public:
    using cGraphTaggedDataSeries = CXYGraphData::cGraphTaggedDataSeries;
    using cGraphPolyLine = CXYGraphData::cGraphPolyLine;

    explicit CXYGraph(QWidget* parent = nullptr);

    // ---- Series (each returns the new number of series) ----
    int AddSeriesDouble(const double* x, const double* y, int n, const COLORREF* pointColours, COLORREF colour, int lineWidth,
                        int symbol, int symbolSize, int joined, const int* pointFlags, int highlightFlagged, bool visible,
                        bool secondAxis);
    int AddSeriesFloat(const float* x, const float* y, int n, const COLORREF* pointColours, COLORREF colour, int lineWidth,
                       int symbol, int symbolSize, int joined, const int* pointFlags, int highlightFlagged, bool visible,
                       bool secondAxis);
    int AddSeriesInt(const int* x, const int* y, int n, const COLORREF* pointColours, COLORREF colour, int lineWidth, int symbol,
                     int symbolSize, int joined, const int* pointFlags, int highlightFlagged, bool visible, bool secondAxis);
    int RemoveSeries(int i);
    void RemoveAllSeries();
    int GetNumSeries() const { return m_Data.GetNumSeries(); }
    double GetPointX(int i, int j) const { return m_Data.GetPointX(i, j); }
    double GetPointY(int i, int j) const { return m_Data.GetPointY(i, j); }

    // i = -1 changes every series where the operation allows it.
    void SetSeriesNumPoints(int n, int i);
    void SetSeriesLineWidth(int width, int i);
    void SetSeriesJoined(int joined, int i);
    void SetSeriesSymbol(int symbol, int i);
    void SetSeriesSymbolSize(int size, int i);
    void SetSeriesColour(COLORREF colour, int i);
    void SetSeriesPointColours(const COLORREF* colours, int i);
    void ShowSeries(int i, bool visible);
    void AddSeriesTag(int i, int point, int style, COLORREF colour);
    void ClearSeriesTags(int i);

    // ---- Graph-wide settings ----
    void SetPointFilter(int mode);
    void SetColourLinesByPoint(int on);
    void SetHighlightPenWidth(int width) { m_Data.m_nHighlightPenWidth = width; }
    void SetHitTestSeries(int i) { m_Data.m_nHitTestSeries = i; }
    void SetSelectionSeries(int i) { m_Data.m_nSelectionSeries = i; }
    void SetIntervalMarks(const std::vector<std::pair<double, double>>& marks, COLORREF colour);
    void SetIntervalMarkColour(COLORREF colour);

    // ---- Curves ----
    int AddPolyLine(std::valarray<double> coefficients, COLORREF colour, int width);
    int RemovePolyLine(int i);
    void RemoveAllPolyLines();
    void SetPolyLineColour(COLORREF colour, int i);
    void SetPolyLineWidth(int width, int i);
    // Curve i (std::out_of_range outside the curves), and a copy of its coefficients.
    cGraphPolyLine* GetPolyLinePtr(int i) { return &m_Data.PolyLine(i); }
    std::valarray<double> GetPolyLine(int i) const { return m_Data.PolyLine(i).m_Coeffs; }

    // ---- Ranges ----
    void GetXDataRange(double* max, double* min) const;
    void GetYDataRange(double* max, double* min) const;
    int GetLongestSeries() const { return m_Data.GetLongestSeries(); }

    // ---- Drawing and scaling ----
    void DrawGraph(QPainter& dc) override;
    void AutoScaleY() override;
    void AutoScaleY2() override;
    void SetAutoScaleX(int on, int notify) override;
    void AutoScaleAxis(int axis);
    void AutoScaleXToVisibleY();

    // ---- Hit tests, selection and zoom ----
    std::pair<int, int> GetNearestItem(int x, int y) const;
    int GetNearestPoint(int x, int y, int* series) const;
    int FindNearestX(int series, double x) const { return m_Data.FindNearestX(series, x); }
    void GetPointsInSel();
    std::vector<int> GetSeriesInSel();
    void ClearSelection();
    int GetNumSelected() const { return int(m_Data.m_SelectedPoints.size()); }
    int GetSelectedPoint(int i) const { return m_Data.m_SelectedPoints.at(std::size_t(i)); }
    void AddSelectedPoint(int j) { m_Data.m_SelectedPoints.push_back(j); }
    void ZoomToRect(CRect r);
    void ZoomToSelection();
    void ZoomByOutline();
    void ZoomByRect();

    // ---- Text ----
    virtual std::string GetDataAsText() const { return m_Data.GetDataAsText(); }
    std::string GetVisibleDataAsText() const { return m_Data.GetVisibleDataAsText(m_Axes); }
    bool CopyDataToClipboard() override;
    bool SaveDataAsText() override;
    bool CopyVisibleDataToClipboard();
    bool SaveVisibleDataAsText();

    const CXYGraphData& Data() const { return m_Data; }
    // The first-axis mapping of the last drawing (hit tests and selection use it).
    SGraphMap FirstAxisMap() const { return GraphMap(GetPlotRect(), m_Axes, GraphScales(GetPlotRect(), m_Axes)); }

signals:
    // The user typed a new x (or, with x auto-scaling, y) limit; id is the edit's control id.
    void XYGraphXRescaled(int id);
    void XYGraphYRescaled(int id);

protected:
    void OnEditLostFocus(int id) override;

private:
    int AfterAdd(int count, bool secondAxis);
    // Applies f to series i, or to every series when i is -1 and all is allowed.
    template <typename F> void ForSeries(int i, F f);
    void InvalidatePlotGrown();

    CXYGraphData m_Data;
};
