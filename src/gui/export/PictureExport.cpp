/*
 * Turns a paint function into a picture in a file, in memory or on the clipboard. PaintInto runs
 * the function on whichever device the format needs and turns painting failures into
 * CPictureExportError. EPS, HPGL and EMF devices take the path themselves, while SVG and PNG are
 * first built as bytes and then go through WriteFileBytes. Callers must be ready for the
 * exception, since a false result from SaveImageAsPng means only that no file was chosen.
 */
#include "export/PictureExport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include "export/VectorPaintDevice.h"
#include "platform/AtomicFile.h"
#include "platform/Host.h"

const char* const kMimeEmf = "image/x-emf";
const char* const kMimeEmfAlt = "image/emf";
const char* const kMimeSvg = "image/svg+xml";

namespace {

// For a vector device the same object is passed twice: as the surface to paint on and as the
// source of the error text.
void PaintInto(QPaintDevice& device, const PaintFunction& paint, CVectorPaintDevice* vector = nullptr)
{
    QPainter p;
    if (!p.begin(&device)) {
        const QString why = vector ? vector->Error() : QString();
        throw CPictureExportError(why.isEmpty() ? "The picture could not be started." : why.toStdString());
    }
    paint(p);
    // Ended explicitly before the check, because a vector engine may complete its output, and
    // fail, only when the painter ends.
    p.end();
    if (vector && !vector->Error().isEmpty()) throw CPictureExportError(vector->Error().toStdString());
}

QByteArray SvgBytes(QSize size, const PaintFunction& paint, int dpi, const QString& title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // The view box equals the size, so one unit of the drawing is one unit of the picture.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(dpi);
    svg.setTitle(title);
    svg.setDescription(QStringLiteral("Skelmora"));
    PaintInto(svg, paint);
    // Complete by now, since PaintInto has ended the painter.
    return buffer.data();
}

QByteArray PngBytes(QSize size, const PaintFunction& paint)
{
    const QImage img = RenderPictureImage(size, paint);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG")) throw CPictureExportError("The picture could not be encoded as PNG.");
    return buffer.data();
}

QByteArray EmfBytes(QSize size, const PaintFunction& paint, int dpi)
{
    // The empty path keeps the metafile in memory, from where Bytes fetches it.
    CEmfPaintDevice emf(QString(), size, dpi);
    PaintInto(emf, paint, &emf);
    return emf.Bytes();
}

} // namespace

QImage RenderPictureImage(QSize size, const PaintFunction& paint)
{
    // An image with no width or height cannot be painted on, so 0 x 5 becomes 1 x 5.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the fill also gives the picture an opaque background.
    img.fill(Qt::white);
    PaintInto(img, paint);
    return img;
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    try {
        CAtomicFile file(path.toStdString());
        file.Write(bytes.constData(), std::size_t(bytes.size()));
        file.Commit();
    } catch (const std::exception& e) {
        // Callers thus meet one exception type for painting, encoding and writing.
        throw CPictureExportError(e.what());
    }
}

void WritePictureFile(EPictureFormat format, const QString& path, QSize size, const PaintFunction& paint, int dpi,
                      const QString& title)
{
    switch (format) {
    case EPictureFormat::Eps: {
        CEpsPaintDevice eps(path, size, dpi, title);
        PaintInto(eps, paint, &eps);
        return;
    }
    case EPictureFormat::Hpgl: {
        CHpglPaintDevice plt(path, size, dpi);
        PaintInto(plt, paint, &plt);
        return;
    }
    case EPictureFormat::Emf: {
        CEmfPaintDevice emf(path, size, dpi);
        PaintInto(emf, paint, &emf);
        return;
    }
    case EPictureFormat::Svg: WriteFileBytes(path, SvgBytes(size, paint, dpi, title)); return;
    case EPictureFormat::Png: WriteFileBytes(path, PngBytes(size, paint)); return;
    }
}

QByteArray RenderPictureBytes(EPictureFormat format, QSize size, const PaintFunction& paint, int dpi)
{
    switch (format) {
    case EPictureFormat::Svg: return SvgBytes(size, paint, dpi, {});
    case EPictureFormat::Emf: return EmfBytes(size, paint, dpi);
    case EPictureFormat::Png: return PngBytes(size, paint);
    // EPS and HPGL end here, as their devices are used only with a path.
    default: throw CPictureExportError("This picture format is written to files only.");
    }
}

bool SaveImageAsPng(const QImage& image, const std::string& title)
{
    FileDialogSpec spec;
    spec.title = title;
    spec.filter = "image (*.png)|*.png||";
    spec.defaultExt = "png";
    spec.initialName = "image";
    const auto path = Host().ChooseSaveFile(spec);
    if (!path || path->empty()) return false;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw CPictureExportError("The picture could not be encoded as PNG.");
    WriteFileBytes(QString::fromStdString(*path), buffer.data());
    return true;
}

void CopyImageToClipboard(const QImage& image) { QApplication::clipboard()->setImage(image); }

// Offers one picture in several forms, so the receiving program can take the one it knows. The
// paint function runs three times, for EMF, SVG and the image, and must draw the same each time.
void CopyPictureToClipboard(QSize size, const PaintFunction& paint)
{
    auto* mime = new QMimeData;
    const QByteArray emf = RenderPictureBytes(EPictureFormat::Emf, size, paint);
    mime->setData(QString::fromLatin1(kMimeEmf), emf);
    // The same bytes go under both names, as programs differ in which one they look for.
    mime->setData(QString::fromLatin1(kMimeEmfAlt), emf);
    mime->setData(QString::fromLatin1(kMimeSvg), RenderPictureBytes(EPictureFormat::Svg, size, paint));
    mime->setImageData(RenderPictureImage(size, paint));
    // The clipboard takes ownership of mime, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

void CopyTextToClipboard(const QString& text) { QApplication::clipboard()->setText(text); }
