#pragma once
// CEventRhythmDetect ("Rhythm Detect"): rhythm in event intervals. The user picks the source and
// rhythm (destination) channels, the sliding window of intervals and the maximum coefficient of
// variation, and optionally the search for short runs within learnt interval limits and the closing
// of short gaps. A graph shows the intervals of the analysis region against time with their rolling
// mean and CV (right axis) and a draggable line at the maximum CV; Analyse writes the episodes through
// the event-operation runner. Modeless, one of its kind.
#include "events/detect/EventWndBaseDlg.h"
#include "events/detect/RhythmEventsDetection.h"

class CEditEnter;
class CNumericEditWithSpin;
class CXYGraph;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CEventRhythmDetect : public CEventWndBaseDlg {
    Q_OBJECT
public:
    explicit CEventRhythmDetect(CDataDoc* doc, QWidget* parent = nullptr);
    ~CEventRhythmDetect() override;
    CEventRhythmDetectSettings& Settings() const;

    void OnBnClickedAnalyse();
    // Intervals, times, rolling mean and CV of the region, plotted.
    void UpdatePreview();
    void UpdateControlStates();
    void EnableControls() override;
    // The x range of the graph (ms): "Match view" and the stepping buttons.
    void SetGraphRange(double min, double max);
    void MatchView();
    const cRhythmIntervals& Intervals() const { return m_Intervals; }
    CXYGraph* Graph() const { return m_pGraph; }

    CNumericEditWithSpin* m_pWindow = nullptr;
    // Checked and fixed: the regularity search always runs.
    QCheckBox* m_pUseRegularity = nullptr;
    CEditEnter* m_pMaxCV = nullptr;
    QCheckBox* m_pUseLimits = nullptr;
    QCheckBox* m_pResetStats = nullptr;
    CEditEnter* m_pSDMult = nullptr;
    CEditEnter* m_pMinCycles = nullptr;
    QLineEdit* m_pIntervalMax = nullptr;
    QLineEdit* m_pIntervalMin = nullptr;
    QCheckBox* m_pMergeGaps = nullptr;
    CEditEnter* m_pAllowedGap = nullptr;
    QCheckBox* m_pAutoscale = nullptr;
    QLineEdit* m_pMouse[3] = {};    // time, interval, CV
    QPushButton* m_pNav[10] = {};   // Match view, ><, <>, |<>|, |<<, <<, <, >, >>, >>|

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnActiveViewChanged() override;
    void OnAnalysisRegionChanged() override { UpdatePreview(); }

private:
    void OnNavigate(int button);
    bool Read();

    cRhythmIntervals m_Intervals;
    std::vector<float> m_MeanTimes;
    CXYGraph* m_pGraph = nullptr;
};
