#pragma once
// The spike sorter's last two pages: "Unassign Spikes" classifies every spike against the templates
// and the mixture library and lets the user take spikes out of a template by their firing frequency;
// "Assign Spikes" offers the spikes left over to the templates by shape and frequency. Both rewrite
// the sorted event channels after every change.
#include <memory>
#include <vector>

#include <QComboBox>

#include "platform/Geometry.h"
#include "sorting/FindShapes.h"
#include "sorting/SpikeClassify.h"

class CXYGraph;
class QListWidget;

// "tmpl cols": one item per template, its number at the left and its colour filling the right half.
class CTemplateColourCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CTemplateColourCombo(QWidget* parent = nullptr);
    // One item per template (text its number, data its colour); the first selected.
    void Fill(int templates);
    COLORREF ItemColour(int i) const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// What both pages show: counts, the fit list, the spike over its library waveform and the
// frequency graph of one template.
class CFindShapesSortPage : public CFindShapesPage {
    Q_OBJECT
public:
    explicit CFindShapesSortPage(CFindShapes* sheet);

    QLineEdit *m_pNumTmpls = nullptr, *m_pTotalEvent = nullptr, *m_pCount = nullptr, *m_pMixed = nullptr;
    QLineEdit *m_pTotalMix = nullptr, *m_pUnass = nullptr, *m_pRawID = nullptr;
    CEditEnter* m_pMaxFreq = nullptr;
    QCheckBox* m_pCentreView = nullptr;
    QListWidget* m_pFitList = nullptr;
    QPushButton *m_pFit = nullptr, *m_pExpand = nullptr, *m_pCompress = nullptr;
    CScope* m_pScope = nullptr;
    CXYGraph* m_pGraph = nullptr;
    std::array<QPushButton*, 4> m_TraceButtons{};
    cFreqSeries m_Freq;                     // the graph's frequency points
    std::vector<COLORREF> m_PointColours;   // per frequency point: black, red when selected
    CTemplateColourCombo* m_pColours = nullptr;
    // The trendline settings: "polynomial" / "smooth", "half-window", "robust iter 0=non-robust",
    // "fit outlier thresh", "confidence limits (*MAD)" and "degree".
    QRadioButton *m_pPolynomial = nullptr, *m_pSmooth = nullptr;
    CIntEdit *m_pHalfWindow = nullptr, *m_pRobustIter = nullptr, *m_pOutlierThresh = nullptr;
    CIntEdit *m_pConfLimits = nullptr, *m_pDegree = nullptr;
    // The three highlight points and their colours.
    std::vector<double> m_HiX{5.0, 10.0, 15.0}, m_HiY{5.0, 10.0, 15.0};
    std::vector<COLORREF> m_HiColours{RGB(0, 0, 255), RGB(255, 0, 0), RGB(255, 0, 0)};
    int m_HiSeries = -1;

protected:
    QGridLayout* m_pGrid = nullptr;   // the page's controls
    QHBoxLayout* m_pButtons = nullptr;
    void AddCell(int row, int col, const char* label, QWidget* w);
    // w across the whole grid at row: its label in the first column, or on the row above it (a
    // heading of the control's columns) when above is set.
    void AddWideCell(int row, const char* label, QWidget* w, bool above = false);
    // The trendline settings in rows 2 and 3 from column 2, with confLimits the limits' default.
    void AddTrendControls(int confLimits);
    // The spike (blue) over the reference waveform (red), shifted to where they were compared; a
    // library match's component templates and their sum on trace 1.
    void DrawSpikeAndReference(int spike, const cSpikeMatch& m, int t);
    // The frequency points of template t with its trend (red) and limits (blue) when given.
    void ShowFreqGraph(int t, const std::vector<double>* trend = nullptr, double band = 0.0);
    void OnFitGraph();
    // The highlight points as their own series (replacing the previous one).
    void ShowHighlight();
    void CentreSpikeInView(int spike);
    void OnSetScopeRange();
    // Trace 0 of the view's sorted trace moved or scaled as the scope's buttons did.
    void ApplyTraceButtonToView(int button);
    std::vector<double> m_TrendShown, m_Upper, m_Lower;
};

