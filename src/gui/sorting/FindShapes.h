#pragma once
// CFindShapes: the spike-sorter wizard "Find Shapes" (Event analyse > Spike sorter wizard). Its pages
// hand everything on through the sheet's sorter state (CSpikeSorter): the source page reads the spike
// waveforms of an event channel, the PCA page clusters their principal-component scores, the
// template page turns the clusters into templates with spans and thresholds. The sheet's "Finish"
// button writes the result of the PCA or template page into the destination event channel.
#include <QDialog>
#include <QWizard>
#include <QWizardPage>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "sorting/SortedChannels.h"
#include "sorting/SpikeSorter.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CGLSelectableScatterGraph;
class CHistWithCursors;
class CIntEdit;
class CNumericEditWithSpin;
class CXYGraph;
class QBoxLayout;
class CScope;
class CSkelmora;
class CTraceEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFindShapes;
class CFindShapesUnassign;
class CFindShapesAssign;

// The scope buttons of a page: trace 0 of each scope up, down, gain up, gain down, then redraw.
std::array<QPushButton*, 4> AddSorterTraceButtons(QWidget* page, QBoxLayout* row, std::vector<CScope*> scopes,
                                                  std::function<void()> redraw);
// The 3-D graph's buttons: "zoom" (draw round points; the graph zooms to them when the drawing ends),
// "fit" (auto-range on all axes) and, with views, the preset rotations Default, Front, Side, Top.
struct cSorterGraphButtons {
    QPushButton* zoom = nullptr;
    QPushButton* fit = nullptr;
    std::array<QPushButton*, 4> views{};
};
cSorterGraphButtons AddSorterGraphButtons(QWidget* page, QBoxLayout* row, CGLSelectableScatterGraph* graph, bool views);

// The pages' shared helpers.
class CFindShapesPage : public QWizardPage {
    Q_OBJECT
public:
    explicit CFindShapesPage(CFindShapes* sheet);
    // Each time the page becomes current.
    virtual void OnSetActive() {}

protected:
    CSpikeSorter& State() const;
    CDataDoc& Doc() const;
    // The sheet's scope range of the trace on bands bands of the scope; and back from band 0 after
    // the page's trace buttons changed it.
    void ShowScopeRange(CScope* scope, int trace, int bands = 1) const;
    void KeepScopeRange(const CScope* scope, int trace) const;
    CFindShapes* m_pSheet;
};

class CFindShapesChooseSource : public CFindShapesPage {
    Q_OBJECT
public:
    explicit CFindShapesChooseSource(CFindShapes* sheet);
    void OnSetActive() override;
    bool validatePage() override;
    void OnBnClickedRead();
    void OnBnClickedLoad();
    void OnBnClickedPreview();

    CEventChanEdit* m_pSourceEdit = nullptr;
    CEventChanEdit* m_pDestEdit = nullptr;
    QLineEdit* m_pSourceCount = nullptr;   // events in the source channel
    QLineEdit* m_pDestCount = nullptr;     // events in the destination channel
    CTraceEdit* m_pTraceEdit = nullptr;
    CEditEnter* m_pPreTrigEdit = nullptr;    // ms
    CEditEnter* m_pDurationEdit = nullptr;   // ms
    QCheckBox* m_pAlign = nullptr;
    QComboBox* m_pFreqMult = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    QPushButton* m_pRead = nullptr;
    QPushButton* m_pLoad = nullptr;
    QPushButton* m_pPreview = nullptr;
    // Window buttons: shorter, longer, earlier, later, and the zoom to a marked span.
    QPushButton *m_pExpand = nullptr, *m_pCompress = nullptr, *m_pEarlier = nullptr, *m_pLater = nullptr;
    QPushButton* m_pZoom = nullptr;
    std::array<QPushButton*, 4> m_TraceButtons{};
    CScope* m_pScope = nullptr;
    void OnExpand(bool shorter);
    void OnShift(bool earlier);
    void OnCursorDragged();
    void OnZoomEnded();

    int m_PreTrig = 0;     // samples
    int m_Duration = 31;   // samples
    CSharedFloatMatrix m_Spikes;
    std::valarray<int> m_SpikePos;
    std::vector<int> m_PeakPos;
    float m_MinPeak = 0.0f;
    int m_Count = -1;   // spikes to process, -1 all

private:
    void InitControls();
    void UpdateTimes();
    void OnWindowEdited();
    void OnCountEdited();
    void DropSpikes();
    bool ReadSpikesNow();
    void DrawSpikes();
    // New window in samples: times, cursor, spikes read again when read, redraw.
    void ApplyWindow(int preTrig, int duration);
    bool m_bInit = false;
};

