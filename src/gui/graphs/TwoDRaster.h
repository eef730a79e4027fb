#pragma once
// C2DRaster: the "2D Intensity Raster" of a scope view's sweeps: for one trace, one row per sweep
// and one column per sample, each cell coloured by its value through the program-wide colour table
// or a grey ramp between the threshold (bottom colour) and the saturation (top colour). The mouse
// reads out sweep, time and value; a click centres the main view on the clicked moment.
#include <string>

#include "kit/ResizableDlg.h"
#include "platform/GdiTypes.h"

class CGraphCopyButton;
class CPaintArea;
class CTraceEdit;
class ISweepSource;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;

class C2DRaster : public CResizableDlg {
    Q_OBJECT
public:
    explicit C2DRaster(ISweepSource* source, QWidget* parent = nullptr);

    // Re-reads the sweep and sample counts and the extremes of the shown trace.
    void RefreshData();
    void DrawRaster(QPainter& dc);
    std::string GetDataAsText() const;
    COLORREF GetCellColour(float v) const;
    int GetTrace() const;
    void SetTrace(int trace);
    // The read-outs for a point of the plot area; the click that centres the main view.
    void MouseAt(QPoint p);
    void ClickAt(QPoint p);
    void SetAutoscale(bool on);

    CPaintArea* PlotArea() const { return m_pPlot; }
    QLineEdit* SweepRead() const { return m_pSweepRead; }
    QLineEdit* TimeRead() const { return m_pTimeRead; }
    QLineEdit* ValueRead() const { return m_pValueRead; }
    QLabel* SweepLabel() const { return m_pSweepLabel; }
    QLabel* ValueLabel() const { return m_pValueLabel; }

    int m_bGreyScale = 0;
    int m_bInverted = 0;
    int m_bAutoscale = 1;
    float m_Saturation = 0.0f;
    float m_Threshold = 0.0f;
    float m_DataMax = 0.0f;
    float m_DataMin = 0.0f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool HasData() const;
    // Row and column under p (inside the plot), or false.
    bool CellAt(QPoint p, int& row, int& col) const;
    void UpdateLabels();
    void OnColourMap();
    void OnCopy(int id);

    ISweepSource* m_pSource;
    CTraceEdit* m_pTraceEdit = nullptr;
    QCheckBox* m_pGrey = nullptr;
    QCheckBox* m_pInvert = nullptr;
    QCheckBox* m_pAuto = nullptr;
    QLineEdit* m_pSatEdit = nullptr;
    QLineEdit* m_pThreshEdit = nullptr;
    QLineEdit* m_pSweepRead = nullptr;
    QLineEdit* m_pTimeRead = nullptr;
    QLineEdit* m_pValueRead = nullptr;
    QLabel* m_pSweepLabel = nullptr;
    QLabel* m_pValueLabel = nullptr;
    CPaintArea* m_pPlot = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    int m_nSweeps = 0;
    int m_nSamples = 0;
};