class CFindShapesUnassign : public CFindShapesSortPage {
    Q_OBJECT
public:
    explicit CFindShapesUnassign(CFindShapes* sheet);
    void OnSetActive() override;
    bool validatePage() override;
    void cleanupPage() override;   // Back
    // Every spike classified afresh and written; entering: the page has just become active.
    void ClassifySpikes(bool entering = false);
    void WriteSortedEvents(const std::vector<int>& assignment);
    void OnTemplateIdChanged();
    void OnSpikeIdChanged();
    void OnErrRankChanged();
    void OnUnassign();
    void OnSelectAboveLimit();
    // "Sel grp" / "Unsel": a rubber band round frequency points selects them; with points selected
    // the selection is cleared.
    void OnSelectGroup();
    // "Zoom": the graph's axes to a rubber band.
    void OnZoomGraph();
    // Every selected point cleared; with propose, the most suspicious spike selected.
    void ResetSelection(bool propose);
    void OnFitListChanged();
    // A click on a frequency point selects the worse-fitting of its two spikes.
    void OnGraphClick(CPoint p);

    CSpikeClassifier& Classifier() { return *m_pClassifier; }

    CIntEdit *m_pTmplID = nullptr, *m_pSpikeID = nullptr, *m_pErrRank = nullptr;
    QPushButton *m_pRestart = nullptr, *m_pUnassign = nullptr, *m_pSelect = nullptr;
    QPushButton *m_pSelGrp = nullptr, *m_pZoom = nullptr;
    int m_MouseMode = 0;   // 0 none, 1 selecting points, 2 zooming
    QCheckBox* m_pTrendline = nullptr;
    int m_Current = 0;             // template, 0-based
    int m_EvInClustID = -1;        // selected spike's position in the template's list
    std::vector<int> m_Selected;   // frequency points selected for unassigning
    float m_MaxFreq = 350.0f;      // the "max freq" last taken, Hz

private:
    void ShowCounts();
    void ClearSpikeDisplay();
    void Propose();
    // The spike number set and that spike selected (also when the edit already showed it).
    void SelectSpikeNumber(int number);
    // The graph's rubber band has ended (mode 1 or 2).
    void OnDoneSelecting();
    // The selected points drawn red, the spike display cleared and the number edits locked.
    void ShowSelectedPoints();
    void RefreshAfterUnassign();
    std::unique_ptr<CSpikeClassifier> m_pClassifier;
    void ShowUnassignEffect();
    // The frequency graph of the current template, with the trendline when it is shown.
    void RedrawGraph();
    std::vector<double> m_Trend;
    double m_Mad = 0.0;
};

class CFindShapesAssign : public CFindShapesSortPage {
    Q_OBJECT
public:
    explicit CFindShapesAssign(CFindShapes* sheet);
    void OnSetActive() override;
    // Back (and Cancel): the assigner goes with the classification it worked on, which the unassign
    // page replaces as it becomes active again; the next activation builds one on the new one.
    void cleanupPage() override;
    void OnSpikeIdChanged();
    void OnSelChangeFitList();
    void OnFocusTemplateChanged();
    void OnAssign();
    void OnAutoAssign();
    // A trendline setting changed: kept for the page and the current template, whose trendline
    // (or, with limitsOnly, only its limits) is computed again and shown.
    void OnTrendSettingChanged(bool limitsOnly);
    // The page's trendline settings read from its controls into the assigner's.
    cTemplateTrend& ReadTrendSettings();
    // "Zoom": the graph's axes to a rubber band round some of its points.
    void OnZoomGraph();
    // A click on a frequency point: the first unassigned spike inside its interval becomes current.
    void OnGraphClick(CPoint p);

    CIntEdit *m_pSpikeID = nullptr, *m_pFocus = nullptr;
    CEditEnter* m_pThreshMult = nullptr;
    QPushButton *m_pAssign = nullptr, *m_pAutoAssign = nullptr, *m_pZoom = nullptr;
    std::unique_ptr<CSpikeAssigner> m_pAssigner;
    int m_Spike = -1;    // current spike index
    int m_Current = 0;   // template of the selected row
    std::vector<cLibSearchResult> m_Candidates;

private:
    // The assigner lives while the page is active (built on the unassign page's classification of
    // that moment); "thresh mult" is kept across activations.
    float m_ThreshMult = 3.0f;
    void ShowCounts();
    void AfterAssignment();
    // The trendline settings shown as the current template's record holds them.
    void ShowTrendSettings();
};
