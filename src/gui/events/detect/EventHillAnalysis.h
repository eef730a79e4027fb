#pragma once
// CEventHillAnalysis ("Hill-Valley Analysis"): hill-valley detection. The user picks the parent trace
// and destination channel, where each event starts and ends (percentages of the hill's height,
// sought from the peak or from the troughs), the merge, molehill and absolute thresholds (typed,
// dragged in the preview or histogram, or s.d. multiples of statistics of the peaks) and the
// duration range. The preview shows the visible stretch with the merged hills and the events the
// settings give; the histogram the shorter-side heights (raw or merged) or the event durations.
// Analyse writes the events through the event-operation runner. Modeless, one of its kind.
#include <utility>
#include <vector>

#include "events/detect/EventWndBaseDlg.h"
#include "events/detect/HillDetection.h"

class CEditEnter;
class CEventHillPreviewWnd;
class CHistWithCursors;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CEventHillAnalysis : public CEventWndBaseDlg {
    Q_OBJECT
public:
    enum EBox : int { kBoxMerge = 0, kBoxMolehill, kBoxMinDur, kBoxMaxDur };
    static constexpr int kMaxPreviewSamples = 5000000;

    explicit CEventHillAnalysis(CDataDoc* doc, QWidget* parent = nullptr);
    ~CEventHillAnalysis() override;
    CEventHillAnalysisSettings& Settings() const;

    void OnBnClickedAnalyse();
    // Reads the visible stretch of the parent trace (at most 5,000,000 samples), then UpdatePreview.
    void LoadPreviewData();
    // Statistics when needed, the hills and events of the held stretch, the histogram and the drawing.
    void UpdatePreview();
    void OnFeedHistogram();
    void OnStats();
    void SetDefaultAbsThreshold();
    void ResetResults();
    void EnableControls() override;

    const std::vector<float>& PreviewData() const { return m_fPreviewData; }
    int PreviewFirst() const { return m_nPreviewFirst; }
    const std::vector<int>& HillOutline() const { return m_nHillOutline; }
    const std::vector<std::pair<int, int>>& PreviewEvents() const { return m_PreviewEvents; }
    const std::vector<float>& Durations() const { return m_fDurations; }
    const cHillStats& Stats() const { return m_Stats; }
    CEventHillPreviewWnd* Preview() const { return m_pPreview; }
    CHistWithCursors* Histogram() const { return m_pHist; }
    int PreviewCount() const { return m_nPreviewCount; }

    // IAnalysisWindow.
    void ViewChangedHorzDisp(ITraceView* view) override;
    void ViewChangedVertDisp(ITraceView* view) override;

    CEditEnter* m_pUp = nullptr;
    CEditEnter* m_pDown = nullptr;
    CEditEnter* m_pMerge = nullptr;
    CEditEnter* m_pMolehill = nullptr;
    CEditEnter* m_pAbs = nullptr;
    CEditEnter* m_pMinDur = nullptr;
    CEditEnter* m_pMaxDur = nullptr;
    CEditEnter* m_pMult[3] = {};   // merge, molehill, absolute
    QCheckBox* m_pUseSD[3] = {};
    QPushButton* m_pDrag[4] = {};   // merge, molehill, minimum and maximum duration
    // The preview's colours beside their settings: merge, molehill, absolute level, minimum and
    // maximum duration.
    QLabel* m_pSwatch[5] = {};
    QPushButton* m_pDefAbs = nullptr;
    QPushButton* m_pStats = nullptr;
    QCheckBox* m_pPlusMedian = nullptr;
    QCheckBox* m_pRobust = nullptr;
    QRadioButton* m_pMeasureFrom[2] = {};
    QRadioButton* m_pDirection[2] = {};
    QRadioButton* m_pHistShow[3] = {};
    QCheckBox* m_pLnY = nullptr;
    QCheckBox* m_pAutoscaleX = nullptr;
    QLabel* m_pGapsNote = nullptr;
    QLineEdit* m_pMouseX = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnActiveViewChanged() override;
    void OnAnalysisRegionChanged() override;

private:
    QWidget* CreateSettingsBox();
    QWidget* CreateHistogramBox();
    bool Read();
    void OnEditValueChanged(float CEventHillAnalysisSettings::*member, int cursor);
    void OnUseSDClicked();
    void OnSDSettingChanged();
    void OnBoxDragged(int kind, float height, float width);
    void OnHistCursorDragged(int index);
    void OnHistShowChanged();
    void OnDirectionClicked();
    void OnTraceChanged();
    void SetHistCursor(int i, float value);
    CSkelmora* PreviewView() const;
    std::pair<float, float> AxisLimits() const;

    std::vector<float> m_fPreviewData;
    int m_nPreviewFirst = 0;
    std::vector<int> m_nHillOutline;
    std::vector<std::pair<int, int>> m_PreviewEvents;
    std::vector<float> m_fDurations;
    TurningPoints m_HillPeaks, m_HillTroughs;
    cHillStats m_Stats;
    int m_nHistShow = 0;
    int m_bLnY = 1;
    int m_bAutoscaleX = 1;
    int m_nDirection = 0;
    int m_nPreviewCount = 0;   // previews computed, for the tests
    CEventHillPreviewWnd* m_pPreview = nullptr;
    CHistWithCursors* m_pHist = nullptr;
};
