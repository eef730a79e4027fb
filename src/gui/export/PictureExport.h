#pragma once
// Pictures drawn with a QPainter into files and the clipboard, in every format the exports offer:
// the same paint routine draws the screen, a PNG, an SVG, an EPS, an HP-GL plot and an enhanced
// metafile.
//
//     WritePictureFile(EPictureFormat::Svg, "fig.svg", QSize(800, 400),
//                      [&](QPainter& p) { renderer.Draw(p); });
//
// Files are written completely or not at all; failures throw CPictureExportError with a text for
// the user.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

class QPainter;

enum class EPictureFormat { Png, Svg, Eps, Hpgl, Emf };
using PaintFunction = std::function<void(QPainter&)>;

class CPictureExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Draws paint into a file of size device units (pixels at dpi dots per inch).
void WritePictureFile(EPictureFormat format, const QString& path, QSize size, const PaintFunction& paint, int dpi = 96,
                      const QString& title = {});
// The picture as bytes: PNG, SVG or EMF (the formats the clipboard carries).
QByteArray RenderPictureBytes(EPictureFormat format, QSize size, const PaintFunction& paint, int dpi = 96);
// The picture as pixels on a white ground.
QImage RenderPictureImage(QSize size, const PaintFunction& paint);
// Writes bytes to path completely or not at all (CAtomicFile).
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// The save dialog of the picture commands: "image (*.png)|*.png||", default name "image", then the
// image written as a PNG file. False when the user cancelled.
bool SaveImageAsPng(const QImage& image, const std::string& title);

// The clipboard. Copy as bitmap: the pixels. Copy as metafile: the drawing as an enhanced
// metafile ("image/x-emf" and "image/emf"), as SVG ("image/svg+xml") and as pixels, so that both
// Windows-minded and other programs paste a picture. Text: plain Unicode text.
extern const char* const kMimeEmf;
extern const char* const kMimeEmfAlt;
extern const char* const kMimeSvg;
void CopyImageToClipboard(const QImage& image);
void CopyPictureToClipboard(QSize size, const PaintFunction& paint);
void CopyTextToClipboard(const QString& text);
