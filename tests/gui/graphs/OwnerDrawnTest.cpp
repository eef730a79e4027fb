// The owner-drawn windows: the superimposed sweep picture's mapping (201 pixels for 101 points puts
// sample i at x = 2i), sweeps, polylines and segments at their pixels, the point pick ended by a
// click, Escape or the right button; the base's text items and mouse notices; the inverted tick;
// the simple chart's series spread across the width or at their x positions.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include "GraphTestSupport.h"
#include "graphs/DrawScope.h"
#include "graphs/GeneralChart.h"
#include "graphs/XorTick.h"

namespace {
QImage RenderScope(CDrawScope& s)
{
    QImage img(s.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    s.Draw(p);
    return img;
}
}  // namespace

TEST(DrawScope, MappingAndDrawing)
{
    CDrawScope scope;
    scope.resize(201, 120);
    scope.SetNumPoints(101);
    scope.SetYRange(10.0f, 0.0f);
    for (int i : {0, 1, 50, 100}) EXPECT_EQ(scope.XFromIndex(float(i)), 2 * i) << i;
    // 100 pixels for the range, 10 free at the bottom and the top.
    EXPECT_EQ(scope.YFromValue(0.0f), 110);
    EXPECT_EQ(scope.YFromValue(10.0f), 10);
    EXPECT_EQ(scope.YFromValue(2.5f), 85);
    const auto [i, v] = scope.PointToData(40, 85);
    EXPECT_FLOAT_EQ(i, 20.0f);
    EXPECT_FLOAT_EQ(v, 2.5f);

    // A one-value sweep draws nothing; a sweep from sample 10 starts at x = 20.
    scope.AddSweep({5.0f}, kRed, 1, 0);
    scope.AddSweep({5.0f, 5.0f, 5.0f}, kBlue, 1, 10);
    scope.AddSegment(0, 100, 7.5f, 7.5f, kRed, 1);
    scope.AddPolyline({{80.0f, 0.0f}, {80.0f, 10.0f}}, RGB(0, 128, 0), 1);
    QImage img = RenderScope(scope);
    EXPECT_EQ(img.pixel(0, 60), kWhite);          // the one-value sweep
    EXPECT_EQ(img.pixel(19, 60), kWhite);
    EXPECT_EQ(img.pixel(20, 60), Rgb(kBlue));
    EXPECT_EQ(img.pixel(24, 60), Rgb(kBlue));
    EXPECT_EQ(img.pixel(25, 60), kWhite);         // three samples: x 20 to 24
    EXPECT_EQ(img.pixel(100, 35), Rgb(kRed));     // the segment at 7.5
    EXPECT_EQ(img.pixel(160, 80), qRgb(0, 128, 0));   // the polyline at sample 80
    EXPECT_EQ(scope.NumSweeps(), 2);
    scope.ClearAll();
    img = RenderScope(scope);
    EXPECT_EQ(img.pixel(100, 35), kWhite);
}

TEST(DrawScope, PickPoint)
{
    CDrawScope scope;
    scope.resize(201, 120);
    scope.SetNumPoints(101);
    scope.SetYRange(10.0f, 0.0f);
    scope.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scope));
    QTimer::singleShot(10, &scope, [&] { QTest::mousePress(&scope, Qt::LeftButton, {}, QPoint(40, 85)); });
    auto picked = scope.PickPoint();
    EXPECT_FLOAT_EQ(picked.first, 20.0f);
    EXPECT_FLOAT_EQ(picked.second, 2.5f);
    QTimer::singleShot(10, &scope, [&] { QTest::keyClick(&scope, Qt::Key_Escape); });
    picked = scope.PickPoint();
    EXPECT_EQ(picked, std::make_pair(-1.0f, -1.0f));
    QTimer::singleShot(10, &scope, [&] { QTest::mousePress(&scope, Qt::RightButton, {}, QPoint(40, 85)); });
    picked = scope.PickPoint();
    EXPECT_EQ(picked, std::make_pair(-1.0f, -1.0f));
}

