#pragma once
// CBase3DSelGraphDlg: the dialog base of every three-dimensional point graph with selection. It holds
// one CGLSelectableScatterGraph and the controls every such graph shares: projection, rotation mode
// and speed, preset views and the rotation film, per-axis limits with auto-scale, background colour,
// point size, joining lines, the selection button with its zoom, and the Copy menu (bitmap and
// text). The data are set by the subclass or its opener.
#include "graphs/Base2EvChanAnalRgn.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEditEnter;
class CGLSelectableScatterGraph;
class QCheckBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

class CBase3DSelGraphDlg : public CBase2EvChanAnalRgn {
    Q_OBJECT
public:
    CBase3DSelGraphDlg(const SControls& controls, EAnalysisWnd kind, QWidget* parent = nullptr);
    ~CBase3DSelGraphDlg() override;

    CGLSelectableScatterGraph* Graph() const { return m_pGraph; }
    void SetBackgroundColour(COLORREF colour);
    COLORREF GetBackgroundColour() const { return m_BackgroundColour; }

    void RefreshData(int opened) override;

    // The handlers (also called by tests).
    void OnAutoScale(int axis);   // 0 x, 1 y, 2 z
    void OnProjection();
    void OnRotationMode();
    void OnSetView(float aboutX, float aboutY);
    void OnMakeAvi();
    void OnLimitEdit(int which);   // 0 x min, 1 x max, 2 y min, 3 y max, 4 z min, 5 z max
    void OnSpeedEdit();
    void OnShowLines();
    void OnPointSizeEdit();
    virtual void OnSelToggle();
    void OnZoom();
    virtual void OnDoneSelecting();
    // A choice of the Copy menu (33652 copy bitmap, 33656 copy text, 33658 save bitmap, 33661 save
    // text; 0 the button's own click).
    void OnCopy(int id);
    void OnColourButton();

    QPushButton* SelButton() const { return m_pSel; }
    QPushButton* ZoomButton() const { return m_pZoom; }
    QToolButton* CopyButton() const { return m_pCopy; }
    QMenu* CopyMenu() const { return m_pCopyMenu; }
    QRadioButton* RotationRadio(int mode) const { return m_pRotation[mode]; }
    QRadioButton* ProjectionRadio(int i) const { return m_pProjection[i]; }
    QCheckBox* AutoScaleCheck(int axis) const { return m_pAuto[axis]; }
    CEditEnter* LimitEdit(int which) const { return m_pLimits[which]; }
    CEditEnter* SpeedEdit() const { return m_pSpeed; }
    CEditEnter* PointSizeEdit() const { return m_pPointSize; }
    QCheckBox* ShowLinesCheck() const { return m_pShowLines; }
    CClrButton* ColourButton() const { return m_pColour; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The row under the controls for the subclasses' own controls.
    QHBoxLayout* ExtraRow() const { return m_pExtraRow; }
    void ApplyAutoScale(int axis);
    void ApplyAllAutoScale();
    // Shows the graph's ranges in the limit edits.
    void ReadLimitsFromGraph();

    COLORREF m_BackgroundColour = 0;
    float m_fRotationSpeed = 1.0f;
    float m_fLimits[6] = {0, 0, 0, 0, 0, 0};   // x min, x max, y min, y max, z min, z max
    int m_nProjection = 0;
    int m_nRotationMode = 1;
    int m_nSavedRotationMode = 1;
    int m_bAutoScale[3] = {1, 1, 1};
    int m_nPointSize = 5;
    int m_bShowLines = 1;
    int m_bSelecting = 0;

private:
    CGLSelectableScatterGraph* m_pGraph = nullptr;
    QHBoxLayout* m_pExtraRow = nullptr;
    QRadioButton* m_pProjection[2] = {};
    QRadioButton* m_pRotation[4] = {};
    CEditEnter* m_pSpeed = nullptr;
    QCheckBox* m_pAuto[3] = {};
    CEditEnter* m_pLimits[6] = {};
    CEditEnter* m_pPointSize = nullptr;
    QCheckBox* m_pShowLines = nullptr;
    QPushButton* m_pSel = nullptr;
    QPushButton* m_pZoom = nullptr;
    QToolButton* m_pCopy = nullptr;
    QMenu* m_pCopyMenu = nullptr;
    CClrButton* m_pColour = nullptr;
    QPushButton* m_pViews[4] = {};
    QPushButton* m_pAvi = nullptr;
};
