// CGraph: construction, configuration, limits and their edit boxes, layout, focus and mapping.
#include "graphs/Graph.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <limits>

#include "graphs/GraphPaint.h"
#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"

namespace {
constexpr float kGraphFloatMax = std::numeric_limits<float>::max();
} // namespace

CGraph::CGraph(QWidget* parent) : QWidget(parent), m_Brush(Qt::white)
{
    // Each pair is (upper, lower), so these extremes leave cursors unrestricted until limits are
    // set.
    m_CursorLimits.fill({kGraphFloatMax, -kGraphFloatMax});
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Qt fills the window with the palette's white before each paint event.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    const QFont font = GraphFont();
    // Created in the order x max, x min, y max, y min, second-y max, second-y min.
    static const int kIds[] = {IDC_GRAPH_XMAX, IDC_GRAPH_XMIN, IDC_GRAPH_YMAX, IDC_GRAPH_YMIN, IDC_GRAPH_Y2MAX, IDC_GRAPH_Y2MIN};
    for (int id : kIds) {
        // The graph is the parent, so Qt deletes the edits with it.
        auto* e = new CDoubleEdit(&m_Brush, this);
        e->SetDlgCtrlID(id);
        e->setFrame(false);
        e->setFont(font);
        e->resize(kGraphEditWidth, kGraphEditHeight);
        const bool left = id == IDC_GRAPH_XMIN || id == IDC_GRAPH_Y2MIN || id == IDC_GRAPH_Y2MAX;
        e->setAlignment(left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        connect(e, &CDoubleEdit::EditLostFocus, this, [this](int eid) { OnEditLostFocus(eid); });
        connect(e, &CDoubleEdit::TabInEdit, this, [this](int backwards, int eid) { OnTabInEdit(backwards, eid); });
        // Slots follow the ids, not the creation order: x max is created first but goes into slot
        // 3. Edit() and OnSize() count on this.
        m_pEdits[std::size_t(id - IDC_GRAPH_YMAX)] = e;
        // Hidden until SetHasY2Axis turns the second axis on.
        if (id == IDC_GRAPH_Y2MAX || id == IDC_GRAPH_Y2MIN) e->hide();
    }
    // The order Tab moves in: y max, y min, x min, x max, then the second axis' edits.
    setTabOrder(Edit(IDC_GRAPH_YMAX), Edit(IDC_GRAPH_YMIN));
    // Each call links one pair, starting from the edit the previous call placed, so the calls must
    // stay in this sequence to form one chain.
    setTabOrder(Edit(IDC_GRAPH_YMIN), Edit(IDC_GRAPH_XMIN));
    setTabOrder(Edit(IDC_GRAPH_XMIN), Edit(IDC_GRAPH_XMAX));
    setTabOrder(Edit(IDC_GRAPH_XMAX), Edit(IDC_GRAPH_Y2MAX));
    setTabOrder(Edit(IDC_GRAPH_Y2MAX), Edit(IDC_GRAPH_Y2MIN));
    // Needs all six edits to exist, as it positions every one of them.
    OnSize();
    // During construction the virtual DoDataExchange resolves to CGraph's own version; a subclass
    // override isn't reached from here.
    UpdateData(false);
}

CGraph::~CGraph()
{
    if (QWidget::mouseGrabber() == this) releaseMouse();
}

CDoubleEdit* CGraph::Edit(int id) const
{
    // Relies on the six ids being consecutive, from y max to second-y min.
    if (id < IDC_GRAPH_YMAX || id > IDC_GRAPH_Y2MIN) return nullptr;
    return m_pEdits[std::size_t(id - IDC_GRAPH_YMAX)];
}

// ---- Configuration ----

void CGraph::SetHasY2Axis(int hasY2)
{
    // Set before the calls below, because the layout and the data exchange both read it.
    m_bHasY2 = hasY2;
    Edit(IDC_GRAPH_Y2MAX)->setVisible(hasY2 != 0);
    Edit(IDC_GRAPH_Y2MIN)->setVisible(hasY2 != 0);
    OnSize();
    UpdateData(false);
    update();
}

void CGraph::SetStackedAxes(int stacked)
{
    m_Axes.SetStacked(stacked);
    OnSize();
    update();
}

void CGraph::ShowGrid(int show)
{
    m_bGridShown = show;
    update();
}

void CGraph::SetXLabel(const QString& s)
{
    m_XLabel = s;
    update();
}

void CGraph::SetYLabel(const QString& s)
{
    m_YLabel = s;
    update();
}

void CGraph::SetY2Label(const QString& s)
{
    m_Y2Label = s;
    update();
}

void CGraph::SetTopCaption(const QString& s)
{
    m_TopCaption = s;
    update();
}

void CGraph::SetCaption(const QString& s)
{
    m_Caption = s;
    update();
}

void CGraph::SetAxes(double xmin, double xmax, double ymin, double ymax, const QString& xlabel, const QString& ylabel)
{
    SetXMin(xmin);
    SetXMax(xmax);
    SetYMin(ymin);
    SetYMax(ymax);
    m_XLabel = xlabel;
    m_YLabel = ylabel;
    // Needed although SetLimit refreshes the boxes: it skips that when the axes report no change,
    // and then a box could keep text the user had typed.
    UpdateData(false);
    update();
}

void CGraph::SetEditsDefaultBackground(bool useDefault)
{
    for (CDoubleEdit* e : m_pEdits) {
        e->SetColourOff(useDefault);
        e->update();
    }
}

// ---- Limits ----

void CGraph::SetLimit(EGraphLimit which, double v)
{
    // When the axes report false, neither the boxes nor the plot are touched. Otherwise the boxes
    // are rewritten and just the plot rectangle is repainted.
    if (!m_Axes.SetLimit(which, v)) return;
    UpdateData(false);
    InvalidatePlot();
}

void CGraph::SetXRounding(int mode)
{
    m_Axes.SetRounding(kXMin, mode);
    m_Axes.SetRounding(kXMax, mode);
}

void CGraph::SetXDecimals(int decimals)
{
    // Axis 0 is x. This changes how the limits are shown in the boxes, not the stored values.
    m_nDecimals[0] = decimals;
    UpdateData(false);
}

void CGraph::SetEditReadOnly(int id, bool readOnly)
{
    if (CDoubleEdit* e = Edit(id)) e->setReadOnly(readOnly);
}

void CGraph::Lock(EGraphLimit which, int lock)
{
    m_Axes.SetLock(which, lock);
    // Indexed by EGraphLimit, so the order must match that enum.
    static const int kEditOf[] = {IDC_GRAPH_XMIN, IDC_GRAPH_XMAX, IDC_GRAPH_YMIN, IDC_GRAPH_YMAX, IDC_GRAPH_Y2MIN, IDC_GRAPH_Y2MAX};
    SetEditReadOnly(kEditOf[which], lock != 0);
}

void CGraph::LockY2Min(int lock)
{
    // Ignored without a second axis, so SetHasY2Axis has to come first.
    if (m_bHasY2) Lock(kY2Min, lock);
}

void CGraph::SetAutoScaleY(int on)
{
    m_bAutoScaleY = on;
    // Switching on rescales at once. Switching off keeps the current limits and makes a box
    // editable again just when its limit isn't locked.
    if (on) AutoScaleY();
    SetEditReadOnly(IDC_GRAPH_YMAX, on || IsYMaxLocked());
    SetEditReadOnly(IDC_GRAPH_YMIN, on || IsYMinLocked());
}

void CGraph::SetAutoScaleY2(int on)
{
    if (!m_bHasY2) return;
    m_bAutoScaleY2 = on;
    if (on) AutoScaleY2();
    SetEditReadOnly(IDC_GRAPH_Y2MAX, on != 0);
    SetEditReadOnly(IDC_GRAPH_Y2MIN, on || m_Axes.IsLocked(kY2Min));
}

void CGraph::SetXMaxEditReadOnly(int readOnly) { SetEditReadOnly(IDC_GRAPH_XMAX, readOnly != 0); }
void CGraph::SetXMinEditReadOnly(int readOnly) { SetEditReadOnly(IDC_GRAPH_XMIN, readOnly != 0); }

// Runs in both directions: the limit is loaded into v first, then v either fills the box or is
// replaced by the box's number and checked. Limits are stored one at a time, so those earlier in
// the order are already in force when a later one is refused.
void CGraph::DoDataExchange(CDataExchange* pDX)
{
    struct SExchange {
        int id;
        EGraphLimit limit;
    };
    static const SExchange kOrder[] = {{IDC_GRAPH_XMAX, kXMax}, {IDC_GRAPH_XMIN, kXMin}, {IDC_GRAPH_YMAX, kYMax},
                                       {IDC_GRAPH_YMIN, kYMin}, {IDC_GRAPH_Y2MAX, kY2Max}, {IDC_GRAPH_Y2MIN, kY2Min}};
    for (const SExchange& x : kOrder) {
        // Stopping the loop is enough because the second axis' entries come last in the table.
        if ((x.limit == kY2Max || x.limit == kY2Min) && !m_bHasY2) break;
        const int axis = CGraphAxes::AxisOf(x.limit);
        double v = m_Axes.GetLimit(x.limit);
        DDX_DoubleDigits(pDX, Edit(x.id), v, LimitEditDecimals(m_nDecimals[std::size_t(axis)], v));
        if (pDX->m_bSaveAndValidate) {
            // A value outside the axis's bounds is refused before it is stored: the box shows the limit
            // in force again, and the graph keeps drawing with that limit.
            DDV_MinMaxDouble(pDX, Edit(x.id), v, m_Axes.GetLowerBound(axis), m_Axes.GetUpperBound(axis));
            m_Axes.StoreLimit(x.limit, v);
        }
    }
}

bool CGraph::UpdateData(bool saveAndValidate)
{
    return RunDataExchange(this, saveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

// ---- Layout, focus and tab ----

void CGraph::EnsureLayout()
{
    if (m_LaidOut != size()) OnSize();
}

void CGraph::OnSize()
{
    // Remembered so that EnsureLayout can tell whether the size has changed since the last layout.
    m_LaidOut = size();
    const SGraphLayout g = GraphLayout(width(), height(), m_bHasY2 != 0, m_Axes.IsStacked() != 0);
    m_rcPlot = g.plot;
    // The layout's edit positions use the same id offset as m_pEdits. Hidden second-axis edits are
    // placed too.
    for (int id = IDC_GRAPH_YMAX; id <= IDC_GRAPH_Y2MIN; ++id) {
        const CPoint p = g.edits[std::size_t(id - IDC_GRAPH_YMAX)];
        Edit(id)->setGeometry(p.x, p.y, kGraphEditWidth, kGraphEditHeight);
    }
    m_XLabelAnchor = g.xLabel;
    m_YLabelAnchor = g.yLabel;
    m_Y2LabelAnchor = g.y2Label;
}

void CGraph::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    OnSize();
}

void CGraph::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // Tabbing backwards into the graph lands on its last edit, any other way on its first.
    Edit(e->reason() == Qt::BacktabFocusReason ? IDC_GRAPH_XMAX : IDC_GRAPH_YMAX)->setFocus(e->reason());
}

void CGraph::OnTabInEdit(int backwards, int id)
{
    // Zero means there is no further edit in that direction, so the focus leaves the graph.
    const int target = GraphTabTarget(id, backwards != 0);
    if (target) {
        Edit(target)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return;
    }
    // Leaves the graph to the parent's next (or previous) control.
    TabOutOfGraph(*this, Edit(id), backwards != 0);
}

void TabOutOfGraph(QWidget& graph, QWidget* from, bool backwards)
{
    // The focus chain is a ring, so coming back to the starting widget means no candidate was
    // found, and the focus stays where it is.
    for (QWidget* w = backwards ? from->previousInFocusChain() : from->nextInFocusChain(); w && w != from;
         w = backwards ? w->previousInFocusChain() : w->nextInFocusChain()) {
        // Skips the graph and its other edits, which would otherwise come next in the chain.
        if (w == &graph || graph.isAncestorOf(w)) continue;
        // A bit test, so widgets with StrongFocus, which includes TabFocus, qualify too.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

// ---- Mapping ----

bool CGraph::IsInPlotArea(CPoint p) const
{
    const CRect r = GetPlotRect();
    // Right and bottom are exclusive: a plot from 60 to 360 contains x 359 but not 360.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::pair<double, double> CGraph::ClientToData(CPoint p) const { return GraphClientToData(p, width(), height(), m_Axes); }

// Null outputs are skipped, so a caller can ask for just the values it needs; p must not be null.
void CGraph::ClientToDataWithY2(const CPoint* p, double* x, double* y, double* y2) const
{
    const SGraphValues v = GraphClientToDataWithY2(*p, GetPlotRect(), m_Axes);
    if (x) *x = v.x;
    if (y) *y = v.y;
    if (y2) *y2 = v.y2;
}

void CGraph::InvalidatePlot(int grow, int extraBelow)
{
    // Grows on all four sides, plus extraBelow at the bottom: a 300 by 200 plot with grow 5 and
    // extraBelow 20 repaints 310 by 230 pixels. Anything drawn further outside the plot needs a
    // larger grow or a full update().
    update(QRect(m_rcPlot.left - grow, m_rcPlot.top - grow, m_rcPlot.Width() + 2 * grow, m_rcPlot.Height() + 2 * grow + extraBelow));
}

CRect CGraph::SecondAxisRect() const
{
    CRect r = m_rcPlot;
    // Stacked, the second axis takes the lower half: a plot with top 20 and height 200 gives a top
    // of 120. Otherwise both axes share the whole plot.
    if (m_Axes.IsStacked()) r.top = m_rcPlot.top + m_rcPlot.Height() / 2;
    return r;
}

void CGraph::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // Virtual, so a subclass's content is painted here as well.
    DrawGraph(dc);
}

void CGraph::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit GraphMouseLeave(this);
}
