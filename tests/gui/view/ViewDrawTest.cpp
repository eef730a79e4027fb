// The trace view's picture checked at the pixels that matter: each envelope point a stroke from
// its maximum to its minimum row, the end of the data, gaps drawn grey on the zero row or hidden,
// clipping to the axis band, dots, the grid and frame, the slider thumb, a zero-scale axis, and the
// picture's own time axis and axis texts.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "ViewTestSupport.h"
#include "kit/DoubleEdit.h"
#include "platform/GdiTypes.h"
#include "view/TraceLayout.h"
#include "view/TraceRenderer.h"

namespace {

const QRgb kRedRgb = qRgb(255, 0, 0);
const QRgb kGrey = qRgb(192, 192, 192);
const QRgb kWhite = qRgb(255, 255, 255);

// Alternating +500 / -500: at k >= 1 every point spans -500..500.
float Alternating(int, int i) { return i % 2 ? 500.0f : -500.0f; }

class ViewDrawTest : public testing::Test {
protected:
    CScriptedHost host;

    // A one-trace view in red with the grid off, so that only the trace marks the data area.
    std::unique_ptr<CSkelmora> RedView(CDataDoc& doc)
    {
        doc.SetTraceColour(0, RGB(255, 0, 0));
        auto v = MakeView(doc, 800, 460);
        v->OnShowGrid();
        CViewDisplaySettings s = v->GetViewDisplaySettings();
        s.m_bShowSlider = 0;
        v->SetViewDisplaySettings(s);
        return v;
    }
    static int CountInColumn(const QImage& img, int x, int top, int bottom, QRgb colour)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y) n += img.pixel(x, y) == colour ? 1 : 0;
        return n;
    }
};

TEST_F(ViewDrawTest, EachPointIsAStrokeFromMaximumToMinimum)
{
    CViewTestDoc doc(1, 100000, 0.1, Alternating);
    auto view = RedView(doc);
    view->SetTimeWindow({0.0, 800.0});   // k = 1: every point holds -500 and 500
    ASSERT_EQ(view->GetZoomLevel(), 1);
    const QImage img = view->RenderPicture();
    const int yMax = view->ValueToY(500.0f, 0), yMin = view->ValueToY(-500.0f, 0);
    const int x = view->TimeToX(400.0);
    for (int y = yMax; y <= yMin; ++y) EXPECT_EQ(img.pixel(x, y), kRedRgb) << y;
    EXPECT_NE(img.pixel(x, yMax - 3), kRedRgb);
    EXPECT_NE(img.pixel(x, yMin + 3), kRedRgb);
}

TEST_F(ViewDrawTest, TheTraceEndsWithTheData)
{
    CViewTestDoc doc(1, 1001, 0.1, [](int, int) { return 500.0f; });   // 100 ms of data
    auto view = RedView(doc);
    view->SetTimeWindow({0.0, 200.0});
    const int y = view->ValueToY(500.0f, 0), y0 = view->ValueToY(0.0f, 0);
    QImage img = view->RenderPicture();
    EXPECT_EQ(img.pixel(view->TimeToX(50.0), y), kRedRgb);
    // Past the end: no trace; with the show-gaps flag a grey line at zero to the window's end.
    EXPECT_EQ(CountInColumn(img, view->TimeToX(150.0), 10, 408, kRedRgb), 0);
    EXPECT_EQ(img.pixel(view->TimeToX(150.0), y0), kGrey);
    EXPECT_EQ(img.pixel(view->GetDrawArea().right - 1, y0), kGrey);
    doc.SetShowGaps(0);
    img = view->RenderPicture();
    EXPECT_EQ(img.pixel(view->TimeToX(150.0), y0), kWhite);
}

