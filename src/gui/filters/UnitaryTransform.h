#pragma once
// CUnitaryTransform: the "Transform Data" dialog: the order (0 = skip) of offset, scale and rectify,
// the offset, the scale and full- or half-wave rectification.
#include "filters/UnitaryTransformSettings.h"
#include "transforms/TransformTraceDlg.h"

class CEditEnter;
class QRadioButton;

class CUnitaryTransform : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CUnitaryTransform(QWidget* parent = nullptr);

    void OnRectifyClicked();
    void OnOrderKillFocus();
    void OnValueKillFocus();

    CUnitaryTransformSettings m_Settings;
    CEditEnter* m_pOffsetOrder = nullptr;
    CEditEnter* m_pScaleOrder = nullptr;
    CEditEnter* m_pRectifyOrder = nullptr;
    CEditEnter* m_pOffset = nullptr;
    CEditEnter* m_pScale = nullptr;
    QRadioButton* m_pFullWave = nullptr;
    QRadioButton* m_pHalfWave = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
