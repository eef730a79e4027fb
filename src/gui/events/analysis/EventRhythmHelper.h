#pragma once
// CEventRhythmHelper ("Rhythm analysis helper"): obtains a rhythm channel (one event per cycle) from
// a merge-drop filter or Poisson-surprise bursts of a source channel, from the hills of a data trace,
// or takes an existing channel directly; shows each cycle's frequency and duration against time with
// robust trend lines and outlier limits, a histogram and a fit metric; and finds the outlier cycles
// and fixes them, one by one with a preview (manual scan) or all of a kind at once (autofix). The
// engines are core's (events/analysis/RhythmModel.h, RhythmFixes.h, RhythmSources.h).
#include <array>
#include <map>
#include <memory>
#include <utility>

#include "events/analysis/RhythmFixes.h"
#include "events/analysis/RhythmSources.h"
#include "kit/ExTooltipDialog.h"
#include "view/AnalysisWindowHub.h"

class CDataDoc;
class CEventChan;
class CEventChanEdit;
class CGraph;
class CGraphCopyButton;
class CHistWithCursors;
class CSkelmora;
class CXYGraph;
class QCheckBox;
class QComboBox;
class CNumericEditWithSpin;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

class CEventRhythmHelper : public CExTooltipDialog, public IAnalysisWindow {
    Q_OBJECT
public:
    // The merge-drop page: a time filter of the source channel's events.
    struct cMergeDrop {
        CEventChanEdit* source = nullptr;
        QLineEdit* count = nullptr;
        CNumericEditWithSpin* minOff = nullptr;   // ms
        CNumericEditWithSpin* minOn = nullptr;    // ms
        QDoubleSpinBox* estPeriod = nullptr;
        QCheckBox* trim = nullptr;
        QPushButton* analyse = nullptr;
        QPushButton* search = nullptr;
    };
    // The Poisson-surprise page.
    struct cPoisson {
        CEventChanEdit* source = nullptr;
        QLineEdit* count = nullptr;
        std::array<QRadioButton*, 3> region{};   // whole file, visible screen, user time
        QDoubleSpinBox* start = nullptr;
        QDoubleSpinBox* end = nullptr;
        QDoubleSpinBox* surprise = nullptr;
        QDoubleSpinBox* percentile = nullptr;
        QDoubleSpinBox* maxInterval = nullptr;   // ms
        QPushButton* set = nullptr;
        QPushButton* analyse = nullptr;
        bool fromPercentile = false;
    };
    // The hill-valley page.
    struct cHillValley {
        QSpinBox* trace = nullptr;   // one-based
        QDoubleSpinBox* upHill = nullptr;
        QDoubleSpinBox* downHill = nullptr;
        QDoubleSpinBox* molehill = nullptr;
        QDoubleSpinBox* absThresh = nullptr;
        QRadioButton* abs = nullptr;
        QRadioButton* rel = nullptr;
        QCheckBox* showHist = nullptr;
        QPushButton* analyse = nullptr;
        CRhythmHills hills;
    };

    explicit CEventRhythmHelper(QWidget* parent = nullptr);
    ~CEventRhythmHelper() override;

    // ---- IAnalysisWindow ----
    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;
    void CursorsChanged(ITraceView* view) override;

    // Re-reads the rhythm channel: arrays, trend lines, graphs, histogram, tags, fit metric.
    void UpdateEvents();
    void RecomputeTrends();
    void LoadHistogram();
    void SetHistCursor();
    void OnSourceMode(int mode);
    int GetRhythmChan() const;
    int SourceChan() const;
    cRhythmSettings Settings() const;

    // The pages' actions.
    void OnMergeDropAnalyse();
    void OnMergeDropSearch();
    void OnPoissonSet();
    void OnPoissonAnalyse();
    void OnHillValleyAnalyse();
    void DrawHillHist();

    // The outlier workflow.
    void OnAutofix();
    void OnManualScan();
    void OnAccept();
    void OnSkip();
    void StopScan();
    bool IsScanning() const { return m_bScanning; }
    std::pair<int, int> FixEvent() const { return m_FixEvent; }
    const cRhythmPreview& Preview() const { return m_Preview; }
    void OnInfo();

    const CRhythmModel& Model() const { return m_Model; }
    CXYGraph* FreqGraph() const { return m_pFreqGraph; }
    CXYGraph* DurGraph() const { return m_pDurGraph; }
    CHistWithCursors* Hist() const { return m_pHist; }
    float FitMetric() const { return m_fFitMetric; }

