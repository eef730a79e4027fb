#pragma once
// CSubtractTrace: the "Subtract Trace" dialog: the trace to subtract (one-based, 1 to the trace
// count) and the list of traces it is subtracted from (the source itself is ignored in the list).
#include "transforms/SubtractTraceSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class CTraceEdit;
class QLabel;

class CSubtractTrace : public CTransformDlg {
    Q_OBJECT
public:
    explicit CSubtractTrace(QWidget* parent = nullptr);

    CSubtractTraceSettings m_Settings;
    CTraceEdit* m_pSource = nullptr;
    CEditEnter* m_pList = nullptr;
    QLabel* m_pCount = nullptr;
    int m_InitialSourceTrace = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
