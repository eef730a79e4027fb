// The embedded sweep scope and the miniature scope: trace bands, sweeps drawn into them, the range
// buttons, cursors dragged within their limits and the band selection.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>

#include "ScopeTestSupport.h"
#include "scopes/Scope.h"
#include "scopes/SimpleScope.h"

namespace {

CSharedFloatMatrix Ranges(int rows, float max = 1.0f, float min = -1.0f)
{
    CSharedFloatMatrix m(std::uint32_t(rows), 2);
    for (int i = 0; i < rows; ++i) {
        m[std::uint32_t(i)][0] = max;
        m[std::uint32_t(i)][1] = min;
    }
    return m;
}

struct CShownScope {
    CScope w;
    CShownScope(int cx, int cy)
    {
        w.resize(cx, cy);
        w.show();
        QApplication::processEvents();
    }
};

}   // namespace

TEST(Scope, BandsDivideTheHeightWithTenPixelMargins)
{
    struct Case {
        int cy, rows, band, top, bottom;
    };
    // 200 pixels in one row: rows 10 to 190; 301 in three rows: bands 100 high, the last pixel row in
    // none of them.
    for (const Case c : {Case{200, 1, 0, 10, 190}, Case{301, 3, 0, 10, 90}, Case{301, 3, 2, 210, 290}}) {
        CShownScope s(300, c.cy);
        s.w.SetVerticalAxesPositions(Ranges(c.rows));
        ASSERT_EQ(s.w.GetBands().size(), std::size_t(c.rows));
        const SScopeBand& b = s.w.GetBands()[std::size_t(c.band)];
        EXPECT_EQ(b.top, c.top) << c.cy << " " << c.rows;
        EXPECT_EQ(b.bottom, c.bottom) << c.cy << " " << c.rows;

        // A sweep at the band's maximum lies on its top row, one at its minimum on its bottom row.
        const QPen red(Qt::red, 0);
        s.w.DrawSweep(std::vector<float>{1.0f, 1.0f, 1.0f}, c.band, &red);
        s.w.DrawSweep(std::vector<float>{-1.0f, -1.0f}, c.band, nullptr);
        const QImage img = s.w.RenderImage();
        EXPECT_EQ(img.pixelColor(150, c.top), QColor(Qt::red));
        EXPECT_EQ(img.pixelColor(0, c.bottom), QColor(Qt::black));
        EXPECT_EQ(img.pixelColor(299, c.bottom), QColor(Qt::black));   // two samples span the whole width
        EXPECT_EQ(img.pixelColor(150, (c.top + c.bottom) / 2), QColor(Qt::white));
    }
}

TEST(Scope, ShortSweepsAndClearingLeaveTheBandEmpty)
{
    CShownScope s(200, 200);
    s.w.SetVerticalAxesPositions(Ranges(1));
    s.w.DrawSweep(std::vector<float>{0.0f}, 0, nullptr);         // one sample: nothing
    s.w.DrawSweep(std::vector<float>{0.0f, 0.0f}, 1, nullptr);   // no such band: nothing
    EXPECT_EQ(CountInColumn(s.w.RenderImage(), 100, 0, 199, Qt::black), 0);
    s.w.DrawSweep(std::vector<float>{0.0f, 0.0f}, 0, nullptr);
    EXPECT_EQ(CountInColumn(s.w.RenderImage(), 100, 0, 199, Qt::black), 1);
    s.w.ClearDisplay();
    EXPECT_EQ(CountInColumn(s.w.RenderImage(), 100, 0, 199, Qt::black), 0);
}

TEST(Scope, RangeButtonsMoveAndZoomOneBand)
{
    struct Case {
        bool (CScope::*op)(int);
        float max, min;
    };
    for (const Case c : {Case{&CScope::TraceInc, 0.5f, -0.5f}, Case{&CScope::TraceDec, 2.0f, -2.0f},
                         Case{&CScope::TraceUp, 0.6f, -1.4f}, Case{&CScope::TraceDown, 1.4f, -0.6f}}) {
        CShownScope s(100, 200);
        s.w.SetVerticalAxesPositions(Ranges(2));
        const QPen red(Qt::red, 0);
        s.w.DrawSweep(std::vector<float>{0.0f, 0.0f}, 0, &red);
        EXPECT_TRUE((s.w.*c.op)(1));
        EXPECT_FLOAT_EQ(*s.w.GetAxesRanges().GetElementPtr(1, 0), c.max);
        EXPECT_FLOAT_EQ(*s.w.GetAxesRanges().GetElementPtr(1, 1), c.min);
        EXPECT_FLOAT_EQ(*s.w.GetAxesRanges().GetElementPtr(0, 0), 1.0f);       // the other band keeps its range
        EXPECT_EQ(CountInColumn(s.w.RenderImage(), 50, 0, 199, Qt::red), 0);   // the owner draws again
        EXPECT_FALSE((s.w.*c.op)(2));
        EXPECT_FALSE((s.w.*c.op)(-1));
    }
}

