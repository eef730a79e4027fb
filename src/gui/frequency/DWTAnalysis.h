#pragma once
// CDWTAnalysis ("Discrete Wavelet Transform"): the interactive wavelet transform of 2^L samples of
// one trace from a start time. The coefficients show as a time-by-level colour map (finest level at
// the top) with the selected level's coefficients and the analysed signal as line graphs below it.
// The user selects a coefficient by clicking the map or through the level and position controls,
// reads or types its value (the signal is rebuilt by the inverse transform), sets the colour table,
// opens a rotatable 3-D column graph of the map, copies or saves each area as a picture or text, and
// saves the (rebuilt) signal as a new data file. It only reads the view's document.
#include <QRect>
#include <vector>

#include "graphs/MetalHeatMap.h"
#include "kit/ResizableDlg.h"
#include "frequency/DWTMap.h"

class CDataDoc;
class CEditEnter;
class CGraphCopyButton;
class CIntEdit;
class CSkelmora;
class CSpinButton;
class CTraceEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;

class CDWTAnalysis : public CResizableDlg {
    Q_OBJECT
public:
    explicit CDWTAnalysis(QWidget* parent = nullptr);
    ~CDWTAnalysis() override;

    CSkelmora* m_pView = nullptr;   // the view that opened the dialog (not owned)

    // Drawing parts: 0 the map, 1 the coefficient graph, 2 the signal graph, -1 all three.
    void Draw(QPainter& p, int part) const;
    // The colour of a map cell holding coefficient v.
    COLORREF CellColour(float v) const;

    // Operations (also used by the buttons and edits).
    void SetLevel(int level);
    void SetCoeffPos(int position);
    void SelectLevel(int level);
    void SelectPosition(int position);
    void SelectByClick(const QPoint& pt);
    void ReadData();
    void Transform();
    // to = the transform of from (1 forward, -1 inverse), then the autoscaled graphs are redrawn.
    void Recompute(const std::vector<float>& from, std::vector<float>& to, int direction);
    void UpdateSelectedValue();
    void ChangeLevels(int L);
    void AutoscaleColour();
    void AutoscaleCoeffGraph();
    void AutoscaleSignalGraph();
    void OnColTable();
    void On3D();
    // The message of a transform, picture or text that does not fit in memory.
    void ReportNoMemory();
    // Coefficients of the current span exist (none after a failed allocation).
    bool HasTransform() const { return m_nN >= 1 && m_Coeffs.size() == std::size_t(m_nN); }
    void OnSaveSig();
    // "Mass edit": the choices of CMassEditDWT applied to the coefficients, the signal rebuilt.
    void OnMassEdit();
    // "View": the inverse wavelet dialog with this dialog's wavelet.
    void OnViewWavelet();
    void OnCopyCommand(int part, int id);
    std::string MapText() const;
    std::string LevelText() const;
    std::string SignalText() const;

