#pragma once
// CEventOsc ("Trace Auto-Correlation Rhythm Detect"): rhythm in trace data. The user picks the data
// trace and destination channel, the longest and shortest period, the sliding window and its step,
// the rhythmicity threshold, the coefficient type and the preprocessing. The preview shows one
// analysis window in a miniature scope and its coefficients against lag with the first trough and the
// following peak marked, with its rhythmicity index and period; Analyse writes the rhythmic stretches
// through the event-operation runner. Modeless, one of its kind.
#include "events/detect/EventWndBaseDlg.h"
#include "events/detect/RhythmDataDetection.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEditEnter;
class CGraphCopyButton;
class CSimpleScope;
class CXYGraph;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class CEventOsc : public CEventWndBaseDlg {
    Q_OBJECT
public:
    explicit CEventOsc(CDataDoc* doc, QWidget* parent = nullptr);
    ~CEventOsc() override;
    CEventOscSettings& Settings() const;

    void OnBnClickedAnalyse();
    // The window at the preview start: scope, coefficients, index and period.
    void UpdatePreview();
    // Preview start at the middle of the active view's window.
    void Sync();
    void SetPreviewStart(int sample);
    int PreviewStart() const { return m_nPreviewStart; }
    const cOscWindow& PreviewWindow() const { return m_Window; }
    CSimpleScope* Scope() const { return m_pScope; }
    CXYGraph* Graph() const { return m_pGraph; }

    CEditEnter* m_pMaxLag = nullptr;
    CEditEnter* m_pMinPeriod = nullptr;
    CEditEnter* m_pWindow = nullptr;
    CEditEnter* m_pStep = nullptr;
    CEditEnter* m_pThresh = nullptr;
    CEditEnter* m_pSmooth = nullptr;
    CEditEnter* m_pReduce = nullptr;
    CEditEnter* m_pMinAmp = nullptr;
    CEditEnter* m_pMinDur = nullptr;
    CEditEnter* m_pPreviewStart = nullptr;
    QRadioButton* m_pCoeffType[2] = {};
    QCheckBox* m_pStorePeriod = nullptr;
    QCheckBox* m_pRectify = nullptr;
    QLineEdit* m_pMaxFreq = nullptr;
    QLineEdit* m_pMinFreq = nullptr;
    QLineEdit* m_pDur = nullptr;
    QLineEdit* m_pIndex = nullptr;
    QLineEdit* m_pPeriod = nullptr;
    QPushButton* m_pSync = nullptr;
    QPushButton* m_pPage[4] = {};   // page left, fraction left, fraction right, page right
    QPushButton* m_pDouble = nullptr;
    QPushButton* m_pHalve = nullptr;
    // The scope's trace up, down, gain up, gain down and autoscale.
    QPushButton* m_pScopeButton[5] = {};
    // The coefficient graph's appearance, its copy menu and the mouse read-outs.
    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pGrid = nullptr;
    QCheckBox* m_pLine = nullptr;
    CEditEnter* m_pSymbol = nullptr;
    CEditEnter* m_pSymbolSize = nullptr;
    CClrButton* m_pColour = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QLineEdit* m_pMouseX = nullptr;
    QLineEdit* m_pMouseY = nullptr;
    int m_bAutoY = 0, m_bGrid = 1, m_bLine = 1, m_nSymbol = 1, m_nSymbolSize = 0;
    COLORREF m_SeriesColour = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnActiveViewChanged() override;
    void OnAnalysisRegionChanged() override;

private:
    bool Read();
    void ShowFrequencies();
    void OnMaxLagChanged(float old);
    void Scale(float factor);
    // The maximum lag as set, raised to ten sample intervals of the recording, and the analysis times,
    // window, step and graph range that follow from it.
    void DeriveFromRecording();
    void BuildGraphControls(QVBoxLayout* right);
    void ApplyGraphAppearance();

    int m_nPreviewStart = 0;
    float m_fMaxLagSet = 0.0f;   // the maximum lag as set, before a recording's floor
    cOscWindow m_Window;
    std::vector<float> m_LagTimes, m_Coeffs;
    std::vector<float> m_ScopeSamples;
    bool m_bScopeRanged = false;
    CSimpleScope* m_pScope = nullptr;
    CXYGraph* m_pGraph = nullptr;
};
