#pragma once
// CIntegrate: the "Integrate" dialog: cumulative (never reset, reset after a time, reset past a
// value) or binned sums, scaled by nothing, the sample interval in ms or in s.
#include <array>

#include "filters/IntegrateSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEditEnter;
class QButtonGroup;
class QRadioButton;

class CIntegrate : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CIntegrate(QWidget* parent = nullptr);

    void OnOptionClicked();
    void OnEditKillFocus();

    CIntegrateSettings m_Settings;
    std::array<QRadioButton*, 2> m_Mode{};
    std::array<QRadioButton*, 3> m_Reset{};
    std::array<QRadioButton*, 3> m_Scaling{};
    CEditEnter* m_pBinWidth = nullptr;
    CEditEnter* m_pResetTime = nullptr;
    CEditEnter* m_pResetValue = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