    // State, for the owner and tests.
    int GetLevels() const { return m_nLevels; }
    int GetN() const { return m_nN; }
    const float* Coefficients() const { return m_Coeffs.data(); }
    const float* Signal() const { return m_Signal.data(); }
    int GetSelectedLevel() const;
    int GetSelectedIndex() const { return m_nSelIndex; }
    int GetPosition() const { return m_nPosition; }
    int GetLevelCount() const { return m_nLevelCount; }
    double GetStartTime() const { return m_fStartTime; }
    double GetDuration() const { return m_fDuration; }
    const SDwtColourRange& ColourRange() const { return m_Range; }
    CMetalHeatMap& HeatMap() { return m_HeatMap; }
    QRect MapRect() const { return m_MapRect; }
    QRect CoeffRect() const { return m_CoeffRect; }
    QRect SignalRect() const { return m_SignalRect; }
    // The drawn map's cell of coefficient position k on level (1 .. L).
    QRect CellRect(int level, int k) const;
    QPushButton* ColTableButton() const { return m_pColTable; }
    QPushButton* ThreeDButton() const { return m_p3D; }
    QPushButton* SaveSigButton() const { return m_pSaveSig; }
    QPushButton* MassEditButton() const { return m_pMassEdit; }
    QPushButton* ViewButton() const { return m_pViewButton; }
    CIntEdit* LevelEdit() const { return m_pLevelEdit; }
    CEditEnter* ValueEdit() const { return m_pValue; }
    CEditEnter* StartEdit() const { return m_pStart; }
    CEditEnter* DurationEdit() const { return m_pDuration; }
    QComboBox* WaveletCombo() const { return m_pWavelet; }
    QLabel* CoeffLabel() const { return m_pCoeffLabel; }
    QRadioButton* ModeRadio(int mode) const { return m_pMode[mode]; }
    CGraphCopyButton* CopyButton(int part) const { return m_pCopy[part]; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSize(int cx, int cy) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void BuildControls();
    bool Allocate();
    void OnStartTimeChanged();
    void OnWaveletChanged();
    void OnDurationTyped();
    void OnValueTyped();
    void OnRelativeStartTyped();
    void OnGraphScaleTyped();
    void RefreshControls();
    void RepaintAll();
    void DrawMap(QPainter& p) const;
    void DrawLineGraph(QPainter& p, const QRect& r, const float* values, int count, float top, float bottom) const;
    double SampleInterval() const;
    double SampleRateHz() const;

    CDataDoc* m_pDoc = nullptr;
    CMetalHeatMap m_HeatMap;

    // Settings and selection.
    float m_fStartTime = 0.0f;
    int m_nWaveletType = 1;
    float m_fSignalTop = 1.0f, m_fCoeffTop = 1.0f, m_fSignalBottom = -1.0f, m_fCoeffBottom = -1.0f;
    int m_bShowGrid = 1, m_bMonochrome = 0, m_bInvert = 0, m_nDisplayMode = 0;
    float m_fRelStart = 0.0f, m_fCoeffSpan = 0.0f, m_fCoeffValue = 0.0f;
    int m_nLevels = 0, m_nN = 0;
    std::vector<float> m_Coeffs, m_Signal;
    SDwtColourRange m_Range;
    double m_fDuration = 10.0;
    int m_nSelIndex = 0, m_nPosition = 0, m_nLevelCount = 0;
    int m_bAutoColour = 1, m_bAutoCoeff = 1, m_bAutoSignal = 1;
    QRect m_MapRect, m_CoeffRect, m_SignalRect, m_LevelStrip, m_PosStrip;

    // Controls.
    QWidget* m_pTop = nullptr;
    CTraceEdit* m_pTrace = nullptr;
    CIntEdit* m_pLevelEdit = nullptr;
    QLabel* m_pLevelShown = nullptr;
    QLabel* m_pCoeffLabel = nullptr;
    CSpinButton* m_pPosSpin = nullptr;
    CSpinButton* m_pLevelsSpin = nullptr;
    QComboBox* m_pWavelet = nullptr;
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pDuration = nullptr;
    CEditEnter* m_pSigTop = nullptr;
    CEditEnter* m_pSigBottom = nullptr;
    CEditEnter* m_pCoeffTopEdit = nullptr;
    CEditEnter* m_pCoeffBottomEdit = nullptr;
    CEditEnter* m_pRelStart = nullptr;
    CEditEnter* m_pSpan = nullptr;
    CEditEnter* m_pValue = nullptr;
    QCheckBox* m_pGrid = nullptr;
    QCheckBox* m_pMono = nullptr;
    QCheckBox* m_pInvert = nullptr;
    QCheckBox* m_pAutoColour = nullptr;
    QCheckBox* m_pAutoCoeff = nullptr;
    QCheckBox* m_pAutoSignal = nullptr;
    QRadioButton* m_pMode[2] = {};
    QPushButton* m_pColTable = nullptr;
    QPushButton* m_p3D = nullptr;
    QPushButton* m_pSaveSig = nullptr;
    QPushButton* m_pMassEdit = nullptr;
    QPushButton* m_pViewButton = nullptr;
    QPushButton* m_pOK = nullptr;
    QLabel* m_pStartLabel = nullptr;
    QLabel* m_pCoeffName = nullptr;
    QLabel* m_pDataName = nullptr;
    QLabel* m_pLevelName = nullptr;
    CGraphCopyButton* m_pCopy[3] = {};
};
