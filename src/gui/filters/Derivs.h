#pragma once
// CDerivs: the "Derivative" dialog: the derivative type, the method (O4 stencils or Savitzky-Golay)
// and, for Savitzky-Golay, the half window of the window base and the polynomial degree.
#include "filters/DerivsSettings.h"
#include "transforms/TransformTraceWindowDlg.h"

class QLabel;
class QRadioButton;

class CDerivs : public CTransformTraceWindowDlg {
    Q_OBJECT
public:
    explicit CDerivs(QWidget* parent = nullptr);

    void EnableControls();
    // Settings loaded into the open dialog: the boxes of the loaded type and method.
    void OnSettingsLoaded() override;
    void OnOptionClicked();

    CDerivsSettings m_Settings;
    QRadioButton* m_pType[5] = {};
    QRadioButton* m_pMethod[2] = {};
    CNumericEditWithSpin* m_pDegree = nullptr;
    QLabel* m_pMethodLabel = nullptr;
    QLabel* m_pDegreeLabel = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
