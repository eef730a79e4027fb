/*
 * Turns QPainter's calls into a few device-coordinate primitives that a file format can write.
 * updateState() keeps copies of the painter's transform, pen, brush and clip; the draw methods map
 * their geometry with them and work out colour, width and dashes. Lines and fills then pass
 * through EmitPolyline() and EmitPolygons(), which cut them to the clip rectangle if the format
 * cannot clip, and end in the format's virtual methods. begin() and end() enclose each painting
 * and carry the format's success or failure back to the painter.
 */
#include "export/VectorPaintEngine.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <cmath>

// Claiming all features keeps QPainter from emulating some of them itself, so gradients,
// transforms and the rest arrive here unconverted.
CVectorPaintEngine::CVectorPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

bool CVectorPaintEngine::begin(QPaintDevice*)
{
    // The engine can be painted with repeatedly, so the last painting's error and state go first.
    // BeginFormat() must come after this: an error it records through Fail() would otherwise be
    // wiped out.
    m_Error.clear();
    m_Transform = QTransform();
    m_Pen = QPen();
    m_Brush = QBrush();
    setActive(true);
    return BeginFormat();
}

bool CVectorPaintEngine::end()
{
    // The clip is lifted before EndFormat(), while the format can still write. A failure recorded
    // at any time during the drawing makes the result false, even if EndFormat() itself succeeds.
    SetClip(std::nullopt);
    const bool ok = EndFormat();
    setActive(false);
    return ok && m_Error.isEmpty();
}

void CVectorPaintEngine::updateState(const QPaintEngineState& s)
{
    // Qt marks what changed since the last call, and only those parts are copied. A new transform
    // also refreshes the clip, which is computed through the painter's transform.
    const DirtyFlags f = s.state();
    if (f & DirtyTransform) m_Transform = s.transform();
    if (f & DirtyPen) m_Pen = s.pen();
    if (f & DirtyBrush) m_Brush = s.brush();
    if (f & DirtyBrushOrigin) m_BrushOrigin = s.brushOrigin();
    if (f & DirtyFont) m_Font = s.font();
    if (f & (DirtyClipEnabled | DirtyClipRegion | DirtyClipPath | DirtyTransform)) UpdateClip();
}

void CVectorPaintEngine::UpdateClip()
{
    // mapRect() yields an upright bounding box, so a rotated clip grows: a 10 x 10 square turned
    // by 45 degrees clips to about 14.1 x 14.1.
    QPainter* p = painter();
    // The clip in the painter's current coordinates, mapped to the device.
    if (!p || !p->hasClipping()) m_Clip.reset();
    else m_Clip = p->transform().mapRect(p->clipBoundingRect());
    if (NativeClip()) SetClip(m_Clip);
}