class CFindShapesPCA : public CFindShapesPage {
    Q_OBJECT
public:
    explicit CFindShapesPCA(CFindShapes* sheet);
    void OnSetActive() override;
    bool validatePage() override;
    void OnBnClickedCluster();
    void OnVCursorChanged(int index);
    void OnAnalysisEdited(bool start);
    // The sheet's "Finish": the clustered spikes into the destination channel.
    bool WriteClusterEvents();

    QLineEdit* m_pCount = nullptr;
    QLineEdit* m_pDispStartEdit = nullptr;   // the spike window's start (ms), read-only
    QLineEdit* m_pDispSpanEdit = nullptr;    // its first to last sample (ms), read-only
    CEditEnter* m_pStartEdit = nullptr;      // ms
    CEditEnter* m_pDurationEdit = nullptr;   // ms
    CIntEdit* m_pTarget = nullptr;
    QLabel* m_pClusterHint = nullptr;   // what to change when a clustering found fewer than 2 clusters
    QLineEdit* m_pClusterCount = nullptr;
    QPushButton* m_pCluster = nullptr;
    QPushButton* m_pStats = nullptr;
    std::array<QPushButton*, 4> m_TraceButtons{};
    cSorterGraphButtons m_GraphButtons;
    CScope* m_pScope = nullptr;
    CGLSelectableScatterGraph* m_pGraph = nullptr;
    QString m_StatsText;   // the last clustering's statistics

    int m_AnalStart = 0;   // samples relative to the spike position
    int m_AnalCount = 0;
    int m_ClustersFound = 1;
    CSharedFloatMatrix m_Scores;
    std::valarray<int> m_Labels;

private:
    void CalcPCs();
    // The hint under the controls when the clustering (or its absence) leaves fewer than 2 clusters.
    void ShowClusterHint();
    void SetCursors();
    void ShowTimes();
    void DrawWaveforms();
    int WindowColumn() const { return m_AnalStart - State().m_PreTrig; }
    std::vector<float> m_Points;
    std::vector<COLORREF> m_Colours;
};

class CFindShapesSelectTemplates : public CFindShapesPage {
    Q_OBJECT
public:
    explicit CFindShapesSelectTemplates(CFindShapes* sheet);
    ~CFindShapesSelectTemplates() override;
    void OnSetActive() override;
    void OnBnClickedRestart();
    void OnBnClickedMerge();
    void OnBnClickedSave();
    void OnClusterIDChanged(bool primary);
    void OnThresholdEdited();
    // The span's start and duration and the threshold with its probability, as they are in force.
    void ShowSpanAndThreshold();
    void OnProbabilityEdited();
    void OnSpanEdited(bool start);
    void OnVCursorChanged(int index);
    void OnHistLineDragged(int index);
    void OnFeedHistogram();
    void OnBnClickedFitFreq();
    // Next: the checks, the final templates and the mixture library for the unassign page.
    bool validatePage() override;
    // The sheet's "Finish": the fitted spikes into the destination channel.
    bool WriteTemplateEvents();

    CTemplateFitter* Fitter() const { return m_pFitter.get(); }

    CIntEdit* m_pClusterID = nullptr;
    CIntEdit* m_pCompareID = nullptr;
    QLineEdit *m_pNumTmpls = nullptr, *m_pOkTmpls = nullptr, *m_pSpikeCount = nullptr, *m_pUnalloc = nullptr;
    QLineEdit *m_pOrg = nullptr, *m_pFitCount = nullptr;
    CEditEnter* m_pStartEdit = nullptr;              // ms
    CEditEnter* m_pDurationEdit = nullptr;           // ms
    CNumericEditWithSpin* m_pThreshEdit = nullptr;   // variance ratio
    CEditEnter* m_pProbEdit = nullptr;
    QCheckBox *m_pMixed = nullptr, *m_pIgnore = nullptr;
    QComboBox* m_pDiffList = nullptr;
    QRadioButton *m_pThree = nullptr, *m_pTwo = nullptr;
    QPushButton *m_pRestart = nullptr, *m_pMerge = nullptr, *m_pSave = nullptr, *m_pFitFreq = nullptr;
    QCheckBox* m_pSelIdsOnly = nullptr;
    std::array<QPushButton*, 4> m_TraceButtons{};
    cSorterGraphButtons m_GraphButtons;
    CScope* m_pScope = nullptr;       // the primary template's spikes with the span cursors
    CScope* m_pTemplates = nullptr;   // all templates
    CGLSelectableScatterGraph* m_pGraph = nullptr;
    CHistWithCursors* m_pHist = nullptr;   // errors of all spikes against the primary template
    CXYGraph* m_pFreqGraph = nullptr;      // instantaneous frequency of the primary template's spikes
    std::vector<double> m_FreqX, m_FreqY;
    std::vector<unsigned char> m_Visible;   // the 3-D graph's mask
    QLabel* m_pMixedNote = nullptr;         // the templates that are not acceptable, and why
    // The note's text: each template that is not acceptable and what would make it so.
    QString MixedNote() const;

private:
    // The note under the buttons; refused: Next was refused for it (shown in red).
    void ShowMixedNote(bool refused);
    void AfterTemplatesBuilt();
    void UpdateTemplateDisplays();
    void DrawClusterSpikes();
    void DrawTemplates();
    void ColourPCPoints();
    void FillErrorHistogram();
    void ShowTemplateFreq();
    void FillDifferenceList();
    void ShowCounts();
    void SetCursors();
    void ApplyThreshold(float ratio);
    void ShowThreshold(float ratio);
    int Primary() const;
    std::unique_ptr<CTemplateFitter> m_pFitter;
    int m_SpanStart = 0, m_SpanCount = 0;
    float m_Ratio = 2.0f;
    std::vector<float> m_Points;
    std::vector<COLORREF> m_Colours;
};

