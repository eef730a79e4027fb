/*
 * Turns a graph window into pixels or a recorded vector picture, and hands pictures and texts to
 * the clipboard or a file. For vector output the caller's draw function is wrapped in one that
 * paints the white ground first, and goes with the window's size to the global export functions of
 * the same names. Picture export errors end here as a false result; PNG and text failures are also
 * shown in a message box.
 */
#include "graphs/GraphExportFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QWidget>

#include "app/FileUtils.h"
#include "app/StdioFile.h"
#include "export/PictureExport.h"
#include "graphs/ExternalXYData.h"
#include "kit/MessageBox.h"

namespace {

// The recorded picture: white ground, then the graph's drawing in client coordinates.
PaintFunction GraphPictureOnWhite(QWidget* window, const GraphPictureDraw& draw)
{
    // draw is held by reference, so the returned function must not be used after the caller's draw
    // is gone.
    return [window, &draw](QPainter& dc) {
        dc.fillRect(QRect(QPoint(0, 0), window->size()), Qt::white);
        draw(dc);
    };
}

} // namespace

QImage GrabWindowWithBorder(QWidget* window)
{
    if (QWidget* parent = window->parentWidget()) {
        // geometry() is in the parent's coordinates, so growing it by one pixel takes in what the
        // parent shows around the child.
        const QRect r = window->geometry().adjusted(-1, -1, 1, 1);
        return parent->grab(r).toImage();
    }
    // Two more pixels each way leave room for the frame: a 200 by 100 window gives a 202 by 102
    // image with the window drawn at (1, 1).
    QImage image(window->width() + 2, window->height() + 2, QImage::Format_RGB32);
    image.fill(QColor(160, 160, 160));
    QPainter dc(&image);
    dc.drawImage(1, 1, window->grab().toImage());
    return image;
}

bool CopyPictureToClipboard(QWidget* window, const GraphPictureDraw& draw)
{
    try {
        ::CopyPictureToClipboard(window->size(), GraphPictureOnWhite(window, draw));
        return true;
    } catch (const CPictureExportError&) {
        return false;
    }
}

bool WritePictureFile(QWidget* window, const GraphPictureDraw& draw, const QString& path)
{
    // The suffix is compared without regard to case, so "a.SVG" becomes SVG; any other suffix, or
    // none, gives an enhanced metafile.
    const EPictureFormat format =
        QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0 ? EPictureFormat::Svg : EPictureFormat::Emf;
    try {
        ::WritePictureFile(format, path, window->size(), GraphPictureOnWhite(window, draw), window->logicalDpiX(),
                           QStringLiteral("Skelmora graph"));
        return true;
    } catch (const CPictureExportError&) {
        return false;   // not reported: the save commands ignore the result
    }
}

FileDialogSpec PictureFileSpec()
{
    FileDialogSpec spec;
    spec.title = "Save graph image";
    spec.filter = "enhanced metafile (*.emf)|*.emf||";
    spec.defaultExt = "emf";
    spec.initialName = "Image";
    return spec;
}

bool SaveWindowPng(const QImage& image)
{
    try {
        return SaveImageAsPng(image, "Save graph image");
    } catch (const CPictureExportError& e) {
        Host().MessageBox(e.what(), MB_ICONSTOP);
        return false;
    }
}

bool CopyGraphText(const std::string& text)
{
    QApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
}

bool SaveGraphText(const std::string& title, const std::string& text)
{
    CStdioFile file;
    if (!OpenTextFileForWrite(file, title, std::string())) return false;
    try {
        // Close is inside the try as well, so an exception while finishing the file also leads to
        // Abort and the message.
        file.WriteString(text);
        file.Close();
    } catch (const std::exception& e) {
        file.Abort();
        Host().MessageBox(e.what(), MB_ICONSTOP);
        return false;
    }
    return true;
}

bool LoadDroppedDataFile(const QString& path, const std::function<bool(const QString&)>& load)
{
    // The type is checked first, so load is not called for a refused file.
    if (!IsDroppableDataFile(path.toStdString())) {
        AfxMessageBox(QString::fromLatin1(kXYDropTypeRefused), MB_ICONEXCLAMATION);
        return false;
    }
    if (!load(path)) {
        AfxMessageBox(QString::fromLatin1(kXYDropOpenFailed), MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
