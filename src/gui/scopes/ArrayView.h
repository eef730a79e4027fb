#pragma once
// CArrayView ("Trace Matrix View"): a modeless window whose cells, rows x columns by the document's
// stored layout, each draw one trace of its view over the view's time window, with the events of
// the first channel whose parent is that trace ("Show events"). Config edits the layout (CSkelmora::ConfigureMatrixView) and
// rebuilds the cells; a document whose layout is one cell opens it as the window shows. In layout mode each cell carries its trace number (changeable) and "Sel" and
// "Show" boxes for the trace's axis in the main view; a cell draws the events of the first channel
// whose parent is its trace. It is bound to the view that opened it and follows the active view when
// another view is activated, and empties every cell when no view is active or its view closes; the
// view's time-window, vertical-display and event broadcasts redraw
// it. At most one is open (the frame's slot).
#include <QDialog>
#include <QPointer>
#include <vector>

#include "view/AnalysisWindowHub.h"
#include "view/Skelmora.h"

class CDataDoc;
class CTraceEdit;
class QCheckBox;
class QPainter;
class QPushButton;

class CArrayView : public QDialog, public IAnalysisWindow {
    Q_OBJECT
public:
    explicit CArrayView(CSkelmora* ownerView, QWidget* parent = nullptr);
    ~CArrayView() override;

    // Binds the window to the active view when that is another view; the cells are rebuilt when its
    // document is another document.
    void CheckChangeDoc();
    // Redraws every cell.
    void RedrawCells();
    // Takes the "Show events" setting into every cell and redraws.
    void RefreshEvents();
    // Reads the cell-to-trace map of the document's layout.
    void RebuildCells();
    // The Config button: the layout dialog, then the cells rebuilt and redrawn on OK.
    void OnConfig();

    CSkelmora* OwnerView() const { return m_pOwner.data(); }
    int GetRows() const { return m_Rows; }
    int GetCols() const { return m_Cols; }
    // The trace of each cell, row after row; -1 for an empty cell.
    const std::vector<int>& GetCellTraces() const { return m_Cells; }
    bool ShowsEvents() const { return m_bShowEvents; }
    QWidget* CellArea() const { return m_pCells; }
    QPushButton* ConfigButton() const { return m_pConfig; }
    // The rectangle of cell (row, col) in the cell area: cells of (width - (columns + 1) x gap) /
    // columns by (height - rows x gap) / rows pixels, gap pixels apart and from the left edge.
    QRect CellRect(int row, int col) const;
    static constexpr int kGap = 5;
    // The rectangle a cell's trace is drawn in (below its controls in layout mode).
    QRect CellPlotRect(int i) const;
    // The event channel cell i shows: the first whose parent is its trace, or -1.
    int CellEventChan(int i) const;
    // Cell i shows trace t (-1: none); its boxes follow the trace's axis.
    void SetCellTrace(int i, int t);
    // Re-reads every cell's "Sel" and "Show" boxes from the main view.
    void RefreshCellStates();
    // The buttons.
    void OnSelectAll(bool select);
    void OnLayoutMode(bool on);
    void OnShowEvents(bool on);
    void OnStore();
    void OnShowAll(bool show);
    bool LayoutMode() const { return m_bShowControls; }
    CTraceEdit* CellTraceEdit(int i) const { return m_Controls[std::size_t(i)].edit; }
    QCheckBox* CellSelBox(int i) const { return m_Controls[std::size_t(i)].sel; }
    QCheckBox* CellShowBox(int i) const { return m_Controls[std::size_t(i)].show; }
    QPushButton* Button(const char* name) const;
    // Draws every cell onto dc (the cell area's paint).
    void PaintCells(QPainter& dc);

    // The broadcasts of the views.
    void ViewActivated(ITraceView* view) override;
    void ViewChangedHorzDisp(ITraceView* view) override;
    void ViewChangedVertDisp(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Bind(CSkelmora* view);
    // No view: every cell shows trace -1 with its boxes cleared and disabled.
    void EmptyCells();
    void BuildControls();
    void LayoutControls();
    struct SCellControls {
        QWidget* strip = nullptr;
        CTraceEdit* edit = nullptr;
        QCheckBox* sel = nullptr;
        QCheckBox* show = nullptr;
    };
    std::vector<SCellControls> m_Controls;
    bool m_bShowControls = true;
    bool m_bShowEventsBox = true;
    QCheckBox* m_pLayoutBox = nullptr;
    QCheckBox* m_pEventsBox = nullptr;

    QPointer<CSkelmora> m_pOwner;
    const CDataDoc* m_pDoc = nullptr;
    int m_Rows = 1;
    int m_Cols = 1;
    std::vector<int> m_Cells;
    bool m_bShowEvents = false;
    QWidget* m_pCells = nullptr;
    QPushButton* m_pConfig = nullptr;
};
