// Dense plots drawn through the line raster must look exactly as when every line goes through the
// painter: random polylines and lines (closed ones, repeated points, ends far outside the image and
// the clip), a time-coloured trace-versus-trace curve in the XY graph, and a sweep chart with gaps
// and lone points, and enough crossing lines of several colours to be shared among threads. Each
// compares the two pictures pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "GraphTestSupport.h"
#include "graphs/ChartWnd.h"
#include "graphs/LineRaster.h"
#include "graphs/XYGraph.h"
#include "numerics/SharedMatrix.h"

namespace {

int DifferingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// Draws through the painter (raster off) and through the raster, and returns both pictures.
template <typename F>
std::pair<QImage, QImage> DrawBothWays(F draw)
{
    CLineRaster::SetEnabled(false);
    const QImage painter = draw();
    CLineRaster::SetEnabled(true);
    return {painter, draw()};
}

}   // namespace

TEST(LineRaster, RandomPolylinesAndLinesMatchThePainter)
{
    std::mt19937 rng(7);
    const QRect clip(3, 2, 100, 80);
    const QRgb colour = qRgb(10, 20, 200);
    for (int trial = 0; trial < 1200; ++trial) {
        const int n = 2 + int(rng() % 12);
        const int range = trial % 4 == 0 ? 8 : trial % 4 == 1 ? 60 : trial % 4 == 2 ? 200 : 3000;
        std::vector<QPoint> pts;
        for (int i = 0; i < n; ++i) pts.emplace_back(int(rng() % range) - range / 8, int(rng() % range) - range / 8);
        if (trial % 7 == 0) pts.back() = pts.front();   // closed
        if (trial % 11 == 0) pts[1] = pts[0];           // a repeated point
        const bool line = trial % 5 == 0;
        const int width = trial % 2;   // 0 and 1 are both one pixel
        const auto draw = [&](bool raster) {
            QImage img(120, 90, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.translate(2, 1);
            p.setClipRect(clip);
            p.setPen(QPen(QColor(colour), width));
            if (!raster) {
                if (line)
                    p.drawLine(QPointF(pts[0]), QPointF(pts[1]));
                else
                    p.drawPolyline(pts.data(), n);
                return img;
            }
            CLineRaster r(p, clip);
            EXPECT_TRUE(r.Active());
            r.SetColour(colour);
            if (line)
                r.Line(QPointF(pts[0]), QPointF(pts[1]));
            else
                r.Polyline(pts.data(), n);
            r.Flush();
            return img;
        };
        ASSERT_EQ(DifferingPixels(draw(false), draw(true)), 0) << "trial " << trial;
    }
}

TEST(LineRaster, InactiveWhereThePainterWouldDrawOtherPixels)
{
    QImage img(50, 50, QImage::Format_RGB32);
    QPainter p(&img);
    EXPECT_TRUE(CLineRaster(p, QRect(0, 0, 50, 50)).Active());
    p.scale(2, 2);
    EXPECT_FALSE(CLineRaster(p, QRect(0, 0, 50, 50)).Active());
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, true);
    EXPECT_FALSE(CLineRaster(p, QRect(0, 0, 50, 50)).Active());
    EXPECT_FALSE(CLineRaster::PenFits(QPen(Qt::red, 2)));
    EXPECT_FALSE(CLineRaster::PenFits(QPen(Qt::red, 1, Qt::DashLine)));
    EXPECT_FALSE(CLineRaster::PenFits(QPen(QColor(255, 0, 0, 128), 1)));
    EXPECT_TRUE(CLineRaster::PenFits(QPen(Qt::red, 1)));
}

TEST(LineRaster, TraceVersusTraceCurveIsTheSame)
{
    // A noisy loop traced many times, coloured by time (256 colours), joined: as the trace-versus-
    // trace window draws it. Auto-scaled, and zoomed in so that most segments leave the plot; a
    // two-pixel line (drawn by the painter in both cases) on top.
    const int n = 20000;
    std::vector<double> x(n), y(n);
    std::vector<COLORREF> colours(n);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.05);
    for (int i = 0; i < n; ++i) {
        x[std::size_t(i)] = std::sin(i * 0.01);
        y[std::size_t(i)] = std::sin(i * 0.01 + 0.8) + noise(rng);
        const int c = i * 256 / n;
        colours[std::size_t(i)] = RGB(c, 255 - c, (c * 7) % 256);
    }
    for (const bool zoomed : {false, true}) {
        const auto draw = [&] {
            CXYGraph g;
            g.resize(400, 300);
            g.SetColourLinesByPoint(1);
            g.AddSeriesDouble(x.data(), y.data(), n, colours.data(), 0, 1, 0, 2, 1, nullptr, 0, true, false);
            g.AddSeriesDouble(x.data(), y.data(), 50, nullptr, kRed, 2, 0, 2, 1, nullptr, 0, true, false);
            if (zoomed) {
                g.SetAutoScaleX(0, 0);
                g.SetAutoScaleY(0);
                g.SetAxes(-0.2, 0.5, -0.3, 0.6, QString(), QString());
            }
            return RenderGraph(g);
        };
        const auto [painter, raster] = DrawBothWays(draw);
        EXPECT_EQ(DifferingPixels(painter, raster), 0) << "zoomed " << zoomed;
        int curve = 0;   // the curve is there at all: pixels of its colours
        for (int r = 0; r < raster.height(); ++r)
            for (int c = 0; c < raster.width(); ++c) curve += qBlue(raster.pixel(c, r)) != qRed(raster.pixel(c, r));
        EXPECT_GT(curve, 500) << "zoomed " << zoomed;
    }
}

