#pragma once
// CGraphCopyButton: the "Copy" menu button of the graph dialogs. A click on the button copies the
// graph (a bitmap; with Ctrl held the vector picture, with Alt the data as text); its drop-down
// menu offers "Copy bitmap", "Copy metafile", "Copy text", "Save bitmap", "Save metafile" and
// "Save text" (menu 1223), and for the scatter graphs also "Copy text visible" and "Save text
// visible" (menu 1227); menu 1224 has no text items. Bound to a graph it runs the choice on it; CopyCommand tells the owner
// which choice was made (0 for a click on the button itself).
#include <QRect>
#include <QToolButton>
#include <functional>
#include <string>

class CGraph;
class QAction;
class QPainter;

enum : int {
    ID_GRAPH_COPY_BITMAP = 33652,
    ID_GRAPH_COPY_METAFILE = 33654,
    ID_GRAPH_COPY_TEXT = 33656,
    ID_GRAPH_SAVE_BITMAP = 33658,
    ID_GRAPH_SAVE_METAFILE = 33659,
    ID_GRAPH_SAVE_TEXT = 33661,
    ID_GRAPH_COPY_TEXT_VISIBLE = 33698,
    ID_GRAPH_SAVE_TEXT_VISIBLE = 33702,
};

// Runs a copy-menu choice on a graph (0: the button's own click). False when the graph does not
// offer it or it failed.
bool RunGraphCopyCommand(CGraph& graph, int id);
// The same choices for a window that paints itself: the rectangle's pixels (bitmap copy and PNG),
// draw recorded as a vector picture (metafile copy and file), text() for the text items (none when
// empty).
bool RunPaintedCopyCommand(QWidget* window, const QRect& rect, const std::function<void(QPainter&)>& draw, int id,
                           const std::function<std::string()>& text = {});

class CGraphCopyButton : public QToolButton {
    Q_OBJECT
public:
    // menu: 1223, 1224 without the text items, or 1227 for the scatter graphs' menu with the
    // "visible" items.
    explicit CGraphCopyButton(QWidget* parent = nullptr, int menu = 1223);

    // The graph the choices act on (null: only CopyCommand is emitted).
    void SetGraph(CGraph* graph) { m_pGraph = graph; }
    QAction* Action(int id) const;

signals:
    void CopyCommand(int id);

private:
    void Run(int id);

    CGraph* m_pGraph = nullptr;
};
