#include "graphs/LineRaster.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// Directions of the last segment, and which end of a segment gets half a pixel more.
enum : int { kRasterDown = 1, kRasterUp = 2, kRasterRight = 4, kRasterLeft = 8, kRasterVert = 3, kRasterHorz = 12 };
enum : int { kRasterCapBegin = 1, kRasterCapEnd = 2 };
// The direction a fresh line starts from.
constexpr int kRasterStartDir = 0;

int RasterSwapCaps(int caps)
{
    return ((caps & kRasterCapBegin) << 1) | ((caps & kRasterCapEnd) >> 1);
}

// 16.16 quotient of two 26.6 differences, truncated.
int RasterFixedDiv(int a, int b)
{
    return int((std::int64_t(a) * 65536) / b);
}

int RasterFixed(double v)
{
    return int(v * 64.0);
}

bool g_bLineRasterOn = true;

}   // namespace

CLineRaster::CLineRaster(QPainter& dc, const QRect& clip) : m_dc(dc)
{
    QPaintEngine* engine = dc.paintEngine();
    if (!g_bLineRasterOn || !dc.isActive() || !engine || engine->type() != QPaintEngine::Raster ||
        !engine->paintDevice())
        return;
    if (dc.testRenderHint(QPainter::Antialiasing) || dc.compositionMode() != QPainter::CompositionMode_SourceOver ||
        dc.opacity() != 1.0)
        return;
    const QTransform t = dc.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy())) return;
    m_nDx = int(t.dx());
    m_nDy = int(t.dy());
    const QPaintDevice* device = engine->paintDevice();
    const QRect deviceRect(0, 0, device->width(), device->height());
    m_Clip = clip.translated(m_nDx, m_nDy) & deviceRect;
    if (m_Clip.isEmpty()) return;
    m_Origin = m_Clip.topLeft() - QPoint(m_nDx, m_nDy);
    m_XMin = deviceRect.left() - 1;
    m_XMax = deviceRect.right() + 2;
    m_YMin = deviceRect.top() - 1;
    m_YMax = deviceRect.bottom() + 2;
    m_nXMin = int(m_XMin);
    m_nXMax = int(m_XMax);
    m_nYMin = int(m_YMin);
    m_nYMax = int(m_YMax);
    m_Image = QImage(m_Clip.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_Image.isNull()) return;
    m_Image.fill(0u);
    m_pBits = reinterpret_cast<QRgb*>(m_Image.bits());
    m_nStride = int(m_Image.bytesPerLine() / 4);
    m_bActive = true;
}

void CLineRaster::SetEnabled(bool on)
{
    g_bLineRasterOn = on;
}

bool CLineRaster::PenFits(const QPen& pen)
{
    return pen.style() == Qt::SolidLine && pen.widthF() <= 1.0 && pen.brush().style() == Qt::SolidPattern &&
           pen.color().alpha() == 255 && pen.capStyle() != Qt::FlatCap;
}

void CLineRaster::Flush()
{
    if (!m_bActive || !m_bDirty) return;
    m_dc.drawImage(m_Origin, m_Image);
    m_Image.fill(0u);
    m_bDirty = false;
}

void CLineRaster::Reset()
{
    m_Last = SPixel{INT_MIN, INT_MIN};
    m_nLastDir = kRasterStartDir;
    m_bLastAligned = false;
}

// Cuts the segment where it leaves the device (by a pixel's margin), in floating point as the
// painter does; true when nothing is left.
bool CLineRaster::ClipLine(double& x1, double& y1, double& x2, double& y2)
{
    if (x1 < m_XMin) {
        if (x2 <= m_XMin) return m_Last.x = INT_MIN, true;
        y1 += (y2 - y1) / (x2 - x1) * (m_XMin - x1);
        x1 = m_XMin;
    } else if (x1 > m_XMax) {
        if (x2 >= m_XMax) return m_Last.x = INT_MIN, true;
        y1 += (y2 - y1) / (x2 - x1) * (m_XMax - x1);
        x1 = m_XMax;
    }
    if (x2 < m_XMin) {
        m_Last.x = INT_MIN;
        y2 += (y2 - y1) / (x2 - x1) * (m_XMin - x2);
        x2 = m_XMin;
    } else if (x2 > m_XMax) {
        m_Last.x = INT_MIN;
        y2 += (y2 - y1) / (x2 - x1) * (m_XMax - x2);
        x2 = m_XMax;
    }
    if (y1 < m_YMin) {
        if (y2 <= m_YMin) return m_Last.x = INT_MIN, true;
        x1 += (x2 - x1) / (y2 - y1) * (m_YMin - y1);
        y1 = m_YMin;
    } else if (y1 > m_YMax) {
        if (y2 >= m_YMax) return m_Last.x = INT_MIN, true;
        x1 += (x2 - x1) / (y2 - y1) * (m_YMax - y1);
        y1 = m_YMax;
    }
    if (y2 < m_YMin) {
        m_Last.x = INT_MIN;
        x2 += (x2 - x1) / (y2 - y1) * (m_YMin - y2);
        y2 = m_YMin;
    } else if (y2 > m_YMax) {
        m_Last.x = INT_MIN;
        x2 += (x2 - x1) / (y2 - y1) * (m_YMax - y2);
        y2 = m_YMax;
    }
    return false;
}

