// The heat-map editor: the colour bar shows the chosen scale dark at the bottom; dragging the range
// lines sets the part of the scale used (the low line to the top and the high line to the bottom
// reverse the monochrome scale); the value range goes back to the owner on OK.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>

#include "GraphTestSupport.h"
#include "graphs/MetalHeatMap.h"
#include "kit/ClrButton.h"

TEST(MetalHeatMap, RangeLinesDraggedAndValuesReturned)
{
    CMetalHeatMap dlg;
    dlg.m_Upper = 5.0f;
    dlg.m_Lower = -1.0f;
    bool checked = false;
    WhenShown<CMetalHeatMap>([&](CMetalHeatMap* d) {
        checked = true;
        CHeatScaleBar* bar = d->Bar();
        const int h = bar->height();
        // Polychrome: the bar's bottom row is metal level 0 (black), its top near white.
        QImage img = bar->grab().toImage();
        EXPECT_EQ(img.pixel(5, h - 1), qRgb(0, 0, 0));
        EXPECT_EQ(qRed(img.pixel(5, 0)), 255);
        EXPECT_GT(qBlue(img.pixel(5, 0)), 240);
        // The metal range 226..1200 sits at the lines' places.
        EXPECT_EQ(bar->LowLineY(), int(std::lround(h * (1280.0 - 226.0) / 1280.0)));
        EXPECT_FALSE(d->HueButton()->isEnabled());

        // Monochrome: the hue button opens; drag the low line to the top and the high line to the bottom.
        d->MonoRadio()->click();
        EXPECT_TRUE(d->HueButton()->isEnabled());
        const int x = CHeatScaleBar::kBarWidth + 5;
        int y = bar->LowLineY();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, y + 2));
        QTest::mouseMove(bar, QPoint(x, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, 0));
        EXPECT_EQ(d->m_nMonoLow, 256);
        y = bar->HighLineY();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, y - 2));
        QTest::mouseMove(bar, QPoint(x, h - 1));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, h - 1));
        EXPECT_LE(d->m_nMonoHigh, 1);
        // Reversed: fraction 0 white, fraction 1 black.
        EXPECT_EQ(d->FractionToColour(0.0f, true), COLORREF(0xFFFFFF));
        EXPECT_EQ(d->FractionToColour(1.0f, true), COLORREF(0));
        // A press away from both lines drags nothing.
        const int low = d->m_nMonoLow, high = d->m_nMonoHigh;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, h / 2));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, h / 2 + 20));
        EXPECT_EQ(d->m_nMonoLow, low);
        EXPECT_EQ(d->m_nMonoHigh, high);

        QLineEdit* max = d->findChild<QLineEdit*>("max");
        ASSERT_NE(max, nullptr);
        EXPECT_EQ(max->text().toDouble(), 5.0);
        max->setText("7.5");
        d->accept();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dlg.m_Upper, 7.5f);
    EXPECT_EQ(dlg.m_Lower, -1.0f);
    EXPECT_EQ(dlg.m_nScaleShown, 1);
}
