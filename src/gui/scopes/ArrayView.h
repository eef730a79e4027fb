#pragma once
// CArrayView ("Trace Matrix View"): a modeless window whose cells, rows x columns by the document's
// stored layout, each draw one trace of its view over the view's time window, with the view's
// events when the view shows them. Config edits the layout (CSkelmora::ConfigureMatrixView) and
// rebuilds the cells. It is bound to the view that opened it and follows the active view when
// another view is activated; the view's time-window, vertical-display and event broadcasts redraw
// it. At most one is open (the frame's slot).
#include <QDialog>
#include <QPointer>
#include <vector>

#include "view/AnalysisWindowHub.h"
#include "view/Skelmora.h"

class CDataDoc;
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
    // Takes the view's event setting into every cell and redraws.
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
    // The rectangle of cell (row, col) in the cell area.
    QRect CellRect(int row, int col) const;
    // Draws every cell onto dc (the cell area's paint).
    void PaintCells(QPainter& dc);

    // The broadcasts of the views.
    void ViewActivated(ITraceView* view) override;
    void ViewChangedHorzDisp(ITraceView* view) override;
    void ViewChangedVertDisp(ITraceView* view) override;
    void EventsChanged(ITraceView* view) override;

private:
    void Bind(CSkelmora* view);

    QPointer<CSkelmora> m_pOwner;
    const CDataDoc* m_pDoc = nullptr;
    int m_Rows = 1;
    int m_Cols = 1;
    std::vector<int> m_Cells;
    bool m_bShowEvents = false;
    QWidget* m_pCells = nullptr;
    QPushButton* m_pConfig = nullptr;
};
