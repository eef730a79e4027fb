#pragma once
// CEventThreshold ("Threshold"): threshold detection. The user picks the parent trace and destination
// channel, the onset direction, six levels (typed, placed from the view's axis, dragged in the preview
// or derived from statistics of a stretch of the trace), a limit rule, the time filter and the
// analysis region. A trace clone shows the visible part of the parent trace with the levels as lines
// and the events the settings would give; Analyse writes them through the event-operation runner (one
// channel per trace with "Apply to all"). Modeless, one of its kind; it follows the active view.
#include <array>

#include "doc/EventChan.h"
#include "events/detect/EventWndBaseDlg.h"
#include "events/edit/EventBaseSettings.h"

class CEditEnter;
class CEventChanEdit;
class CEventThresholdSettings;
class CTraceViewClone;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CEventThreshold : public CEventWndBaseDlg {
    Q_OBJECT
public:
    explicit CEventThreshold(CDataDoc* doc, QWidget* parent = nullptr);
    ~CEventThreshold() override;
    CEventThresholdSettings& Settings() const;

    void OnBnClickedAnalyse();
    void UpdatePreview();
    void EnableControls() override;
    void SetCloneLevels();
    void SetLevelsFromView();
    // Statistics stretch and levels anew (all cached statistics dropped), then the displays.
    void RecalcStats();
    void ShowStats();
    const CEventChan& PreviewChan() const { return m_chanPreview; }
    CTraceViewClone* Clone() const { return m_pTraceView; }

    // IAnalysisWindow.
    void ViewChangedHorzDisp(ITraceView* view) override;
    void ViewChangedVertDisp(ITraceView* view) override;

    QRadioButton* m_pDirection[3] = {};
    QRadioButton* m_pThreshSource[4] = {};
    QRadioButton* m_pStatsSource[5] = {};
    QRadioButton* m_pLimitMode[2] = {};
    CEditEnter* m_pLevel[6] = {};   // on, off, limit +ve; on, off, limit -ve
    CEditEnter* m_pMult[3] = {};
    CEditEnter* m_pPct[3] = {};
    CEditEnter* m_pMinOff = nullptr;
    CEditEnter* m_pMinOn = nullptr;
    CEditEnter* m_pMaxOn = nullptr;
    CEditEnter* m_pStatsStart = nullptr;
    CEditEnter* m_pStatsEnd = nullptr;
    CEditEnter* m_pTag = nullptr;
    CEditEnter* m_pWindow = nullptr;
    QLineEdit* m_pLeastActive = nullptr;
    QLineEdit* m_pStat[4] = {};   // mean, s.d., median, robust s.d.
    CEventChanEdit* m_pTagChanEdit = nullptr;
    QCheckBox* m_pApplyLimit = nullptr;
    QCheckBox* m_pOffEqualsOn = nullptr;
    QCheckBox* m_pAllTraces = nullptr;
    QCheckBox* m_pOnlyClear = nullptr;
    QPushButton* m_pLocCur = nullptr;
    QLabel* m_pKey[6] = {};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnActiveViewChanged() override;
    void OnAnalysisRegionChanged() override {}
    void OnEventChanChanged(int id, int chan) override;

private:
    QWidget* CreateLevelBox();
    QWidget* CreateStatsBox();
    QWidget* CreateTimeBox();
    // Reads the controls; false (nothing else done) when a value is refused.
    bool Read();
    void OnSettingChanged(bool recalc);
    void OnLevelEdited(int index);
    void OnStatsSourceChanged();
    void OnStatsTimeEdited(bool start);
    void OnPercentileEdited(int index);
    void OnCurChanged(int line);
    void OnTraceChanged();
    CSkelmora* PreviewView() const;
    // The six level boxes' texts, and whether they still show the levels the view placed.
    std::array<QString, 6> LevelTexts() const;
    bool LevelsAsPlaced() const;

    CEventChan m_chanPreview;
    std::array<QString, 6> m_PlacedLevels{};   // empty until the view places levels
    CTraceViewClone* m_pTraceView = nullptr;
    double m_OldStatsStart = 0.0, m_OldStatsEnd = 10.0;
    float m_OldPct[3] = {};
    float m_OldWindow = 10.0f;
    std::string m_OldTag;
};
