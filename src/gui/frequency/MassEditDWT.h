#pragma once
// CMassEditDWT ("Mass Edit DWT"): the choices of a mass edit of wavelet coefficients: the selected
// level or all coefficients, set to a value or threshold de-noised (soft, hard or SCAD) with a
// threshold from a quantile, the universal rule (external or internal noise estimate) or an
// absolute value. The wavelet analysis dialog applies them after OK.
#include "frequency/DWTMassEdit.h"
#include "kit/DlgForm.h"
#include "kit/ExTooltipDialog.h"

class CEditEnter;
class QGroupBox;
class QRadioButton;

class CMassEditDWT : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CMassEditDWT(QWidget* parent = nullptr);

    SMassEditDWT m_Edit;

    QRadioButton* ApplyRadio(int i) const { return m_pApply[i]; }
    QRadioButton* OperationRadio(int i) const { return m_pOperation[i]; }
    QRadioButton* OriginRadio(int i) const { return m_pOrigin[i]; }
    QRadioButton* MethodRadio(int i) const { return m_pMethod[i]; }
    CEditEnter* ValueEdit() const { return m_pValue; }
    CEditEnter* KeepEdit() const { return m_pKeep; }
    CEditEnter* NoiseEdit() const { return m_pNoise; }
    CEditEnter* AbsoluteEdit() const { return m_pAbsolute; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableControls();

    CFormExchange m_Form;
    QRadioButton* m_pApply[2] = {};
    QRadioButton* m_pOperation[2] = {};
    QRadioButton* m_pOrigin[4] = {};
    QRadioButton* m_pMethod[3] = {};
    CEditEnter* m_pValue = nullptr;
    CEditEnter* m_pKeep = nullptr;
    CEditEnter* m_pNoise = nullptr;
    CEditEnter* m_pAbsolute = nullptr;
    QGroupBox* m_pThresholdBox = nullptr;
};
