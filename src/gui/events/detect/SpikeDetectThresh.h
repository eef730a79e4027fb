#pragma once
// CSpikeDetectThresh: the "Detect Spikes by Threshold" window. A chart shows a stretch of the trace
// ("Data") and its transform ("Trnsf") with the two thresholds as level cursors and a tick at each
// crossing it counts; the statistics of the transformed stretch (mean, S.D., median, robust S.D.,
// percentiles) give the thresholds unless the user types or drags them. "Analyse" hands the settings
// to the transform runner, which writes the transformed trace where that is asked for and fills the
// destination event channel with one event per crossing over the whole trace, the thresholds taken
// from the same time window of the data it detects on. Modeless, one of its kind; it works on the
// active data document, which it looks up again whenever it is activated.
#include <functional>

#include "events/detect/SpikeDetectThreshSettings.h"
#include "transforms/TransformTraceWindowDlg.h"
#include "view/AnalysisWindowHub.h"

class CChartWnd;
class CDataDoc;
class CEventChanEdit;
class CTraceEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CSpikeDetectThresh : public CTransformTraceWindowDlg, public IAnalysisWindow {
    Q_OBJECT
public:
    // docSource gives the active data document (null without one); the window's time window starts
    // at chartStart (ms) and lasts chartDur.
    CSpikeDetectThresh(std::function<CDataDoc*()> docSource, float chartStart, float chartDur, QWidget* parent = nullptr);
    ~CSpikeDetectThresh() override;

    // The window follows the active view as another view is activated, and its channel's event
    // count as event channels change.
    void ViewActivated(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

    // Refreshes everything from the document: the raw stretch, its transform, statistics, thresholds
    // and count.
    void RetrieveData();
    void LoadRawSweep();
    void ComputeTransform();
    void GetStats();
    void UpdateThresholds();
    void CountSpikes();
    void EnableTransformControls();
    // Another document became active: the window follows it.
    void CheckChangeView();
    // "Analyse": the transform runner over this file (or the files picked in batch mode).
    void OnBnClickedAnalyse();
    // The transform base's edits changed: recompute (the chart is this window's preview).
    void UpdatePreview() override;

    CSpikeDetectThreshSettings m_Settings;
    CChartWnd* m_pChart = nullptr;
    QRadioButton* m_pTransform[5] = {};
    QRadioButton* m_pSource[4] = {};
    QRadioButton* m_pDirection[3] = {};
    QRadioButton* m_pDetectType[2] = {};
    QCheckBox* m_pPostFilter = nullptr;
    QCheckBox* m_pLockThresh = nullptr;
    QLineEdit* m_pCutOff = nullptr;
    QLineEdit* m_pUpper = nullptr;
    QLineEdit* m_pLower = nullptr;
    QLineEdit* m_pRefrac = nullptr;
    QLineEdit* m_pSpikeWnd = nullptr;
    QLineEdit* m_pMult = nullptr;
    QLineEdit* m_pAlpha = nullptr;
    QLineEdit* m_pMean = nullptr;
    QLineEdit* m_pSD = nullptr;
    QLineEdit* m_pMedian = nullptr;
    QLineEdit* m_pRobustSD = nullptr;
    QLabel* m_pSpikeCount = nullptr;
    QLabel* m_pEventCount = nullptr;
    CTraceEdit* m_pTraceEdit = nullptr;
    CEventChanEdit* m_pChanEdit = nullptr;
    QLineEdit* m_pLabel = nullptr;
    QLineEdit* m_pDescr = nullptr;
    QPushButton* m_pAnalyse = nullptr;
    bool m_bNoTrace = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool event(QEvent* e) override;

private:
    CDataDoc* CurrentDoc() const;
    // Reads the controls, then runs what follows; false when a value was refused.
    bool Read();
    void PlaceCursors();
    // The statistics and thresholds into their edits (the other controls keep what is typed).
    void ShowValues();
    void OnTraceChanged();
    void OnEventChanChanged();
    void ShowCount(const std::vector<int>& marks);

    std::function<CDataDoc*()> m_DocSource;
    CDataDoc* m_pShownDoc = nullptr;
    bool m_bKeepDerived = false;   // following the output of a run: time window and thresholds stay
};
