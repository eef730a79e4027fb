#pragma once
// CTraceImport: the "Import Trace(s)" dialog of Transform > Import trace: the open documents with the
// primary file's sample interval (one is chosen as the source) and the source's traces to add.
#include <vector>

#include "transforms/TraceImportSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class QLabel;
class QListWidget;

class CTraceImport : public CTransformDlg {
    Q_OBJECT
public:
    explicit CTraceImport(QWidget* parent = nullptr);

    // The open documents other than primary whose sample interval is within 1e-5 ms of its own.
    static std::vector<CDataDoc*> FindCandidates(const CDataDoc* primary);

    CTraceImportSettings m_Settings;
    QLabel* m_pPrimary = nullptr;
    QListWidget* m_pFiles = nullptr;
    CEditEnter* m_pTraces = nullptr;
    std::vector<CDataDoc*> m_Candidates;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
};
