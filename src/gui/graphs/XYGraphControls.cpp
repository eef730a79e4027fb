/*
 * Links the checks and edits of an XY graph dialog to the dialog's int flags, and those flags to
 * the graph. A handler first calls UpdateData(true) to bring the flags up to date and then passes
 * the changed one on. The selection helpers keep the two buttons in step with the graph's outline,
 * which the zoom then turns into fixed axis limits.
 */
#include "graphs/XYGraphControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "graphs/XYGraph.h"
#include "kit/DataExchange.h"
#include "kit/ExTooltipDialog.h"
#include "kit/MessageBox.h"

void DDX_XYGraphDisplay(CDataExchange* pDX, const SXYGraphDisplayControls& c, const SXYGraphDisplayFlags& f)
{
    DDX_Check(pDX, c.autoX, f.autoX);
    DDX_Check(pDX, c.autoY, f.autoY);
    DDX_Check(pDX, c.grid, f.grid);
    DDX_Check(pDX, c.join, f.join);
    DDX_Text(pDX, c.symbol, f.symbol);
    // Follows the exchange of the same edit, as in MFC, so that a value outside 0 to 9 is reported
    // for that edit.
    DDV_MinMaxInt(pDX, c.symbol, f.symbol, 0, 9);
    DDX_Text(pDX, c.size, f.size);
    DDV_MinMaxInt(pDX, c.size, f.size, 0, 9);
}

void ApplyXYGraphDisplay(CXYGraph& graph, const SXYGraphDisplayFlags& f)
{
    graph.ShowGrid(f.grid);
    // -1 reaches the series present now; one added later keeps the style it was added with until
    // this runs again.
    graph.SetSeriesSymbolSize(f.size, -1);
    graph.SetSeriesJoined(f.join, -1);
    graph.SetSeriesSymbol(f.symbol, -1);
    graph.SetAutoScaleX(f.autoX, 1);
    graph.SetAutoScaleY(f.autoY);
}

void ConnectXYGraphDisplay(CExTooltipDialog& dlg, CXYGraph& graph, const SXYGraphDisplayControls& c,
                           const SXYGraphDisplayFlags& f, int series)
{
    // The handlers copy these pointers and f. The copy of f still refers to the dialog's own ints,
    // so it reads current values, and both those ints and the graph must outlive the connections.
    CExTooltipDialog* d = &dlg;
    CXYGraph* g = &graph;
    auto symbolEdit = [d, g, f, series](bool size) {
        // Read before UpdateData, which overwrites the same ints. editingFinished also comes when
        // an edit merely loses focus, and the comparison then leaves the series alone.
        const int oldSize = f.size, oldSymbol = f.symbol;
        if (!d->UpdateData(true) || g->GetNumSeries() == 0) return;
        if (size && f.size != oldSize) g->SetSeriesSymbolSize(f.size, series);
        else if (!size && f.symbol != oldSymbol) g->SetSeriesSymbol(f.symbol, series);
        else return;
        g->update();
    };
    QObject::connect(c.symbol, &QLineEdit::editingFinished, d, [symbolEdit] { symbolEdit(false); });
    QObject::connect(c.size, &QLineEdit::editingFinished, d, [symbolEdit] { symbolEdit(true); });
    QObject::connect(c.grid, &QCheckBox::clicked, d, [d, g, f] {
        d->UpdateData(true);
        g->ShowGrid(f.grid);
        g->update();
    });
    QObject::connect(c.autoX, &QCheckBox::clicked, d, [d, g, f] {
        d->UpdateData(true);
        g->SetAutoScaleX(f.autoX, 1);
    });
    QObject::connect(c.autoY, &QCheckBox::clicked, d, [d, g, f] {
        d->UpdateData(true);
        g->SetAutoScaleY(f.autoY);
    });
}

void ConnectGraphReadout(CGraph& graph, QLineEdit* x, QLineEdit* y)
{
    // x is the context object, so the connection ends with x; y must live at least as long.
    QObject::connect(&graph, &CGraph::GraphMousePos, x, [x, y](CGraph* g, CPoint p) {
        const auto [dx, dy] = g->ClientToData(p);
        x->setText(QString::number(dx, 'f', 3));
        y->setText(QString::number(dy, 'f', 3));
    });
    QObject::connect(&graph, &CGraph::GraphMouseLeave, x, [x, y] {
        x->clear();
        y->clear();
    });
}

const char* const kNoPointsSelected =
    "No data points are selected in the scattergraph. Cancel any empty selection, click the Sel button and drag "
    "around the points to select.";

bool MakeGraphSelection(CXYGraph& graph)
{
    // Asks for the keys held at this moment, not those of the last event. Ctrl is tested first, so
    // Ctrl with Alt gives the rectangle.
    const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
    if (keys & Qt::ControlModifier) return graph.TrackSelectionRect();
    if (keys & Qt::AltModifier) return graph.SelectRegion();
    return graph.TrackRubberBand();
}

void ToggleGraphSelection(CXYGraph& graph, QPushButton* sel, QPushButton* zoom)
{
    if (graph.HasSelOutline()) {
        CancelGraphSelection(graph, sel, zoom);
        return;
    }
    // An abandoned selection changes neither button, so the next click simply tries again.
    if (MakeGraphSelection(graph)) {
        sel->setText(QObject::tr("Cancel"));
        zoom->setEnabled(true);
    }
}

void CancelGraphSelection(CXYGraph& graph, QPushButton* sel, QPushButton* zoom)
{
    graph.ClearSelection();
    sel->setText(QObject::tr("Sel"));
    zoom->setEnabled(false);
}

bool ZoomGraphToSelection(CXYGraph& graph, int& autoX, int& autoY)
{
    // Collects the points from the present outline, so the count below is not that of an earlier
    // selection.
    graph.GetPointsInSel();
    if (graph.GetNumSelected() == 0) {
        AfxMessageBox(QString::fromLatin1(kNoPointsSelected), MB_OK);
        return false;
    }
    CRect r;
    graph.GetSelectionBounds(&r);
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // Both corners are converted before a limit changes, because ClientToData depends on the axes
    // in force.
    const auto [x0, y1] = graph.ClientToData(CPoint(r.left, r.top));
    const auto [x1, y0] = graph.ClientToData(CPoint(r.right, r.bottom));
    // Auto-scaling goes off before the limits are set, so that a later refit does not replace
    // them; the caller's flags follow to keep its checks in agreement.
    autoX = autoY = 0;
    graph.SetAutoScaleX(0, 1);
    graph.SetAutoScaleY(0);
    graph.SetXMax(x1);
    graph.SetXMin(x0);
    graph.SetYMax(y1);
    graph.SetYMin(y0);
    graph.update();
    return true;
}
