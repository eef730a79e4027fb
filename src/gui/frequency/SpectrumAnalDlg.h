#pragma once
// CSpectrumAnalDlg ("Spectrum, Cross-spectrum, Coherence analysis"): the averaged power spectrum of
// one trace, the cross-spectrum magnitude of two, or their coherence, over the stretch the trace
// view displays. The resolution is chosen from the data at opening and lowered when a recomputation
// would not fit one segment; the result shows as a graph, a table and its maximum, and for coherence
// of non-overlapping segments a critical level for a chosen P-value. Its own buttons page and zoom
// the view, and the analysis follows.
#include <vector>

#include "kit/ResizableDlg.h"

class CEditEnter;
class CSkelmora;
class CSpectrumGraphPanel;
class CTraceEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CSpectrumAnalDlg : public CResizableDlg {
    Q_OBJECT
public:
    explicit CSpectrumAnalDlg(QWidget* parent = nullptr);

    CSkelmora* m_pView = nullptr;   // set by the opener; not owned

    double m_StartTime = 0.0;   // ms
    double m_Viewport = 10.0;   // ms
    int m_nMode = 0;            // 0 spectrum, 1 cross spectrum, 2 coherence
    int m_nScaling = 0;         // 0 power, 1 density
    int m_nFreqBins = 64;
    int m_nPower = 6;
    int m_nWindow = 1;
    int m_nOverlap = 1;
    int m_nSegments = 4;   // K
    int m_nAveraged = 0;
    int m_bSignificance = 0;
    int m_nPValue = 0;   // 0 "0.01", 1 " 0.05"
    double m_CriticalLevel = 0.1;
    std::vector<double> m_Frequencies;
    std::vector<double> m_Result;

    void Calculate();
    void ShowSignificance();
    void RefreshFromView();
    // The view's navigation command, then the analysis of its new display.
    void OnNavigate(int id);
    void OnExpand();
    // Typed bins: rounded down to a power of two within 64 .. 100000.
    void SetTypedBins(int bins);
    void SetMode(int mode);

    CSpectrumGraphPanel* Panel() const { return m_pPanel; }
    QComboBox* WindowCombo() const { return m_pWindow; }
    QComboBox* OverlapCombo() const { return m_pOverlap; }
    QComboBox* PValueCombo() const { return m_pPValue; }
    QRadioButton* ModeRadio(int i) const { return m_pModeRadio[i]; }
    QRadioButton* ScalingRadio(int i) const { return m_pScalingRadio[i]; }
    QCheckBox* SignificanceCheck() const { return m_pSignificance; }
    CTraceEdit* TraceEdit(int i) const { return m_pTrace[i]; }
    QLineEdit* CriticalEdit() const { return m_pCritical; }
    QLineEdit* MaxFreqEdit() const { return m_pMaxFreq; }
    QLineEdit* MaxValueEdit() const { return m_pMaxValue; }
    QPushButton* NavButton(int id) const;
    int GetSampleCount() const;

protected:
    bool OnInitDialog() override;

private:
    void BuildControls();
    void WriteControls();
    void OnBinsTyped();
    void OnStartTyped();
    double Dt() const;

    CSpectrumGraphPanel* m_pPanel = nullptr;
    CTraceEdit* m_pTrace[2] = {};
    QLineEdit* m_pLabel[2] = {};
    QRadioButton* m_pModeRadio[3] = {};
    QRadioButton* m_pScalingRadio[2] = {};
    QLineEdit* m_pNyquist = nullptr;
    CEditEnter* m_pBins = nullptr;
    QSpinBox* m_pBinsSpin = nullptr;
    QLineEdit* m_pResolution = nullptr;
    QLineEdit* m_pSegDur = nullptr;
    QComboBox* m_pWindow = nullptr;
    QComboBox* m_pOverlap = nullptr;
    QLineEdit* m_pToAverage = nullptr;
    QLineEdit* m_pTimeNeeded = nullptr;
    CEditEnter* m_pStart = nullptr;
    QLineEdit* m_pViewport = nullptr;
    QLineEdit* m_pAveraged = nullptr;
    QLineEdit* m_pMaxFreq = nullptr;
    QLineEdit* m_pMaxValue = nullptr;
    QCheckBox* m_pSignificance = nullptr;
    QComboBox* m_pPValue = nullptr;
    QLineEdit* m_pCritical = nullptr;
    std::vector<std::pair<int, QPushButton*>> m_Nav;
    bool m_bUpdating = false;
};
