/*
 * Builds a scatter graph with its row of display controls and turns clicks and selections in it
 * into actions on the trace view. A control's state reaches the graph by way of the display
 * fields: the data exchange moves values between controls and fields, and the graph is set from
 * the fields. A derived window calls CreateGraphBox before the dialog is initialised; while there
 * is no graph, OnInitDialog and DoDataExchange do just the base's part. A clicked point is traced
 * back through the base's event block to an event of source channel 1.
 */
#include "events/analysis/EventAnalRgnGraphBase.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "graphs/AnalysisRegion.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "kit/DataExchange.h"
#include "view/Skelmora.h"

CEventAnalRgnGraphBase::CEventAnalRgnGraphBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind,
                                               QWidget* parent)
    : CEventAnalRgnBase(std::move(settings), kind, parent)
{}

// The graph and the controls are children of the box, itself a child of this window, so Qt deletes
// them and the raw pointers need no release here.
CEventAnalRgnGraphBase::~CEventAnalRgnGraphBase() = default;

QWidget* CEventAnalRgnGraphBase::CreateGraphBox()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pGraph = new CXYGraph(box);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(420, 300);
    layout->addWidget(m_pGraph, 1);
    m_pRow = new QHBoxLayout;
    layout->addLayout(m_pRow);
    auto check = [&](const QString& text) {
        auto* c = new QCheckBox(text, box);
        m_pRow->addWidget(c);
        return c;
    };
    // Both helpers append to the row at once, so the order of the calls below is the order on
    // screen from left to right.
    auto edit = [&](int width) {
        auto* e = new QLineEdit(box);
        e->setMaximumWidth(width);
        m_pRow->addWidget(e);
        return e;
    };
    m_pRow->addWidget(new QLabel(tr("Symbol"), box));
    m_pSymbol = edit(30);
    m_pSize = edit(30);
    m_pGridCheck = check(tr("grid"));
    m_pJoin = check(tr("line"));
    m_pRow->addWidget(new QLabel(tr("AutoScl"), box));
    m_pAutoX = check(tr("X"));
    m_pAutoY = check(tr("Y"));
    m_pSel = new QPushButton(tr("Sel"), box);
    m_pZoom = new QPushButton(tr("Zoom"), box);
    // Nothing is selected yet, so there is nothing to zoom to.
    m_pZoom->setEnabled(false);
    m_pRow->addWidget(m_pSel);
    m_pRow->addWidget(m_pZoom);
    m_pRow->addWidget(new QLabel(tr("X"), box));
    m_pXRead = edit(80);
    m_pXRead->setReadOnly(true);
    m_pRow->addWidget(new QLabel(tr("Y"), box));
    m_pYRead = edit(80);
    m_pYRead->setReadOnly(true);
    m_pCopy = new CGraphCopyButton(box, 1227);
    m_pCopy->SetGraph(m_pGraph);
    m_pRow->addWidget(m_pCopy);
    m_pRow->addStretch(1);

    // DisplayControls copies the pointers as they are now, so all six display controls must exist
    // before this call.
    ConnectXYGraphDisplay(*this, *m_pGraph, DisplayControls(), DisplayFlags(), 0);
    connect(m_pJoin, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        // A graph that has not been filled has no series 0 to join.
        if (m_pGraph->GetNumSeries() > 0) m_pGraph->SetSeriesJoined(m_bJoined, 0);
        m_pGraph->update();
    });
    connect(m_pSel, &QPushButton::clicked, this, &CEventAnalRgnGraphBase::OnBnClickedMakeCancelSel);
    connect(m_pZoom, &QPushButton::clicked, this, &CEventAnalRgnGraphBase::ZoomToSelection);
    ConnectGraphReadout(*m_pGraph, m_pXRead, m_pYRead);
    connect(m_pGraph, &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnGraphLButtonDown(p); });
    return box;
}

bool CEventAnalRgnGraphBase::OnInitDialog()
{
    CEventAnalRgnBase::OnInitDialog();
    if (!m_pGraph) return true;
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
    // The fields go to the controls here and to the graph in the next line, so both start from the
    // same state.
    UpdateData(false);
    ApplyXYGraphDisplay(*m_pGraph, DisplayFlags());
    return true;
}

void CEventAnalRgnGraphBase::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnBase::DoDataExchange(pDX);
    // Without a graph box the control pointers are still null, and there is nothing to exchange.
    if (!m_pGraph) return;
    DDX_XYGraphDisplay(pDX, DisplayControls(), DisplayFlags());
}

SXYGraphDisplayControls CEventAnalRgnGraphBase::DisplayControls() const
{
    return {m_pAutoX, m_pAutoY, m_pGridCheck, m_pJoin, m_pSymbol, m_pSize};
}

SXYGraphDisplayFlags CEventAnalRgnGraphBase::DisplayFlags()
{
    return {m_bAutoScaleX, m_bAutoScaleY, m_bGrid, m_bJoined, m_SymbolType, m_SymbolSize};
}

void CEventAnalRgnGraphBase::OnBnClickedMakeCancelSel()
{
    ToggleGraphSelection(*m_pGraph, m_pSel, m_pZoom);
}

void CEventAnalRgnGraphBase::CancelSelection()
{
    CancelGraphSelection(*m_pGraph, m_pSel, m_pZoom);
}

void CEventAnalRgnGraphBase::ZoomToSelection()
{
    // On false the controls and the selection stay as they are. On success the auto-scale fields
    // have changed, so the check boxes are refreshed before the selection is removed.
    if (!ZoomGraphToSelection(*m_pGraph, m_bAutoScaleX, m_bAutoScaleY)) return;
    UpdateData(false);
    CancelSelection();
}

void CEventAnalRgnGraphBase::OnGraphLButtonDown(CPoint p)
{
    // The base holds the view as an ITraceView; highlighting and scrolling here need the concrete
    // trace view, and any other kind ignores the click.
    auto* view = dynamic_cast<CSkelmora*>(GetView());
    CDataDoc* doc = GetDoc();
    if (!view || !doc) return;
    const int item = m_pGraph->GetNearestItem(p.x, p.y).first;
    if (item < 0 || GetEventBlock().GetNumEvents1() == 0) return;
    // The point's number is a position within the region, which need not begin at the channel's
    // first event, so the block translates it to the event's index in the channel.
    const int ev = GetEventBlock().GetEvIdx1(item);
    if (ev < 0) return;
    const int chan = GetEvChan1();
    view->SetHighlightedEvent(chan, ev);
    if (RegionSettings().m_Region == CEventAnalRgnSettings::kVisibleScreen) return;
    // The width of the window is passed on unchanged: a view showing 10 to 14 hands over 4. The
    // highlight is already set by now, so the return above skips just the scrolling.
    const double start = CentredViewStart(doc->GetEventStartTime(chan, ev), view->GetEndTime() - view->GetStartTime());
    view->SetStartTime(start);
    // The view may already stand at 0 and so not move; the repaint makes the new highlight appear
    // even then.
    if (start == 0.0) view->InvalidateView();
}
