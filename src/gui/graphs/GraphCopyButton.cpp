/*
 * Turns a copy-menu id into a clipboard copy or a saved file by two routes that share the same
 * ids: one calls the export methods of a graph object, the other works from a window's pixels, a
 * draw callback and a text callback. The button builds its menu from those ids, and both a menu
 * choice and a plain click end in Run, which acts on the bound graph and then emits the id. An
 * owner with no graph to bind can pass the emitted id to the painted route.
 */
#include "graphs/GraphCopyButton.h"

#include <QAction>
#include <QMenu>

#include "export/PictureExport.h"
#include "graphs/Graph.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/XYGraph.h"

bool RunGraphCopyCommand(CGraph& graph, int id)
{
    // Null for a graph that is not a CXYGraph, so the two visible-data choices then return false
    // without calling anything.
    auto* xy = qobject_cast<CXYGraph*>(&graph);
    switch (id) {
    case 0: graph.OnCopy(); return true;
    case ID_GRAPH_COPY_BITMAP: return graph.CopyBitmapToClipboard();
    case ID_GRAPH_COPY_METAFILE: return graph.CopyImageToClipboard();
    case ID_GRAPH_COPY_TEXT: return graph.CopyDataToClipboard();
    case ID_GRAPH_SAVE_BITMAP: return graph.SaveImageAsPng();
    case ID_GRAPH_SAVE_METAFILE: return graph.SaveImage();
    case ID_GRAPH_SAVE_TEXT: return graph.SaveDataAsText();
    case ID_GRAPH_COPY_TEXT_VISIBLE: return xy && xy->CopyVisibleDataToClipboard();
    case ID_GRAPH_SAVE_TEXT_VISIBLE: return xy && xy->SaveVisibleDataAsText();
    default: return false;
    }
}

bool RunPaintedCopyCommand(QWidget* window, const QRect& rect, const std::function<void(QPainter&)>& draw, int id,
                           const std::function<std::string()>& text)
{
    switch (id) {
    // A plain click and the bitmap item share one branch here, whereas a CGraph handles the click
    // in its own OnCopy.
    case 0:
    case ID_GRAPH_COPY_BITMAP: CopyImageToClipboard(window->grab(rect).toImage()); return true;
    case ID_GRAPH_COPY_METAFILE: return CopyPictureToClipboard(window, draw);
    case ID_GRAPH_SAVE_BITMAP: return SaveWindowPng(window->grab(rect).toImage());
    case ID_GRAPH_SAVE_METAFILE:
        // No path comes back when no file was chosen, and that is reported as false.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()))
            return WritePictureFile(window, draw, QString::fromStdString(*path));
        return false;
    case ID_GRAPH_COPY_TEXT:
        // Calling an empty std::function would throw, so a window without a text source leaves
        // here.
        if (!text) return false;
        if (const std::string t = text(); !t.empty()) return CopyGraphText(t);
        return false;
    case ID_GRAPH_SAVE_TEXT:
        if (!text) return false;
        if (const std::string t = text(); !t.empty()) return SaveGraphText("Save graph data", t);
        return false;
    default: return false;
    }
}

CGraphCopyButton::CGraphCopyButton(QWidget* parent, int menu) : QToolButton(parent)
{
    setText(QStringLiteral("Copy"));
    setToolTip(
        menu == 1224
            ? QStringLiteral("Copy graph image to clipboard (drop-down offers copy as metafile or save).")
            : QStringLiteral("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    setPopupMode(QToolButton::MenuButtonPopup);
    auto* m = new QMenu(this);
    auto add = [this, m](int id, const char* text) {
        QAction* a = m->addAction(QString::fromLatin1(text));
        // Action() finds the item again by this id.
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { Run(id); });
    };
    add(ID_GRAPH_COPY_BITMAP, "Copy bitmap");
    add(ID_GRAPH_COPY_METAFILE, "Copy metafile");
    if (menu != 1224) add(ID_GRAPH_COPY_TEXT, "Copy text");
    if (menu == 1227) add(ID_GRAPH_COPY_TEXT_VISIBLE, "Copy text visible");
    m->addSeparator();
    add(ID_GRAPH_SAVE_BITMAP, "Save bitmap");
    add(ID_GRAPH_SAVE_METAFILE, "Save metafile");
    if (menu != 1224) add(ID_GRAPH_SAVE_TEXT, "Save text");
    if (menu == 1227) add(ID_GRAPH_SAVE_TEXT_VISIBLE, "Save text visible");
    setMenu(m);
    connect(this, &QToolButton::clicked, this, [this] { Run(0); });
}

QAction* CGraphCopyButton::Action(int id) const
{
    for (QAction* a : menu()->actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

void CGraphCopyButton::Run(int id)
{
    // The result is dropped, so the signal below goes out even if the copy failed.
    if (m_pGraph) RunGraphCopyCommand(*m_pGraph, id);
    emit CopyCommand(id);
}
