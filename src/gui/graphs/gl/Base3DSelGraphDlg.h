/*
 * Gives subclasses and callers one dialog interface over a single CGl3DScatterControls object.
 * Nearly every method forwards to that object or returns one of its widgets, so the state of the
 * graph and its controls lives there and not in the dialog. Events also travel the other way: the
 * controls call back into the two virtual selection handlers, which by default hand the work
 * straight back to the controls.
 */
#pragma once
// CBase3DSelGraphDlg: the dialog base of every three-dimensional point graph with selection: the
// two-event-channel dialog with regions and the shared 3-D graph with its controls
// (CGl3DScatterControls). The data are set by the subclass or its opener.
#include "graphs/Base2EvChanAnalRgn.h"
#include "graphs/gl/Gl3DScatterControls.h"
#include "platform/GdiTypes.h"

class CBase3DSelGraphDlg : public CBase2EvChanAnalRgn {
    Q_OBJECT
public:
    CBase3DSelGraphDlg(const SControls& controls, EAnalysisWnd kind, QWidget* parent = nullptr);
    ~CBase3DSelGraphDlg() override;

    CGLSelectableScatterGraph* Graph() const { return m_pControls->m_pGraph; }
    CGl3DScatterControls& Controls3D() const { return *m_pControls; }
    void SetBackgroundColour(COLORREF colour) { m_pControls->SetBackgroundColour(colour); }
    COLORREF GetBackgroundColour() const { return m_pControls->m_BackgroundColour; }

    // Fetches the data again through RetrieveData; the argument is ignored.
    void RefreshData(int opened) override;

    // The handlers (also called by tests).
    void OnAutoScale(int axis) { m_pControls->OnAutoScale(axis); }
    void OnProjection() { m_pControls->OnProjection(); }
    void OnRotationMode() { m_pControls->OnRotationMode(); }
    void OnSetView(float aboutX, float aboutY) { m_pControls->OnSetView(aboutX, aboutY); }
    void OnMakeAvi() { m_pControls->OnMakeAvi(); }
    void OnLimitEdit(int which) { m_pControls->OnLimitEdit(which); }
    void OnSpeedEdit() { m_pControls->OnSpeedEdit(); }
    void OnShowLines() { m_pControls->OnShowLines(); }
    void OnPointSizeEdit() { m_pControls->OnPointSizeEdit(); }
    // An override replaces the controls' own handling, so it must call this version to keep that
    // behaviour. The same holds for OnDoneSelecting.
    virtual void OnSelToggle() { m_pControls->OnSelToggle(); }
    void OnZoom() { m_pControls->OnZoom(); }
    virtual void OnDoneSelecting() { m_pControls->OnDoneSelecting(); }
    void OnCopy(int id) { m_pControls->OnCopy(id); }
    void OnColourButton() { m_pControls->OnColourButton(); }

    QPushButton* SelButton() const { return m_pControls->m_pSel; }
    QPushButton* ZoomButton() const { return m_pControls->m_pZoom; }
    QToolButton* CopyButton() const { return m_pControls->m_pCopy; }
    QMenu* CopyMenu() const { return m_pControls->m_pCopyMenu; }
    // The index goes straight into the controls' array without a range check, as in the other
    // indexed accessors below.
    QRadioButton* RotationRadio(int mode) const { return m_pControls->m_pRotation[mode]; }
    QRadioButton* ProjectionRadio(int i) const { return m_pControls->m_pProjection[i]; }
    QCheckBox* AutoScaleCheck(int axis) const { return m_pControls->m_pAuto[axis]; }
    CEditEnter* LimitEdit(int which) const { return m_pControls->m_pLimits[which]; }
    CEditEnter* SpeedEdit() const { return m_pControls->m_pSpeed; }
    CEditEnter* PointSizeEdit() const { return m_pControls->m_pPointSize; }
    QCheckBox* ShowLinesCheck() const { return m_pControls->m_pShowLines; }
    CClrButton* ColourButton() const { return m_pControls->m_pColour; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The row under the controls for the subclasses' own controls.
    QHBoxLayout* ExtraRow() const { return m_pControls->m_pExtraRow; }
    void ApplyAllAutoScale() { m_pControls->ApplyAllAutoScale(); }

private:
    // Set in the constructor's initialiser list and not reassigned in the dialog's code; the
    // inline methods use it without a null check.
    CGl3DScatterControls* m_pControls;
};
