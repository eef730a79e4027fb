#pragma once
// CTraceCorrBase: what the trace auto-correlation and cross-correlation dialogs share: the analysis
// window (whole file, visible screen or user times, with page buttons for the visible screen), the
// maximum lag, the correlogram graph with its display controls, mouse read-out and Copy menu, the
// series colour and the white-noise confidence lines for a chosen p. Each subclass reads its traces,
// computes its coefficients (Calc) and works out its confidence lines.
#include <QString>
#include <vector>

#include "kit/DlgForm.h"
#include "kit/ResizableDlg.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CDataDoc;
class CEditEnter;
class CGraphCopyButton;
class CSkelmora;
class CXYGraph;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class CTraceCorrBase : public CResizableDlg {
    Q_OBJECT
public:
    // view: the active view (its document is analysed); may be null in which case nothing is read.
    CTraceCorrBase(CSkelmora* view, QWidget* parent);
    ~CTraceCorrBase() override;

    // The calculation; every change that matters calls it.
    virtual void Calc() = 0;
    // Replaces the confidence lines (none when they cannot be worked out).
    virtual void DrawConfidenceLimits() = 0;
    void RemoveConfidenceLimits();
    // The Copy menu's choice (0: the button itself, copy bitmap).
    void OnCopyCommand(int id);

    // State, for the tests.
    CXYGraph* Graph() const { return m_pGraph; }
    const QString& Caption() const { return m_Caption; }
    const std::vector<float>& Coefs() const { return m_Coefs; }
    const std::vector<float>& LagTimes() const { return m_LagTimes; }
    unsigned GetNumSamples() const { return m_nNumSamples; }
    int GetStartSample() const { return m_nStartSample; }
    QRadioButton* WindowRadio(int i) const { return m_pWindow[i]; }
    CEditEnter* StartEdit() const { return m_pStart; }
    CEditEnter* EndEdit() const { return m_pEnd; }
    CEditEnter* MaxLagEdit() const { return m_pMaxLag; }
    CEditEnter* PEdit() const { return m_pP; }
    QCheckBox* ShowConfidenceCheck() const { return m_pShowConf; }
    QPushButton* PageRightButton() const { return m_pRight; }
    QPushButton* PageLeftButton() const { return m_pLeft; }
    CGraphCopyButton* CopyButton() const { return m_pCopy; }
    // The text that "Copy text" and "Save text" give.
    std::string CopyText() const;

    // Settings (defaults as the dialogs open).
    int m_bAutoScaleY = 0, m_bGrid = 1, m_bLine = 1, m_nSymbolType = 1, m_nSymbolSize = 2;
    int m_nWindowType = 2;
    double m_StartTime = 0.0, m_EndTime = 50.0;
    float m_MaxLag = 10.0f;
    int m_bShowConfidence = 1;
    double m_PValue = 0.01;
    COLORREF m_SeriesColour = 0x000000, m_ConfColour = 0xFF0000;

protected:
    // Once per session unless silenced: the window may span episodes or gaps of this document.
    void WarnIfEpisodic(const QString& key);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSize(int cx, int cy) override;

    // The subclass's controls go into this column, above the common ones.
    QVBoxLayout* SideLayout() const { return m_pSide; }
    // "Auto-correlation" or "Cross-correlation", for the messages and the Copy header.
    virtual const char* Kind() const = 0;
    // The analysis window of the current settings into m_nStartSample and m_nNumSamples; false
    // after its message (the caption is set as the failure wants).
    bool FindWindow(int maxLagSamples);
    // The >5 million question; false when the user declines.
    bool ConfirmLargeWindow(const char* verb);
    // n samples of trace t from m_nStartSample (never past the end of the data).
    std::vector<double> ReadTrace(int t) const;
    // Sets the caption (kept for the tests) and repaints.
    void SetCaption(const QString& text);
    // Adds the coefficients as series 0.
    void AddSeries();
    // The two lines at +-limit.
    void AddConfidenceLines(double limit);
    // Largest p the p edit accepts.
    virtual double MaxP() const { return 0.1; }
    // The maximum lag in samples.
    int MaxLagSamples() const;
    void ShowError(const std::string& text);

    CSkelmora* m_pView = nullptr;
    CDataDoc* m_pDoc = nullptr;
    CFormExchange m_Form;
    unsigned m_nNumSamples = 0;
    int m_nStartSample = -1;
    std::vector<float> m_Coefs, m_LagTimes;
    QString m_Caption;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;

private:
    void OnWindowRadio(int mode);
    void OnPage(bool right);
    void OnMaxLagKillFocus();
    void OnTimeKillFocus();
    void OnPKillFocus();
    void OnShowConfidence();
    void OnSeriesColour();
    void OnConfColour();
    void EnableWindowControls();

    CXYGraph* m_pGraph = nullptr;
    QVBoxLayout* m_pSide = nullptr;
    QRadioButton* m_pWindow[3] = {};
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pEnd = nullptr;
    CEditEnter* m_pMaxLag = nullptr;
    CEditEnter* m_pP = nullptr;
    CEditEnter* m_pSymbol = nullptr;
    CEditEnter* m_pSize = nullptr;
    QCheckBox* m_pShowConf = nullptr;
    QCheckBox* m_pGridCheck = nullptr;
    QCheckBox* m_pLineCheck = nullptr;
    QCheckBox* m_pAutoY = nullptr;
    QPushButton* m_pRight = nullptr;
    QPushButton* m_pLeft = nullptr;
    CClrButton* m_pSeriesColourBtn = nullptr;
    CClrButton* m_pConfColourBtn = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
};
