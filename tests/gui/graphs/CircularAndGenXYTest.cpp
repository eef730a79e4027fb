// The circular plot drawn at the pixels that matter (circle, wedges, the grey arc outside the
// cycle's window) and its Copy menu; the generic XY graph dialog with its limits, series, cursor
// and Esc ending it as OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPainter>

#include "GraphTestSupport.h"
#include "graphs/CircularPlot.h"
#include "graphs/CircularPlotGeometry.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphGenXY.h"
#include "graphs/XYGraph.h"
#include "kit/ExTooltipDialog.h"
#include "platform/Host.h"

namespace {
QImage RenderCircle(CCircPlotWnd& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    w.DrawPlot(p);
    return img;
}
const QRgb kWedgeBlue = qRgb(0, 0, 255);
const QRgb kArcGrey = qRgb(0xC0, 0xC0, 0xC0);
}  // namespace

TEST(CircularPlot, CircleWedgesAndArc)
{
    // 300 x 200: radius 65 about (100, 100).
    CCircPlotWnd w;
    w.resize(300, 200);
    QImage img = RenderCircle(w);
    EXPECT_EQ(img.pixel(100, 35), kBlack);    // top of the circle
    EXPECT_EQ(img.pixel(35, 100), kBlack);    // its left
    EXPECT_EQ(img.pixel(100, 20), kWhite);    // no counts: no labels above it
    EXPECT_EQ(img.pixel(132, 68), kWhite);    // nor wedges

    // One turn, four bins: bin 0 runs from the top clockwise to 3 o'clock; a count equal to the
    // scale maximum reaches the circle.
    w.SetData(0.0f, 1.0f, {1.0f, 0.0f, 0.0f, 0.0f}, true);
    w.SetScaleMax(1.0f);
    img = RenderCircle(w);
    EXPECT_EQ(img.pixel(100, 60), kWedgeBlue);   // centre to the top
    EXPECT_EQ(img.pixel(130, 100), kWedgeBlue);  // centre to 3 o'clock
    const QPoint chord((100 + 165) / 2, (35 + 100) / 2);
    bool onChord = false;
    for (int dy = -1; dy <= 1; ++dy) onChord = onChord || img.pixel(chord.x(), chord.y() + dy) == kWedgeBlue;
    EXPECT_TRUE(onChord);
    EXPECT_EQ(img.pixel(70, 90), kWhite);        // nothing in the left half
    EXPECT_EQ(img.pixel(100, 100 - 32), kWedgeBlue);   // no grey arc over a whole cycle

    // The window 0.25..0.75 of the cycle: the thick grey arc of radius R / 2 covers the top half.
    w.SetData(0.25f, 0.75f, {1.0f, 1.0f}, true);
    img = RenderCircle(w);
    EXPECT_EQ(img.pixel(100, 100 - 33), kArcGrey);
    EXPECT_NE(img.pixel(100, 100 + 33), kArcGrey);
    // A larger scale maximum halves the wedges: nothing reaches the circle's bottom any more.
    w.SetScaleMax(2.0f);
    img = RenderCircle(w);
    EXPECT_NE(img.pixel(100, 160), kWedgeBlue);
    EXPECT_EQ(img.pixel(100, 120), kWedgeBlue);
}

TEST(CircularPlot, DialogCopiesItsCountsAsText)
{
    CCircularPlot dlg;
    dlg.SetPlotData(-0.5f, 0.5f, {2.0f, 3.0f}, false);
    dlg.OnCopy(ID_GRAPH_COPY_TEXT);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "start A\tend A\tcount\n"
                                                               "-0.500000\t0.000000\t2.000000\n"
                                                               "0.000000\t0.500000\t3.000000\n");
    // Shown, the dialog paints the plot on white with the circle.
    dlg.SetScaleMax(3.0f);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QImage shown = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = dlg.Plot()->mapTo(&dlg, QPoint(0, 0));
    const int s = std::min(dlg.Plot()->width(), dlg.Plot()->height());
    EXPECT_EQ(shown.pixel(origin + QPoint(s / 2 - s / 4, s / 2 + s / 4)), kWhite);
    EXPECT_NE(shown.pixel(origin + QPoint(s / 2, 35)), kWhite);   // the circle (and a wedge) at the top
    // Close asks the owner when one is set.
    int asked = 0;
    dlg.SetCloseHandler([&] { ++asked; });
    dlg.reject();
    EXPECT_EQ(asked, 1);
}

TEST(GraphGenXY, SeriesLimitsCursorAndEscape)
{
    const double x[] = {1, 2, 3, 4}, y[] = {2, 8, 4, 6};
    CGraphGenXY dlg;
    dlg.m_strTitle = "LogP of bin number";
    dlg.m_strXLabel = "bin number";
    dlg.m_strText = "Bayesian probability of best bin number";
    dlg.m_dXMin = 1.0;
    dlg.m_dXMax = 250.0;
    dlg.m_dYMin = 0.0;
    dlg.m_dYMax = 10.0;
    dlg.m_XData.push_back(x);
    dlg.m_YData.push_back(y);
    dlg.m_Counts.push_back(4);
    dlg.m_Cursors.push_back(CDragLine(2.0f, true, RGB(255, 0, 0), 0, 1, false, true));
    bool checked = false;
    WhenShown<CGraphGenXY>([&](CGraphGenXY* d) {
        checked = true;
        EXPECT_EQ(d->windowTitle(), "LogP of bin number");
        CXYGraph* g = d->Graph();
        EXPECT_EQ(g->GetNumSeries(), 1);
        EXPECT_EQ(g->GetXMin(), 1.0);
        EXPECT_EQ(g->GetXMax(), 250.0);
        EXPECT_EQ(g->GetYMax(), 10.0);
        ASSERT_EQ(g->GetNumVertCursors(), 1);
        EXPECT_EQ(g->GetVertCursorPos(0), 2.0f);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked);
}
