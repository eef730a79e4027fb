#pragma once
// The paint devices of the vector picture files: draw with a QPainter into an EPS, HP-GL or
// enhanced-metafile file of W x H device units at a resolution (dots per inch), as into a QImage of
// that size. Each device writes its file completely or not at all: the file appears when the
// painter ends; Error() then says what went wrong, if anything.
//
//     CEpsPaintDevice eps("fig.eps", QSize(800, 400), 96);
//     QPainter p(&eps);
//     view.Draw(p);
//     p.end();
//     if (!eps.Error().isEmpty()) ...
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

class CVectorPaintEngine;

class CVectorPaintDevice : public QPaintDevice {
public:
    ~CVectorPaintDevice() override;
    QPaintEngine* paintEngine() const override;
    // The first error of the last painting, or empty.
    QString Error() const;
    QSize Size() const { return m_Size; }
    int Dpi() const { return m_Dpi; }

protected:
    CVectorPaintDevice(QSize size, int dpi, std::unique_ptr<CVectorPaintEngine> engine);
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_Size;
    int m_Dpi;
    std::unique_ptr<CVectorPaintEngine> m_Engine;
};

// EPSF-3.0 (core's CEpsWriter): bounding box in whole points, standard fonts, showpage at the end.
class CEpsPaintDevice : public CVectorPaintDevice {
public:
    CEpsPaintDevice(const QString& path, QSize size, int dpi = 96, const QString& title = {});
};

// HP-GL (core's CHpglWriter): plotter units, the nearest of the standard pens for each colour.
class CHpglPaintDevice : public CVectorPaintDevice {
public:
    CHpglPaintDevice(const QString& path, QSize size, int dpi = 96);
};

// Enhanced metafile through libEMF, one logical unit per device unit (MM_TEXT), the description
// "Skelmora". With an empty path the metafile is kept in memory for Bytes() (the clipboard).
class CEmfPaintDevice : public CVectorPaintDevice {
public:
    CEmfPaintDevice(const QString& path, QSize size, int dpi = 96);
    // The metafile's bytes after the painter ended (in-memory devices only).
    QByteArray Bytes() const;
};
