#pragma once
// CTraceDelete: the "Delete Trace(s)" dialog: the one-based list of traces to delete.
#include "transforms/TraceDeleteSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;

class CTraceDelete : public CTransformDlg {
    Q_OBJECT
public:
    explicit CTraceDelete(QWidget* parent = nullptr);

    CTraceDeleteSettings m_Settings;
    CEditEnter* m_pList = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
