#pragma once
// CHeatPlot: the "Density ('Heat') Plot" of a scope view's sweeps: for one trace, how densely the
// sweeps pass through each point of the time-by-value plane over the main view's vertical range;
// every sample adds one count to the cell of its time and value, and cells are coloured by count
// (by default an inverted grey scale: empty cells white, the densest black).
#include <string>

#include "kit/ResizableDlg.h"
#include "numerics/SharedMatrix.h"

class CGraphCopyButton;
class CPaintArea;
class CTraceEdit;
class ISweepSource;
class QCheckBox;
class QPainter;

class CHeatPlot : public CResizableDlg {
    Q_OBJECT
public:
    explicit CHeatPlot(ISweepSource* source, QWidget* parent = nullptr);

    void RefreshData();
    // Draws the density into dc over the plot area (its own client coordinates).
    void DrawData(QPainter& dc);
    std::string GetDataAsText() const;
    CSharedIntMatrix CountCells() const;
    int GetTrace() const;
    CPaintArea* PlotArea() const { return m_pPlot; }
    int LargestCount() const { return m_nLargestCount; }

    int m_bGreyScale = 1;
    int m_bInverted = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnColourMap();
    void OnCopy(int id);

    ISweepSource* m_pSource;
    CTraceEdit* m_pTraceEdit = nullptr;
    QCheckBox* m_pGrey = nullptr;
    QCheckBox* m_pInvert = nullptr;
    CPaintArea* m_pPlot = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    int m_nLargestCount = 1;
};
