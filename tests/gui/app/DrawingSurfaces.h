#pragma once
// The program's own drawing surfaces in a window (graphs, previews, charts, scopes): widgets of its
// own classes that hold no other widget; and whether an image of one shows anything.
#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QSet>
#include <QWidget>

inline bool IsDrawingSurface(const QWidget* w)
{
    return !QByteArray(w->metaObject()->className()).startsWith('Q') && w->findChildren<QWidget*>().isEmpty() &&
           w->width() > 40 && w->height() > 40 && !qobject_cast<const QLineEdit*>(w) &&
           !qobject_cast<const QAbstractButton*>(w);
}

// How many colours the image has, up to three: one when nothing is drawn on the background. Every
// pixel counts: a trace can be a flat line one pixel high.
inline int ColoursDrawn(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 3; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width() && colours.size() < 3; ++x) colours.insert(row[x]);
    }
    return int(colours.size());
}
