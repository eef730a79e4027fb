#pragma once
// CMovingLineChart: a table of outside data drawn as many lines in one chart, every row one line
// of (x, y) pairs. One row at a time is the selected line, drawn on top in its own colour and width
// with its points as read; stepping its number moves the highlight through the rows. The lines are
// joined straight or by Catmull-Rom splines. Modeless, one at a time (Analyse (external data) >
// Moving line chart).
#include <string>
#include <vector>

#include "kit/ResizableDlg.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CNumericEditWithSpin;
class CXYGraphMultiLine;
class CGraphCopyButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CMovingLineChart : public CResizableDlg {
    Q_OBJECT
public:
    explicit CMovingLineChart(QWidget* parent = nullptr);
    ~CMovingLineChart() override;

    // Loading: all three ways end here with the whole text; false (the previous data kept) when the
    // table is refused or the column-format dialog is cancelled.
    bool ParseTable(const std::string& text);
    bool LoadFile(const QString& path);
    void OnBnClickedPaste();
    void OnBnClickedLoad();
    // A dropped file: only .txt or .csv in lower case.
    bool DropFile(const QString& path);
    void Redraw(bool autoscale);
    void SetSelLine(int row);
    void SetInterp(int interp);
    std::string GetDataAsText() const;

    int NumRows() const { return int(m_OrigLines.size() / 2); }
    const std::vector<std::vector<float>>& Lines() const { return m_Lines; }
    CXYGraphMultiLine* Chart() const { return m_pChart; }
    QLabel* SourceLabel() const { return m_pSource; }
    CNumericEditWithSpin* SelLineSpin() const { return m_pSelLine; }
    QCheckBox* UnselSymbolsCheck() const { return m_pUnselSymbols; }
    QCheckBox* ShowUnselectedCheck() const { return m_pShowUnsel; }
    QLabel* InterpPointsLabel() const { return m_pInterpLabel; }
    QLabel* EveryNLabel() const { return m_pEveryNLabel; }
    CClrButton* SelColourButton() const { return m_pSelColourBtn; }
    CClrButton* FirstColourButton() const { return m_pFirstColourBtn; }
    CClrButton* UnselColourButton() const { return m_pUnselColourBtn; }

    int m_bShowUnselected = 1;
    int m_nEveryN = 1;
    int m_nInterpPoints = 50;
    COLORREF m_SelColour = 0xD3704B;
    COLORREF m_FirstColour = 255;
    COLORREF m_UnselColour = 0xC8C8C8;
    int m_bShowUnselSymbols = 0;
    int m_nSelWidth = 1;
    int m_nSymbolSize = 3;
    int m_bGrid = 0;
    int m_nInterp = 0;
    int m_nSelLine = 0;
    int m_bLinearEnds = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void AddSelectedLine();
    void ReplaceSelectedLine();
    void EnableControls();
    // Runs the colour chooser for one of the colour buttons; true when the colour changed.
    bool ChooseColour(CClrButton* button, COLORREF& colour);
    void OnCopy(int id);

    std::vector<std::vector<float>> m_Lines;
    std::vector<std::vector<float>> m_OrigLines;
    CXYGraphMultiLine* m_pChart = nullptr;
    QLabel* m_pSource = nullptr;
    QLineEdit* m_pNLines = nullptr;
    QLineEdit* m_pNCoords = nullptr;
    QRadioButton* m_pLinear = nullptr;
    QRadioButton* m_pSpline = nullptr;
    QLineEdit* m_pInterpPoints = nullptr;
    QCheckBox* m_pLinearEnds = nullptr;
    QCheckBox* m_pShowUnsel = nullptr;
    QCheckBox* m_pUnselSymbols = nullptr;
    QLineEdit* m_pEveryN = nullptr;
    QLineEdit* m_pSelWidth = nullptr;
    QLineEdit* m_pSymbolSize = nullptr;
    QCheckBox* m_pGrid = nullptr;
    CNumericEditWithSpin* m_pSelLine = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QPushButton* m_pLoad = nullptr;
    QPushButton* m_pPaste = nullptr;
    QPushButton* m_pAutoScl = nullptr;
    QPushButton* m_pZoom = nullptr;
    QPushButton* m_pOK = nullptr;
    QLabel* m_pInterpLabel = nullptr;
    QLabel* m_pEveryNLabel = nullptr;
    CClrButton* m_pSelColourBtn = nullptr;
    CClrButton* m_pFirstColourBtn = nullptr;
    CClrButton* m_pUnselColourBtn = nullptr;
};
