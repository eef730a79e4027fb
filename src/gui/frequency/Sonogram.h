#pragma once
// CSonogram ("Spectrogram"): the power of one trace by time and frequency as a colour image over the
// min/max envelope of the samples analysed. The user changes the analysis (bins, window, overlap,
// segments per time bin, time bins, start), the colour scale and the frequency range shown, pages
// and zooms, reads values under the mouse, drags the slice time whose spectrum the slice window
// shows, opens a 3-D column graph, plays the analysed stretch as sound and copies or saves the image
// and the numbers. It only reads the view's document.
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <memory>
#include <vector>

#include "frequency/SonogramAnalysis.h"
#include "kit/ResizableDlg.h"
#include "platform/GdiTypes.h"

class CDlgForm;
class CEditEnter;
class CGraphCopyButton;
class CNumericEditWithSpin;
class CSkelmora;
class CSound;
class CSpectrumResults;
class CTraceEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

class CSonogram : public CResizableDlg {
    Q_OBJECT
public:
    explicit CSonogram(QWidget* parent = nullptr);
    ~CSonogram() override;

    CSkelmora* m_pView = nullptr;   // set by the opener; not owned
    CSonogramAnalysis m_Ana;

    int m_bSmooth = 0;
    int m_bInvert = 0;
    int m_bGreyscale = 0;
    int m_nLogDisplay = 1;   // 0 linear, 1 log
    float m_Saturate = 0.0f;
    float m_Threshold = 0.0f;
    int m_bAutoscale = 1;
    int m_bShowGrid = 0;
    double m_LowerHz = 0.0;
    double m_UpperHz = 9999.0;

    // The starting settings from the view's cursors or display; false after the message.
    bool ResetAnalysis();
    void CalcSonogram();
    void GetRawData();
    void AutoscaleLevels();
    // Shown bands b0 .. b1.
    int LowBand() const;
    int HighBand() const;
    double FreqAtY(int y) const;
    void SetUpperHz(double f);
    void SetLowerHz(double f);
    // Colour index 0 .. 255 of a display value (before inverting).
    int ColourIndex(float v) const;
    COLORREF CellColour(float v) const;
    void Draw(QPainter& p) const;
    std::string GetDataAsText() const;
    // Paging: -2 "<<", -1 "<", 1 ">", 2 ">>".
    void Page(int step);
    // The time bins and bands inside r (display coordinates) become the analysis.
    void ZoomToRect(const QRect& r);
    void SetSliceTime(float t, bool tellSpectrum);
    void SetBins(int bins);
    void OnSpectrum();
    void OnReset();
    void OnFullScale();
    void OnZoomButton();
    void On3D();
    void OnColTable();
    void OnPlay();
    void OnSoundStop();
    void OnSoundTimer();

    QRect SpectrogramRect() const { return m_SpecRect; }
    QRect RawRect() const { return m_RawRect; }
    CSpectrumResults* SpectrumWindow() const { return m_pSpectrum; }
    void SpectrumClosed();
    QPushButton* Button(const char* name) const;
    QLabel* WarningLabel() const { return m_pWarning; }
    const std::vector<float>& EnvelopeMax() const { return m_EnvMax; }
    const std::vector<float>& EnvelopeMin() const { return m_EnvMin; }
    bool IsPlaying() const { return m_bPlaying; }
    int SoundCursorX() const { return m_nCursorX; }
    int LastSoundColumn() const { return m_nLastColumn; }
    QWidget* Display() const { return m_pDisplay; }
    CGraphCopyButton* CopyButton() const { return m_pCopy; }

    void reject() override;
    void accept() override;

    // The display's own events.
    void DisplayPaint(QPainter& p);
    void DisplayResized();
    void DisplayPress(const QPoint& p);
    void DisplayMove(const QPoint& p);
    void DisplayRelease(const QPoint& p);

