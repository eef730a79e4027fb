#pragma once
// CHist: the histogram window: one bar per bin over the graph's x range, optional error bars, and
// marker ticks under the plot. It holds the bin counts, not the raw data: the owner hands it values
// to bin (SetData, AddData) or finished counts (SetCounts). Whenever the binning has to change (the
// bin number, the x range typed by the user, x auto-scaling) it asks the owner for fresh data with
// FeedHistogram, and the owner answers with SetData.
//
// How an analysis shows a histogram of intervals:
//     auto* hist = new CHist(dialog);
//     hist->SetAutoScaleX(1, 0); hist->SetAutoScaleY(1);
//     hist->SetNumBins(50, false);
//     hist->SetData(intervals);                          // bins them over the fitted x range
//     connect(hist, &CHist::FeedHistogram, dialog, [=] { hist->SetData(intervals); });
#include <span>
#include <string>
#include <valarray>
#include <vector>

#include "platform/GdiTypes.h"
#include "graphs/Graph.h"
#include "graphs/HistData.h"

class CHist : public CGraph {
    Q_OBJECT
public:
    explicit CHist(QWidget* parent = nullptr);

    // Resizes the bins to n (all zero); with notify, asks the owner for data when n changed.
    void SetNumBins(int n, bool notify);
    void SetData(const std::valarray<float>& values);
    void SetData(const std::vector<float>& values);
    void SetData(const std::valarray<double>& values);
    void AddData(const std::valarray<float>& values);
    void AddData(const std::vector<float>& values);
    void AddData(const std::valarray<double>& values);
    void SetCounts(const std::vector<float>& counts);
    // One error extent per bin, in count units (no repaint).
    void SetUpperErrors(const std::valarray<float>& e) { m_Hist.SetUpperErrors(std::span(std::begin(e), e.size())); }
    void SetLowerErrors(const std::valarray<float>& e) { m_Hist.SetLowerErrors(std::span(std::begin(e), e.size())); }
    void SetShowErrorBars(bool show) { m_bShowErrorBars = show; }
    // 0 counts, 1 natural logarithm, 2 percentage, 3 probability density, 4 square root, 5 scaled
    // counts, 6 signed bars about zero.
    void SetDrawStyle(int style);
    int GetDrawStyle() const { return m_Hist.m_nStyle; }
    void SetScaleFactor(float factor);
    void SetBarColour(COLORREF colour);
    void SetDrawBars(bool draw);
    void SetMarkerColour(COLORREF colour);
    // x values drawn as ticks under the plot; owned by the caller (null: none).
    void SetMarkerValues(const std::vector<float>* values);
    void SetXRangeFromData(double min, double max);
    void Clear();
    // Clear, and an autoscaled x axis back at the range of a graph that never had data: a histogram
    // of nothing shows nothing of the data it showed before.
    void ClearToStart();
    void ClearCounts() { m_Hist.ClearCounts(); }

    std::valarray<float> GetCounts() const { return m_Hist.GetCounts(); }
    float GetCount(int i) const { return m_Hist.GetCount(i); }
    int GetNumBins() const { return m_Hist.GetNumBins(); }
    double GetBinWidth() const { return CHistData::BinWidth(GetXMin(), GetXMax(), GetNumBins()); }
    // The y maximum as a count: the top of the axis under the draw style taken back to bin counts.
    double GetYMaxInCounts() const { return m_Hist.StyleInverse(GetYMax(), GetBinWidth()); }
    int GetTotal() const { return m_Hist.GetTotal(); }
    int GetCountAbove() const { return m_Hist.GetCountAbove(); }
    int GetCountBelow() const { return m_Hist.GetCountBelow(); }
    int GetMaxBinIndex() const { return m_Hist.GetMaxBinIndex(); }
    int GetBinIndex(double x) const { return CHistData::BinIndex(x, GetXMin(), GetXMax(), GetNumBins()); }
    double GetBinCentre(int i) const;
    std::pair<double, double> GetBinBounds(int i) const;
    // The count of the bin under a client point of the plot area.
    float GetCountAtPoint(CPoint p) const;
    CPoint DataToClient(double x, double y) const;
    const CHistData& Hist() const { return m_Hist; }

    std::string GetDataAsText() const { return m_Hist.GetDataAsText(GetXMin(), GetXMax()); }
    bool CopyDataToClipboard() override;
    bool SaveDataAsText() override;

    void DrawGraph(QPainter& dc) override;
    void AutoScaleY() override;
    void SetAutoScaleX(int on, int notify) override;

signals:
    // Posted (queued): the bins or the x limits changed; the owner should call SetData again.
    void FeedHistogram(CHist* hist);
    // Posted: the user typed new y limits.
    void VertAxisScaled(CHist* hist);

protected:
    void OnEditLostFocus(int id) override;
    // The bars, error bars and markers (the drawing without the cursors of the subclasses).
    void DrawHistogram(QPainter& dc);
    void PostFeedHistogram();

    CHistData m_Hist;
    const std::vector<float>* m_pMarkers = nullptr;
    int m_bShowErrorBars = 0;
    COLORREF m_BarColour = 0x808000;
    COLORREF m_MarkerColour = 0x0000FF;
    int m_bDrawBars = 1;

private:
    template <typename T> void Load(std::span<const T> values);
    template <typename T> void Bin(std::span<const T> values);
};