TEST_F(ViewDrawTest, GapsGreyOnTheZeroRowOrHidden)
{
    // 100 ms valid, 50 ms gap, 250 ms valid.
    CViewTestDoc doc(1, 0, 0.1, [](int, int) { return 500.0f; }, CSegmentList{1000, 500, 2500});
    auto view = RedView(doc);
    view->SetTimeWindow({0.0, 400.0});
    const int y = view->ValueToY(500.0f, 0), y0 = view->ValueToY(0.0f, 0);
    const int xGap = view->TimeToX(125.0);
    QImage img = view->RenderPicture();
    EXPECT_EQ(img.pixel(view->TimeToX(50.0), y), kRedRgb);
    EXPECT_EQ(img.pixel(view->TimeToX(300.0), y), kRedRgb);
    EXPECT_EQ(img.pixel(xGap, y0), kGrey);
    EXPECT_EQ(CountInColumn(img, xGap, 10, 408, kRedRgb), 0);
    // Hidden: the gap is empty and nothing joins the two sides.
    doc.SetShowGaps(0);
    img = view->RenderPicture();
    EXPECT_EQ(img.pixel(xGap, y0), kWhite);
    EXPECT_EQ(CountInColumn(img, xGap, 10, 408, kRedRgb), 0);
    EXPECT_EQ(img.pixel(view->TimeToX(300.0), y), kRedRgb);
}

TEST_F(ViewDrawTest, ClippingToTheAxisBand)
{
    CViewTestDoc doc(2, 100000, 0.1, Alternating);
    doc.SetTraceColour(0, RGB(255, 0, 0));
    doc.SetTraceColour(1, RGB(0, 0, 255));
    auto view = MakeView(doc, 800, 460);
    view->OnShowGrid();
    view->SetTimeWindow({0.0, 800.0});
    // A large gain on trace 0: without the clip flag it fills its own panel, the whole height of its
    // axis window, and never reaches into trace 1's.
    view->GetAxis(0)->m_Max = 10;
    view->GetAxis(0)->m_Min = -10;
    const CRect band0 = view->GetAxisRect(0), band1 = view->GetAxisRect(1);
    const int x = view->TimeToX(400.0);
    QImage img = view->RenderPicture();
    EXPECT_EQ(CountInColumn(img, x, band0.top, band0.bottom, kRedRgb), band0.Height());
    EXPECT_EQ(CountInColumn(img, x, band1.top + 1, band1.bottom, kRedRgb), 0);
    EXPECT_EQ(CountInColumn(img, x, 0, view->GetDrawArea().top, kRedRgb), 0);   // never outside the data area
    // With the clip flag and "Clip with axes gap": only between its limit rows.
    doc.SetTraceClip(0, 1);
    img = view->RenderPicture();
    EXPECT_EQ(CountInColumn(img, x, band1.top, band1.bottom, kRedRgb), 0);
    EXPECT_EQ(CountInColumn(img, x, band0.top, band0.top + view->GetAxisMargin(), kRedRgb), 0);
    EXPECT_EQ(CountInColumn(img, x, band0.top + view->GetAxisMargin(), band0.bottom - view->GetAxisMargin() + 1, kRedRgb),
              band0.Height() - 2 * view->GetAxisMargin() + 1);
    // Clipped to the axis window without the gap.
    doc.SetClipWithAxesGap(0);
    img = view->RenderPicture();
    EXPECT_EQ(CountInColumn(img, x, band0.top, band0.bottom, kRedRgb), band0.Height());
    EXPECT_EQ(CountInColumn(img, x, band1.top + 1, band1.bottom, kRedRgb), 0);
}

TEST_F(ViewDrawTest, ZeroScaleAxisDrawsOnItsMiddleRow)
{
    CViewTestDoc doc(1, 100000, 0.1, Alternating);
    auto view = RedView(doc);
    view->GetAxis(0)->m_Max = view->GetAxis(0)->m_Min = 2.0;
    const QImage img = view->RenderPicture();
    const CRect r = view->GetAxisRect(0);
    const int x = view->TimeToX(50.0);
    EXPECT_EQ(img.pixel(x, (r.top + view->GetAxisMargin() + r.bottom - view->GetAxisMargin()) / 2), kRedRgb);
    EXPECT_EQ(CountInColumn(img, x, r.top, r.bottom, kRedRgb), 1);
}

