#pragma once
// CAvgTraces: the "Average Traces" dialog of Transform > Average traces: the list of traces to
// average, whether to write their SD too, and the numbers the new traces will have.
#include "transforms/AvgTracesSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class QCheckBox;

class CAvgTraces : public CTransformDlg {
    Q_OBJECT
public:
    explicit CAvgTraces(QWidget* parent = nullptr);

    CAvgTracesSettings m_Settings;
    CEditEnter* m_pList = nullptr;
    QCheckBox* m_pWriteSD = nullptr;
    CEditEnter* m_pAverageTrace = nullptr;
    CEditEnter* m_pSDTrace = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
