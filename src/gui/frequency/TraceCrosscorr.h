#pragma once
// CTraceCrosscorr ("Trace Cross-Correlation"): the cross-correlation of two traces over the analysis
// window at lags -L .. L (a peak at a positive lag k: Trace 2 follows Trace 1 by k samples), with
// confidence lines that "Auto correct" widens for the lag-1 auto-correlations of the two traces. The
// coefficients are divided by (n + 1) s1 s2, so a trace with itself gives (n - 1) / (n + 1) at lag 0;
// F1 opens the help's section on it.
#include "frequency/TraceCorrBase.h"

class CTraceEdit;

class CTraceCrosscorr : public CTraceCorrBase {
    Q_OBJECT
public:
    explicit CTraceCrosscorr(CSkelmora* view, QWidget* parent = nullptr);

    void Calc() override;
    void DrawConfidenceLimits() override;

    CTraceEdit* Trace1Edit() const { return m_pTrace1; }
    CTraceEdit* Trace2Edit() const { return m_pTrace2; }
    QCheckBox* AutoCorrectCheck() const { return m_pAutoCorrect; }
    // The factor of the last confidence lines (1 without "Auto correct").
    double GetCorrection() const { return m_Correction; }

    int m_bAutoCorrect = 1;

protected:
    bool OnInitDialog() override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    const char* Kind() const override { return "Cross-correlation"; }
    // p needs a normal quantile of 1 - p / 2 above 0: p stays below 1.
    double MaxP() const override { return 0.5; }

private:
    CTraceEdit* m_pTrace1 = nullptr;
    CTraceEdit* m_pTrace2 = nullptr;
    QCheckBox* m_pAutoCorrect = nullptr;
    double m_Correction = 1.0;
};