namespace {

// The part of segment a-b inside r (Liang-Barsky); false when none.
bool ClipSegmentToRect(const QRectF& r, QPointF& a, QPointF& b)
{
    // t0 and t1 bound the visible part as fractions of the segment. For r from 0 to 10 both ways,
    // (-5,5)-(15,5) enters at 5/20 = 0.25 and leaves at 15/20 = 0.75, giving (0,5)-(10,5).
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, or is a single point: it is either wholly
        // outside or not limited by the edge, and dividing by p[i] must be avoided.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The start is copied because a is overwritten before b is computed from it.
    const QPointF a0 = a;
    a = a0 + QPointF(dx, dy) * t0;
    b = a0 + QPointF(dx, dy) * t1;
    return true;
}

// A polygon cut to r (Sutherland-Hodgman), one edge of r at a time.
QPolygonF ClipPolygonToRect(const QPolygonF& poly, const QRectF& r)
{
    QPolygonF out = poly;
    for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        // Called only for points on opposite sides of the edge, so the divisor is not zero. With
        // the right edge at 10, (4,0)-(16,6) gives t = 0.5 and the point (10,3).
        auto cross = [&](const QPointF& a, const QPointF& b) {
            const double t = edge == 0 ? (r.left() - a.x()) / (b.x() - a.x())
                           : edge == 1 ? (r.right() - a.x()) / (b.x() - a.x())
                           : edge == 2 ? (r.top() - a.y()) / (b.y() - a.y())
                                       : (r.bottom() - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        const QPolygonF in = out;
        out.clear();
        for (int i = 0; i < in.size(); ++i) {
            const QPointF& cur = in[i];
            // For the first point this wraps round to the last one, so the closing side is cut
            // too.
            const QPointF& prev = in[(i + in.size() - 1) % in.size()];
            if (inside(cur)) {
                if (!inside(prev)) out << cross(prev, cur);
                out << cur;
            } else if (inside(prev)) {
                out << cross(prev, cur);
            }
        }
    }
    return out;
}

} // namespace

void CVectorPaintEngine::EmitPolyline(const QPolygonF& pts, bool closed, const SStroke& s)
{
    if (NativeClip() || !m_Clip) {
        StrokePolyline(pts, closed, s);
        return;
    }
    const QRectF& r = *m_Clip;
    QPolygonF all = pts;
    // The closing side becomes an ordinary segment, since what remains after cutting is drawn as
    // open pieces.
    if (closed && !all.isEmpty()) all << all.front();
    // A single point has no segment for the loop below, so it is tested by itself.
    if (all.size() == 1) {
        if (r.contains(all.front())) StrokePolyline(all, false, s);
        return;
    }
    // run gathers connected visible segments. With a clip from 0 to 10, the points (2,5), (15,5),
    // (15,8), (4,8) give two strokes: (2,5)-(10,5), sent when the line leaves, and (10,8)-(4,8),
    // sent after the loop.
    QPolygonF run;
    for (int i = 1; i < all.size(); ++i) {
        QPointF a = all[i - 1], b = all[i];
        if (!ClipSegmentToRect(r, a, b)) {
            if (run.size() > 1) StrokePolyline(run, false, s);
            run.clear();
            continue;
        }
        if (run.isEmpty() || run.back() != a) {
            if (run.size() > 1) StrokePolyline(run, false, s);
            run.clear();
            run << a;
        }
        run << b;
        if (b != all[i]) {   // left the clip
            StrokePolyline(run, false, s);
            run.clear();
        }
    }
    if (run.size() > 1) StrokePolyline(run, false, s);
}

void CVectorPaintEngine::EmitPolygons(const std::vector<QPolygonF>& polys, const QColor& c, bool evenOdd)
{
    if (NativeClip() || !m_Clip) {
        FillPolygons(polys, c, evenOdd);
        return;
    }
    std::vector<QPolygonF> cut;
    for (const QPolygonF& p : polys) {
        QPolygonF q = ClipPolygonToRect(p, *m_Clip);
        // Fewer than three points enclose no area. The surviving polygons still go out in one
        // call, so that holes are kept by the fill rule.
        if (q.size() >= 3) cut.push_back(std::move(q));
    }
    if (!cut.empty()) FillPolygons(cut, c, evenOdd);
}

// The pen as the format draws it; false for no pen.
bool CVectorPaintEngine::StrokeOf(SStroke& s) const
{
    if (m_Pen.style() == Qt::NoPen || m_Pen.brush().style() == Qt::NoBrush) return false;
    s.colour = m_Pen.color();
    // A cosmetic pen keeps its width on the device; another is scaled with the drawing.
    const double scale = std::sqrt(std::fabs(m_Transform.determinant()));
    // The root of the determinant is the mean scale: scaling by 2 and 3 turns width 2 into about
    // 4.9. The absolute value covers mirrored drawings, whose determinant is negative.
    s.width = m_Pen.isCosmetic() ? m_Pen.widthF() : m_Pen.widthF() * scale;
    s.cap = m_Pen.capStyle();
    s.join = m_Pen.joinStyle();
    s.style = m_Pen.style();
    if (m_Pen.style() != Qt::SolidLine) {
        // Qt gives dashes in multiples of the pen width: the pattern 4, 2 at width 3 becomes 12,
        // 6. Widths below 1 count as 1, or the dashes of a zero-width pen would vanish.
        const double unit = std::max(s.width, 1.0);
        for (qreal d : m_Pen.dashPattern()) s.dashes.push_back(d * unit);
    }
    return true;
}

void CVectorPaintEngine::FillPath(const QPainterPath& path)
{
    if (m_Brush.style() == Qt::NoBrush) return;
    QColor c = m_Brush.color();
    // A gradient is reduced to the colour of its first stop.
    if (m_Brush.gradient() && !m_Brush.gradient()->stops().isEmpty()) c = m_Brush.gradient()->stops().front().second;
    const QList<QPolygonF> polys = path.toFillPolygons(m_Transform);
    if (polys.isEmpty()) return;
    EmitPolygons(std::vector<QPolygonF>(polys.begin(), polys.end()), c, path.fillRule() == Qt::OddEvenFill);
}

void CVectorPaintEngine::StrokePath(const QPainterPath& path)
{
    SStroke s;
    if (!StrokeOf(s)) return;
    for (const QPolygonF& poly : path.toSubpathPolygons(m_Transform)) {
        if (poly.isEmpty()) continue;
        // A closed subpath repeats its first point at the end. That point is dropped and the flag
        // says it instead: a square arrives as five points and goes out as four, closed.
        const bool closed = poly.size() > 2 && poly.isClosed();
        EmitPolyline(closed ? QPolygonF(poly.mid(0, poly.size() - 1)) : poly, closed, s);
    }
}

void CVectorPaintEngine::drawPath(const QPainterPath& path)
{
    // Fill before stroke, so that the outline lies on top.
    FillPath(path);
    StrokePath(path);
}

void CVectorPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    if (pointCount <= 0) return;
    const QPolygonF device = m_Transform.map(QPolygonF(QList<QPointF>(points, points + pointCount)));
    if (mode != PolylineMode && m_Brush.style() != Qt::NoBrush) {
        QColor c = m_Brush.color();
        if (m_Brush.gradient() && !m_Brush.gradient()->stops().isEmpty()) c = m_Brush.gradient()->stops().front().second;
        EmitPolygons({device}, c, mode == OddEvenMode);
    }
    SStroke s;
    if (StrokeOf(s)) EmitPolyline(device, mode != PolylineMode, s);
}

