#pragma once
// CEventAnalRgnGraphBase: an event analysis with a 2-D scatter graph: the graph (one point per
// channel-1 event of the region, in region order, in its first series) and the controls every
// scatter display shares: auto-scaling of each axis, grid, joining lines, symbol type and size, the
// mouse read-out, the Copy menu (with the visible-data items), point selection with zoom to the
// selection, and a click on a point that highlights its event in the trace view and scrolls the
// view to it. The derived analysis fills the graph after the base's RetrieveData.
#include "events/analysis/EventAnalRgnBase.h"
#include "graphs/XYGraphControls.h"
#include "platform/Geometry.h"

class CGraphCopyButton;
class CXYGraph;
class QCheckBox;
class QHBoxLayout;

class CEventAnalRgnGraphBase : public CEventAnalRgnBase {
    Q_OBJECT
public:
    CEventAnalRgnGraphBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind,
                           QWidget* parent = nullptr);
    ~CEventAnalRgnGraphBase() override;

    CXYGraph* Graph() const { return m_pGraph; }
    // "Sel": cancels the selection there is, else makes one (Ctrl a fixed rectangle, Alt an
    // editable one, else an outline dragged around the points).
    void OnBnClickedMakeCancelSel();
    void CancelSelection();
    // "Zoom": the axes to the selection, both auto-scales off; the message without selected points.
    void ZoomToSelection();
    // A click in the graph: the nearest point's event is highlighted in the view, which moves to
    // centre it (not with the visible screen as region: that would change the region).
    void OnGraphLButtonDown(CPoint p);

    QPushButton* SelButton() const { return m_pSel; }
    QPushButton* ZoomButton() const { return m_pZoom; }
    QLineEdit* XReadout() const { return m_pXRead; }
    QLineEdit* YReadout() const { return m_pYRead; }
    CGraphCopyButton* CopyButton() const { return m_pCopy; }
    QCheckBox* AutoScaleCheck(int axis) const { return axis == 0 ? m_pAutoX : m_pAutoY; }

protected:
    // The graph with its row of controls, for the derived dialog's layout; extra controls go in
    // ControlRow().
    QWidget* CreateGraphBox();
    QHBoxLayout* ControlRow() const { return m_pRow; }
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bAutoScaleX = 1;
    int m_bAutoScaleY = 1;
    int m_bGrid = 1;
    int m_bJoined = 0;
    int m_SymbolType = 1;
    int m_SymbolSize = 4;

private:
    SXYGraphDisplayControls DisplayControls() const;
    SXYGraphDisplayFlags DisplayFlags();

    CXYGraph* m_pGraph = nullptr;
    QHBoxLayout* m_pRow = nullptr;
    QCheckBox* m_pAutoX = nullptr;
    QCheckBox* m_pAutoY = nullptr;
    QCheckBox* m_pGridCheck = nullptr;
    QCheckBox* m_pJoin = nullptr;
    QLineEdit* m_pSymbol = nullptr;
    QLineEdit* m_pSize = nullptr;
    QPushButton* m_pSel = nullptr;
    QPushButton* m_pZoom = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
};
