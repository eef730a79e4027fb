/*
 * Builds the graph dialog's controls, keeps the display settings in step with the graph and turns
 * a click on a point into a jump to its event. Six int members hold the settings: UpdateData moves
 * them to and from the controls through DoDataExchange, and ApplyXYGraphDisplay hands them to the
 * graph. Selecting and zooming go to shared helper functions that get the graph and both buttons.
 * The click handler relies on the index list the base class gathers, so the plotted points have to
 * follow the order of that list.
 */
#include "graphs/Base2DSelGraphDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "doc/DataDoc.h"
#include "graphs/AnalysisRegion.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "kit/DataExchange.h"
#include "view/Skelmora.h"

CBase2DSelGraphDlg::CBase2DSelGraphDlg(const SControls& controls, EAnalysisWnd kind, QWidget* parent)
    : CBase2EvChanAnalRgn(controls, kind, parent)
{
    m_pGraph = new CXYGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(420, 300);
    MainLayout()->addWidget(m_pGraph, 1);
    // The extra row is added before the control row and so lies between the graph and the
    // controls.
    m_pExtraRow = new QHBoxLayout;
    MainLayout()->addLayout(m_pExtraRow);
    m_pRow = new QHBoxLayout;
    MainLayout()->addLayout(m_pRow);
    // Both helpers append to m_pRow as they create, so the order of the calls below is the
    // left-to-right order on screen.
    auto check = [this](const QString& text, const char* name) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        m_pRow->addWidget(c);
        return c;
    };
    auto edit = [this](const char* name, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(width);
        m_pRow->addWidget(e);
        return e;
    };
    m_pRow->addWidget(new QLabel(tr("Symbol"), this));
    m_pSymbol = edit("symbolType", 30);
    m_pSize = edit("symbolSize", 30);
    m_pGridCheck = check(tr("grid"), "grid");
    m_pJoin = check(tr("line"), "join");
    m_pRow->addWidget(new QLabel(tr("AutoScl"), this));
    m_pAutoX = check(tr("X"), "autoX");
    m_pAutoY = check(tr("Y"), "autoY");
    m_pSel = new QPushButton(tr("Sel"), this);
    m_pSel->setObjectName(QStringLiteral("sel"));
    m_pZoom = new QPushButton(tr("Zoom"), this);
    m_pZoom->setObjectName(QStringLiteral("zoom"));
    // There is no outline to zoom to yet; the button is passed with Sel to the selection helpers.
    m_pZoom->setEnabled(false);
    m_pRow->addWidget(m_pSel);
    m_pRow->addWidget(m_pZoom);
    m_pRow->addWidget(new QLabel(tr("X"), this));
    m_pXRead = edit("xRead", 80);
    m_pXRead->setReadOnly(true);
    m_pRow->addWidget(new QLabel(tr("Y"), this));
    m_pYRead = edit("yRead", 80);
    m_pYRead->setReadOnly(true);
    m_pCopy = new CGraphCopyButton(this);
    m_pCopy->setObjectName(QStringLiteral("copy"));
    m_pCopy->SetGraph(m_pGraph);
    m_pRow->addWidget(m_pCopy);
    m_pRow->addStretch(1);

    // This has to follow the creation of the controls: DisplayControls copies the member pointers,
    // which are null until then.
    ConnectXYGraphDisplay(*this, *m_pGraph, DisplayControls(), DisplayFlags(), 0);
    // The clicked signal comes from the user and not from setChecked, so filling the box by
    // UpdateData(false) does not run this. UpdateData(true) comes first so that m_bJoin holds the
    // new state; series 0 may not exist yet.
    connect(m_pJoin, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        if (m_pGraph->GetNumSeries() > 0) m_pGraph->SetSeriesJoined(m_bJoin, 0);
        m_pGraph->update();
    });
    connect(m_pSel, &QPushButton::clicked, this, &CBase2DSelGraphDlg::OnBnClickedMakeCancelSel);
    // Zoom works in every such graph as in the return plot: the points inside the outline, then
    // the zoom to the outline.
    connect(m_pZoom, &QPushButton::clicked, this, &CBase2DSelGraphDlg::ZoomToSelection);
    ConnectGraphReadout(*m_pGraph, m_pXRead, m_pYRead);
    // The call is virtual, so a subclass's override receives the click.
    connect(m_pGraph, &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnGraphLButtonDown(p); });
}

