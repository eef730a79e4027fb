#pragma once
// One sweep's line for the line raster (CLineRaster): the polylines that stroke exactly the pixels
// QPainter strokes for the path the scope view draws a sweep with, a move to the first point and a
// line to each further one, broken where a value is not a number (the next point moves). As in the
// path, a move right after a move replaces it, a line to the point it is at is dropped and a lone
// point draws nothing. Fewer points go to the raster: a segment going on straight along a row or a
// column is joined to the one before it (the same pixels, the same joint with the next) while its
// ends are never cut by the device, and the last segment stays as it came (it carries the end cap).
#include <QPoint>
#include <QRect>
#include <functional>
#include <utility>
#include <vector>

class CSweepPolylines {
public:
    using Draw = std::function<void(const QPoint* points, int count)>;
    // inside: the points whose segments the device never cuts (the device widened by a pixel).
    CSweepPolylines(const QRect& inside, Draw draw)
        : m_nLeft(inside.left()), m_nTop(inside.top()), m_nRight(inside.right()), m_nBottom(inside.bottom()),
          m_Draw(std::move(draw))
    {}

    void Add(QPoint p)
    {
        const std::size_t size = m_Points.size();
        if (size > 0 && p == m_Points.back()) return;
        if (size >= 2 && Inside(p)) {
            const QPoint a = m_Points[size - 2], b = m_Points[size - 1];
            const bool alongRow = a.y() == b.y() && b.y() == p.y() && (b.x() > a.x()) == (p.x() > b.x());
            const bool alongColumn = a.x() == b.x() && b.x() == p.x() && (b.y() > a.y()) == (p.y() > b.y());
            if ((alongRow || alongColumn) && Inside(a) && Inside(b)) {
                m_JoinedAt = b;
                m_bJoined = true;
                m_Points.back() = p;
                return;
            }
        }
        m_bJoined = false;
        m_Points.push_back(p);
    }
    // A value that is not a number: the line so far is drawn, the next point starts anew.
    void Break();
    // Draws what is left; false when a closed subpath came after another one (QPainter starts it
    // from the direction the one before ended in, a polyline of its own from none), so that the
    // polylines drawn do not stand for the path.
    bool End();

private:
    // Inline: this runs for every sample of every sweep.
    bool Inside(QPoint p) const
    {
        return p.x() >= m_nLeft && p.x() <= m_nRight && p.y() >= m_nTop && p.y() <= m_nBottom;
    }

    int m_nLeft, m_nTop, m_nRight, m_nBottom;   // the points whose segments the device never cuts
    Draw m_Draw;
    std::vector<QPoint> m_Points;   // the subpath so far
    bool m_bJoined = false;         // its last segment joined to one that ended at m_JoinedAt
    QPoint m_JoinedAt;
    int m_nDrawn = 0;   // subpaths drawn
    bool m_bOk = true;
};
