#pragma once
// CTraceTimeshift: the "Trace Timeshift" dialog: the listed traces move later or earlier by a whole
// number of samples. The shift is edited as a time (ms) and shown as samples; each edit follows the
// other through the document's sample interval, and every change refreshes the preview.
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformTraceDlg.h"

class CNumericEditWithSpin;

class CTraceTimeshift : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CTraceTimeshift(QWidget* parent = nullptr);

    // A numeric edit changed (control id 2940 samples, 2941 time).
    int OnNumericEditChanged(int id);

    CTraceTimeshiftSettings m_Settings;
    CNumericEditWithSpin* m_pSamples = nullptr;
    CNumericEditWithSpin* m_pTime = nullptr;

    static constexpr int kSamplesEditId = 2940;
    static constexpr int kTimeEditId = 2941;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