// The pixels (a, b >> 16), (a + 1, (b + inc) >> 16) .. up to major as - 1 (major and minor swapped
// for a vertical run). The minor coordinate moves one way, so the run's part inside the raster is
// one stretch: it is cut once, and stepped without a test per pixel.
template <bool Vertical>
void CLineRaster::PlotRun(int a, int as, int b, int inc)
{
    const int majorLo = Vertical ? m_Clip.top() : m_Clip.left(), majorHi = Vertical ? m_Clip.bottom() : m_Clip.right();
    const int minorLo = Vertical ? m_Clip.left() : m_Clip.top(), minorHi = Vertical ? m_Clip.right() : m_Clip.bottom();
    if (a < majorLo) {
        b += (majorLo - a) * inc;
        a = majorLo;
    }
    as = std::min(as, majorHi + 1);
    if (a >= as) return;
    const int firstMinor = b >> 16, lastMinor = (b + (as - 1 - a) * inc) >> 16;
    if (std::min(firstMinor, lastMinor) < minorLo || std::max(firstMinor, lastMinor) > minorHi) {
        // Part of the run lies beside the raster: only the pixels inside it.
        for (; a < as; ++a, b += inc) {
            const int minor = b >> 16;
            if (minor >= minorLo && minor <= minorHi)
                m_pBits[Vertical ? (a - majorLo) * m_nStride + (minor - minorLo)
                                 : (minor - minorLo) * m_nStride + (a - majorLo)] = m_Colour;
        }
        m_bDirty = true;
        return;
    }
    const QRgb colour = m_Colour;
    const int n = as - a;
    if (Vertical) {
        QRgb* row = m_pBits + std::ptrdiff_t(a - majorLo) * m_nStride - minorLo;
        const std::ptrdiff_t stride = m_nStride;
        for (int k = 0; k < n; ++k, row += stride, b += inc) row[b >> 16] = colour;
    } else {
        QRgb* column = m_pBits + (a - majorLo) - std::ptrdiff_t(minorLo) * m_nStride;
        const std::ptrdiff_t stride = m_nStride;
        for (int k = 0; k < n; ++k, b += inc) column[k + (b >> 16) * stride] = colour;
    }
    m_bDirty = true;
}

bool CLineRaster::Stroke(double rx1, double ry1, double rx2, double ry2, int caps)
{
    const bool moved = std::fabs(rx2 - rx1) + std::fabs(ry2 - ry1) >= 1.0;
    if (ClipLine(rx1, ry1, rx2, ry2)) return true;
    return StrokeFixed(RasterFixed(rx1), RasterFixed(ry1), RasterFixed(rx2), RasterFixed(ry2), caps, moved);
}

bool CLineRaster::StrokeFixed(int x1, int y1, int x2, int y2, int caps, bool drew)
{
    // Steps along the major axis (a) one pixel at a time; the minor axis (b) in 16.16.
    const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
    if (!vertical && x1 == x2) return true;
    int a1 = vertical ? y1 : x1, a2 = vertical ? y2 : x2, b1 = vertical ? x1 : y1, b2 = vertical ? x2 : y2;
    int dir = vertical ? kRasterDown : kRasterRight;
    const int mask = vertical ? kRasterVert : kRasterHorz;
    const bool swapped = a1 > a2;
    if (swapped) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        caps = RasterSwapCaps(caps);
        dir = vertical ? kRasterUp : kRasterLeft;
    }
    const int inc = RasterFixedDiv(b2 - b1, a2 - a1);
    int b = b1 * 1024;
    if ((m_nLastDir ^ mask) == dir) caps |= swapped ? kRasterCapEnd : kRasterCapBegin;   // turning back
    if (caps & kRasterCapBegin) {
        a1 -= 32;
        b -= inc >> 1;
    }
    if (caps & kRasterCapEnd) a2 += 32;
    int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    // A begin cap that rounded past the last segment's pixel starts back on it.
    if ((caps & kRasterCapBegin) && (vertical ? m_Last.y : m_Last.x) == a + 1) ++a;
    SPixel last = m_Last;
    if (a != as) {
        b += ((a * 64 + (inc > 0 ? 32 : 0) - a1) * inc) >> 6;
        const auto pixel = [vertical](int major, int minor) {
            return vertical ? SPixel{minor, major} : SPixel{major, minor};
        };
        SPixel first = pixel(a, b >> 16);
        last = pixel(as - 1, (b + (as - a - 1) * inc) >> 16);
        if (swapped) std::swap(first, last);
        const bool aligned = std::abs(inc) < (1 << 14);
        if (m_Last.x > INT_MIN) {
            if (first == m_Last) {   // the joint is drawn once
                if (swapped)
                    --as;
                else {
                    ++a;
                    b += inc;
                }
            } else if (m_nLastDir != dir &&
                       ((aligned && m_bLastAligned && m_Last.x != first.x && m_Last.y != first.y) ||
                        std::abs(m_Last.x - first.x) > 1 || std::abs(m_Last.y - first.y) > 1)) {
                if (swapped)
                    ++as;   // the corner pixel a turn would miss
                else {
                    --a;
                    b -= inc;
                }
            } else if (m_nLastDir == dir && std::abs(m_Last.x - first.x) <= 1 && std::abs(m_Last.y - first.y) > 1) {
                b += inc >> 1;   // a jump across a cut: the line re-centred on its pixels
                const int minor = swapped ? b >> 16 : (b + (as - a - 1) * inc) >> 16;
                (vertical ? last.x : last.y) = minor;
            }
        }
        m_nLastDir = dir;
        m_bLastAligned = aligned;
        // At least one pixel, also where the joint or a turn left none.
        if (vertical)
            PlotRun<true>(a, std::max(as, a + 1), b, inc);
        else
            PlotRun<false>(a, std::max(as, a + 1), b, inc);
        drew = true;
    }
    m_Last = last;
    return drew;
}

