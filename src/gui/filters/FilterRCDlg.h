#pragma once
// CFilterRCDlg: the "RC-Type Filter" dialog: high-pass or low-pass, the -3 dB cut-off and the time
// constant (each follows the other), bidirectional; half the sample rate shown as the limit.
#include "filters/FilterRCSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEditEnter;
class QCheckBox;
class QRadioButton;

class CFilterRCDlg : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CFilterRCDlg(QWidget* parent = nullptr);

    void OnCutOffKillFocus();
    void OnTimeConstantKillFocus();
    void OnOptionClicked();

    CFilterRCSettings m_Settings;
    QRadioButton* m_pHighPass = nullptr;
    QRadioButton* m_pLowPass = nullptr;
    QCheckBox* m_pBidirectional = nullptr;
    CEditEnter* m_pCutOff = nullptr;
    CEditEnter* m_pTimeConstant = nullptr;
    CEditEnter* m_pNyquist = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
