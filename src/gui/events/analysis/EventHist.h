#pragma once
// CEventHist: the modeless "Event Parameter Histogram" window. The distribution of one event
// measure over the events of the analysis region: intervals, rates, amplitudes and the other
// per-event measures, counts or rates in time bins, auto- and cross-correlograms and the
// peri-stimulus time histogram with their expected level and 99 % limits (Poisson or bootstrap),
// with descriptive or circular statistics, seven y displays, log10 of the values, the bin number by
// Knuth's rule, a rug plot, the circular plot, and the kernel-density, mixture-fit and partition
// windows over the histogram. Event analyse > Histogram/statistics opens it.
#include <vector>

#include "events/analysis/EventAnalRgnBase.h"
#include "events/analysis/EventHistCalc.h"
#include "platform/GdiTypes.h"

class CCircularPlot;
class CClrButton;
class CEvParamCombo;
class CEventHistPartition;
class CFitHistMixtures;
class CGraphCopyButton;
class CHistCursorsCurves;
class CKernelDensityEstimation;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CEventHist : public CEventAnalRgnBase {
    Q_OBJECT
public:
    explicit CEventHist(QWidget* parent = nullptr);
    ~CEventHist() override;

    static constexpr int kMaxBins = 250;
    // The measures offered, in combo order.
    static const std::vector<int>& OfferedParams();

    void RetrieveData(int reason) override;
    void OnParamChanged();
    void OnDisplayChanged(int index);
    bool IsDisplayTypeInvalid(int display, int code);
    void OnBinsChanged();
    void OnBinWidthChanged();
    void OnLogData();
    void OptimiseBinNumber();
    void OnDrawExpected();
    void OnUsePreStim();
    void OnBootstrap();
    void OnBnClickedCircPlot();
    void OnKernelDensity();
    void OnShowFitMix();
    void OnPartition();
    void OnList();
    void OnCopy(int id);
    void SetParam(int code);

    CHistCursorsCurves* Graph() const { return m_pGraph; }
    CEvParamCombo* ParamCombo() const { return m_pParam; }
    QComboBox* DisplayCombo() const { return m_pDisplay; }
    QLineEdit* BinsEdit() const { return m_pBins; }
    QLineEdit* BinWidthEdit() const { return m_pBinWidth; }
    QCheckBox* DrawExpectedCheck() const { return m_pDrawExpected; }
    QCheckBox* BootstrapCheck() const { return m_pBootstrap; }
    QCheckBox* LogCheck() const { return m_pLog; }
    QCheckBox* KernelDensityCheck() const { return m_pKdeCheck; }
    QCheckBox* MixtureCheck() const { return m_pMixCheck; }
    QPushButton* PartitionButton() const { return m_pPartitionBtn; }
    CEventHistPartition* PartitionWindow() const { return m_pPartition; }
    CKernelDensityEstimation* KernelDensityWindow() const { return m_pKDE; }
    CFitHistMixtures* MixtureWindow() const { return m_pFitMix; }
    QString StatsText() const { return m_strStats; }
    QString Caption() const;
    const std::vector<float>& Values() const { return m_Values; }
    QString ListText() const;

    int m_nBins = 50;
    int m_bGrid = 1;
    int m_bAutoX = 1;
    int m_bAutoY = 1;
    int m_bDrawExpected = 0;
    double m_BinWidth = 0.0;
    int m_bBinWidthSet = 0;
    int m_nNegLatencies = 0;
    int m_nValues = 0;
    int m_nDisplay = 0;
    int m_nParam = kEvHistInterval;
    int m_bUsePreStim = 0;
    int m_bBootstrap = 0;
    int m_bShowOptGraph = 0;
    int m_bLogData = 0;
    float m_DistribBin = 100.0f;
    int m_bRugPlot = 0;
    int m_bShowHist = 1;
    COLORREF m_RugColour = 0x0000FF;
    COLORREF m_BarColour = 0x808000;
    SEventBootstrap m_LastBootstrap;

protected:
    bool ShowsMeasureIn(int lo, int hi) const override { return m_nParam >= lo && m_nParam <= hi; }
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The bootstrap of the PSTH with BootstrapReps runs, with a progress window and Cancel.
    SEventBootstrap RunBootstrap(const CEventBlock& block, double xmin, double xmax);
    void ShowProblem(const QString& caption);
    void TimeBinHistogram();
    void ValueHistogram();
    void PsthHistogram();
    void DrawExpectedLines();
    void SetExpectedLines(double expected, double lower, double upper);
    void SetRateScale();
    void SetXLabelForParam();
    void SetChanLabels();
    void ShowStats();
    void FeedCircularPlot();
    void AfterValues();
    void EnableForParam();
    void ChooseColour(CClrButton* button, COLORREF& colour, bool bars);
    void CloseKernelDensity();
    void CloseMixture();
    void ClosePartition();
    void CloseCompanions();

    std::vector<float> m_Values;
    QString m_strStats;
    int m_bSavedAutoX = 1;
    int m_bSavedDrawExpected = 0;
    bool m_bCreated = false;
    static bool s_bInPCA;

    CHistCursorsCurves* m_pGraph = nullptr;
    CCircularPlot* m_pCircPlot = nullptr;
    CKernelDensityEstimation* m_pKDE = nullptr;
    CFitHistMixtures* m_pFitMix = nullptr;
    CEventHistPartition* m_pPartition = nullptr;
    CEvParamCombo* m_pParam = nullptr;
    QComboBox* m_pDisplay = nullptr;
    QLineEdit* m_pBins = nullptr;
    QLineEdit* m_pBinWidth = nullptr;
    QLineEdit* m_pDistribBin = nullptr;
    QLabel* m_pDistribLabel = nullptr;
    QPushButton* m_pOpt = nullptr;
    QCheckBox* m_pShowGraph = nullptr;
    QCheckBox* m_pAutoX = nullptr;
    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pGrid = nullptr;
    QCheckBox* m_pDrawExpected = nullptr;
    QCheckBox* m_pPreStim = nullptr;
    QCheckBox* m_pBootstrap = nullptr;
    QPushButton* m_pCircBtn = nullptr;
    QCheckBox* m_pLog = nullptr;
    QCheckBox* m_pRug = nullptr;
    CClrButton* m_pRugColour = nullptr;
    CClrButton* m_pBarColour = nullptr;
    QCheckBox* m_pShowHist = nullptr;
    QCheckBox* m_pKdeCheck = nullptr;
    QCheckBox* m_pMixCheck = nullptr;
    QPushButton* m_pPartitionBtn = nullptr;
    QPlainTextEdit* m_pStats = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QLabel* m_pGapsNote = nullptr;
};
