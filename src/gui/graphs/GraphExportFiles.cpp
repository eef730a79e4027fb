#include "graphs/GraphExportFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

#include "app/FileUtils.h"
#include "app/StdioFile.h"
#include "platform/AtomicFile.h"

namespace {

QByteArray RecordSvg(QWidget* window, const GraphPictureDraw& draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buffer);
    gen.setSize(window->size());
    gen.setViewBox(QRect(QPoint(0, 0), window->size()));
    gen.setResolution(window->logicalDpiX());
    gen.setTitle(QStringLiteral("Skelmora graph"));
    gen.setDescription(QStringLiteral("Skelmora Copy"));
    {
        QPainter dc(&gen);
        dc.fillRect(QRect(QPoint(0, 0), window->size()), Qt::white);
        draw(dc);
    }
    return buffer.data();
}

QImage RenderPicture(QWidget* window, const GraphPictureDraw& draw)
{
    QImage image(window->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    draw(dc);
    return image;
}

bool WriteBytesAtomically(const QString& path, const QByteArray& bytes)
{
    try {
        CAtomicFile f(path.toStdString());
        f.Write(bytes.constData(), std::size_t(bytes.size()));
        f.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QImage GrabWindowWithBorder(QWidget* window)
{
    if (QWidget* parent = window->parentWidget()) {
        const QRect r = window->geometry().adjusted(-1, -1, 1, 1);
        return parent->grab(r).toImage();
    }
    QImage image(window->width() + 2, window->height() + 2, QImage::Format_RGB32);
    image.fill(QColor(160, 160, 160));
    QPainter dc(&image);
    dc.drawImage(1, 1, window->grab().toImage());
    return image;
}

bool CopyPictureToClipboard(QWidget* window, const GraphPictureDraw& draw)
{
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), RecordSvg(window, draw));
    mime->setImageData(RenderPicture(window, draw));
    QApplication::clipboard()->setMimeData(mime);
    return true;
}

bool WritePictureFile(QWidget* window, const GraphPictureDraw& draw, const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("svg")) return WriteBytesAtomically(path, RecordSvg(window, draw));
    return false;
}

FileDialogSpec PictureFileSpec()
{
    FileDialogSpec spec;
    spec.title = "Save graph image";
    spec.filter = "scalable vector graphics (*.svg)|*.svg||";
    spec.defaultExt = "svg";
    spec.initialName = "Image";
    return spec;
}

bool SaveWindowPng(const QImage& image)
{
    FileDialogSpec spec;
    spec.title = "Save graph image";
    spec.filter = "image (*.png)|*.png||";
    spec.defaultExt = "png";
    spec.initialName = "image";
    const auto path = Host().ChooseSaveFile(spec);
    if (!path || path->empty()) return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    return WriteBytesAtomically(QString::fromStdString(*path), bytes);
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
        file.WriteString(text);
        file.Close();
    } catch (const std::exception& e) {
        file.Abort();
        Host().MessageBox(e.what(), MB_ICONSTOP);
        return false;
    }
    return true;
}