TEST_F(ViewDrawTest, DotsOfMinimumSizeAreSinglePixels)
{
    CViewTestDoc doc(1, 100000, 0.1, [](int, int i) { return i % 20 == 0 ? 500.0f : -500.0f; });
    auto view = RedView(doc);
    doc.SetTraceDotMode(0, true);
    doc.SetDotSize(0);
    view->SetTimeWindow({0.0, 20.0});   // 200 samples over 720 pixels
    const QImage img = view->RenderPicture();
    EXPECT_EQ(img.pixel(view->TimeToX(2.0), view->ValueToY(500.0f, 0)), kRedRgb);
    EXPECT_EQ(img.pixel(view->TimeToX(2.0) + 1, view->ValueToY(500.0f, 0)), kWhite);
    // Between two samples nothing joins them.
    EXPECT_EQ(CountInColumn(img, view->TimeToX(2.0) + 2, view->GetDrawArea().top, view->GetDrawArea().bottom, kRedRgb), 0);
    CCmdState s;
    ASSERT_TRUE(view->GetCommandState(32820, s));   // Dot size > Min: current, so greyed and checked
    EXPECT_TRUE(s.checked);
    EXPECT_FALSE(s.enabled);
}

TEST_F(ViewDrawTest, DrawModeCommandsAndTheirRules)
{
    CViewTestDoc doc(2, 100000, 0.1, Alternating);
    auto view = RedView(doc);
    CCmdState s;
    // Every trace as lines: the dot sizes are greyed, Lines is checked.
    ASSERT_TRUE(view->GetCommandState(32822, s));
    EXPECT_FALSE(s.enabled);
    ASSERT_TRUE(view->GetCommandState(33763, s));
    EXPECT_TRUE(s.checked);
    // One trace as dots: the sizes other than the current one are enabled, variable is checked.
    doc.SetTraceDotMode(1, true);
    ASSERT_TRUE(view->GetCommandState(32822, s));
    EXPECT_TRUE(s.enabled);
    ASSERT_TRUE(view->GetCommandState(32821, s));   // Small, the current size
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.checked);
    ASSERT_TRUE(view->GetCommandState(33762, s));
    EXPECT_TRUE(s.checked);
    EXPECT_EQ(view->GetTraceDrawModeState(), -1);
    EXPECT_TRUE(view->OnCommand(33759));   // all dots
    EXPECT_EQ(view->GetTraceDrawModeState(), 1);
    // Markers: greyed without a marker, the flag kept.
    ASSERT_TRUE(view->GetCommandState(32934, s));
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.checked);
    // Significant figures: every axis shows its limits anew.
    EXPECT_TRUE(view->OnCommand(33753));
    EXPECT_EQ(view->GetAxis(0)->MaxEdit()->text(), "1000");
    view->GetAxis(0)->m_Max = 1234.5;
    EXPECT_TRUE(view->OnCommand(33754));
    EXPECT_EQ(view->GetAxis(0)->MaxEdit()->text(), "1200");
    EXPECT_TRUE(view->OnCommand(33752));   // default text
    EXPECT_EQ(view->GetAxis(0)->MaxEdit()->text(), "1234.5");
}

TEST_F(ViewDrawTest, NoTracesAtDataAreaZero)
{
    CViewTestDoc doc(1, 100000, 0.1, Alternating);
    auto view = RedView(doc);
    view->SetDataAreaFraction(0.0f);
    const QImage img = view->RenderPicture();
    int red = 0;
    for (int x = view->GetDrawArea().left; x < view->GetDrawArea().right; x += 7)
        red += CountInColumn(img, x, view->GetDrawArea().top, view->GetDrawArea().bottom, kRedRgb);
    EXPECT_EQ(red, 0);
}

TEST_F(ViewDrawTest, FrameGridAndSlider)
{
    CViewTestDoc doc(1, 10001, 0.1, [](int, int) { return 0.0f; });   // 1,000 ms
    auto view = MakeView(doc, 800, 460);
    view->SetTimeWindow({200.0, 300.0});   // 10 % of the recording
    const QImage img = view->RenderPicture();
    const CRect d = view->GetDrawArea();
    EXPECT_EQ(img.pixel(d.left - 1, d.top + 5), qRgb(255, 192, 192));
    EXPECT_EQ(img.pixel(d.right, d.top + 5), qRgb(255, 192, 192));
    // A grid column at 1/8 of the width.
    const int gx = d.left + d.Width() / 8;
    EXPECT_GT(CountInColumn(img, gx, d.top, d.bottom, qRgb(192, 192, 224)), 20);
    // The thumb: a tenth of the width, at a fifth of the way.
    EXPECT_EQ(view->GetSliderThumb(), CRect(d.left + 144, 452, d.left + 216, 460));
    EXPECT_EQ(img.pixel(d.left + 180, 456), qRgb(128, 128, 128));
}

