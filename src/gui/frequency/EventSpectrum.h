#pragma once
// CEventSpectrum ("Event Spectrum Analysis"): the averaged spectrum of the trace inside the events
// of one channel, its carrier frequency, and "Scan events", which stores every event's own carrier
// in its value. Modeless, one at a time, following the active view and its event changes; in batch
// mode "Analyse" writes a spectrum file per data file or one carrier file for the batch.
#include "frequency/EventSpectrumAnalysis.h"
#include "kit/BatchBaseDlg.h"
#include "platform/GdiTypes.h"
#include "view/AnalysisWindowHub.h"

class CClrButton;
class CEditEnter;
class CEventChanEdit;
class CNumericEditWithSpin;
class CTraceEdit;
class CXYGraph;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CEventSpectrum : public CBatchBaseDlg, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CEventSpectrum(QWidget* parent = nullptr);
    ~CEventSpectrum() override;

    CEventSpectrumSettings m_Set;
    int m_nLogDisplay = 0;         // 0 "Log", 1 "Linear"
    COLORREF m_LineColour = 255;   // red
    SEventSpectrum m_Result;

    void OnAnalyse();
    void OnScanEvents();
    // The zoom buttons: a line dragged in the graph becomes its x (or y) range, auto-scaling off.
    void OnZoom(bool vertical);
    // "Line col": the colour chooser, then the button and every series in the chosen colour.
    void OnLineColour();
    void ClearResult();
    void DrawGraph();
    // The active document changed: true when it is another one.
    bool CheckChangeView();
    void OnEventsChanged();
    void ViewActivated(ITraceView*) override { CheckChangeView(); }
    void EventsChanged(ITraceView*) override { OnEventsChanged(); }

    CXYGraph* Graph() const { return m_pGraph; }
    QPushButton* AnalyseButton() const { return m_pAnalyse; }
    QPushButton* ScanButton() const { return m_pScan; }
    QLineEdit* CarrierEdit() const { return m_pCarrier; }
    QLineEdit* SegmentsEdit() const { return m_pSegDone; }
    QLineEdit* CountOfEventsEdit() const { return m_pN; }
    QRadioButton* DisplayRadio(int i) const { return m_pDisplay[i]; }
    CEventChanEdit* ChanEdit() const { return m_pChan; }
    QCheckBox* AutoScaleCheck(int i) const { return m_pAutoScale[i]; }
    QString ResultText() const { return m_Text; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void UpdateResolution();
    void UpdateEventStats();
    void SetBins(unsigned bins);
    void ShowEmptyAxes();
    void Reanalyse();

    CEventChanEdit* m_pChan = nullptr;
    CClrButton* m_pLineColour = nullptr;
    QCheckBox* m_pAutoScale[2] = {};   // X, Y
    CTraceEdit* m_pTrace = nullptr;
    CEditEnter* m_pBins = nullptr;
    QSpinBox* m_pBinsSpin = nullptr;
    QComboBox* m_pWindow = nullptr;
    QComboBox* m_pOverlap = nullptr;
    QCheckBox* m_pPad = nullptr;
    QCheckBox* m_pCarrierOnly = nullptr;
    QCheckBox* m_pTrack = nullptr;
    CNumericEditWithSpin* m_pStartId = nullptr;
    CEditEnter* m_pCount = nullptr;
    QRadioButton* m_pDisplay[2] = {};
    QCheckBox* m_pGrid = nullptr;
    QLineEdit* m_pN = nullptr;
    QLineEdit* m_pMedian = nullptr;
    QLineEdit* m_pQ1 = nullptr;
    QLineEdit* m_pQ3 = nullptr;
    QLineEdit* m_pNyquist = nullptr;
    QLineEdit* m_pRes = nullptr;
    QLineEdit* m_pFftDur = nullptr;
    QLineEdit* m_pSegDone = nullptr;
    QLineEdit* m_pCarrier = nullptr;
    QLabel* m_pGapsNote = nullptr;
    QPushButton* m_pAnalyse = nullptr;
    QPushButton* m_pScan = nullptr;
    CXYGraph* m_pGraph = nullptr;
    QPlainTextEdit* m_pResult = nullptr;
    QString m_Text;
    bool m_bUpdating = false;
};
