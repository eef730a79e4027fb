#pragma once
// CEventSojournAnalysis ("Sojourn Analysis"): dwell-time analysis of an event channel. A histogram
// of the open times (event durations) or closed times (gaps), the expected counts of a mixture of up
// to four exponentials drawn over it, its maximum-likelihood fit, and the log-likelihood, the
// log-likelihood relative to the saturated model and the BIC.
#include <vector>

#include "fitting/HistMixtureFit.h"
#include "kit/FixMinSizeDlg.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CHist;
class CHistCursorsCurves;
class CNumericEditWithSpin;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CEventSojournAnalysis : public CFixMinSizeDlg {
    Q_OBJECT
public:
    explicit CEventSojournAnalysis(CDataDoc* doc, QWidget* parent = nullptr);
    ~CEventSojournAnalysis() override;

    void Load();
    void DrawCurveAndStats();
    void OneExponentialReset();
    void SetNumExponentials(int m);
    void OnBnClickedFit();
    void OnBnClickedBack();

    CHistCursorsCurves* Graph() const { return m_pGraph; }
    CEventChanEdit* ChanEdit() const { return m_pChan; }
    QRadioButton* DisplayButton(int i) const { return m_pDisplay[i]; }
    QRadioButton* TypeButton(int i) const { return m_pType[i]; }
    CNumericEditWithSpin* NumExpEdit() const { return m_pNumExp; }
    CEditEnter* PropEdit(int i) const { return m_pProp[i]; }
    CEditEnter* MeanEdit(int i) const { return m_pMean[i]; }
    QPushButton* FitButton() const { return m_pFit; }
    QLineEdit* LLReadout() const { return m_pLL; }
    QLineEdit* RelLLReadout() const { return m_pRelLL; }
    QLineEdit* BICReadout() const { return m_pBIC; }
    double MeanSojournMs() const { return m_MeanSojourn; }
    const SHistMixture& Mixture() const { return m_Mix; }

    int m_nBins = 50;
    int m_nDisplay = 2;   // Normal, Ln Y, Log X
    int m_nType = 0;      // open, closed
    int m_bAutoY = 1, m_bAutoX = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    SHistBinsView Bins() const;
    void ShowParams();
    // The proportions and means from their boxes; sayWhy: a refused entry is said aloud.
    void ReadParams(bool normalise, bool sayWhy = false);
    void OnFeedHistogram();

    CDataDoc* m_pDoc;
    SHistMixture m_Mix;
    std::vector<double> m_Backup{0.0};
    double m_MeanSojourn = 0.0;
    bool m_bCreated = false;
    bool m_bEdited = false;
    CHistCursorsCurves* m_pGraph = nullptr;
    CEventChanEdit* m_pChan = nullptr;
    QLineEdit* m_pTotal = nullptr;
    QLineEdit* m_pAbove = nullptr;
    QLineEdit* m_pBelow = nullptr;
    CEditEnter* m_pBinsEdit = nullptr;
    QRadioButton* m_pDisplay[3] = {};
    QRadioButton* m_pType[2] = {};
    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pAutoX = nullptr;
    CNumericEditWithSpin* m_pNumExp = nullptr;
    CEditEnter* m_pProp[4] = {};
    CEditEnter* m_pMean[4] = {};
    QPushButton* m_pFit = nullptr;
    QPushButton* m_pBack = nullptr;
    QLineEdit* m_pLL = nullptr;
    QLineEdit* m_pRelLL = nullptr;
    QLineEdit* m_pBIC = nullptr;
    QLineEdit* m_pX = nullptr;
    QLineEdit* m_pY = nullptr;
};
