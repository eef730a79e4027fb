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
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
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

// Kept lines go to a helper thread in batches of this many points, to at most this many helpers at
// a time; fewer points are stepped on the caller's thread at Flush.
constexpr std::size_t kRasterBatchPoints = 1u << 17;
constexpr unsigned kRasterMaxHelpers = 4;

// A batch's block is cleared and laid over the image pixel by pixel: on a large image a batch holds
// at least half as many points as the image has pixels, so that this stays a small part of the work.
std::size_t BatchPoints(std::size_t pixels)
{
    return std::max(kRasterBatchPoints, pixels / 2);
}

}   // namespace

// Kept lines, and the block of pixels a helper steps them into.
struct CLineRaster::SBatch {
    std::vector<SKeptLine> kept;
    std::vector<QPoint> points;
    std::vector<QPointF> ends;
    std::vector<QRgb> block;
    CLineStepper stepper;
    std::thread helper;
};

namespace {

// Blocks of pixels and batches kept for the next raster: fresh memory's pages cost more than
// filling what is kept.
std::mutex g_RasterKeptMutex;
std::vector<std::vector<QRgb>> g_RasterBlocks;
std::vector<std::unique_ptr<CLineRaster::SBatch>> g_RasterBatches;

// A block of size pixels, cleared unless the caller clears it (a helper thread, in parallel).
std::vector<QRgb> RasterTakeBlock(std::size_t size, bool clear = true)
{
    std::vector<QRgb> block;
    {
        const std::lock_guard<std::mutex> lock(g_RasterKeptMutex);
        if (!g_RasterBlocks.empty()) {
            block = std::move(g_RasterBlocks.back());
            g_RasterBlocks.pop_back();
        }
    }
    if (clear)
        block.assign(size, 0u);
    else
        block.resize(size);
    return block;
}

void RasterGiveBackBlock(std::vector<QRgb>&& block)
{
    if (block.empty()) return;
    const std::lock_guard<std::mutex> lock(g_RasterKeptMutex);
    if (g_RasterBlocks.size() < kRasterMaxHelpers + 2) g_RasterBlocks.push_back(std::move(block));
}

unsigned RasterHelpers()
{
    static const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, kRasterMaxHelpers + 1) - 1;
    return helpers;
}

}   // namespace

bool CLineRaster::PainterFits(const QPainter& dc)
{
    const QPaintEngine* engine = dc.paintEngine();
    if (!g_bLineRasterOn || !dc.isActive() || !engine || engine->type() != QPaintEngine::Raster ||
        !engine->paintDevice())
        return false;
    if (dc.testRenderHint(QPainter::Antialiasing) || dc.compositionMode() != QPainter::CompositionMode_SourceOver ||
        dc.opacity() != 1.0)
        return false;
    const QTransform t = dc.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
}

CLineRaster::CLineRaster(QPainter& dc, const QRect& clip) : m_dc(dc)
{
    if (!PainterFits(dc)) return;
    const QTransform t = dc.deviceTransform();
    m_nDx = int(t.dx());
    m_nDy = int(t.dy());
    const QPaintDevice* device = dc.paintEngine()->paintDevice();
    const QRect deviceRect(0, 0, device->width(), device->height());
    CLineStepper& s = m_Stepper;
    s.m_Clip = clip.translated(m_nDx, m_nDy) & deviceRect;
    if (s.m_Clip.isEmpty()) return;
    m_Origin = s.m_Clip.topLeft() - QPoint(m_nDx, m_nDy);
    s.m_XMin = deviceRect.left() - 1;
    s.m_XMax = deviceRect.right() + 2;
    s.m_YMin = deviceRect.top() - 1;
    s.m_YMax = deviceRect.bottom() + 2;
    s.m_nXMin = int(s.m_XMin);
    s.m_nXMax = int(s.m_XMax);
    s.m_nYMin = int(s.m_YMin);
    s.m_nYMax = int(s.m_YMax);
    m_nPixels = std::size_t(s.m_Clip.width()) * std::size_t(s.m_Clip.height());
    m_Buffer = RasterTakeBlock(m_nPixels);
    m_Image = QImage(reinterpret_cast<uchar*>(m_Buffer.data()), s.m_Clip.width(), s.m_Clip.height(),
                     qsizetype(s.m_Clip.width()) * 4, QImage::Format_ARGB32_Premultiplied);
    if (m_Image.isNull()) return;
    s.m_pBits = m_Buffer.data();
    s.m_nStride = s.m_Clip.width();
    m_Running.reserve(kRasterMaxHelpers);   // a running helper is never dropped for want of room
    m_bActive = true;
}