    cMergeDrop m_cMergeDrop;
    cPoisson m_cPoisson;
    cHillValley m_cHillValley;
    std::array<QRadioButton*, 4> m_pSource{};
    CEventChanEdit* m_pRhythmChanEdit = nullptr;
    QLineEdit* m_pCount = nullptr;
    QLineEdit* m_pFitMetric = nullptr;
    std::array<QRadioButton*, 2> m_pTrendMethod{};
    QSpinBox* m_pHalfWindow = nullptr;
    QSpinBox* m_pIterations = nullptr;
    QSpinBox* m_pFitOutlierMad = nullptr;
    QSpinBox* m_pOutlierMad = nullptr;
    QSpinBox* m_pPolyDegree = nullptr;
    QComboBox* m_pHistType = nullptr;
    QCheckBox* m_pLogY = nullptr;
    QCheckBox* m_pTag = nullptr;
    std::array<QRadioButton*, 3> m_pOutlierType{};
    std::array<QRadioButton*, 2> m_pHighFix{};   // Del, Merge
    QPushButton* m_pAutofix = nullptr;
    QPushButton* m_pScan = nullptr;
    QPushButton* m_pAccept = nullptr;
    QPushButton* m_pSkip = nullptr;
    QPushButton* m_pInfo = nullptr;
    QLabel* m_pPicture = nullptr;
    // The graphs' controls: "AutoScl" of the frequency graph, the duration graph and the histogram,
    // "Zoom" of the first two, "Copy" of all three, and the mouse read-outs "X" and "Y".
    std::array<QCheckBox*, 3> m_pAutoScale{};
    std::array<QPushButton*, 2> m_pZoom{};
    std::array<CGraphCopyButton*, 3> m_pCopy{};
    QLineEdit* m_pMouseX = nullptr;
    QLineEdit* m_pMouseY = nullptr;

    // "Zoom" of graph 0 (frequency) or 1 (duration): its AutoScl off, then a rectangle dragged on it.
    void OnGraphZoom(int graph);
    // A left click on a point of graph 0 or 1: the view centres on that cycle and highlights it.
    void OnGraphPointClicked(int graph, int x, int y);

    // OK keeps the rhythm channel; Cancel puts back the channels as they were before the helper.
    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void BuildPages(QStackedWidget* stack);
    // The row under graph g (0 frequency, 1 duration, 2 histogram) with its AutoScl, Zoom and Copy.
    QHBoxLayout* BuildGraphRow(int g);
    CGraph* GraphAt(int g) const;
    void ConnectGraphControls();
    void AddGraphToolTips();
    void FollowActiveView();
    void ResetHillTrace();
    void ShowSeries();
    CRhythmFixer Fixer();
    void UpdateScanButtons();
    void UpdateAcceptLabel();
    void EnableScanInputs(bool enable);
    void NextOutlier();
    void ShowHighFreqFix();
    void ShowFixCursors();
    void ShowFixPreview();
    void CursorMoved();
    void AcceptLowFreqFix();
    void Snapshot(int chan);
    void RestoreSnapshots();
    void Finish();
    int Mode() const { return m_nSource; }
    int OutlierType() const;

    CSkelmora* m_pView = nullptr;
    CDataDoc* m_pDoc = nullptr;
    CRhythmModel m_Model;
    int m_nSource = kRhythmMergeDrop;
    int m_nSourceChan = 0;
    float m_fFitMetric = 0.0f;
    CXYGraph* m_pFreqGraph = nullptr;
    CXYGraph* m_pDurGraph = nullptr;
    CHistWithCursors* m_pHist = nullptr;
    QStackedWidget* m_pPages = nullptr;
    bool m_bScanning = false;
    int m_nScanIdx = 0, m_nDelIdx = 0, m_nMergeIdx = 0, m_nGapThresh = 0;
    double m_dSizeThresh = 0.0;
    std::pair<int, int> m_FixEvent{0, 0};
    cRhythmPreview m_Preview;
    bool m_bInUpdate = false;
    // The rhythm channels as they were before the helper touched them (Cancel puts them back).
    std::map<int, std::unique_ptr<CEventChan>> m_Snapshots;
    CDataDoc* m_pSnapshotDoc = nullptr;
};
