#pragma once
// CRemoveLocalDC: the "Remove Local DC" dialog: only the half window of its base.
#include "filters/RemoveLocalDCSettings.h"
#include "transforms/TransformTraceWindowDlg.h"

class CRemoveLocalDC : public CTransformTraceWindowDlg {
    Q_OBJECT
public:
    explicit CRemoveLocalDC(QWidget* parent = nullptr);

    CRemoveLocalDCSettings m_Settings;

protected:
    bool OnInitDialog() override;
};
