#pragma once
// CXYGraphData: what an XY graph plots and the rules over it, without any drawing: point series
// over the caller's arrays, polynomial curves, interval marks, the point filter, the data ranges
// and auto-scale fits, the nearest point to a pixel, the points inside a selection outline and the
// data as tab-separated text.
//
// A series does not copy its data: it keeps pointers to the caller's x and y arrays (double, float
// or int), and optionally to per-point colours and flags. The caller keeps them alive and unchanged
// in size while the series exists (or shortens it with SetNumPoints).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <valarray>
#include <vector>

#include "graphs/GraphAxes.h"
#include "graphs/GraphGeometry.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CXYGraphData {
public:
    struct STag {
        int point = 0;
        int style = 0;        // 0 horizontal tick, 1 vertical tick, other values draw nothing
        COLORREF colour = 0;
    };

    // One data series.
    struct cGraphTaggedDataSeries {
        const double* m_pXd = nullptr;
        const double* m_pYd = nullptr;
        const float* m_pXf = nullptr;
        const float* m_pYf = nullptr;
        const int* m_pXi = nullptr;
        const int* m_pYi = nullptr;
        const COLORREF* m_pPointColours = nullptr;   // null: every point in the series colour
        int m_nPoints = 0;
        COLORREF m_Colour = 0;
        int m_nLineWidth = 1;
        int m_nSymbol = 0;         // 0 none (a pixel when not joined), 1 circle, 2 plus, 3 cross
        int m_nSymbolSize = 2;     // half-width of the symbol in pixels
        int m_nTagSize = 10;       // half-length of tag ticks
        int m_bJoined = 0;
        const int* m_pFlags = nullptr;
        int m_bHighlightFlagged = 0;
        bool m_bVisible = true;
        bool m_bSecondAxis = false;
        std::vector<STag> m_Tags;

        double X(int j) const
        {
            if (m_pXd) return m_pXd[j];
            if (m_pXf) return double(m_pXf[j]);
            return m_pXi ? double(m_pXi[j]) : 0.0;
        }
        double Y(int j) const
        {
            if (m_pYd) return m_pYd[j];
            if (m_pYf) return double(m_pYf[j]);
            return m_pYi ? double(m_pYi[j]) : 0.0;
        }
        int Flag(int j) const { return m_pFlags ? m_pFlags[j] : 0; }
        COLORREF PointColour(int j) const { return m_pPointColours ? m_pPointColours[j] : m_Colour; }
    };

    // One polynomial curve y = c0 + c1 x + c2 x^2 + ..., drawn on the first y axis.
    struct cGraphPolyLine {
        std::valarray<double> m_Coeffs;
        COLORREF m_Colour = 0;
        int m_nWidth = 1;
    };

    // How a series looks, as the adding operations take it.
    struct SSeriesStyle {
        const COLORREF* pointColours = nullptr;
        COLORREF colour = 0;
        int lineWidth = 1;
        int symbol = 0;
        int symbolSize = 2;
        int joined = 0;
        const int* pointFlags = nullptr;
        int highlightFlagged = 0;
        bool visible = true;
        bool secondAxis = false;
    };

    // ---- Series ----
    // Each returns the new number of series.
    int AddSeries(const double* x, const double* y, int n, const SSeriesStyle& style);
    int AddSeries(const float* x, const float* y, int n, const SSeriesStyle& style);
    int AddSeries(const int* x, const int* y, int n, const SSeriesStyle& style);
    int RemoveSeries(int i);
    void RemoveAllSeries() { m_Series.clear(); }
    int GetNumSeries() const { return int(m_Series.size()); }
    // Series i; an invalid index throws std::out_of_range.
    cGraphTaggedDataSeries& Series(int i);
    const cGraphTaggedDataSeries& Series(int i) const;
    double GetPointX(int i, int j) const { return Series(i).X(j); }
    double GetPointY(int i, int j) const { return Series(i).Y(j); }
    // The series with the most points (the first of equals); 0 without series.
    int GetLongestSeries() const;

    // ---- Curves ----
    int AddPolyLine(const std::valarray<double>& coefficients, COLORREF colour, int width);
    int RemovePolyLine(int i);
    void RemoveAllPolyLines() { m_PolyLines.clear(); }
    int GetNumPolyLines() const { return int(m_PolyLines.size()); }
    cGraphPolyLine& PolyLine(int i);
    const cGraphPolyLine& PolyLine(int i) const;
    // P(x) by Horner's rule from the highest coefficient down.
    static double PolyValue(const std::valarray<double>& c, double x);

    // ---- Graph-wide settings ----
    int m_nHitTestSeries = 0;      // -1: all series
    int m_nPointFilter = 0;        // 0 all; 1 flagged only; 2 all but those flagged 1
    int m_bLineColourPerPoint = 0;
    int m_nHighlightPenWidth = 4;
    std::vector<std::pair<double, double>> m_IntervalMarks;
    COLORREF m_IntervalMarkColour = 0xC000C0;   // RGB(192, 0, 192)
    int m_nSelectionSeries = 0;
    std::vector<int> m_SelectedPoints;

    // Whether point j of a series passes the point filter. Inline: it is asked for every point drawn.
    bool PassesFilter(const cGraphTaggedDataSeries& s, int j) const
    {
        switch (m_nPointFilter) {
        case 1: return s.Flag(j) != 0;
        case 2: return s.Flag(j) != 1;
        default: return true;
        }
    }

    // ---- Ranges and auto-scaling ----
    // Largest and smallest x (or first-axis y) over every point whose x and y are not NaN; (lowest,
    // max) of double when there is none.
    std::pair<double, double> GetXDataRange() const;   // (max, min)
    std::pair<double, double> GetYDataRange() const;   // (max, min)
    // The (maximum, minimum) that the x auto-scale sets; none when there is no point.
    std::optional<std::pair<double, double>> AutoScaleXLimits() const;
    // The (maximum, minimum) that fit axis (0 first, 1 second y axis) to its points; points outside
    // the x limits are left out unless x auto-scaling is on. (1, 0) when no point counts.
    std::pair<double, double> AutoScaleAxisLimits(int axis, bool xAutoScale, const CGraphAxes& axes) const;
    // The x (maximum, minimum) of every point whose y is shown (with y auto-scaling off, within its
    // axis' limits). (1, 0) when no point counts.
    std::pair<double, double> AutoScaleXToVisibleYLimits(bool yAutoScale, const CGraphAxes& axes) const;

    // ---- Hit tests and selection (first-axis pixels, also for second-axis series) ----
    // (point, series) of the drawn point nearest to (x, y) within the plot grown by one pixel, NaN
    // points left out; the later of equals wins. (-1, 0) when there is none.
    std::pair<int, int> GetNearestItem(int x, int y, const SGraphMap& map, const CRect& plot) const;
    // The same search without the NaN test: the point index (-1 when none), the series in *series.
    int GetNearestPoint(int x, int y, int* series, const SGraphMap& map, const CRect& plot) const;
    // The point of series whose x is nearest to x (the first of equals, NaN never wins); -1 when empty.
    int FindNearestX(int series, double x) const;
    // Points of the selection series inside the outline, tested one pixel below where they are drawn
    // (map as drawn). Returns them in order.
    std::vector<int> PointsInOutline(const std::vector<CPoint>& outline, const SGraphMap& map) const;
    // Series with at least one point (as drawn) inside the outline.
    std::vector<int> SeriesInOutline(const std::vector<CPoint>& outline, const SGraphMap& map) const;

    // ---- Text ----
    // One series and no curve: "X\tY" and a line per point whose x and y are not NaN. Otherwise the
    // curves' coefficient blocks and the series side by side. Numbers "%lf" in the C locale, lines
    // ending in "\n".
    std::string GetDataAsText() const;
    // "X\tY" and the points of the first series within the limits (bounds included).
    std::string GetVisibleDataAsText(const CGraphAxes& axes) const;

private:
    int Add(cGraphTaggedDataSeries s, int n, const SSeriesStyle& style);

    std::vector<cGraphTaggedDataSeries> m_Series;
    std::vector<cGraphPolyLine> m_PolyLines;
};
