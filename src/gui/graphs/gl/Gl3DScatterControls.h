#pragma once
// CGl3DScatterControls: the graph window and the controls that every dialog with a 3-D point graph
// shares (the 3-D selection graphs and the 3-D event analyses): projection, rotation mode and speed,
// preset views and the rotation film, per-axis limits with auto-scale, background colour, point
// size, joining lines, the selection button with its zoom, and the Copy menu (bitmap and text).
// It lives in its dialog, whose DoDataExchange calls this one's and whose UpdateData it uses. The
// "Sel" button and the end of a lasso go through two hooks, so that a dialog can add to them.
#include <QObject>
#include <functional>

#include "platform/GdiTypes.h"

class CClrButton;
class CDataExchange;
class CEditEnter;
class CExTooltipDialog;
class CGLSelectableScatterGraph;
class QCheckBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

class CGl3DScatterControls : public QObject {
    Q_OBJECT
public:
    // Builds the graph and its rows of controls at the end of layout, in dlg.
    CGl3DScatterControls(CExTooltipDialog& dlg, QVBoxLayout* layout);

    CGLSelectableScatterGraph* Graph() const { return m_pGraph; }
    // At the dialog's start: tooltips, Zoom off, the settings shown and given to the graph.
    void Init();
    void DoDataExchange(CDataExchange* pDX);
    void SetBackgroundColour(COLORREF colour);

    // The handlers.
    void OnAutoScale(int axis);   // 0 x, 1 y, 2 z
    void OnProjection();
    void OnRotationMode();
    void OnSetView(float aboutX, float aboutY);
    void OnMakeAvi();
    void OnLimitEdit(int which);   // 0 x min, 1 x max, 2 y min, 3 y max, 4 z min, 5 z max
    void OnSpeedEdit();
    void OnShowLines();
    void OnPointSizeEdit();
    void OnSelToggle();
    void OnZoom();
    void OnDoneSelecting();
    // A choice of the Copy menu (33652 copy bitmap, 33656 copy text, 33658 save bitmap, 33661 save
    // text; 0 the button's own click).
    void OnCopy(int id);
    void OnColourButton();
    void ApplyAutoScale(int axis);
    void ApplyAllAutoScale();
    // Shows the graph's ranges in the limit edits.
    void ReadLimitsFromGraph();

    // What "Sel" (and Zoom's end of the selection) and the end of a lasso run: by default
    // OnSelToggle and OnDoneSelecting.
    std::function<void()> m_SelToggle;
    std::function<void()> m_DoneSelecting;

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

    CGLSelectableScatterGraph* m_pGraph = nullptr;
    QHBoxLayout* m_pExtraRow = nullptr;   // under the controls, for a dialog's own controls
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

private:
    CExTooltipDialog& m_Dlg;
    bool m_bInit = false;   // Init has run
};
