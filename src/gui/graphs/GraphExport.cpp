// CGraph: copying and saving the picture of a graph.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include "graphs/Graph.h"
#include "graphs/GraphExportFiles.h"
#include "platform/Host.h"

void CGraph::OnCopy() { OnCopy(QGuiApplication::keyboardModifiers()); }

void CGraph::OnCopy(Qt::KeyboardModifiers keys)
{
    // Control is tested before Alt, so holding both copies the vector picture, not the data.
    if (keys & Qt::ControlModifier) CopyImageToClipboard();
    else if (keys & Qt::AltModifier) CopyDataToClipboard();
    else CopyBitmapToClipboard();
}

QImage CGraph::GrabImage() { return GrabWindowWithBorder(this); }

bool CGraph::CopyBitmapToClipboard()
{
    QApplication::clipboard()->setImage(GrabImage());
    return true;
}

bool CGraph::CopyImageToClipboard() { return CopyImageWithTitle(QString()); }

// An empty name selects the clipboard; any other name is taken as the path of the file to write.
bool CGraph::CopyImageWithTitle(const QString& name)
{
    const auto draw = [this](QPainter& dc) { DrawGraph(dc); };
    if (name.isEmpty()) return CopyPictureToClipboard(this, draw);
    return WritePictureFile(this, draw, name);
}

bool CGraph::SaveImage()
{
    const auto path = Host().ChooseSaveFile(PictureFileSpec());
    // An empty path must stop here, because CopyImageWithTitle would take it as a request for the
    // clipboard and no file would be written.
    if (!path || path->empty()) return false;
    return CopyImageWithTitle(QString::fromStdString(*path));
}

bool CGraph::SaveImageAsPng() { return SaveWindowPng(GrabImage()); }
