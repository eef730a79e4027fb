/*
 * Shows the traces of one view as a grid of small plots. Bind attaches a view, RebuildCells reads
 * the grid and its trace map from the document, and BuildControls lays a strip of controls over
 * each cell. Painting, check boxes and event marks all look up their trace in m_Cells, which runs
 * row by row with -1 for an empty cell. Traces chosen in the cells reach the document only through
 * OnStore, while the selection and visibility controls act on the main view at once.
 */
#include "scopes/ArrayView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "kit/TraceEdit.h"
#include "scopes/TraceViewClone.h"
#include "view/Skelmora.h"
#include "view/TraceRenderer.h"
#include "view/ViewAnalysisOps.h"

namespace {

constexpr int kArrayStripHeight = 26;   // the cell's controls in layout mode

QPushButton* ArrayViewButton(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so Enter pressed in a trace edit could otherwise
    // click one of them.
    b->setAutoDefault(false);
    return b;
}

// The cell area: paints through its window.
class CArrayCells : public QWidget {
public:
    explicit CArrayCells(CArrayView& owner) : QWidget(&owner), m_Owner(owner)
    {
        setObjectName(QStringLiteral("ArrayCells"));
        setMinimumSize(120, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        m_Owner.PaintCells(dc);
    }

private:
    CArrayView& m_Owner;
};

}   // namespace

CArrayView::CArrayView(CSkelmora* ownerView, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Trace Matrix View"));
    setObjectName(QStringLiteral("CArrayView"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* selAll = ArrayViewButton(this, tr("Sel all"), "selAll");
    auto* deselAll = ArrayViewButton(this, tr("Desel all"), "deselAll");
    m_pLayoutBox = new QCheckBox(tr("Layout mode"), this);
    m_pLayoutBox->setObjectName(QStringLiteral("layoutMode"));
    m_pLayoutBox->setChecked(true);
    m_pEventsBox = new QCheckBox(tr("Show events"), this);
    m_pEventsBox->setObjectName(QStringLiteral("showEvents"));
    m_pEventsBox->setChecked(true);
    auto* store = ArrayViewButton(this, tr("Store"), "store");
    auto* showAll = ArrayViewButton(this, tr("Show all"), "showAll");
    auto* hideAll = ArrayViewButton(this, tr("Hide all -1"), "hideAll");
    m_pConfig = ArrayViewButton(this, tr("Config"), "config");
    auto* close = ArrayViewButton(this, tr("Close"), "close");
    for (QWidget* w : std::initializer_list<QWidget*>{selAll, deselAll, m_pLayoutBox, m_pEventsBox, store, showAll,
                                                      hideAll, m_pConfig})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    m_pCells = new CArrayCells(*this);
    layout->addWidget(m_pCells, 1);
    selAll->setToolTip(tr("Select all trace views"));
    deselAll->setToolTip(tr("Deselect all trace views"));
    m_pLayoutBox->setToolTip(tr("Show trace edit and selection controls in matrix cells"));
    m_pEventsBox->setToolTip(tr("Show events from channel with data trace as parent (first such channel only)"));
    showAll->setToolTip(tr("Show all axes and traces in main view"));
    hideAll->setToolTip(tr("Hide all axes except first in main view"));
    store->setToolTip(tr("Store the trace display selection in the document, so it will be re-loaded if Matrix view is "
                         "re-displayed"));
    m_pConfig->setToolTip(tr("Configure row : column layout"));
    close->setToolTip(tr("Close the array view"));
    connect(m_pConfig, &QPushButton::clicked, this, [this] { OnConfig(); });
    connect(selAll, &QPushButton::clicked, this, [this] { OnSelectAll(true); });
    connect(deselAll, &QPushButton::clicked, this, [this] { OnSelectAll(false); });
    // The boxes are connected by clicked, which setChecked does not emit, so code can set them
    // without running the handlers again.
    connect(m_pLayoutBox, &QCheckBox::clicked, this, [this](bool on) { OnLayoutMode(on); });
    connect(m_pEventsBox, &QCheckBox::clicked, this, [this](bool on) { OnShowEvents(on); });
    connect(store, &QPushButton::clicked, this, [this] { OnStore(); });
    connect(showAll, &QPushButton::clicked, this, [this] { OnShowAll(true); });
    connect(hideAll, &QPushButton::clicked, this, [this] { OnShowAll(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // m_pCells must exist by now, as Bind creates the cell strips as its children.
    Bind(ownerView);
    AnalysisWindows().Register(EAnalysisWnd::ArrayView, this);
    // A layout never set (one cell) asks for one as soon as the window shows.
    if (m_pDoc && m_pDoc->GetMatrixRows() <= 1 && m_pDoc->GetMatrixCols() <= 1)
        QMetaObject::invokeMethod(
            this, [this] { OnConfig(); }, Qt::QueuedConnection);
}

CArrayView::~CArrayView()
{
    AnalysisWindows().Unregister(this);
}

void CArrayView::Bind(CSkelmora* view)
{
    // The view being left is disconnected first, so that its later end does not empty the cells of
    // the new one. A null view is accepted and leaves a grid of no cells.
    if (m_pOwner) disconnect(m_pOwner.data(), &QObject::destroyed, this, nullptr);
    m_pOwner = view;
    m_pDoc = view ? view->GetDocument() : nullptr;
    // The view going (its recording closed) empties the cells.
    if (view) connect(view, &QObject::destroyed, this, [this] { EmptyCells(); });
    m_bShowEvents = m_bShowEventsBox;
    RebuildCells();
}

// Also runs from the view's destroyed signal, when the view can no longer be called, so both
// pointers are cleared before anything is refreshed. The grid keeps its size, with every cell at
// -1.
void CArrayView::EmptyCells()
{
    m_pOwner = nullptr;
    m_pDoc = nullptr;
    std::fill(m_Cells.begin(), m_Cells.end(), -1);
    for (SCellControls& c : m_Controls) c.edit->SetTrace(-1, false, false);
    RefreshCellStates();
}

// Another document brings a full Bind, which reads the map of that document; cell choices that
// OnStore has not written are gone then.
void CArrayView::CheckChangeDoc()
{
    CSkelmora* active = GetActiveSkelmora();
    if (!active) {
        if (m_pOwner) EmptyCells();
        return;
    }
    if (active == m_pOwner.data()) return;
    if (m_pOwner && active->GetDocument() == m_pDoc) {
        m_pOwner = active;   // the same document in another view: the same cells
        RefreshEvents();
        return;
    }
    Bind(active);
}

void CArrayView::RebuildCells()
{
    m_Cells.clear();
    m_Rows = m_Cols = 0;
    if (CSkelmora* view = m_pOwner.data()) {
        const CDataDoc& doc = *view->GetDocument();
        // A layout that was never set still gives one cell, so a bound view has at least one row
        // and one column to divide by.
        m_Rows = std::max(doc.GetMatrixRows(), 1);
        m_Cols = std::max(doc.GetMatrixCols(), 1);
        m_Cells = doc.GetMatrixCells();
        // A map that does not fit the grid (an older file) is laid out again from the stored layout.
        if (m_Cells.size() != std::size_t(m_Rows) * std::size_t(m_Cols))
            m_Cells = MatrixViewCells(m_Rows, m_Cols, doc.GetMatrixFillOrder() == 1, doc.GetMatrixStartCell(),
                                      doc.GetMatrixBlankCorners() != 0, view->GetNumTraces());
        // A stored map can name traces this view does not have. Those cells become empty, so the
        // handlers need only test for a trace of 0 or more.
        for (int& t : m_Cells)
            if (t >= view->GetNumTraces())
                t = -1;
    }
    BuildControls();
    RedrawCells();
}

QPushButton* CArrayView::Button(const char* name) const
{
    return findChild<QPushButton*>(QLatin1String(name));
}

void CArrayView::BuildControls()
{
    // Deleting a strip also deletes the edit and boxes, which are its children, and ends their
    // connections.
    for (SCellControls& c : m_Controls) delete c.strip;
    m_Controls.clear();
    CSkelmora* view = m_pOwner.data();
    for (std::size_t i = 0; i < m_Cells.size(); ++i) {
        SCellControls c;
        c.strip = new QWidget(m_pCells);
        c.strip->setObjectName(QStringLiteral("cell%1").arg(i));
        auto* row = new QHBoxLayout(c.strip);
        row->setContentsMargins(2, 1, 2, 1);
        c.edit = new CTraceEdit(c.strip);
        c.edit->setMaximumWidth(48);
        c.edit->Init(m_Cells[i], view ? view->GetNumTraces() - 1 : 0, true, QString());
        c.edit->setToolTip(tr("Trace displayed in this cell of the view"));
        c.sel = new QCheckBox(tr("Sel"), c.strip);
        c.sel->setToolTip(tr("Select this trace for toolbar gain and position edits"));
        c.show = new QCheckBox(tr("Show"), c.strip);
        c.show->setToolTip(tr("Show the axis for this trace in the main view"));
        row->addWidget(c.edit);
        row->addWidget(c.sel);
        row->addWidget(c.show);
        row->addStretch(1);
        // The handlers capture the cell's index and not its trace, as SetCellTrace can change the
        // trace while the strip lives on.
        const int cell = int(i);
        connect(c.edit, &CTraceEdit::TraceChanged, this, [this, cell](int, int t) { SetCellTrace(cell, t); });
        connect(c.sel, &QCheckBox::clicked, this, [this, cell](bool on) {
            CSkelmora* v = m_pOwner.data();
            const int t = m_Cells[std::size_t(cell)];
            if (v && t >= 0) v->SelectTraceAxis(t, on);
        });
        connect(c.show, &QCheckBox::clicked, this, [this, cell](bool on) {
            CSkelmora* v = m_pOwner.data();
            const int t = m_Cells[std::size_t(cell)];
            if (!v || t < 0) return;
            // Visibility belongs to the axis, so the trace is mapped to its axis first. The boxes
            // of all cells are read again afterwards, because another cell may hold the same
            // trace.
            v->SetAxisVisible(v->GetTraceAxis(t), on);
            v->UpdateAxisLayout();
            RefreshCellStates();
        });
        c.strip->setVisible(m_bShowControls);
        m_Controls.push_back(c);
    }
    LayoutControls();
    RefreshCellStates();
}

// The strips are placed by hand, without a layout, so each resize or rebuild has to come through
// here. Cells are numbered row by row: cell 7 in a grid of 3 columns is row 2, column 1, both
// counted from 0.
void CArrayView::LayoutControls()
{
    for (std::size_t i = 0; i < m_Controls.size(); ++i) {
        const QRect cell = CellRect(int(i) / std::max(1, m_Cols), int(i) % std::max(1, m_Cols));
        m_Controls[i].strip->setGeometry(cell.left(), cell.top(), cell.width(),
                                         std::min(kArrayStripHeight, cell.height()));
    }
}

void CArrayView::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    LayoutControls();
}

// A trace number outside the view's range becomes -1 and is written back to the edit. The strips
// are not rebuilt here, as the edit whose signal leads to this call sits in one of them.
void CArrayView::SetCellTrace(int i, int t)
{
    if (i < 0 || std::size_t(i) >= m_Cells.size()) return;
    CSkelmora* view = m_pOwner.data();
    m_Cells[std::size_t(i)] = view && t >= 0 && t < view->GetNumTraces() ? t : -1;
    if (m_Controls[std::size_t(i)].edit->GetTrace() != m_Cells[std::size_t(i)])
        m_Controls[std::size_t(i)].edit->SetTrace(m_Cells[std::size_t(i)], false, false);
    RefreshCellStates();
    RedrawCells();
}

void CArrayView::RefreshCellStates()
{
    CSkelmora* view = m_pOwner.data();
    for (std::size_t i = 0; i < m_Controls.size(); ++i) {
        const int t = i < m_Cells.size() ? m_Cells[i] : -1;
        // False without a view, so the tests below never follow a null pointer.
        const bool has = view && t >= 0;
        SCellControls& c = m_Controls[i];
        c.sel->setEnabled(has);
        c.show->setEnabled(has);
        c.sel->setChecked(has && view->IsTraceAxisSelected(t));
        c.show->setChecked(has && view->IsTraceVisible(t));
    }
    RedrawCells();
}

void CArrayView::OnSelectAll(bool select)
{
    CSkelmora* view = m_pOwner.data();
    if (!view) return;
    // Only traces that sit in a cell are touched; the view's other traces are not asked to change.
    for (int t : m_Cells)
        if (t >= 0) view->SelectTraceAxis(t, select);
    RefreshCellStates();
}

void CArrayView::OnLayoutMode(bool on)
{
    m_bShowControls = on;
    m_pLayoutBox->setChecked(on);
    for (SCellControls& c : m_Controls) c.strip->setVisible(on);
    RedrawCells();
}

void CArrayView::OnShowEvents(bool on)
{
    m_bShowEventsBox = on;
    m_pEventsBox->setChecked(on);
    RefreshEvents();
}

void CArrayView::OnStore()
{
    CSkelmora* view = m_pOwner.data();
    if (!view) return;
    CDataDoc& doc = *view->GetDocument();
    // Only the trace map is new: the grid settings are read from the document and passed back
    // unchanged.
    doc.SetMatrixLayout(doc.GetMatrixRows(), doc.GetMatrixCols(), doc.GetMatrixFillOrder(), doc.GetMatrixStartCell(),
                        doc.GetMatrixBlankCorners(), m_Cells);
    doc.SetModifiedFlag(true);
}

void CArrayView::OnShowAll(bool show)
{
    CSkelmora* view = m_pOwner.data();
    if (!view) return;
    // Hiding spares axis 0, so the main view keeps one: with 4 traces, axes 1 to 3 are hidden. The
    // axis layout is updated once, after the loop.
    for (int p = 0; p < std::min(view->GetNumTraces(), kViewMaxTraces); ++p) view->SetAxisVisible(p, show || p == 0);
    view->UpdateAxisLayout();
    RefreshCellStates();
}

int CArrayView::CellEventChan(int i) const
{
    CSkelmora* view = m_pOwner.data();
    const int t = i >= 0 && std::size_t(i) < m_Cells.size() ? m_Cells[std::size_t(i)] : -1;
    if (!view || t < 0) return -1;
    const CDataDoc& doc = *view->GetDocument();
    // Several channels may have the same parent trace; the lowest-numbered one wins. A result of
    // -1 means the cell gets no marks.
    for (int c = 0; c < kMaxEventChans; ++c)
        if (doc.GetEventChanParentTrace(c) == t) return c;
    return -1;
}

// With the controls shown, a cell 60 pixels high leaves a plot of 34. A cell shorter than the
// strip gives a negative height, which PaintCells skips.
QRect CArrayView::CellPlotRect(int i) const
{
    const QRect cell = CellRect(i / std::max(1, m_Cols), i % std::max(1, m_Cols));
    return m_bShowControls ? cell.adjusted(0, kArrayStripHeight, 0, 0) : cell;
}

void CArrayView::RedrawCells()
{
    m_pCells->update();
}

void CArrayView::RefreshEvents()
{
    m_bShowEvents = m_bShowEventsBox;
    RedrawCells();
}

void CArrayView::OnConfig()
{
    if (CSkelmora* view = m_pOwner.data(); view && view->ConfigureMatrixView())
        RebuildCells();
    // The dialog belongs to the main window, which comes forward when it closes: the matrix view
    // goes back on top.
    raise();
    activateWindow();
}

QRect CArrayView::CellRect(int row, int col) const
{
    if (m_Rows < 1 || m_Cols < 1)
        return {};
    // Columns have a gap on both outer sides, hence m_Cols + 1; rows start at the top edge with a
    // gap below each. If kGap were 4, a width of 412 in 4 columns would give (412 - 20) / 4 = 98
    // and left edges at 4, 106, 208 and 310. An area too small for its gaps yields sizes of 0, not
    // negative ones.
    const int w = (m_pCells->width() - (m_Cols + 1) * kGap) / m_Cols;
    const int h = (m_pCells->height() - m_Rows * kGap) / m_Rows;
    return QRect(kGap + col * (kGap + w), row * (kGap + h), std::max(0, w), std::max(0, h));
}

void CArrayView::PaintCells(QPainter& dc)
{
    dc.fillRect(m_pCells->rect(), Qt::white);
    CSkelmora* view = m_pOwner.data();
    if (!view)
        return;
    CTraceRenderer renderer(*view);
    const QFontMetrics fm(dc.font());
    for (int i = 0; i < m_Rows * m_Cols; ++i) {
        const int t = std::size_t(i) < m_Cells.size() ? m_Cells[std::size_t(i)] : -1;
        const QRect cell = CellRect(i / m_Cols, i % m_Cols);
        if (t < 0) {
            dc.fillRect(cell, palette().color(QPalette::Button));   // an empty cell
            continue;
        }
        const QRect plot = CellPlotRect(i);
        // The frame and margins taken off below use 3 pixels each way, so a plot 4 wide leaves an
        // inner area 1 wide and a smaller one leaves none.
        if (plot.width() < 4 || plot.height() < 4) continue;
        dc.setPen(QColor(192, 192, 192));
        // drawRect with a thin pen reaches one pixel beyond the rectangle's width and height,
        // hence the -1 to stay inside the plot.
        dc.drawRect(plot.adjusted(0, 0, -1, -1));
        const QRect inner = plot.adjusted(1, 1, -2, -2);
        renderer.DrawTraceInCell(dc, t, inner);
        // The events of the trace's channel marked over the trace as its clone marks them.
        if (ShowsEvents())
            if (const int chan = CellEventChan(i); chan >= 0) {
                dc.save();
                // The clip is set before the translation because inner is in the coordinates of
                // the cell area. The marks are then drawn relative to the inner corner, and
                // restore undoes both steps for the next cell.
                dc.setClipRect(inner);
                dc.translate(inner.topLeft());
                DrawCloneEventMarks(dc, *view, *view->GetDocument()->GetEventChan(chan), inner.width());
                dc.restore();
            }
        dc.setPen(Qt::black);
        // Traces count from 0 in the code and from 1 on the label. drawText takes the baseline, so
        // adding the ascent brings the label below the top edge.
        dc.drawText(inner.left() + 2, inner.top() + fm.ascent() + 1, QString::number(t + 1));
    }
}

void CArrayView::ViewActivated(ITraceView*)
{
    CheckChangeDoc();
}

void CArrayView::ViewChangedHorzDisp(ITraceView* view)
{
    // Notices from views other than the bound one are dropped, here and in the two handlers below.
    // This one only repaints, without reading the boxes again.
    if (view == static_cast<ITraceView*>(m_pOwner.data()))
        RedrawCells();
}

void CArrayView::ViewChangedVertDisp(ITraceView* view)
{
    // Scaling, axis selection or axis layout: the cells redraw and re-read their boxes.
    if (view == static_cast<ITraceView*>(m_pOwner.data())) RefreshCellStates();
}

void CArrayView::EventsChanged(ITraceView* view)
{
    if (view == static_cast<ITraceView*>(m_pOwner.data()))
        RefreshEvents();
}