TEST(Drawable, TextItemsAndMouseNotices)
{
    // Position 2 is drawn where position 0 is; position 1 in the middle.
    CDrawScope a, b;
    a.resize(200, 100);
    b.resize(200, 100);
    a.AddText("Click on desired threshold", kRed, 10, 0, false, 700);
    b.AddText("Click on desired threshold", kRed, 10, 2, false, 700);
    EXPECT_EQ(RenderScope(a), RenderScope(b));
    const QImage below = RenderScope(a);
    b.ClearText();
    b.AddText("Click on desired threshold", kRed, 10, 1, false, 700);
    EXPECT_NE(RenderScope(b), below);
    bool redAbove = false;
    const QImage centred = RenderScope(b);
    for (int y = 0; y < 50 && !redAbove; ++y)
        for (int x = 0; x < 200 && !redAbove; ++x) redAbove = centred.pixel(x, y) != kWhite;
    EXPECT_FALSE(redAbove);   // the centred text's top is at the middle

    // A right button release always sends the Escape notice; a left release ends a drag.
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    QSignalSpy esc(&a, &CDrawable::EscPressed), down(&a, &CDrawable::GraphLButtonDown), up(&a, &CDrawable::GraphLButtonUp);
    QTest::mouseRelease(&a, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(esc.count(), 1);
    a.BeginDrag();
    EXPECT_TRUE(a.IsDragging());
    QTest::mousePress(&a, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseRelease(&a, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_FALSE(a.IsDragging());
    ASSERT_EQ(down.count(), 1);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0).at(1).value<CPoint>(), CPoint(30, 40));
}

TEST(XorTick, InvertsAndRestores)
{
    QWidget window;
    window.resize(100, 100);
    CXorTick tick(&window);
    EXPECT_FALSE(tick.IsShown());
    tick.Move(50, 60);
    tick.Move(50, 60);   // the same point: one tick
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        tick.Draw(p);
    }
    // 20 pixels high (50..70), 2 wide, white turned black.
    EXPECT_EQ(img.pixel(50, 50), kBlack);
    EXPECT_EQ(img.pixel(51, 70), kBlack);
    EXPECT_EQ(img.pixel(50, 49), kWhite);
    EXPECT_EQ(img.pixel(50, 71), kWhite);
    EXPECT_EQ(img.pixel(52, 60), kWhite);
    {
        QPainter p(&img);
        tick.Draw(p);   // drawn twice: the picture is back
    }
    EXPECT_EQ(img.pixel(50, 60), kWhite);
    // Hidden, twice: nothing drawn.
    tick.Move(-1, 0);
    tick.Move(-1, 0);
    EXPECT_FALSE(tick.IsShown());
    {
        QPainter p(&img);
        tick.Draw(p);
    }
    EXPECT_EQ(img.pixel(50, 60), kWhite);
}

TEST(GeneralChart, SeriesAcrossTheWidthAndAtPositions)
{
    CGeneralChart chart;
    chart.resize(200, 100);
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        chart.DrawChart(p);   // no series list: nothing drawn, not even the background
    }
    EXPECT_EQ(img.pixel(10, 10), kBlack);
    std::vector<CGeneralChart::SSeries> series(2);
    // Four values over 200 pixels: x = 0, 50, 100, 150; 0.5 of 0..1 at y = 100 - 50.
    series[0].colour = kRed;
    series[0].values = {0.5f, 0.5f, 0.5f, 0.5f};
    series[0].rangeMode = 1;
    // At x positions 0, 1, 2 times the step of 50 from the series before; 0.2 at y = 80.
    series[1].colour = kBlue;
    series[1].values = {0.2f, 0.2f, 0.2f};
    series[1].xPositions = {0, 1, 2};
    series[1].xMode = 2;
    series[1].rangeMode = 1;
    chart.m_pSeries = &series;
    {
        QPainter p(&img);
        chart.DrawChart(p);
    }
    EXPECT_EQ(img.pixel(0, 50), Rgb(kRed));
    EXPECT_EQ(img.pixel(150, 50), Rgb(kRed));
    EXPECT_EQ(img.pixel(151, 50), kWhite);
    EXPECT_EQ(img.pixel(100, 49), kWhite);
    EXPECT_EQ(img.pixel(75, 80), Rgb(kBlue));
    EXPECT_EQ(img.pixel(100, 80), Rgb(kBlue));
    EXPECT_EQ(img.pixel(101, 80), kWhite);
}
