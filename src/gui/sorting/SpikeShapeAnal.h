#pragma once
// CSpikeShapeAnal: the modal "Spike Shape Analysis" dialog. It shows the chosen spike of an event
// channel (or the average of all of them) on an owner-drawn scope with its scaled derivatives and
// the marked measures, plots its phase plane (dV/dt against V), shows the main values, lists the
// measures of every spike, copies or saves both graphs, saves and loads its settings, and on OK
// writes the ticked measures of every spike as events. The work is core's CSpikeShapeAnalysis.
#include <string>
#include <vector>

#include "kit/ResizableDlg.h"
#include "platform/Geometry.h"
#include "sorting/SpikeShape.h"

class CClrButton;
class CDataDoc;
class CDrawable;
class CDrawScope;
class CEditEnter;
class CEventChanEdit;
class CGraph;
class CGraphCopyButton;
class CNumericEditWithSpin;
class CTraceEdit;
class CXYGraph;
class ITraceView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// A settings file the document's configuration loader wants applied when the dialog opens; emptied
// once applied.
extern std::string PendingSpikeShapeConfig;

class CSpikeShapeAnal : public CResizableDlg {
    Q_OBJECT
public:
    enum EReadout { kPeakOut = 0, kThresholdOut, kPeakTroughOut, kMaxRiseOut, kMaxFallOut, kNumReadouts };

    explicit CSpikeShapeAnal(QWidget* parent = nullptr);
    ~CSpikeShapeAnal() override;

    void RunAnalysis();
    void MeasureSpike() { m_A.MeasureSpike(); }
    void DrawResults();
    void EnableControls();
    void ClearGraphs();
    void DrawRawWindow();
    std::string GraphDataText() const;

    // Buttons and commands (also run by tests).
    void OnBnClickedAnalyse();
    void OnBnClickedList();
    void OnBnClickedSave();
    void OnBnClickedLoad();
    void OnBnClickedSelUser();
    void OnCbnSelendokInterpolate();
    void OnCopyGraph(bool phasePlane, int id);
    // Reads a settings file as Load does; false when it does not open or is of another class.
    bool LoadConfigFile(const std::string& path);
    // The first file dropped on the dialog: a settings file (".skmr-cfg", case-sensitive) is read.
    void OnDropFiles(const QString& path);
    void OnThresholdMethod(int method);
    // OK: writes the ticked measures as events when "Write events" is on, then closes.
    void accept() override;

