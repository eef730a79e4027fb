#pragma once
// CReduce: the "Reduce Sample Frequency" dialog: the divisor factor (2 to 100,000) and how each group
// of samples becomes one (average, first sample, or maximum and minimum).
#include "transforms/ReduceSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class QRadioButton;

class CReduce : public CTransformDlg {
    Q_OBJECT
public:
    explicit CReduce(QWidget* parent = nullptr);

    CReduceSettings m_Settings;
    CEditEnter* m_pFactor = nullptr;
    QRadioButton* m_pModes[3] = {};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
