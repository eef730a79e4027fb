#pragma once
// CInterpolate: the "Increase Frequency" dialog: the multiplier (2 to 100,000), filter or linear
// interpolation, and whether to save the zero-filled intermediate file of the filter method (its
// name is asked when the dialog closes with OK).
#include "transforms/InterpolateSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class QCheckBox;
class QRadioButton;

class CInterpolate : public CTransformDlg {
    Q_OBJECT
public:
    explicit CInterpolate(QWidget* parent = nullptr);

    CInterpolateSettings m_Settings;
    CEditEnter* m_pMultiplier = nullptr;
    QCheckBox* m_pSaveIntermediate = nullptr;
    QRadioButton* m_pFilter = nullptr;
    QRadioButton* m_pLinear = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
};