    CSpikeShapeAnalysis& Analysis() { return m_A; }
    CDrawScope* Scope() const { return m_pScope; }
    CXYGraph* PhasePlane() const { return m_pPhase; }
    QString ReadoutText(int i) const;
    QString MouseText(int i) const;   // 0, 1 phase plane (V, dV/dt); 2, 3 spike display (ms, value)
    CEventChanEdit* SourceEdit() const { return m_pSourceEdit; }
    CEventChanEdit* OutChanEdit(int measure) const { return m_pOutEdits[measure]; }
    QCheckBox* MeasureCheck(int measure) const { return m_pMeasureChecks[measure]; }
    CClrButton* ColourButton(int measure) const { return m_pColourButtons[measure]; }
    QCheckBox* WriteEventsCheck() const { return m_pWriteCheck; }
    QCheckBox* AverageCheck() const { return m_pAverageCheck; }
    QRadioButton* MethodRadio(int method) const { return m_pMethodRadios[method]; }
    QRadioButton* DatumRadio(int datum) const { return m_pDatumRadios[datum]; }
    CNumericEditWithSpin* SpikeIdEdit() const { return m_pSpikeIdEdit; }
    CNumericEditWithSpin* RoIEdit() const { return m_pRoIEdit; }
    CNumericEditWithSpin* UserLevelEdit() const { return m_pUserLevelEdit; }
    CNumericEditWithSpin* WaveHalfEdit() const { return m_pWaveHalf; }
    CNumericEditWithSpin* WaveDegreeEdit() const { return m_pWaveDegree; }
    QComboBox* MultiplierCombo() const { return m_pMultiplier; }
    QCheckBox* ShowCheck(int i) const { return m_pShowChecks[i]; }   // raw, d1, d2, d3, wave inflection
    QLabel* CountDisplay() const { return m_pCount; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void BuildLayout();
    bool ReadControls() { return UpdateData(true); }
    void ShowMembers();
    void OnSourceChanged(int channel);
    void OnTraceChanged();
    void OnSmoothingEdited(bool derivs, bool degreeEdited);
    void OnUserLevelEdited();
    void OnGraphMousePos(bool phasePlane, CPoint p);
    void OnGraphLButtonDown(bool phasePlane, CPoint p);
    void OnMeasureCheck();
    void OnChooseColour(int measure);
    void OnSpikeAutoscale();
    void NotifyHigherDerivatives();
    void ApplyPendingConfig();
    void ShowUserLevel();
    void SetTitles(const QString& first, const QString& second);
    void MakeBracket(float x1, float x2, float y, float h, COLORREF colour);
    void ApplySpikeRange();
    CSpikeShapeAnalysis::SReading ReadOrNot(int measure) const;

    CSpikeShapeAnalysis m_A;
    CSpikeShapeAnalSettings& m_S;
    CDataDoc* m_pDoc = nullptr;
    ITraceView* m_pView = nullptr;
    int m_nSpikeCount = 0;
    bool m_bShow[5] = {true, false, false, false, true};   // raw, d1, d2, d3, wave inflection

    CDrawScope* m_pScope = nullptr;
    CXYGraph* m_pPhase = nullptr;
    std::vector<float> m_PhaseX, m_PhaseY;
    std::vector<float> m_MarkX, m_MarkY;
    std::vector<COLORREF> m_MarkColours;

    CEventChanEdit* m_pSourceEdit = nullptr;
    QLabel* m_pCount = nullptr;
    CTraceEdit* m_pTraceEdit = nullptr;
    CNumericEditWithSpin* m_pSpikeIdEdit = nullptr;
    CNumericEditWithSpin* m_pRoIEdit = nullptr;
    QCheckBox* m_pAverageCheck = nullptr;
    QLabel* m_pDatumLabel = nullptr;
    QRadioButton* m_pDatumRadios[2] = {};
    QCheckBox* m_pMeasureChecks[CSpikeShapeAnalSettings::kNumMeasures] = {};
    CClrButton* m_pColourButtons[CSpikeShapeAnalSettings::kNumMeasures] = {};
    CEventChanEdit* m_pOutEdits[CSpikeShapeAnalSettings::kNumMeasures] = {};
    QRadioButton* m_pMethodRadios[6] = {};
    QLabel* m_pUserLevelLabel = nullptr;
    CNumericEditWithSpin* m_pUserLevelEdit = nullptr;
    QPushButton* m_pSetButton = nullptr;
    QCheckBox* m_pWaveCheck = nullptr;
    CNumericEditWithSpin* m_pWaveHalf = nullptr;
    CNumericEditWithSpin* m_pWaveDegree = nullptr;
    QCheckBox* m_pDerivCheck = nullptr;
    CNumericEditWithSpin* m_pDerivHalf = nullptr;
    CNumericEditWithSpin* m_pDerivDegree = nullptr;
    QComboBox* m_pMultiplier = nullptr;
    QCheckBox* m_pShowChecks[5] = {};
    QCheckBox* m_pSpikeAutoCheck = nullptr;
    QCheckBox* m_pPhaseAutoCheck = nullptr;
    QPushButton* m_pAutoButton = nullptr;
    QCheckBox* m_pWriteCheck = nullptr;
    CEditEnter* m_pReadouts[kNumReadouts] = {};
    CEditEnter* m_pMouse[4] = {};
    CGraphCopyButton* m_pCopyScope = nullptr;
    CGraphCopyButton* m_pCopyPhase = nullptr;
};
