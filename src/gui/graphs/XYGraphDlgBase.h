#pragma once
// CXYGraphDlgBase: the base of the analyses of two-column XY data brought in from outside a
// recording: pasted from the clipboard, loaded from a text file or dropped on the window as a .txt
// or .csv file. It holds the XY graph, its display controls (auto-scale, grid, line, symbol type and
// size, colour), the mouse read-out, the Copy menu, the point count and the data source. Loading
// does not draw: the subclass puts the points into the graph (and fits them). Subclasses add their
// own controls to ControlsLayout() and route Load, Paste and drops through the virtual handlers.
#include <QStringList>
#include <vector>

#include "graphs/XYGraphControls.h"
#include "kit/ResizableDlg.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CEditEnter;
class CGraphCopyButton;
class CXYGraph;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class CXYGraphDlgBase : public CResizableDlg {
    Q_OBJECT
public:
    explicit CXYGraphDlgBase(QWidget* parent = nullptr);
    ~CXYGraphDlgBase() override;

    // Loading: true when new points replaced the old ones; otherwise (a message shown) the old
    // points stay.
    bool PasteData();
    bool LoadData();                         // asks for the file
    bool LoadFile(const QString& path);      // a file's lines; its full path becomes the source
    bool DropFiles(const QStringList& paths);   // the first file only, .txt or .csv in lower case
    // Sorts the points by x, equal x by y.
    void SortByX();
    // Puts "Sort" after "Paste" (a dialog whose points may be sorted by hand).
    void ShowSortButton();

    // The buttons' handlers; the subclasses load, then draw.
    virtual void OnBnClickedPaste() { PasteData(); }
    virtual void OnBnClickedLoad() { LoadData(); }
    virtual void OnDropFiles(const QStringList& paths) { DropFiles(paths); }
    virtual void OnBnClickedSort() { SortByX(); }

    const std::vector<double>& X() const { return m_X; }
    const std::vector<double>& Y() const { return m_Y; }
    CXYGraph* Graph() const { return m_pGraph; }
    QLineEdit* NumPointsEdit() const { return m_pNumPoints; }
    QPushButton* SortButton() const { return m_pSort; }
    QLabel* SourceLabel() const { return m_pSource; }
    QLineEdit* XRead() const { return m_pXRead; }
    QLineEdit* YRead() const { return m_pYRead; }
    CGraphCopyButton* CopyButton() const { return m_pCopy; }
    CClrButton* ColourButton() const { return m_pColourBtn; }
    QCheckBox* AutoScaleXCheck() const { return m_pAutoX; }
    QCheckBox* LineCheck() const { return m_pLine; }
    QCheckBox* GridCheck() const { return m_pGridCheck; }
    CEditEnter* SymbolEdit() const { return m_pSymbol; }
    CEditEnter* SymbolSizeEdit() const { return m_pSize; }

    int m_bAutoScaleX = 1;
    int m_bAutoScaleY = 1;
    int m_bGrid = 1;
    int m_bLine = 1;
    int m_nSymbol = 1;
    int m_nSymbolSize = 4;
    COLORREF m_Colour = 255;   // red

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    // The "line" check and the colour button; the base's apply to every series.
    virtual void OnBnClickedLine();
    virtual void OnBnClickedColour();
    // Runs the colour chooser on m_Colour; true (the button showing it) when the colour changed.
    bool ChooseColour();
    // The row between the graph and the base's controls, for the subclass's controls.
    QHBoxLayout* ControlsLayout() const { return m_pControls; }

    std::vector<double> m_X;
    std::vector<double> m_Y;
    std::vector<double> m_YFit;

private:
    enum class EFileRead { Unopened, NoData, Taken };
    EFileRead ReadDataFile(const QString& path);
    // Takes the parsed points (count and source shown) or says that none were read.
    bool TakePoints(std::vector<double>& x, std::vector<double>& y, const QString& source);
    SXYGraphDisplayControls DisplayControls() const;
    SXYGraphDisplayFlags DisplayFlags();

    CXYGraph* m_pGraph = nullptr;
    QHBoxLayout* m_pControls = nullptr;
    QLineEdit* m_pNumPoints = nullptr;
    QLabel* m_pSource = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pLoad = nullptr;
    QPushButton* m_pPaste = nullptr;
    QPushButton* m_pSort = nullptr;
    QHBoxLayout* m_pDataRow = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    QCheckBox* m_pAutoX = nullptr;
    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pGridCheck = nullptr;
    QCheckBox* m_pLine = nullptr;
    CEditEnter* m_pSymbol = nullptr;
    CEditEnter* m_pSize = nullptr;
    CClrButton* m_pColourBtn = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
};
