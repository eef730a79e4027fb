#pragma once
// CGeneralHist: the modeless "Histogram: External Data" window for numbers from outside any
// recording (a text file, the clipboard, or a .txt file dropped on it). It shows their histogram
// with five y scalings, optionally of the log10 of the values, descriptive or circular statistics,
// the bin number by Knuth's rule ("Opt", with an optional graph of the log posterior), a rug plot of
// the values, a circular (rose) plot, and copies or saves the graph. Analyse (external data) >
// Histogram opens a new one each time.
#include <QString>
#include <string>
#include <vector>

#include "kit/ResizableDlg.h"
#include "platform/GdiTypes.h"

class CCircularPlot;
class CClrButton;
class CGraphCopyButton;
class CHistCursorsCurves;
class CFitHistMixtures;
class CKernelDensityEstimation;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CGeneralHist : public CResizableDlg {
    Q_OBJECT
public:
    explicit CGeneralHist(QWidget* parent = nullptr);
    ~CGeneralHist() override;

    static constexpr int kBinLimit = 250;

    // Reading numbers, one per line; false (a message shown, the histogram emptied) when none.
    bool ReadText(const std::string& text, const QString& source);
    bool LoadFile(const QString& path);
    void OnBnClickedPaste();
    void OnBnClickedLoad();
    bool DropFile(const QString& path);

    void RebuildHistogram();
    void OnBnClickedOpt();
    void SetYScaling(int scaling);
    void SetLogData(bool on);
    void OnBnClickedCircPlot();
    void OnCopy(int id);
    // "Kernel density estimation": opens the estimate's window, or closes it and empties its curve.
    void OnKernelDensity();
    void CloseKernelDensity();
    CKernelDensityEstimation* KernelDensityWindow() const { return m_pKdeWnd; }
    QCheckBox* KernelDensityCheck() const { return m_pKdeCheck; }
    // "Show/Fit PDF mix": opens the mixture window, or closes it and empties its line.
    void OnShowFitMix();
    void CloseMixture();
    CFitHistMixtures* MixtureWindow() const { return m_pMixWnd; }
    QCheckBox* MixtureCheck() const { return m_pMixCheck; }

    CHistCursorsCurves* Graph() const { return m_pGraph; }
    CCircularPlot* CircularPlot() const { return m_pCircular; }
    const std::vector<float>& RawValues() const { return m_Raw; }
    const std::vector<float>& HistValues() const { return m_HistValues; }
    // The statistics box's text ("\r\n" line ends).
    const QString& StatsText() const { return m_StatsText; }
    QLineEdit* BinsEdit() const { return m_pBins; }
    QLineEdit* CountEdit() const { return m_pCount; }
    QLineEdit* BinWidthEdit() const { return m_pBinWidth; }
    QLabel* SourceLabel() const { return m_pSource; }
    QCheckBox* ShowGraphCheck() const { return m_pShowGraph; }
    QCheckBox* RugCheck() const { return m_pRug; }
    QCheckBox* ShowHistCheck() const { return m_pShowHist; }
    QCheckBox* LogCheck() const { return m_pLog; }
    QComboBox* ScalingCombo() const { return m_pScaling; }
    QPushButton* OptButton() const { return m_pOpt; }
    QLineEdit* XRead() const { return m_pXRead; }
    QLineEdit* YRead() const { return m_pYRead; }

    int m_nBins = 50;
    int m_bGrid = 1;
    int m_bAutoScaleX = 1;
    int m_bAutoScaleY = 1;
    int m_nYScaling = 0;
    int m_bShowLogGraph = 0;
    int m_bLogData = 0;
    int m_bRugPlot = 0;
    int m_bShowHist = 1;
    double m_BinWidth = 0.0;
    COLORREF m_BinColour = 0x808000;
    COLORREF m_RugColour = 0x0000FF;
    float m_Mean = 0.0f;
    float m_Variance = 0.0f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void AfterRead();
    void ShowStats();
    void FeedCircularPlot();
    void ChooseColour(CClrButton* button, COLORREF& colour, bool bins);

    std::vector<float> m_Raw;
    std::vector<float> m_HistValues;
    QString m_StatsText;
    CHistCursorsCurves* m_pGraph = nullptr;
    CCircularPlot* m_pCircular = nullptr;
    QLabel* m_pSource = nullptr;
    QLineEdit* m_pCount = nullptr;
    QLineEdit* m_pBins = nullptr;
    QLineEdit* m_pBinWidth = nullptr;
    QPushButton* m_pOpt = nullptr;
    QCheckBox* m_pShowGraph = nullptr;
    CClrButton* m_pBinColour = nullptr;
    QCheckBox* m_pAutoX = nullptr;
    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pGrid = nullptr;
    QComboBox* m_pScaling = nullptr;
    QPushButton* m_pCircBtn = nullptr;
    QCheckBox* m_pLog = nullptr;
    QCheckBox* m_pRug = nullptr;
    CClrButton* m_pRugColour = nullptr;
    QCheckBox* m_pShowHist = nullptr;
    QPlainTextEdit* m_pStats = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QCheckBox* m_pKdeCheck = nullptr;
    CKernelDensityEstimation* m_pKdeWnd = nullptr;
    QCheckBox* m_pMixCheck = nullptr;
    CFitHistMixtures* m_pMixWnd = nullptr;
};
