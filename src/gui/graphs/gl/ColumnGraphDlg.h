#pragma once
// C3DColumnGraphDlg ("3D Column Graph"): the modal dialog that shows a value per cell of a plane as
// 3-D columns, with projection, rotation, colours, lighting and the value range. Its openers (the
// power surfaces of the spectral analyses) give it the column records, a colour scale, labels, a
// base value and a title before DoModal; without records it shows a demonstration grid.
#include <vector>

#include "graphs/Gl3DSurfaces.h"
#include "kit/ResizableDlg.h"

class C3DColumnGraph;
class CClrButton;
class CEditEnter;
class QCheckBox;
class QPushButton;
class QRadioButton;

class C3DColumnGraphDlg : public CResizableDlg {
    Q_OBJECT
public:
    explicit C3DColumnGraphDlg(QWidget* parent = nullptr);
    ~C3DColumnGraphDlg() override;

    void SetColumns(const std::vector<C3DColumnRec>& records);
    void SetBaseValue(float v) { m_fBaseValue = v; }
    void SetGreyscale(bool on) { m_bGreyscale = on; }
    void SetInvertColours(bool on) { m_bInvert = on; }
    // The colours: a table of 256 (not copied; it must outlive DoModal), or a heat map. Without
    // either, the program's colour table.
    void SetPalette(const COLORREF* palette);
    void SetHeatMap(const CMetalHeatScale* heatMap);
    void SetXLabel(const QString& s) { m_XLabel = s; }
    void SetYLabel(const QString& s) { m_YLabel = s; }
    void SetZLabel(const QString& s) { m_ZLabel = s; }
    void SetTitle(const QString& s) { m_Title = s; }

    C3DColumnGraph* Graph() const { return m_pGraph; }
    const std::vector<C3DColumnRec>& Columns() const { return m_Columns; }
    float GetValueMin() const { return m_fYMin; }
    float GetValueMax() const { return m_fYMax; }

    // Handlers.
    void OnNewData();
    void OnAutoScale();
    void OnRangeEdit();
    void OnMakeAvi();
    void UpdateGraph();
    void ComputeValueRange();

    CEditEnter* Edit(const char* name) const;
    QCheckBox* Check(const char* name) const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool m_bDataGiven = false;
    std::vector<C3DColumnRec> m_Columns;
    C3DColumnGraph* m_pGraph = nullptr;
    int m_nProjection = 0;
    int m_nRotation = 1;
    float m_fSpeed = 3.0f;
    int m_bGreyscale = 0;
    int m_bLighting = 1;
    int m_bInvert = 0;
    COLORREF m_Background = RGB(128, 128, 128);
    const COLORREF* m_pPalette = nullptr;
    const CMetalHeatScale* m_pHeatMap = nullptr;
    float m_fBaseValue = 0;
    int m_bAuto[3] = {1, 1, 1};
    float m_fXMin = -0.5f, m_fXMax = 0.5f, m_fYMin = -0.5f, m_fYMax = 0.5f, m_fZMin = -0.5f, m_fZMax = 0.5f;
    QString m_XLabel = QStringLiteral("x"), m_YLabel = QStringLiteral("y"), m_ZLabel = QStringLiteral("z");
    QString m_Title;
    int m_nRows = 2, m_nCols = 2;
    QRadioButton* m_pProj[2] = {};
    QRadioButton* m_pRot[4] = {};
    CClrButton* m_pBack = nullptr;
};
