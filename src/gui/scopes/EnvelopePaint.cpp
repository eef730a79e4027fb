/*
 * Joins the lower and upper envelope values of each walked point into one polyline, so the trace
 * appears as vertical strokes linked by connecting lines.
 */
#include "scopes/EnvelopePaint.h"

#include <QPainter>
#include <QPolygon>

#include "scopes/EnvelopeWalk.h"
#include "view/Skelmora.h"

void DrawEnvelopeTrace(QPainter& dc, const CSkelmora& view, int t, int width, const std::function<int(float)>& y)
{
    const float* lower = view.GetEnvMin(t);
    const float* upper = view.GetEnvMax(t);
    if (!lower || !upper) return;
    const SEnvelopeWalk walk =
        EnvelopeWalk(view.GetDatStartTime(), view.GetDatEndTime(), view.GetStartTime(), view.GetEndTime(), width);
    QPolygon path;
    for (int i = walk.first; i <= walk.last; ++i) {
        // The first point is pinned to column 0, whatever column walk.X would give it.
        const int x = i == walk.first ? 0 : walk.X(i);
        path << QPoint(x, y(lower[i])) << QPoint(x, y(upper[i]));
    }
    if (path.size() > 1) dc.drawPolyline(path);
}
