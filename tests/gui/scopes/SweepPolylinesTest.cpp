// A sweep's line handed to the line raster as polylines sets the pixels QPainter sets when it strokes
// the sweep's path with a one-pixel pen: random paths through whole-pixel points, each drawn both
// ways into an image with a clip and compared pixel by pixel. The paths are sweep-like (left to
// right, in columns of several points when samples outnumber pixels), with straight runs along rows
// and columns that end the path either way, repeated points, breaks, lone points, closed subpaths,
// steps far past the device, and any direction. A closed subpath after another is refused.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "graphs/LineRaster.h"
#include "scopes/SweepPolylines.h"

namespace {

constexpr int kW = 120, kH = 90;
const QRect kClip(5, 3, kW - 10, kH - 8);
constexpr int kBreak = INT_MIN;   // a value that is not a number

// The path as the scope view builds it: a move after each break, a line to every other point.
QImage StrokedPath(const std::vector<QPoint>& points)
{
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    dc.setClipRect(kClip);
    dc.setPen(QPen(Qt::black, 0));
    QPainterPath path;
    bool open = false;
    for (const QPoint& p : points) {
        if (p.y() == kBreak) {
            open = false;
        } else if (open) {
            path.lineTo(p);
        } else {
            path.moveTo(p);
            open = true;
        }
    }
    dc.drawPath(path);
    return image;
}

// The same line through CSweepPolylines into the raster; ok: whether it could stand for the path.
QImage RasterPolylines(const std::vector<QPoint>& points, bool& ok)
{
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    CLineRaster lines(dc, kClip);
    EXPECT_TRUE(lines.Active());
    lines.SetColour(qRgb(0, 0, 0));
    CSweepPolylines line(QRect(0, 0, kW, kH).adjusted(-1, -1, 1, 1),
                         [&lines](const QPoint* p, int count) { lines.Polyline(p, count); });
    for (const QPoint& p : points) {
        if (p.y() == kBreak)
            line.Break();
        else
            line.Add(p);
    }
    ok = line.End();
    lines.Flush();
    return image;
}

struct SSteps {
    const char* name;
    int most;                 // points at the most
    int dx0, dx1, dy0, dy1;   // a step's ranges
    int breakEvery = 10;      // on average; 0: none
    bool closes = false;      // the last point back on the first
    int runEvery = 0;         // on average, a straight run of 2 to 6 steps along a row or column
};

TEST(SweepPolylines, StrokeThePixelsOfTheSweepsPath)
{
    const SSteps kinds[] = {
        {"sweep-like", 60, 0, 2, -4, 4},
        {"samples outnumbering pixels", 60, 0, 1, -6, 6, 10, false, 3},
        {"straight runs", 40, 0, 2, -2, 2, 12, false, 2},
        {"any direction", 14, -20, 20, -20, 20},
        {"closed subpaths", 10, -2, 2, -2, 2, 0, true, 3},
        {"past the device", 14, -150, 150, -150, 150},
    };
    std::mt19937 rng(20261215);
    const auto pick = [&rng](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    for (const SSteps& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int differing = 0, refused = 0;
        for (int trial = 0; trial < 600; ++trial) {
            const int n = pick(2, kind.most);
            std::vector<QPoint> points;
            int x = pick(8, 60), y = pick(8, 80);
            QPoint run;
            int runLeft = 0;
            for (int i = 0; i < n; ++i) {
                if (i > 0 && runLeft > 0) {
                    x += run.x();
                    y += run.y();
                    --runLeft;
                } else if (i > 0) {
                    x += pick(kind.dx0, kind.dx1);
                    y += pick(kind.dy0, kind.dy1);
                    if (kind.runEvery && pick(1, kind.runEvery) == 1) {
                        const int step = pick(1, 2) * (pick(0, 1) ? 1 : -1);
                        run = pick(0, 1) ? QPoint(std::abs(step), 0) : QPoint(0, step);
                        runLeft = pick(2, 6);
                    }
                }
                if (kind.dx1 < 20) y = std::clamp(y, -20, kH + 20);
                if (kind.closes && i == n - 1 && n > 2) {
                    x = points.front().x();
                    y = points.front().y();
                }
                const bool breaks = kind.breakEvery && pick(1, kind.breakEvery) == 1;
                points.emplace_back(x, breaks ? kBreak : y);
                if (!breaks && pick(1, 8) == 1) points.push_back(points.back());   // a repeated point
            }
            bool ok = false;
            const QImage got = RasterPolylines(points, ok);
            if (!ok)
                ++refused;   // a closed subpath after another (a walk back to its start)
            else if (got != StrokedPath(points))
                ++differing;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_LT(refused, 30);
    }
}

// A closed subpath after another one is refused: QPainter starts it from the direction the first
// ended in.
TEST(SweepPolylines, AClosedSubpathAfterAnotherIsRefused)
{
    const std::vector<QPoint> open = {{10, 10}, {20, 12}, {30, 10}, {30, kBreak}, {40, 20}, {50, 20}, {50, 30}};
    std::vector<QPoint> closed = open;
    closed.push_back({40, 20});
    bool ok = false;
    RasterPolylines(open, ok);
    EXPECT_TRUE(ok);
    RasterPolylines(closed, ok);
    EXPECT_FALSE(ok);
}

}   // namespace