CLineRaster::~CLineRaster()
{
    Flush();
    m_Image = QImage();
    RasterGiveBackBlock(std::move(m_Buffer));
    GiveBack(std::move(m_pBatch));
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

CLineRaster::SBatch& CLineRaster::Batch()
{
    if (!m_pBatch) {
        const std::lock_guard<std::mutex> lock(g_RasterKeptMutex);
        if (!g_RasterBatches.empty()) {
            m_pBatch = std::move(g_RasterBatches.back());
            g_RasterBatches.pop_back();
        }
    }
    if (!m_pBatch) m_pBatch = std::make_unique<SBatch>();
    return *m_pBatch;
}

void CLineRaster::GiveBack(std::unique_ptr<SBatch> batch)
{
    if (!batch) return;
    RasterGiveBackBlock(std::move(batch->block));
    batch->kept.clear();
    batch->points.clear();
    batch->ends.clear();
    const std::lock_guard<std::mutex> lock(g_RasterKeptMutex);
    if (g_RasterBatches.size() < kRasterMaxHelpers + 2) g_RasterBatches.push_back(std::move(batch));
}

void CLineRaster::Polyline(const QPoint* points, int count)
{
    if (!m_bActive || count < 2) return;
    SBatch& b = Batch();
    const std::size_t first = b.points.size();
    b.kept.push_back(SKeptLine{m_Colour, int(first), count});
    b.points.resize(first + std::size_t(count));
    QPoint* to = b.points.data() + first;
    const QPoint offset(m_nDx, m_nDy);
    for (int i = 0; i < count; ++i) to[i] = points[i] + offset;
    if (b.points.size() + b.ends.size() >= BatchPoints(m_nPixels)) Dispatch();
}

void CLineRaster::Line(const QPointF& a, const QPointF& b)
{
    if (!m_bActive) return;
    if (a == b) {
        Point(int(std::lround(a.x())), int(std::lround(a.y())));
        return;
    }
    SBatch& batch = Batch();
    const QPointF offset(m_nDx, m_nDy);
    batch.kept.push_back(SKeptLine{m_Colour, int(batch.ends.size()), 0});
    batch.ends.push_back(a + offset);
    batch.ends.push_back(b + offset);
    if (batch.points.size() + batch.ends.size() >= BatchPoints(m_nPixels)) Dispatch();
}

void CLineRaster::Point(int x, int y)
{
    if (!m_bActive) return;
    SBatch& b = Batch();
    b.kept.push_back(SKeptLine{m_Colour, int(b.points.size()), 1});
    b.points.emplace_back(x + m_nDx, y + m_nDy);
}

void CLineRaster::DrawKept(const SBatch& batch, CLineStepper& stepper)
{
    for (const SKeptLine& line : batch.kept) {
        stepper.m_Colour = line.colour;
        if (line.count >= 2) {
            stepper.Polyline(batch.points.data() + line.first, line.count);
        } else if (line.count == 1) {
            const QPoint& p = batch.points[std::size_t(line.first)];
            stepper.Plot(p.x(), p.y());
        } else {
            const QPointF& a = batch.ends[std::size_t(line.first)];
            const QPointF& b = batch.ends[std::size_t(line.first) + 1];
            stepper.Line(a.x(), a.y(), b.x(), b.y());
        }
    }
}

// Hands the kept lines to a helper thread, which steps them into a block of its own while the
// caller goes on; the blocks are laid over the image in the order the lines came.
void CLineRaster::Dispatch()
{
    if (!m_pBatch || m_pBatch->kept.empty()) return;
    m_bDirty = true;
    if (!m_Running.empty() && m_Running.size() >= RasterHelpers()) LayOverOldest();
    std::unique_ptr<SBatch> batch = std::move(m_pBatch);
    if (RasterHelpers() > 0) {
        batch->stepper = m_Stepper;
        batch->block = RasterTakeBlock(m_nPixels, false);
        batch->stepper.m_pBits = batch->block.data();
        SBatch* b = batch.get();
        try {
            b->helper = std::thread([b] {
                std::fill(b->block.begin(), b->block.end(), 0u);
                DrawKept(*b, b->stepper);
            });
            m_Running.push_back(std::move(batch));
            return;
        } catch (const std::system_error&) {
            // No thread to be had: stepped here, on top of what came before.
        }
    }
    while (!m_Running.empty()) LayOverOldest();
    DrawKept(*batch, m_Stepper);
    GiveBack(std::move(batch));
}

void CLineRaster::LayOverOldest()
{
    std::unique_ptr<SBatch> batch = std::move(m_Running.front());
    m_Running.erase(m_Running.begin());
    if (batch->helper.joinable()) batch->helper.join();
    // A pixel the later lines drew takes their colour.
    QRgb* image = m_Buffer.data();
    const QRgb* src = batch->block.data();
    for (std::size_t i = 0; i < m_nPixels; ++i) image[i] = src[i] ? src[i] : image[i];
    GiveBack(std::move(batch));
}

void CLineRaster::Render()
{
    const bool kept = m_pBatch && !m_pBatch->kept.empty();
    if (!kept && m_Running.empty()) return;
    m_bDirty = true;
    if (m_Running.empty()) {   // few lines: stepped here, into the image
        DrawKept(*m_pBatch, m_Stepper);
        GiveBack(std::move(m_pBatch));
        return;
    }
    // The last lines are stepped here into a block of their own while the helpers finish.
    std::unique_ptr<SBatch> last;
    if (kept) {
        last = std::move(m_pBatch);
        last->block = RasterTakeBlock(m_nPixels);
        last->stepper = m_Stepper;
        last->stepper.m_pBits = last->block.data();
        DrawKept(*last, last->stepper);
    }
    while (!m_Running.empty()) LayOverOldest();
    if (last) {
        m_Running.push_back(std::move(last));
        LayOverOldest();
    }
}

void CLineRaster::Flush()
{
    if (!m_bActive) return;
    Render();
    if (!m_bDirty) return;
    m_dc.drawImage(m_Origin, m_Image);
    std::fill(m_Buffer.begin(), m_Buffer.end(), 0u);
    m_bDirty = false;
}

void CLineStepper::Reset()
{
    m_Last = SPixel{INT_MIN, INT_MIN};
    m_nLastDir = kRasterStartDir;
    m_bLastAligned = false;
}

// Cuts the segment where it leaves the device (by a pixel's margin), in floating point as the
// painter does; true when nothing is left.
bool CLineStepper::ClipLine(double& x1, double& y1, double& x2, double& y2)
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
void CLineStepper::PlotRun(int a, int as, int b, int inc)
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
}