void CVectorPaintEngine::drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode)
{
    // A negative count gives an empty array here and is then turned away by the overload it is
    // passed to.
    std::vector<QPointF> f(std::size_t(std::max(pointCount, 0)));
    for (int i = 0; i < pointCount; ++i) f[std::size_t(i)] = points[i];
    drawPolygon(f.data(), pointCount, mode);
}

// Lines that join end to start are drawn as one polyline (a dashed or a wide line then looks as
// it does on the screen, and the file stays small).
void CVectorPaintEngine::drawLines(const QLineF* lines, int lineCount)
{
    SStroke s;
    if (lineCount <= 0 || !StrokeOf(s)) return;
    QPolygonF run;
    for (int i = 0; i < lineCount; ++i) {
        const QPointF a = m_Transform.map(lines[i].p1()), b = m_Transform.map(lines[i].p2());
        // Ends are compared after mapping. (0,0)-(5,0), (5,0)-(5,5), (9,9)-(9,0) become one
        // polyline of three points and one of two.
        if (!run.isEmpty() && run.back() == a) {
            run << b;
            continue;
        }
        if (!run.isEmpty()) EmitPolyline(run, false, s);
        run.clear();
        run << a << b;
    }
    if (!run.isEmpty()) EmitPolyline(run, false, s);
}

void CVectorPaintEngine::drawLines(const QLine* lines, int lineCount)
{
    std::vector<QLineF> f(std::size_t(std::max(lineCount, 0)));
    for (int i = 0; i < lineCount; ++i) f[std::size_t(i)] = lines[i];
    drawLines(f.data(), lineCount);
}

void CVectorPaintEngine::drawRects(const QRectF* rects, int rectCount)
{
    for (int i = 0; i < rectCount; ++i) {
        const QRectF& r = rects[i];
        // Drawn as a polygon, since a rotating transform would leave the sides no longer upright.
        const QPointF pts[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        drawPolygon(pts, 4, ConvexMode);
    }
}

void CVectorPaintEngine::drawRects(const QRect* rects, int rectCount)
{
    for (int i = 0; i < rectCount; ++i) {
        // The conversion keeps width and height: a QRect of width 10 at 0 has right() 9, but its
        // QRectF ends at 10.
        const QRectF r(rects[i]);
        drawRects(&r, 1);
    }
}

void CVectorPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    const QFont font = textItem.font();
    // pixelSize() is -1 for a font set in points; then 12 points at 96 dpi make 16 pixels.
    double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * paintDevice()->logicalDpiY() / 72.0;
    size *= std::sqrt(std::fabs(m_Transform.determinant()));
    PlaceText(m_Transform.map(p), textItem.text(), font, size, m_Pen.color());
}

void CVectorPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr)
{
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void CVectorPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags)
{
    // The source rectangle is rounded outwards to whole pixels; when it covers the whole picture
    // no copy is cut.
    QImage part = sr.toAlignedRect() == image.rect() ? image : image.copy(sr.toAlignedRect());
    QRectF target = m_Transform.mapRect(r);
    if (!NativeClip() && m_Clip && !part.isNull() && !target.isEmpty()) {
        // The part of the picture inside the clip, cut in its own pixels.
        const QRectF kept = target.intersected(*m_Clip);
        if (kept.isEmpty()) return;
        // Picture pixels per device unit. A 100 x 50 picture drawn 200 x 100 has 0.5 both ways, so
        // a clip keeping the left 50 units keeps 25 pixel columns.
        const double sx = part.width() / target.width(), sy = part.height() / target.height();
        // Rounding outwards can reach past the picture, and copy() would pad there, hence the
        // intersection.
        const QRect src = QRectF((kept.x() - target.x()) * sx, (kept.y() - target.y()) * sy, kept.width() * sx,
                                 kept.height() * sy).toAlignedRect().intersected(part.rect());
        part = part.copy(src);
        target = kept;
    }
    DrawImage(target, part.convertToFormat(QImage::Format_ARGB32));
}
