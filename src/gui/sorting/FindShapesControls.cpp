// Buttons that several pages of the spike sorter share: the scope's trace position and gain, and the
// 3-D graph's zoom, auto-range and preset views.
#include <QBoxLayout>
#include <QPushButton>

#include "graphs/gl/GLScatterGraph.h"
#include "scopes/Scope.h"
#include "sorting/FindShapes.h"

// One handler serves all four buttons and tells them apart by the captured index, so texts, tips
// and the switch must keep the same order. The scope list and the callback are captured by value
// and outlive this call; the scopes themselves must live as long as the buttons.
std::array<QPushButton*, 4> AddSorterTraceButtons(QWidget* page, QBoxLayout* row, std::vector<CScope*> scopes,
                                                  std::function<void()> redraw)
{
    static const char* const texts[4] = {"Up", "Down", "Gain +", "Gain -"};
    static const char* const tips[4] = {"Move the trace up.", "Move the trace down.", "Increase the gain.",
                                        "Decrease the gain."};
    std::array<QPushButton*, 4> buttons{};
    for (int i = 0; i < 4; ++i) {
        buttons[std::size_t(i)] = new QPushButton(QObject::tr(texts[i]), page);
        buttons[std::size_t(i)]->setToolTip(QObject::tr(tips[i]));
        // Without this, Enter in one of the dialog's edit fields could press the button.
        buttons[std::size_t(i)]->setAutoDefault(false);
        row->addWidget(buttons[std::size_t(i)]);
        QObject::connect(buttons[std::size_t(i)], &QPushButton::clicked, page, [scopes, redraw, i] {
            for (CScope* s : scopes) {
                switch (i) {
                case 0: s->TraceUp(0); break;
                case 1: s->TraceDown(0); break;
                case 2: s->TraceInc(0); break;
                default: s->TraceDec(0); break;
                }
            }
            // Runs once after all scopes have changed, so the callback can read the new range back
            // from them.
            redraw();
        });
    }
    return buttons;
}

cSorterGraphButtons AddSorterGraphButtons(QWidget* page, QBoxLayout* row, CGLSelectableScatterGraph* graph, bool views)
{
    cSorterGraphButtons b;
    b.zoom = new QPushButton(QObject::tr("zoom"), page);
    b.zoom->setToolTip(QObject::tr("Draw round the points to zoom to."));
    b.fit = new QPushButton(QObject::tr("fit"), page);
    b.fit->setToolTip(QObject::tr("Fit the axes to all points."));
    for (QPushButton* p : {b.zoom, b.fit}) {
        p->setAutoDefault(false);
        row->addWidget(p);
    }
    QObject::connect(b.zoom, &QPushButton::clicked, page, [graph] { graph->StartSelecting(); });
    // The zoom follows the end of any selection on this graph, not just one begun with the zoom
    // button.
    QObject::connect(graph, &CGLSelectableScatterGraph::DoneSelecting, page, [graph] {
        graph->ZoomToSelection();
        graph->Invalidate();
    });
    QObject::connect(b.fit, &QPushButton::clicked, page, [graph] {
        // All three axes are released together, which takes back an earlier zoom.
        graph->SetAutoScaleX(true);
        graph->SetAutoScaleY(true);
        graph->SetAutoScaleZ(true);
        graph->Invalidate();
    });
    // Without preset views the views array keeps its null pointers, so callers must not use them.
    if (!views) return b;
    static const char* const texts[4] = {"Default", "Front", "Side", "Top"};
    // Each row holds the two angles for SetAngles, matched to texts by position.
    static const float angles[4][2] = {{10, -15}, {0, 0}, {0, -90}, {90, 0}};
    for (int i = 0; i < 4; ++i) {
        QPushButton* v = new QPushButton(QObject::tr(texts[i]), page);
        v->setAutoDefault(false);
        row->addWidget(v);
        b.views[std::size_t(i)] = v;
        const float ax = angles[i][0], ay = angles[i][1];
        QObject::connect(v, &QPushButton::clicked, page, [graph, ax, ay] { graph->SetAngles(ax, ay); });
    }
    return b;
}
