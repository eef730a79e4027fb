#pragma once
// The picture and text outputs shared by the graph windows: the window's pixels with a one-pixel
// border (the bitmap copy and PNG), the recorded vector picture (clipboard and files), and the data
// texts on the clipboard or in a file. Files are written completely or not at all. Also the loading
// of a data file dropped on an outside-data window.
#include <QImage>
#include <QString>
#include <functional>
#include <string>

#include "platform/Host.h"

class QPainter;
class QWidget;

using GraphPictureDraw = std::function<void(QPainter&)>;

// The window's client area grown by one pixel on every side (the parent's pixels there when the
// window is a child, else a grey frame).
QImage GrabWindowWithBorder(QWidget* window);

// Records draw (in the window's client coordinates, on white) as a vector picture and puts it on
// the clipboard: an enhanced metafile, the same as SVG, and a bitmap rendering for programs that
// take no vector picture.
bool CopyPictureToClipboard(QWidget* window, const GraphPictureDraw& draw);
// Records draw into the file path as an enhanced metafile (as SVG when the name ends ".svg").
// False (and nothing written) when the file cannot be written.
bool WritePictureFile(QWidget* window, const GraphPictureDraw& draw, const QString& path);
// The save dialog of the vector pictures.
FileDialogSpec PictureFileSpec();

// Asks for a ".png" file ("Save graph image") and writes image into it.
bool SaveWindowPng(const QImage& image);

// The text on the clipboard; always true (the clipboard takes it in-process).
bool CopyGraphText(const std::string& text);
// Asks for a text file with the dialog title and writes text into it ("\r\n" line ends); false when
// cancelled or not written (the failure is shown).
bool SaveGraphText(const std::string& title, const std::string& text);

// A data file dropped on an outside-data window: only .txt or .csv in lower case, read by load; a
// refused type or a failed load says why. False when nothing was loaded.
bool LoadDroppedDataFile(const QString& path, const std::function<bool(const QString&)>& load);