    QLineEdit* EndEdit() const { return m_pEnd; }
    QLineEdit* TraceInfoEdit() const { return m_pTraceInfo; }

protected:
    bool OnInitDialog() override;
    // Enter in a read-only box moves on like Tab instead of pressing the first button (Col table).
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The settings grid (analysis rows, then display rows), the spectrogram with its time row, and
    // the handlers of their controls.
    void BuildControls();
    void BuildAnalysisRows(CDlgForm& form);
    void BuildDisplayRows(CDlgForm& form);
    void BuildDisplayPane(QVBoxLayout* right);
    void ConnectAnalysisControls();
    void ConnectDisplayControls();
    // A push button of the grid, known by its text to Button().
    QPushButton* AddButton(const char* text, const char* tip, void (CSonogram::*handler)());
    void WriteControls();
    void ReadAnalysisControls();
    void Recompute();
    void ShowReadout(const QPoint& p);
    float SliceX() const;
    // The frequency, time and colour scales around the displays.
    void DrawScales(QPainter& p) const;
    // The row of the spectrogram where a frequency (Hz) lies: the centre of its band.
    double FreqToY(double hz) const;
    void OnCopyCommand(int id);
    // The trace's information text in its box, which widens to show all of it.
    void ShowTraceInfo(const std::string& info);

    QWidget* m_pDisplay = nullptr;
    QRect m_SpecRect, m_RawRect;
    std::vector<float> m_EnvMax, m_EnvMin;
    QPointer<CSpectrumResults> m_pSpectrum;
    bool m_bFrozen = false;
    int m_nDragX = -1;
    bool m_bZoomMode = false;
    QPoint m_ZoomStart{-1, -1};
    QRect m_ZoomRect;
    mutable bool m_bMissingRows = false;

    // Sound.
    std::unique_ptr<CSound> m_pSound;
    QTimer m_SoundTimer;
    bool m_bPlaying = false;
    bool m_bInTimer = false;
    int m_nCursorX = -1;
    int m_nLastColumn = -1;

    CTraceEdit* m_pTrace = nullptr;
    QLineEdit* m_pTraceInfo = nullptr;
    QLineEdit* m_pNyquist = nullptr;
    CEditEnter* m_pBins = nullptr;
    QSpinBox* m_pBinsSpin = nullptr;
    QLineEdit* m_pFreqRes = nullptr;
    QLineEdit* m_pSegDur = nullptr;
    QComboBox* m_pWindow = nullptr;
    QComboBox* m_pOverlap = nullptr;
    CNumericEditWithSpin* m_pAverage = nullptr;
    QLineEdit* m_pBinDur = nullptr;
    CNumericEditWithSpin* m_pTimeBins = nullptr;
    QRadioButton* m_pLog = nullptr;
    QRadioButton* m_pLinear = nullptr;
    QCheckBox* m_pGreyscale = nullptr;
    QCheckBox* m_pInvert = nullptr;
    QCheckBox* m_pAutoscale = nullptr;
    QCheckBox* m_pSmooth = nullptr;
    QCheckBox* m_pGrid = nullptr;
    CEditEnter* m_pSaturate = nullptr;
    CEditEnter* m_pThresholdEdit = nullptr;
    CEditEnter* m_pUpper = nullptr;
    CEditEnter* m_pLower = nullptr;
    CEditEnter* m_pSlice = nullptr;
    CEditEnter* m_pStart = nullptr;
    QLineEdit* m_pEnd = nullptr;
    QLineEdit* m_pReadTime = nullptr;
    QLineEdit* m_pReadFreq = nullptr;
    QLineEdit* m_pReadPower = nullptr;
    QLabel* m_pWarning = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    std::vector<std::pair<const char*, QPushButton*>> m_Buttons;
    bool m_bUpdating = false;
    // The sizes of the last analysis computed, taken back when memory cannot hold a new one.
    struct SGoodSizes {
        int bins = 64, exponent = 6, average = 1, timeBins = 1;
        float start = 0.0f;
    } m_Good;
};