TEST_F(ViewDrawTest, PictureDrawsTheTimeAxisAndAxisTexts)
{
    CViewTestDoc doc(2, 100000, 0.1, Alternating);
    auto view = MakeView(doc, 800, 460);
    const QImage screen = view->RenderPicture(false), picture = view->RenderPicture(true);
    // The picture has texts left of the data area (axis limits) where the screen picture has none.
    auto inked = [](const QImage& img, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    const QRect limits(0, view->GetTraceArea().top, 49, view->GetTraceArea().Height());
    EXPECT_EQ(inked(screen, limits), 0);
    EXPECT_GT(inked(picture, limits), 20);
    const QRect timeTexts(view->GetDrawArea().left, view->GetDrawArea().bottom + 25, 200, 15);
    EXPECT_GT(inked(picture, timeTexts), inked(screen, timeTexts));
}

// The renderer the exports share: the view's client area mapped onto any target rectangle, with
// texts the same size relative to the view on a device of any resolution.
class ViewRenderToTest : public ViewDrawTest {};

TEST_F(ViewRenderToTest, ATargetTwiceTheSizeScalesThePicture)
{
    CViewTestDoc doc(1, 100000, 0.1, Alternating);
    auto view = RedView(doc);
    view->SetTimeWindow({0.0, 800.0});
    const QSize size = view->size();
    QImage big(size * 2, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::black);
    {
        QPainter dc(&big);
        view->RenderTo(dc, QRect(QPoint(0, 0), size * 2), SRenderOptions{});
    }
    const int x = view->TimeToX(400.0), yMax = view->ValueToY(500.0f, 0), yMin = view->ValueToY(-500.0f, 0);
    for (int y = yMax + 1; y < yMin; ++y) EXPECT_EQ(big.pixel(2 * x, 2 * y), kRedRgb) << y;
    EXPECT_NE(big.pixel(2 * x, 2 * (yMax - 3)), kRedRgb);
    // The frame of the data area lands at twice its place; the background fills the target.
    const CRect d = view->GetDrawArea();
    EXPECT_EQ(big.pixel(2 * d.left - 2, 2 * (d.top + 5)), qRgb(255, 192, 192));
    EXPECT_EQ(big.pixel(2 * size.width() - 1, 2 * size.height() - 1), kWhite);
}

TEST_F(ViewRenderToTest, AnOffsetTargetLeavesTheRestOfTheDevice)
{
    CViewTestDoc doc(1, 100000, 0.1, Alternating);
    auto view = RedView(doc);
    const QImage own = view->RenderPicture(true);
    QImage page(own.width() + 100, own.height() + 60, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::black);
    {
        QPainter dc(&page);
        view->RenderTo(dc, QRect(QPoint(100, 60), own.size()), SRenderOptions{});
    }
    EXPECT_EQ(page.pixel(99, 59), qRgb(0, 0, 0));
    EXPECT_EQ(page.copy(100, 60, own.width(), own.height()), own);
}

TEST_F(ViewRenderToTest, TextsKeepTheirSizeOnADeviceOfAnotherResolution)
{
    CViewTestDoc doc(2, 100000, 0.1, Alternating);
    auto view = MakeView(doc, 800, 460);
    const QImage screen = view->RenderPicture(true);
    // The same picture on a 300-dpi device (a printer's resolution): the fonts, given in points,
    // are resolved for the device and scaled back to the view's pixels.
    QImage fine(screen.size(), QImage::Format_ARGB32_Premultiplied);
    fine.setDotsPerMeterX(11811);
    fine.setDotsPerMeterY(11811);
    ASSERT_EQ(fine.logicalDpiY(), 300);
    {
        QPainter dc(&fine);
        view->RenderTo(dc, QRect(QPoint(0, 0), screen.size()), SRenderOptions{});
    }
    // The inked extent of the time-axis title and numbers is the same on both.
    const auto inked = [](const QImage& img, const QRect& r) {
        QRect box;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect texts(0, view->GetDrawArea().bottom + 24, 800, 16);   // above the slider
    const QRect a = inked(screen, texts), b = inked(fine, texts);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NEAR(b.height(), a.height(), 1);
    EXPECT_NEAR(b.width(), a.width(), 3);
}

}   // namespace