TEST(LineRaster, SweepChartIsTheSame)
{
    // 300 noisy sweeps of 120 points on one axis and 40 on another, with NaN gaps leaving lone points.
    CSharedFloatMatrix a(300, 120), b(40, 120);
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    for (std::uint32_t r = 0; r < 300; ++r)
        for (std::uint32_t i = 0; i < 120; ++i) a[r][i] = std::sin(float(i) * 0.1f) + noise(rng);
    for (std::uint32_t r = 0; r < 40; ++r)
        for (std::uint32_t i = 0; i < 120; ++i) b[r][i] = (i % 9 == 3 || i % 9 == 5) ? NAN : float(i % 13) * 0.1f;
    const auto draw = [&] {
        CChartWnd chart;
        chart.resize(500, 360);
        chart.SetSampleInterval(0.1f);
        chart.SetSweepDur(11.9f, false);
        chart.SetNumSweeps(2);
        chart.SetAxisRange(0, 1.5, -1.5);
        chart.SetAxisRange(1, 1.0, 0.0);
        chart.SetSweepData(0, a, RGB(0, 0, 200), -1);
        chart.SetSweepData(1, b, RGB(200, 0, 0), -1);
        QImage img(chart.size(), QImage::Format_RGB32);
        chart.render(&img);
        return img;
    };
    const auto [painter, raster] = DrawBothWays(draw);
    EXPECT_EQ(DifferingPixels(painter, raster), 0);
}

TEST(LineRaster, LinesSharedAmongThreadsKeepTheirOrder)
{
    // Enough lines (400,000 points) for the raster to step them on several threads: random walks in
    // three colours crossing one another and the image's edges, with a line and a point after each.
    // Where lines of different colours cross, the later one's colour must win, as with the painter.
    std::mt19937 rng(11);
    const QRgb colours[3] = {qRgb(200, 0, 0), qRgb(0, 150, 0), qRgb(0, 0, 220)};
    std::vector<std::vector<QPoint>> walks(160);
    for (std::vector<QPoint>& walk : walks) {
        QPoint at(int(rng() % 160), int(rng() % 120));
        for (int i = 0; i < 2500; ++i) {
            at += QPoint(int(rng() % 7) - 3, int(rng() % 7) - 3);
            at = QPoint(std::clamp(at.x(), -5, 165), std::clamp(at.y(), -5, 125));
            walk.push_back(at);
        }
    }
    const auto draw = [&] {
        QImage img(160, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        const QRect clip(0, 0, 160, 120);
        p.setClipRect(clip);
        CLineRaster r(p, clip);
        for (std::size_t w = 0; w < walks.size(); ++w) {
            const QRgb c = colours[w % 3];
            const std::vector<QPoint>& walk = walks[w];
            const QPointF a(walk[0]), b(walk[walk.size() / 2]);
            if (r.Active()) {
                r.SetColour(c);
                r.Polyline(walk.data(), int(walk.size()));
                r.Line(a, b);
                r.Point(walk.back().x(), walk.front().y());
            } else {
                p.setPen(QPen(QColor(c), 1));
                p.drawPolyline(walk.data(), int(walk.size()));
                p.drawLine(a, b);
                p.drawPoint(walk.back().x(), walk.front().y());
            }
        }
        r.Flush();
        return img;
    };
    const auto [painter, raster] = DrawBothWays(draw);
    EXPECT_EQ(DifferingPixels(painter, raster), 0);
    int seen[3] = {0, 0, 0};   // every colour is on top somewhere
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            for (int k = 0; k < 3; ++k) seen[k] += raster.pixel(x, y) == (0xFF000000u | colours[k]) ? 1 : 0;
    EXPECT_GT(seen[0], 500);
    EXPECT_GT(seen[1], 500);
    EXPECT_GT(seen[2], 500);
}
