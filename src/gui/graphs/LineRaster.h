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
//
// Lines are kept until Flush. Many of them are shared among a few threads: each steps a run of
// whole polylines (each starts afresh, as with the painter) into its own block of pixels, and the
// blocks are laid over one another in drawing order, later lines on top, as one painter would.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <climits>
#include <cstddef>
#include <memory>
#include <vector>

class QPainter;
class QPen;

// The stepping of lines into one block of pixels, in device coordinates.
class CLineStepper {
public:
    // The pixels stepped into: the device pixels of m_Clip, m_nStride apart per row.
    QRgb* m_pBits = nullptr;
    int m_nStride = 0;
    QRect m_Clip;
    double m_XMin = 0, m_XMax = 0, m_YMin = 0, m_YMax = 0;   // where segments are cut, device pixels
    int m_nXMin = 0, m_nXMax = 0, m_nYMin = 0, m_nYMax = 0;
    QRgb m_Colour = 0xFF000000u;

    // As QPainter::drawPolyline (count >= 2), drawLine and drawPoint.
    void Polyline(const QPoint* points, int count);
    void Line(double ax, double ay, double bx, double by);
    void Plot(int x, int y)
    {
        if (x < m_Clip.left() || x > m_Clip.right() || y < m_Clip.top() || y > m_Clip.bottom()) return;
        m_pBits[(y - m_Clip.top()) * m_nStride + (x - m_Clip.left())] = m_Colour;
    }

private:
    struct SPixel {
        int x = -1, y = -1;
        bool operator==(const SPixel&) const = default;
    };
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

    // The stepping state carried from segment to segment within one polyline.
    SPixel m_Last;
    int m_nLastDir = 0;
    bool m_bLastAligned = false;
};

class CLineRaster {
public:
    // clip: the painter's clip rectangle for the lines, in the painter's coordinates.
    CLineRaster(QPainter& dc, const QRect& clip);
    ~CLineRaster();
    CLineRaster(const CLineRaster&) = delete;
    CLineRaster& operator=(const CLineRaster&) = delete;

    bool Active() const { return m_bActive; }
    // Whether lines drawn on dc can go to a raster: raster painting, no antialiasing, plain
    // source-over at full opacity, whole-pixel offsets and no scaling; the raster is switched on.
    static bool PainterFits(const QPainter& dc);
    // Whether lines of this pen can go to the raster: solid, at most one pixel wide, opaque colour.
    static bool PenFits(const QPen& pen);
    // Off: every raster stays inactive and lines go through the painter (a test or benchmark
    // compares the two drawings).
    static void SetEnabled(bool on);

    void SetColour(QRgb rgb) { m_Colour = 0xFF000000u | rgb; }
    // As QPainter::drawPolyline, drawLine and drawPoint with the colour set, in painter coordinates.
    void Polyline(const QPoint* points, int count);
    void Line(const QPointF& a, const QPointF& b);
    void Point(int x, int y);
    // Puts what was drawn so far on the painter (under its current clip) and clears the raster.
    void Flush();

    // Kept lines and the block of pixels a helper thread steps them into.
    struct SBatch;

private:
    // A kept polyline (count >= 2 points from its batch's points[first]), point (count 1) or line
    // (count 0, its ends ends[first] and ends[first + 1]), in device coordinates.
    struct SKeptLine {
        QRgb colour;
        int first, count;
    };
    SBatch& Batch();
    static void GiveBack(std::unique_ptr<SBatch> batch);
    static void DrawKept(const SBatch& batch, CLineStepper& stepper);
    void Dispatch();
    void LayOverOldest();
    // Steps every kept line into the image.
    void Render();

    QPainter& m_dc;
    bool m_bActive = false;
    bool m_bDirty = false;
    int m_nDx = 0, m_nDy = 0;   // painter to device
    QPoint m_Origin;            // the raster's top left in painter coordinates
    CLineStepper m_Stepper;     // into m_Image
    std::size_t m_nPixels = 0;
    std::vector<QRgb> m_Buffer;   // m_Image's pixels
    QImage m_Image;
    QRgb m_Colour = 0xFF000000u;
    std::unique_ptr<SBatch> m_pBatch;                 // lines kept on this thread
    std::vector<std::unique_ptr<SBatch>> m_Running;   // with helpers, oldest first
};