TEST(Scope, CursorsStayWithinTheirLimitsAndTheLastAddedIsDragged)
{
    CShownScope s(300, 100);
    EXPECT_FLOAT_EQ(s.w.GetCursorPos(s.w.AddCursor(1.5f, 0x0000FF, 0, 1, true, true)), 1.0f);
    s.w.RemoveAllCursors();
    const int at90 = s.w.AddCursor(0.9f, 0x0000FF, 0, 1, true, true);
    s.w.SetCursorLimits(0.8f, 0.2f);
    EXPECT_FLOAT_EQ(s.w.GetCursorPos(at90), 0.8f);
    s.w.RemoveAllCursors();
    s.w.SetCursorLimits(1.0f, 0.0f);

    // Two movable cursors 4 pixels apart (columns 150 and 154): a press between them takes the later.
    s.w.AddCursor(0.5f, 0x0000FF, 0, 1, true, true);
    s.w.AddCursor(154.0f / 299.0f, 0x00FF00, 0, 1, true, true);
    ASSERT_EQ(s.w.CursorX(0), 150);
    ASSERT_EQ(s.w.CursorX(1), 154);
    EXPECT_EQ(s.w.RenderImage().pixelColor(154, 50), QColor(Qt::green));
    QSignalSpy dropped(&s.w, &CScope::VCursorChanged);
    Press(&s.w, 152, 50);
    Move(&s.w, 250, 50);
    Release(&s.w, 250, 50);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toInt(), 1);
    EXPECT_FLOAT_EQ(s.w.GetCursorPos(1), 250.0f / 299.0f);
    EXPECT_FLOAT_EQ(s.w.GetCursorPos(0), 0.5f);
    EXPECT_EQ(s.w.RenderImage().pixelColor(250, 50), QColor(Qt::green));

    // A press farther than 8 pixels from every cursor drags nothing.
    Press(&s.w, 20, 50);
    Release(&s.w, 60, 50);
    EXPECT_EQ(dropped.count(), 1);
}

TEST(Scope, BandSelectionReportsItsExtentLeftToRight)
{
    CShownScope s(300, 200);
    QSignalSpy ended(&s.w, &CScope::FocusRectEnded);
    Press(&s.w, 150, 50);   // mode 0: no band
    Release(&s.w, 150, 50);
    EXPECT_EQ(ended.count(), 0);
    s.w.StartBandSelection();
    EXPECT_EQ(s.w.GetMouseMode(), 1);
    Press(&s.w, 150, 50);
    EXPECT_EQ(s.w.GetMouseMode(), 2);
    Move(&s.w, 40, 120);   // dragged right to left; the band keeps its 10-pixel height
    Release(&s.w, 40, 120);
    EXPECT_EQ(s.w.GetMouseMode(), 0);
    ASSERT_EQ(ended.count(), 1);
    float top = 0, left = 0, bottom = 0, right = 0;
    s.w.GetSelectionFractions(&top, &left, &bottom, &right);
    EXPECT_FLOAT_EQ(left, 40.0f / 300.0f);
    EXPECT_FLOAT_EQ(right, 150.0f / 300.0f);
    EXPECT_FLOAT_EQ(top, 50.0f / 200.0f);
    EXPECT_FLOAT_EQ(bottom, 60.0f / 200.0f);
}

TEST(Scope, AResizeAsksTheOwnerForData)
{
    CShownScope s(300, 200);
    QSignalSpy need(&s.w, &CScope::NeedData);
    s.w.resize(320, 240);
    QApplication::processEvents();
    EXPECT_GE(need.count(), 1);
    EXPECT_EQ(s.w.GetBands()[0].bottom, 230);
}

TEST(SimpleScope, PointsRangeAndScaling)
{
    CSimpleScope w;
    w.resize(200, 100);
    std::vector<float> ramp(100);
    for (int k = 0; k < 100; ++k) ramp[std::size_t(k)] = float(k) / 99.0f;
    w.SetData(ramp, 1.0f, 0.0f, 0x0000FF);
    // n, not n - 1, divides the width: 100 samples lie at 0, 2, ..., 198.
    EXPECT_EQ(w.SamplePoint(0), QPoint(0, 100));   // the minimum on row H
    EXPECT_EQ(w.SamplePoint(1).x(), 2);
    EXPECT_EQ(w.SamplePoint(99), QPoint(198, 0));   // the maximum on row 0
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter dc(&img);
        w.Paint(dc);
    }
    EXPECT_EQ(img.pixelColor(w.SamplePoint(50)), QColor(Qt::red));

    w.SetData({3.0f, -1.0f, 2.0f});
    w.AutoScale();
    EXPECT_FLOAT_EQ(w.GetMax(), 3.0f);
    EXPECT_FLOAT_EQ(w.GetMin(), -1.0f);
    w.SetData({});
    w.AutoScale();   // no samples: the range stays
    EXPECT_FLOAT_EQ(w.GetMax(), 3.0f);

    w.SetData({}, 1.0f, -1.0f, 0);
    w.TraceInc();
    EXPECT_FLOAT_EQ(w.GetMax(), 0.5f);
    EXPECT_FLOAT_EQ(w.GetMin(), -0.5f);
    w.TraceDec();
    EXPECT_FLOAT_EQ(w.GetMax(), 1.0f);
    EXPECT_FLOAT_EQ(w.GetMin(), -1.0f);
    w.TraceUp();
    EXPECT_FLOAT_EQ(w.GetMax(), 0.6f);
    w.TraceDown();
    EXPECT_FLOAT_EQ(w.GetMax(), 1.0f);
}
