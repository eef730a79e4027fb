#pragma once
// CBase2DSelGraphDlg: the base of the analyses that show one scatter or line graph of derived
// values and let the user select points in it: the two-event-channel dialog with regions, an XY
// graph, and the controls every such graph shares (symbol type and size, grid, joined points, X and
// Y auto-scale, the selection button with its zoom, the mouse read-out, the Copy menu). A click on a
// point built from events scrolls the trace view to that event and highlights it.
#include "graphs/Base2EvChanAnalRgn.h"
#include "graphs/XYGraphControls.h"
#include "platform/Geometry.h"

class CGraph;
class CGraphCopyButton;
class CXYGraph;
class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

class CBase2DSelGraphDlg : public CBase2EvChanAnalRgn {
    Q_OBJECT
public:
    CBase2DSelGraphDlg(const SControls& controls, EAnalysisWnd kind, QWidget* parent = nullptr);
    ~CBase2DSelGraphDlg() override;

    CXYGraph* Graph() const { return m_pGraph; }
    void ZoomToSelection();
    void CancelSelection();
    void OnBnClickedMakeCancelSel();
    // A click on the graph: highlights and shows the event of the nearest point.
    virtual void OnGraphLButtonDown(CPoint p);

    QPushButton* SelButton() const { return m_pSel; }
    QPushButton* ZoomButton() const { return m_pZoom; }
    QLineEdit* XReadout() const { return m_pXRead; }
    QLineEdit* YReadout() const { return m_pYRead; }
    CGraphCopyButton* CopyButton() const { return m_pCopy; }
    QCheckBox* JoinCheck() const { return m_pJoin; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The row of controls under the graph, for the subclasses' own buttons.
    QHBoxLayout* ControlRow() const { return m_pRow; }
    QHBoxLayout* ExtraRow() const { return m_pExtraRow; }

    int m_bAutoScaleX = 1;
    int m_bAutoScaleY = 1;
    int m_bGrid = 1;
    int m_bJoin = 0;
    int m_nSymbol = 1;
    int m_nSymbolSize = 4;

private:
    SXYGraphDisplayControls DisplayControls() const;
    SXYGraphDisplayFlags DisplayFlags();

    CXYGraph* m_pGraph = nullptr;
    QHBoxLayout* m_pRow = nullptr;
    QHBoxLayout* m_pExtraRow = nullptr;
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
