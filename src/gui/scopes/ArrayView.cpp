#include "scopes/ArrayView.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "view/Skelmora.h"
#include "view/TraceRenderer.h"
#include "view/ViewAnalysisOps.h"

namespace {

constexpr int kArrayCellGap = 3;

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
    m_pCells = new CArrayCells(*this);
    layout->addWidget(m_pCells, 1);
    auto* buttons = new QHBoxLayout;
    m_pConfig = new QPushButton(QStringLiteral("Config"), this);
    m_pConfig->setAutoDefault(false);
    buttons->addWidget(m_pConfig);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_pConfig, &QPushButton::clicked, this, [this] { OnConfig(); });
    Bind(ownerView);
    AnalysisWindows().Register(EAnalysisWnd::ArrayView, this);
}

CArrayView::~CArrayView()
{
    AnalysisWindows().Unregister(this);
}

void CArrayView::Bind(CSkelmora* view)
{
    m_pOwner = view;
    m_pDoc = view ? view->GetDocument() : nullptr;
    m_bShowEvents = view && view->HasShownEvents();
    RebuildCells();
}

void CArrayView::CheckChangeDoc()
{
    CSkelmora* active = GetActiveSkelmora();
    if (!active || active == m_pOwner.data())
        return;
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
        m_Rows = std::max(doc.GetMatrixRows(), 1);
        m_Cols = std::max(doc.GetMatrixCols(), 1);
        m_Cells = doc.GetMatrixCells();
        // A map that does not fit the grid (an older file) is laid out again from the stored layout.
        if (m_Cells.size() != std::size_t(m_Rows) * std::size_t(m_Cols))
            m_Cells = MatrixViewCells(m_Rows, m_Cols, doc.GetMatrixFillOrder() == 1, doc.GetMatrixStartCell(),
                                      doc.GetMatrixBlankCorners() != 0, view->GetNumTraces());
        for (int& t : m_Cells)
            if (t >= view->GetNumTraces())
                t = -1;
    }
    RedrawCells();
}

void CArrayView::RedrawCells()
{
    m_pCells->update();
}

void CArrayView::RefreshEvents()
{
    m_bShowEvents = m_pOwner && m_pOwner->HasShownEvents();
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
    const int w = m_pCells->width(), h = m_pCells->height();
    if (m_Rows < 1 || m_Cols < 1)
        return {};
    const int x0 = col * w / m_Cols, x1 = (col + 1) * w / m_Cols;
    const int y0 = row * h / m_Rows, y1 = (row + 1) * h / m_Rows;
    return QRect(QPoint(x0 + kArrayCellGap, y0 + kArrayCellGap), QPoint(x1 - kArrayCellGap - 1, y1 - kArrayCellGap - 1));
}

void CArrayView::PaintCells(QPainter& dc)
{
    dc.fillRect(m_pCells->rect(), Qt::white);
    CSkelmora* view = m_pOwner.data();
    if (!view)
        return;
    CTraceRenderer renderer(*view);
    const QFontMetrics fm(dc.font());
    for (int r = 0; r < m_Rows; ++r) {
        for (int c = 0; c < m_Cols; ++c) {
            const std::size_t i = std::size_t(r) * std::size_t(m_Cols) + std::size_t(c);
            const int t = i < m_Cells.size() ? m_Cells[i] : -1;
            const QRect cell = CellRect(r, c);
            if (t < 0 || cell.width() < 4 || cell.height() < 4)
                continue;
            dc.setPen(QColor(192, 192, 192));
            dc.drawRect(cell.adjusted(0, 0, -1, -1));
            const QRect inner = cell.adjusted(1, 1, -2, -2);
            if (m_bShowEvents)
                renderer.DrawEventsInCell(dc, inner);
            renderer.DrawTraceInCell(dc, t, inner);
            dc.setPen(Qt::black);
            dc.drawText(inner.left() + 2, inner.top() + fm.ascent() + 1, QString::number(t + 1));
        }
    }
}

void CArrayView::ViewActivated(ITraceView*)
{
    CheckChangeDoc();
}

void CArrayView::ViewChangedHorzDisp(ITraceView* view)
{
    if (view == static_cast<ITraceView*>(m_pOwner.data()))
        RedrawCells();
}

void CArrayView::ViewChangedVertDisp(ITraceView* view)
{
    if (view == static_cast<ITraceView*>(m_pOwner.data()))
        RedrawCells();
}

void CArrayView::EventsChanged(ITraceView* view)
{
    if (view == static_cast<ITraceView*>(m_pOwner.data()))
        RefreshEvents();
}