bool CLineStepper::Stroke(double rx1, double ry1, double rx2, double ry2, int caps)
{
    const bool moved = std::fabs(rx2 - rx1) + std::fabs(ry2 - ry1) >= 1.0;
    if (ClipLine(rx1, ry1, rx2, ry2)) return true;
    return StrokeFixed(RasterFixed(rx1), RasterFixed(ry1), RasterFixed(rx2), RasterFixed(ry2), caps, moved);
}

bool CLineStepper::StrokeFixed(int x1, int y1, int x2, int y2, int caps, bool drew)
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
void CLineStepper::EndOfClosingSegment(double x1, double y1, double x2, double y2)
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

void CLineStepper::Polyline(const QPoint* points, int count)
{
    Reset();
    const bool closed = points[0] == points[count - 1];
    int caps = closed ? 0 : kRasterCapBegin;
    if (closed) EndOfClosingSegment(points[count - 2].x(), points[count - 2].y(), points[0].x(), points[0].y());
    // Ends inside the device's margin go straight to the fixed-point stepping (cutting would
    // change nothing); the others are cut first.
    const auto inside = [this](int x, int y) { return x >= m_nXMin && x <= m_nXMax && y >= m_nYMin && y <= m_nYMax; };
    int px = points[0].x(), py = points[0].y();
    bool pin = inside(px, py);
    for (int i = 1; i < count; ++i) {
        const int qx = points[i].x(), qy = points[i].y();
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

void CLineStepper::Line(double ax, double ay, double bx, double by)
{
    Reset();
    Stroke(ax, ay, bx, by, kRasterCapBegin | kRasterCapEnd);
}
