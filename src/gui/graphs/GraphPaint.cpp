/*
 * Translates stored GDI-style colours and pen styles into Qt objects, and gives the graphs their
 * fonts, anchored texts and line clipping. The functions keep no state of their own. The text
 * helpers draw into the painter they are given, while ClipGraphSegment only changes the end points
 * passed by reference.
 */
#include "graphs/GraphPaint.h"

#include <QPaintEngine>
#include <QPainter>

namespace {
constexpr int kTextBox = 100000;   // extent of the rectangles that anchor texts
}

QColor GraphColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QPen GraphPen(int style, int width, COLORREF colour)
{
    Qt::PenStyle s = Qt::SolidLine;
    switch (style) {
    case PS_DASH: s = Qt::DashLine; break;
    case PS_DOT: s = Qt::DotLine; break;
    case PS_DASHDOT: s = Qt::DashDotLine; break;
    case PS_DASHDOTDOT: s = Qt::DashDotDotLine; break;
    case PS_NULL: s = Qt::NoPen; break;
    // PS_SOLID, PS_INSIDEFRAME and unknown values keep the solid line set above.
    default: break;
    }
    // Widths up to 1 become a cosmetic pen of width 0, which stays one pixel wide even when the
    // painter is scaled.
    QPen pen(GraphColour(colour), width <= 1 ? 0 : width, s, Qt::SquareCap, Qt::MiterJoin);
    if (width <= 1) pen.setCosmetic(true);
    return pen;
}

QFont GraphFont()
{
    QFont f(QStringLiteral("Ms Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

QFont GraphCaptionFont()
{
    QFont f(QStringLiteral("Ms Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(12);
    f.setWeight(QFont::Bold);
    f.setItalic(true);
    return f;
}

bool IsMetafileDC(const QPainter& dc)
{
    const QPaintEngine* e = dc.paintEngine();
    // A painter that is not active has no engine and counts as not recording.
    if (!e) return false;
    switch (e->type()) {
    case QPaintEngine::Raster:
    case QPaintEngine::OpenGL:
    case QPaintEngine::OpenGL2:
    case QPaintEngine::X11:
        return false;
    default:
        return true;   // SVG, PDF, pictures and the exports' own devices
    }
}

void GraphTextLeftTop(QPainter& dc, int x, int y, const QString& s)
{
    // The alignment does the anchoring in all five helpers: the box is placed with the matching
    // corner or edge at the point, and is so large that ordinary graph texts fit without being
    // measured.
    dc.drawText(QRect(x, y, kTextBox, kTextBox), Qt::AlignLeft | Qt::AlignTop, s);
}

void GraphTextRightTop(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x - kTextBox, y, kTextBox, kTextBox), Qt::AlignRight | Qt::AlignTop, s);
}

void GraphTextCentreTop(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x - kTextBox / 2, y, kTextBox, kTextBox), Qt::AlignHCenter | Qt::AlignTop, s);
}

void GraphTextRightBottom(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x - kTextBox, y - kTextBox, kTextBox, kTextBox), Qt::AlignRight | Qt::AlignBottom, s);
}

void GraphTextLeftBottom(QPainter& dc, int x, int y, const QString& s)
{
    dc.drawText(QRect(x, y - kTextBox, kTextBox, kTextBox), Qt::AlignLeft | Qt::AlignBottom, s);
}

// Narrows the range t0..t1 of the segment a + t * (b - a) edge by edge. With x from -10 to 90
// after growing, a segment from (-100, 50) to (100, 50) inside the y range gets t0 = 0.45 and t1 =
// 0.95, so it becomes (-10, 50) to (90, 50). When the result is false the end points are
// unchanged.
bool ClipGraphSegment(double& ax, double& ay, double& bx, double& by, const CRect& r, int margin)
{
    // Liang-Barsky against the grown rectangle.
    const double xmin = r.left - margin, xmax = r.right + margin, ymin = r.top - margin, ymax = r.bottom + margin;
    const double dx = bx - ax, dy = by - ay;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - xmin, xmax - ax, ay - ymin, ymax - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, or is a single point: it is either wholly
        // outside, or the edge sets no limit. This also avoids a division by zero.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this edge and can raise t0; a positive one
        // means it leaves and can lower t1.
        if (p[i] < 0.0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    const double nax = ax + t0 * dx, nay = ay + t0 * dy;
    // b is computed from the old a, so a may be overwritten only after this.
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = nax;
    ay = nay;
    return true;
}
