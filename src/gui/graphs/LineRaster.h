#pragma once
// CLineRaster: thin solid lines of a dense plot, drawn into a raster of the plot's pixels and put on
// the painter in one call. Each pixel keeps the colour of the last line that crossed it, so the
// cost is the pixels the lines cover, whatever the number of points.
//
// The lines are stepped exactly as the raster painter steps a one-pixel pen without antialiasing
// (26.6 fixed-point ends, half-pixel caps at the ends of a polyline, no pixel drawn twice where two
// segments meet, the missing corner pixel added where the direction turns), so the picture is the
// one the painter would draw line by line. Active() is false where that cannot hold (a vector
// export, a scaled or antialiased painter); callers then draw through the painter.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <climits>

class QPainter;
class QPen;

class CLineRaster {
public:
    // clip: the painter's clip rectangle for the lines, in the painter's coordinates.
    CLineRaster(QPainter& dc, const QRect& clip);
    ~CLineRaster() { Flush(); }
    CLineRaster(const CLineRaster&) = delete;
    CLineRaster& operator=(const CLineRaster&) = delete;

    bool Active() const { return m_bActive; }
    // Whether lines of this pen can go to the raster: solid, at most one pixel wide, opaque colour.
    static bool PenFits(const QPen& pen);
    // Off: every raster stays inactive and lines go through the painter (a test or benchmark
    // compares the two drawings).
    static void SetEnabled(bool on);

    void SetColour(QRgb rgb) { m_Colour = 0xFF000000u | rgb; }
    // As QPainter::drawPolyline, drawLine and drawPoint with the colour set, in painter coordinates.
    void Polyline(const QPoint* points, int count);
    void Line(const QPointF& a, const QPointF& b);
    void Point(int x, int y) { Plot(x + m_nDx, y + m_nDy); }
    // Puts what was drawn so far on the painter (under its current clip) and clears the raster.
    void Flush();

private:
    struct SPixel {
        int x = -1, y = -1;
        bool operator==(const SPixel&) const = default;
    };
    void Plot(int x, int y)
    {
        if (x < m_Clip.left() || x > m_Clip.right() || y < m_Clip.top() || y > m_Clip.bottom()) return;
        m_pBits[(y - m_Clip.top()) * m_nStride + (x - m_Clip.left())] = m_Colour;
        m_bDirty = true;
    }
    bool ClipLine(double& x1, double& y1, double& x2, double& y2);
    // One segment in device pixels; true when the next segment starts from its end.
    bool Stroke(double x1, double y1, double x2, double y2, int caps);
    // The same with ends in 26.6 fixed point inside the device's margin; drew: the ends are a pixel
    // or more apart.
    bool StrokeFixed(int x1, int y1, int x2, int y2, int caps, bool drew);
    template <bool Vertical>
    void PlotRun(int a, int as, int b, int inc);
    void EndOfClosingSegment(double x1, double y1, double x2, double y2);
    void Reset();

    QPainter& m_dc;
    bool m_bActive = false;
    bool m_bDirty = false;
    int m_nDx = 0, m_nDy = 0;                                // painter to device
    QRect m_Clip;                                            // device pixels the raster covers
    QPoint m_Origin;                                         // the raster's top left in painter coordinates
    double m_XMin = 0, m_XMax = 0, m_YMin = 0, m_YMax = 0;   // where segments are cut, device pixels
    int m_nXMin = 0, m_nXMax = 0, m_nYMin = 0, m_nYMax = 0;
    QImage m_Image;
    QRgb* m_pBits = nullptr;
    int m_nStride = 0;
    QRgb m_Colour = 0xFF000000u;
    // The stepping state carried from segment to segment within one polyline.
    SPixel m_Last;
    int m_nLastDir = 0;
    bool m_bLastAligned = false;
};
