#pragma once
// CTransformTraceWindowDlg: the base of the single-trace dialogs that work over a sliding window:
// the half window as a time (ms) and as samples, each following the other through the document's
// sample interval, and, when the dialog asks for it, the iterations. Every change refreshes the
// preview. It edits a CTransformTraceWindowSettings; concrete dialogs call CreateWindowControls.
#include "transforms/TransformTraceDlg.h"

class CNumericEditWithSpin;
class CTransformTraceWindowSettings;

class CTransformTraceWindowDlg : public CTransformTraceDlg {
    Q_OBJECT
public:
    static constexpr int kIterationsEditId = 1929;
    static constexpr int kHalfWindowTimeEditId = 2387;
    static constexpr int kHalfWindowSamplesEditId = 3459;

    CTransformTraceWindowDlg(CTransformTraceWindowSettings& settings, QWidget* parent = nullptr);

    CTransformTraceWindowSettings& WindowSettings() const { return m_WindowSettings; }
    // The half-window edits and, with iterations, the iterations edit.
    void CreateWindowControls(QBoxLayout* layout, bool iterations);

    int GetFullWindowSamples() const;
    void SetHalfWindowTime(float ms, bool notify);
    void SetHalfWindowSamples(int n, bool notify);
    // A numeric edit changed: the other half-window edit follows, then the preview.
    int OnNumericEditChanged(int id);

    CNumericEditWithSpin* m_pIterations = nullptr;
    CNumericEditWithSpin* m_pHalfSamples = nullptr;
    CNumericEditWithSpin* m_pHalfTime = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CTransformTraceWindowSettings& m_WindowSettings;
};
