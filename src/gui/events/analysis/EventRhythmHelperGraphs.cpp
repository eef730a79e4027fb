// The rhythm helper's graph controls: AutoScl, Zoom and Copy under each graph, the mouse read-outs,
// and a click on a point of the frequency or duration graph centring the view on that cycle.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "doc/DataDoc.h"
#include "events/analysis/EventRhythmHelper.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/HistWithCursors.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "kit/EventChanEdit.h"
#include "kit/SpinButton.h"
#include "view/Skelmora.h"

// Builds and wires the controls under the three graphs, which share one index that picks both the
// graph and its slot in the checkbox, zoom and copy arrays. BuildGraphRow fills those slots, and
// its row 1 also creates the mouse read-outs, so all three rows must exist before
// ConnectGraphControls and AddGraphToolTips use the pointers. The graphs must come earlier still,
// because each copy button is handed its graph while its row is built. From then on signals drive
// everything: the checkbox handler sets the scaling, and zoom and point clicks go to their own
// methods.
CGraph* CEventRhythmHelper::GraphAt(int g) const
{
    if (g == 0) return m_pFreqGraph;
    if (g == 1) return m_pDurGraph;
    return m_pHist;
}

QHBoxLayout* CEventRhythmHelper::BuildGraphRow(int g)
{
    auto* row = new QHBoxLayout;
    auto* autoScale = new QCheckBox(QStringLiteral("AutoScl"), this);
    autoScale->setChecked(true);
    m_pAutoScale[std::size_t(g)] = autoScale;
    row->addWidget(autoScale);
    // The histogram gets no Zoom button, so m_pZoom has two slots and index 2 must not reach it.
    if (g < 2) {
        m_pZoom[std::size_t(g)] = new QPushButton(QStringLiteral("Zoom"), this);
        row->addWidget(m_pZoom[std::size_t(g)]);
    }
    auto* copy = new CGraphCopyButton(this);
    copy->setText(QStringLiteral("Copy"));
    copy->SetGraph(GraphAt(g));
    m_pCopy[std::size_t(g)] = copy;
    row->addWidget(copy);
    if (g == 1) {   // the read-outs serve all three graphs
        m_pMouseX = new QLineEdit(this);
        m_pMouseY = new QLineEdit(this);
        for (QLineEdit* e : {m_pMouseX, m_pMouseY}) {
            e->setReadOnly(true);
            e->setMaximumWidth(90);
        }
        row->addWidget(new QLabel(QStringLiteral("X"), this));
        row->addWidget(m_pMouseX);
        row->addWidget(new QLabel(QStringLiteral("Y"), this));
        row->addWidget(m_pMouseY);
    }
    row->addStretch(1);
    return row;
}

void CEventRhythmHelper::ConnectGraphControls()
{
    for (int g = 0; g < 3; ++g) {
        CGraph* graph = GraphAt(g);
        connect(m_pAutoScale[std::size_t(g)], &QCheckBox::toggled, this, [graph, g](bool on) {
            // The trend graphs' y axis starts at 0 while auto-scaled, and is free otherwise.
            if (g < 2) {
                // The lock is released first in both directions: switching off leaves the minimum
                // free, and switching on sets it to 0 before locking it again.
                graph->LockYMin(0);
                if (on) {
                    graph->SetYMin(0.0);
                    graph->LockYMin(1);
                }
            }
            graph->SetAutoScaleX(on ? 1 : 0, 1);
            graph->SetAutoScaleY(on ? 1 : 0);
            graph->update();
        });
        ConnectGraphReadout(*graph, m_pMouseX, m_pMouseY);
    }
    for (int g = 0; g < 2; ++g) {
        connect(m_pZoom[std::size_t(g)], &QPushButton::clicked, this, [this, g] { OnGraphZoom(g); });
        connect(GraphAt(g), &CGraph::GraphLButtonDown, this,
                [this, g](CGraph*, CPoint p) { OnGraphPointClicked(g, p.x, p.y); });
    }
}

void CEventRhythmHelper::AddGraphToolTips()
{
    // The channel boxes' spins exist once the boxes are initialised.
    for (CEventChanEdit* e : {m_pRhythmChanEdit, m_cMergeDrop.source, m_cPoisson.source})
        AddToolTip(e->GetSpin(), tr("Increment or decrement adjacent event channel"));
    AddToolTip(m_pMouseX, tr("Shows mouse X location in parameter units."));
    AddToolTip(m_pMouseY, tr("Shows mouse Y location in parameter units."));
    for (QCheckBox* c : m_pAutoScale) AddToolTip(c, tr("Autoscale the graph to show all points."));
    for (CGraphCopyButton* c : m_pCopy)
        AddToolTip(c, tr("Copy display as bitmap or (control-click) metafile or (alt-click) text."));
    for (QPushButton* z : m_pZoom) AddToolTip(z, tr("Drag around a region on the graph to zoom in on it. "));
}

void CEventRhythmHelper::OnGraphZoom(int graph)
{
    CXYGraph* g = graph == 0 ? m_pFreqGraph : m_pDurGraph;
    {
        // Without the blocker, unchecking the box would run the toggled handler, which sets the
        // scaling itself and repaints before the zoom has begun.
        const QSignalBlocker block(m_pAutoScale[std::size_t(graph)]);
        m_pAutoScale[std::size_t(graph)]->setChecked(false);
    }
    g->SetAutoScaleX(0, 0);
    g->SetAutoScaleY(0);
    // The minimum locked at 0 by auto-scaling is released before the drag, so that the rectangle
    // can set a y range starting elsewhere.
    g->LockYMin(0);
    g->ZoomByRect();
}

void CEventRhythmHelper::OnGraphPointClicked(int graph, int x, int y)
{
    if (!m_pView || !m_pDoc || !m_Model.HasData()) return;
    const CXYGraph* g = graph == 0 ? m_pFreqGraph : m_pDurGraph;
    const int point = g->GetNearestItem(x, y).first;
    if (point < 0) return;
    // The frequency graph starts at the second cycle (the first has no frequency).
    const int event = graph == 0 ? point + 1 : point;
    const int chan = GetRhythmChan();
    // The channel may hold fewer events than the plotted points suggest. With 10 events, frequency
    // point 8 gives event 9, the last one, while point 9 would give event 10 and is ignored.
    if (event >= m_pDoc->GetNumEvents(chan)) return;
    m_pView->CentreOnEvent(chan, event);
    m_pView->SetHighlightedEvent(chan, event);
}
