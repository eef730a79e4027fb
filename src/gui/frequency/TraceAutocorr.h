#pragma once
// CTraceAutocorr ("Trace Auto-Correlation"): the auto-correlation of one trace over the analysis
// window at lags 1 .. L, with white-noise confidence lines, the Ljung-Box statistic and a rhythmicity
// index and period from the first trough and the peak after it, found automatically or read from
// two cursors the user drags onto them.
#include "frequency/TraceCorrBase.h"

class CTraceEdit;

class CTraceAutocorr : public CTraceCorrBase {
    Q_OBJECT
public:
    explicit CTraceAutocorr(CSkelmora* view, QWidget* parent = nullptr);

    void Calc() override;
    void DrawConfidenceLimits() override;
    void UpdateRhythmicity();
    void CalcRhythmicityAuto();
    void CalcRhythmicityManual();
    void OnManualAdjust();
    void OnVertCursorMoved(int index);

    CTraceEdit* TraceEdit() const { return m_pTrace; }
    QRadioButton* TypeRadio(int i) const { return m_pType[i]; }
    QCheckBox* ManualCheck() const { return m_pManual; }
    QLineEdit* QEdit() const { return m_pQ; }
    QLineEdit* ProbEdit() const { return m_pProb; }
    QLineEdit* IndexEdit() const { return m_pIndex; }
    QLineEdit* PeriodEdit() const { return m_pPeriod; }

    int m_nCorrType = 0;   // 0 autocovariance, 1 DSP
    int m_bManualAdjust = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const char* Kind() const override { return "Auto-correlation"; }

private:
    void ShowRhythm(int trough, int peak);

    CTraceEdit* m_pTrace = nullptr;
    QRadioButton* m_pType[2] = {};
    QCheckBox* m_pManual = nullptr;
    QLineEdit* m_pQ = nullptr;
    QLineEdit* m_pProb = nullptr;
    QLineEdit* m_pIndex = nullptr;
    QLineEdit* m_pPeriod = nullptr;
};