CBase2DSelGraphDlg::~CBase2DSelGraphDlg() = default;

// The base goes first because it finds the view and sets up the channel edits. UpdateData(false)
// then shows the member defaults in the controls, and ApplyXYGraphDisplay gives the graph the same
// values, so both start out agreeing.
bool CBase2DSelGraphDlg::OnInitDialog()
{
    CBase2EvChanAnalRgn::OnInitDialog();
    AddToolTip(m_pSymbol, tr("Enter number 0-3 to set symbol type."));
    AddToolTip(m_pSize, tr("Enter number 1-9 to set symbol size. 0 = hidden."));
    AddToolTip(m_pGridCheck, tr("Show grid on display."));
    AddToolTip(m_pJoin, tr("Connect graph symbols with lines."));
    AddToolTip(m_pAutoX, tr("Autoscale X axis."));
    AddToolTip(m_pAutoY, tr("Autoscale Y axis."));
    AddToolTip(m_pSel, tr("Click-and-drag around responses to select them. Cntrl-click for fixed, alt-click for "
                          "editable rectangular selection. Click again to Cancel the selection"));
    AddToolTip(m_pXRead, tr("Shows mouse X location in parameter units."));
    AddToolTip(m_pYRead, tr("Shows mouse Y location in parameter units."));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    UpdateData(false);
    ApplyXYGraphDisplay(*m_pGraph, DisplayFlags());
    return true;
}

void CBase2DSelGraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CBase2EvChanAnalRgn::DoDataExchange(pDX);
    DDX_XYGraphDisplay(pDX, DisplayControls(), DisplayFlags());
}

// The members are filled by position, so their order must match the struct; DisplayFlags lists its
// values in the same order.
SXYGraphDisplayControls CBase2DSelGraphDlg::DisplayControls() const
{
    return {m_pAutoX, m_pAutoY, m_pGridCheck, m_pJoin, m_pSymbol, m_pSize};
}

SXYGraphDisplayFlags CBase2DSelGraphDlg::DisplayFlags()
{
    return {m_bAutoScaleX, m_bAutoScaleY, m_bGrid, m_bJoin, m_nSymbol, m_nSymbolSize};
}

void CBase2DSelGraphDlg::OnBnClickedMakeCancelSel()
{
    ToggleGraphSelection(*m_pGraph, m_pSel, m_pZoom);
}

void CBase2DSelGraphDlg::CancelSelection()
{
    CancelGraphSelection(*m_pGraph, m_pSel, m_pZoom);
}

// If the zoom fails, the selection stays as it is. After a zoom the auto-scale boxes are refreshed
// from their members, and the outline is dropped last because the zoom needs it.
void CBase2DSelGraphDlg::ZoomToSelection()
{
    if (!ZoomGraphToSelection(*m_pGraph, m_bAutoScaleX, m_bAutoScaleY)) return;
    UpdateData(false);
    CancelSelection();
}

void CBase2DSelGraphDlg::OnGraphLButtonDown(CPoint p)
{
    CSkelmora* view = GetView();
    CDataDoc* doc = GetViewDoc();
    if (!view || !doc) return;
    const auto [item, series] = m_pGraph->GetNearestItem(p.x, p.y);
    (void)series;
    // Point k is taken to be event EvIdx1()[k]: with a list of 4, 7, 9 a click on item 1 shows
    // event 7. A graph that plots its points in another order needs its own override.
    if (item < 0 || EvIdx1().empty() || item >= int(EvIdx1().size())) return;
    const int ev = EvIdx1()[std::size_t(item)];
    view->SetHighlightedEvent(GetChan1(), ev);
    // With the visible screen as the region, scrolling would change the region and gather the
    // points anew, so the event is just highlighted.
    if (RegionMode() == kRegionVisible) return;
    const double start = CentredViewStart(doc->GetEventStartTime(GetChan1(), ev), view->GetEndTime() - view->GetStartTime());
    view->SetStartTime(start);
    if (start == 0.0) view->InvalidateView();
}
