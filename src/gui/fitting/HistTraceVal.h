#pragma once
// CHistTraceVal: the modal "Trace Amplitude Histogram" (Analyse > Amplitude histogram): the
// histogram of the valid sample values of one trace over the whole file, the visible screen, a user
// time window or a gate channel's events, with the values outside the x range, the data mean and
// S.D., and a mixture of one to four normal distributions ("Show/Fit PDF mix") that the user types,
// sets from the data ("Update 1"), fits to the bin counts by maximum likelihood ("Fit") and steps
// back ("Back"), with -LL, -log relative likelihood and BIC. At most 10,000,000 values are kept in
// memory; the histogram and the statistics always cover the whole region.
#include <deque>
#include <vector>

#include "fitting/TraceValueHist.h"
#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CGraphCopyButton;
class CHistCursorsCurves;
class CKernelDensityEstimation;
class CLinkedLimits;
class CNumericEditWithSpin;
class CTraceEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

extern const char* const kHistTraceValNoVariability;

class CHistTraceVal : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CHistTraceVal(CDataDoc& doc, QWidget* parent = nullptr);
    ~CHistTraceVal() override;

    static constexpr std::size_t kMaxValues = 10000000;

    void BuildRegionEvents();
    bool LoadValues(std::size_t maxCount);
    void Analyse();
    void Refresh();   // load, analyse, one-component rule, kernel density refresh
    void OnKernelDensity();
    void CloseKernelDensity();
    // "Opt": the bin count of largest log posterior among 1 to the shown count; with "show graph",
    // the log posterior against the bin count.
    void OnOptimiseBins();
    void SetYScaling(int index);
    void OnShowHistogram();
    void OnRugPlot();
    // which: 0 bins, 1 rug markers, 2 mixture curve.
    void OnColourButton(int which);
    void OnCopy(int id);
    CKernelDensityEstimation* KernelDensityWindow() const { return m_pKdeWnd; }

    // The mixture.
    void SetParamsFromData();
    void DrawMixturePdf();
    void ShowFitStatistics();
    void SaveParamSnapshot();
    void EnableMixtureControls();
    void OnNumGaussChanged();
    void OnFit();
    void OnBack();
    // Seeds the mixture from a cluster analysis of the values (through points at the histogram's
    // quantiles, so that memory does not grow with the sample count).
    void OnCluster();
    void OnParamKillFocus(int kind);   // 0 proportion, 1 mean, 2 S.D.

    CHistCursorsCurves* Graph() const { return m_pGraph; }
    const STraceValueHist& Hist() const { return m_Hist; }
    const std::vector<float>& Values() const { return m_Values; }
    bool AllValuesInMemory() const { return m_bAllInMemory; }

    int m_nTrace = 0;
    int m_nRegion = 1;
    double m_StartTime = 0.0;
    double m_EndTime = 10.0;
    int m_nBins = 50;
    bool m_bAutoX = true;
    bool m_bAutoY = true;
    int m_nYScaling = 0;
    bool m_bShowHist = true;
    bool m_bRugPlot = false;
    bool m_bShowLogGraph = false;
    COLORREF m_BinColour = RGB(0, 128, 128), m_RugColour = RGB(255, 0, 0), m_LineColour = RGB(255, 0, 0);
    bool m_bPdfMix = true;
    int m_nGauss = 1;
    SNormalMixture m_Mix;
    std::deque<std::vector<double>> m_History;
    SMixtureFigures m_Figures;

    CTraceEdit* m_pTrace = nullptr;
    QRadioButton* m_pRegion[4] = {};
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pEnd = nullptr;
    CLinkedLimits* m_pTimes = nullptr;
    CEventChanEdit* m_pGate = nullptr;
    CEditEnter* m_pBins = nullptr;
    QCheckBox* m_pAutoX = nullptr;
    QCheckBox* m_pAutoY = nullptr;
    QPushButton* m_pOpt = nullptr;
    QCheckBox* m_pShowGraph = nullptr;
    QComboBox* m_pScaling = nullptr;
    QCheckBox* m_pShowHist = nullptr;
    QCheckBox* m_pRug = nullptr;
    CClrButton* m_pRugColour = nullptr;
    CClrButton* m_pBinColour = nullptr;
    CClrButton* m_pLineColour = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QLineEdit* m_pAbove = nullptr;
    QLineEdit* m_pBelow = nullptr;
    QLineEdit* m_pTotal = nullptr;
    QCheckBox* m_pKde = nullptr;
    QCheckBox* m_pPdfMix = nullptr;
    CNumericEditWithSpin* m_pNumGauss = nullptr;
    CEditEnter* m_pProp[4] = {};
    CEditEnter* m_pMean[4] = {};
    CEditEnter* m_pSD[4] = {};
    QCheckBox* m_pEqualSD = nullptr;
    QPushButton* m_pUpdate1 = nullptr;
    QPushButton* m_pFit = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pCluster = nullptr;
    QLineEdit* m_pNegLL = nullptr;
    QLineEdit* m_pNegRelLL = nullptr;
    QLineEdit* m_pBIC = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The data box (trace, region, bins, scaling, counts), the mixture box, and their handlers.
    void BuildDataBox(QVBoxLayout* left);
    void BuildMixtureBox(QVBoxLayout* left);
    void ConnectDataControls();
    void ConnectMixtureControls();
    void ShowMixture();
    bool ReadMixture();

    CDataDoc& m_Doc;
    STraceRegion m_View;   // the active view's window at opening
    std::vector<CSampleRun> m_Runs;
    std::vector<float> m_Values;
    bool m_bAllInMemory = true;
    STraceValueHist m_Hist;
    CHistCursorsCurves* m_pGraph = nullptr;
    bool m_bEdited = false;
    CKernelDensityEstimation* m_pKdeWnd = nullptr;
};
