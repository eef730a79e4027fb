#pragma once
// CJPSTH: the "JPSTH" dialog. Picks the stimulus, target and reference event channels of one
// document and the bins, runs the joint peri-stimulus time histogram and shows the chosen joint
// matrix as a colour matrix beside the two PSTHs, the coincidence histogram and the correlogram.
#include <array>

#include "events/analysis/JPSTHCalc.h"
#include "kit/DlgForm.h"
#include "kit/ResizableDlg.h"

class CColourMatrix;
class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CGraphCopyButton;
class CHistCursorsCurves;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CJPSTH : public CResizableDlg {
    Q_OBJECT
public:
    CJPSTH(CDataDoc& doc, QWidget* parent = nullptr);
    ~CJPSTH() override;

    enum EHistWnd { kTargetPsth, kRefPsth, kCoincidence, kCorrelogram, kNumHists };

    void OnBnClickedAnalyse();
    void OnBnClickedDisplay();
    void OnBnClickedNormByStim();
    void OnBnClickedGrayscale();
    void OnBnClickedCopy(int id);
    void OnBnClickedColourMap();
    void AutoscaleHists();
    void CalcMatrices();
    void CalcCoincidenceHists();
    void CalcCorrelograms();
    void ShowResults();
    void ResetDisplay();

    CColourMatrix* MatrixWnd() const { return m_pMatrix; }
    CHistCursorsCurves* HistWnd(int i) const { return m_pHists[std::size_t(i)]; }
    const CJPSTHCalc& Results() const { return m_Calc; }
    QString ValueText() const;
    QLabel* OverlapLabel() const { return m_pOverlap; }

    SJPSTHSettings m_Set;
    float m_BinWidth = 4.0f;     // ms, b samples
    float m_PreStim = 0.0f;      // ms, P bins
    int m_nDisplay = 0;          // raw, predictor, corrected, normalized, surprise
    int m_nCopyTarget = 0;       // matrix, target PSTH, reference PSTH, coincidence, correlogram
    bool m_bGrayscale = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void OnEnKillfocusDiagOrSmooth();
    void OnEnKillfocusBinNumber();
    void OnEnKillfocusBinWidth();
    void OnEnKillfocusPreStim();
    void OnEventChanChanged();
    void ShowEventCounts();
    void ShowPostStim();
    float SampleInterval() const;

    CDataDoc& m_Doc;
    CJPSTHCalc m_Calc;
    CColourMatrix* m_pMatrix = nullptr;
    std::array<CHistCursorsCurves*, kNumHists> m_pHists{};
    std::array<CEventChanEdit*, 3> m_pChans{};
    std::array<QLineEdit*, 3> m_pCounts{};
    CEditEnter* m_pBinNumber = nullptr;
    CEditEnter* m_pBinWidth = nullptr;
    CEditEnter* m_pPreStim = nullptr;
    QLineEdit* m_pPostStim = nullptr;
    CEditEnter* m_pUpper = nullptr;
    CEditEnter* m_pLower = nullptr;
    CEditEnter* m_pSmooth = nullptr;
    QLineEdit* m_pValue = nullptr;
    QLabel* m_pOverlap = nullptr;   // the notice of overlapping stimulus windows
    std::array<QRadioButton*, CJPSTHCalc::kNumMatrices> m_pDisplay{};
    std::array<QRadioButton*, 5> m_pCopyTargets{};
    QCheckBox* m_pNormByStim = nullptr;
    QCheckBox* m_pGrayscale = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    CFormExchange m_Form;   // the validators of the bins, the band and the display's checks
};

// The "JPSTH" command: the dialog on doc, modal.
void RunJPSTH(CDataDoc& doc, QWidget* parent);