class CFindShapes : public QWizard {
    Q_OBJECT
public:
    enum { kSourcePage = 0, kPcaPage = 1, kTemplatePage = 2, kUnassignPage = 3, kAssignPage = 4 };

    explicit CFindShapes(CSkelmora* view, QWidget* parent = nullptr);
    ~CFindShapes() override;

    int nextId() const override;
    CSkelmora* View() const { return m_pView; }
    CDataDoc& Doc() const;
    void SetInstruction(const QString& text);
    QString Instruction() const;
    void ShowFinish(bool show);
    // Noise statistics for the template page; false (with the message) when there is no usable
    // estimate.
    bool PrepareTemplatePage();

    CSpikeSorter m_State;
    CFindShapesChooseSource* m_pSource = nullptr;
    CFindShapesPCA* m_pPCA = nullptr;
    CFindShapesSelectTemplates* m_pTemplates = nullptr;
    CFindShapesUnassign* m_pUnassign = nullptr;
    CFindShapesAssign* m_pAssign = nullptr;
    // The sorted channel block of the unassign and assign pages; Back from the unassign page and
    // Cancel put back what its channels held before.
    CSortedChannelWriter m_Writer;

    // Every way out: Finish (the standard button on the last page) runs the page's own checks and
    // keeps what was written only when they pass; Cancel, Escape and the close box put back every
    // channel the sort wrote, with the document's modified flag.
    void done(int result) override;
    // The pages' scope range (maximum, minimum) for a trace: the view's axis range of the trace until
    // a page's gain or shift buttons change it; then every page shows the range the user set.
    std::pair<float, float> ScopeRange(int trace) const;
    void SetScopeRange(int trace, float max, float min) { m_ScopeRange = {max, min}, m_ScopeTrace = trace; }
    // After a read: when the view's axis range of the trace does not show the spikes (they reach
    // beyond it, or fill less than a twentieth of it, as with a channel shown at its full input range),
    // the range becomes the spikes' own with a tenth to spare. A range the user set stays.
    void FitScopeRange(int trace, const CSharedFloatMatrix& spikes);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void OnFinish();
    // The window within the screen's free area: no larger, and moved back inside.
    void KeepOnScreen();
    // The instruction line at the bottom left, as tall as its text needs.
    void PlaceInstruction();
    // Closes after a Finish whose result is written: it stays.
    void CloseKeeping();
    CSkelmora* m_pView;
    QLabel* m_pInstruction = nullptr;
    std::pair<float, float> m_ScopeRange{0.0f, 0.0f};
    int m_ScopeTrace = -1;   // the trace m_ScopeRange belongs to; -1 none
};

// "Preview Frequency Multiplier": one spike of the source channel, raw and interpolated.
class CFreqMult : public QDialog {
    Q_OBJECT
public:
    CFreqMult(CDataDoc& doc, int chan, int trace, int duration, int preTrig, double axisMax, double axisMin,
              QWidget* parent = nullptr);
    void DrawSpike();

    CIntEdit* m_pSpikeEdit = nullptr;
    QComboBox* m_pFreqMult = nullptr;
    CScope* m_pScope = nullptr;
    // The last sweeps drawn: raw and interpolated.
    std::vector<float> m_Raw, m_Interpolated;

private:
    CDataDoc& m_Doc;
    int m_Chan, m_Trace, m_Duration, m_PreTrig;
};

// Event analyse > Spike sorter wizard on the view.
void RunSpikeSorterWizard(CSkelmora& view);

extern const char* const kSorterNoNoiseText;