// A closed polyline starts as if its last segment had just been drawn: that segment's last pixel
// and direction.
void CLineRaster::EndOfClosingSegment(double x1, double y1, double x2, double y2)
{
    m_Last = SPixel{INT_MIN, INT_MIN};
    if (ClipLine(x1, y1, x2, y2)) return;
    int fx1 = RasterFixed(x1), fy1 = RasterFixed(y1), fx2 = RasterFixed(x2), fy2 = RasterFixed(y2);
    const bool vertical = std::abs(fx2 - fx1) < std::abs(fy2 - fy1);
    if (!vertical && fx1 == fx2) return;
    int a1 = vertical ? fy1 : fx1, a2 = vertical ? fy2 : fx2, b1 = vertical ? fx1 : fy1, b2 = vertical ? fx2 : fy2;
    const bool swapped = a1 > a2;
    if (swapped) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int inc = RasterFixedDiv(b2 - b1, a2 - a1);
    int b = b1 * 1024;
    const int a = (a1 + 32) >> 6, as = (a2 + 32) >> 6;
    if (a == as) return;
    b += ((a * 64 + (inc > 0 ? 32 : 0) - a1) * inc) >> 6;
    const int major = swapped ? a : as - 1;
    const int minor = swapped ? b >> 16 : (b + (as - a - 1) * inc) >> 16;
    m_Last = vertical ? SPixel{minor, major} : SPixel{major, minor};
    m_nLastDir = vertical ? (swapped ? kRasterUp : kRasterDown) : (swapped ? kRasterLeft : kRasterRight);
    m_bLastAligned = std::abs(inc) < (1 << 14);
}

void CLineRaster::Polyline(const QPoint* points, int count)
{
    if (!m_bActive || count < 2) return;
    Reset();
    const bool closed = points[0] == points[count - 1];
    int caps = closed ? 0 : kRasterCapBegin;
    if (closed)
        EndOfClosingSegment(points[count - 2].x() + m_nDx, points[count - 2].y() + m_nDy, points[0].x() + m_nDx,
                            points[0].y() + m_nDy);
    // Ends inside the device's margin go straight to the fixed-point stepping (cutting would
    // change nothing); the others are cut first.
    const auto inside = [this](int x, int y) { return x >= m_nXMin && x <= m_nXMax && y >= m_nYMin && y <= m_nYMax; };
    int px = points[0].x() + m_nDx, py = points[0].y() + m_nDy;
    bool pin = inside(px, py);
    for (int i = 1; i < count; ++i) {
        const int qx = points[i].x() + m_nDx, qy = points[i].y() + m_nDy;
        const bool qin = inside(qx, qy);
        if (!closed && i == count - 1) caps |= kRasterCapEnd;
        const bool drew = pin && qin ? StrokeFixed(px * 64, py * 64, qx * 64, qy * 64, caps, qx != px || qy != py)
                                     : Stroke(px, py, qx, qy, caps);
        // A segment that drew nothing leaves the next one starting where it started.
        if (drew || i == 1 || i == count - 1) {
            px = qx;
            py = qy;
            pin = qin;
        }
        caps = 0;
    }
}

void CLineRaster::Line(const QPointF& a, const QPointF& b)
{
    if (!m_bActive) return;
    if (a == b) {
        Plot(int(std::lround(a.x())) + m_nDx, int(std::lround(a.y())) + m_nDy);
        return;
    }
    Reset();
    m_Last.x = INT_MIN;
    Stroke(a.x() + m_nDx, a.y() + m_nDy, b.x() + m_nDx, b.y() + m_nDy, kRasterCapBegin | kRasterCapEnd);
}
