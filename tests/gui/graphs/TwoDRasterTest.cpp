// The two-dimensional raster of a scope view's sweeps: cell colours between threshold and
// saturation (autoscaled to the data), the read-outs of sweep id, time and value, the click that
// centres the main view on the clicked moment, the labels (from the first show and after each
// resize) and the text of the values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "../../core/graphs/AnalysisDocTest.h"
#include "../view/ViewTestSupport.h"
#include "GraphTestSupport.h"
#include "graphs/PaintArea.h"
#include "graphs/SweepSource.h"
#include "graphs/TwoDRaster.h"
#include "view/Skelmora.h"

namespace {
// Three sweeps of four samples of trace 0, triggered by events 1..3 of channel 0 of doc.
class CRasterTestSweeps : public ISweepSource {
public:
    CRasterTestSweeps(CDataDoc* d, CSkelmora* v) : doc(d), view(v) {}
    std::vector<std::vector<float>> sweeps{{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 1, 1, 1}};
    CDataDoc* doc;
    CSkelmora* view;
    bool HasSweeps() const override { return !sweeps.empty(); }
    CSkelmora* SweepMainView() const override { return view; }
    CDataDoc* SweepDocument() const override { return doc; }
    int NumSweeps() const override { return int(sweeps.size()); }
    int SamplesPerSweep() const override { return 4; }
    bool HasSweepTrace(int trace) const override { return trace == 0; }
    const float* SweepSamples(int s, int trace) const override { return trace == 0 ? sweeps[std::size_t(s)].data() : nullptr; }
    float SweepDurationMs() const override { return 0.3f; }
    float SweepOffsetMs() const override { return -1.0f; }
    int SweepEventId(int s) const override { return s + 1; }
    int TriggerChan() const override { return 0; }
    std::pair<double, double> TraceAxisRange(int) const override { return {3.0, 0.0}; }
};
}  // namespace

TEST(TwoDRaster, CellsReadOutsClickAndText)
{
    // 20 s at 0.1 ms; trigger events at 2 s, 10 s and 15 s; the view shows 10 s.
    CGraphsArrayDoc doc({SamplesOf(200000, [](int) { return 0.0f; })});
    doc.PutEvents(0, {{20000, 20000}, {100000, 100000}, {150000, 150000}});
    auto view = MakeView(doc);
    view->SetTimeWindow({0.0, 10000.0});
    CRasterTestSweeps src(&doc, view.get());
    C2DRaster dlg(&src);
    dlg.m_bGreyScale = 1;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.RefreshData();
    // Autoscale: the data's extremes.
    EXPECT_EQ(dlg.m_Saturation, 3.0f);
    EXPECT_EQ(dlg.m_Threshold, 0.0f);
    CPaintArea* plot = dlg.PlotArea();
    const int W = plot->width() - 2, H = plot->height() - 2;
    const auto centre = [&](int row, int col) {
        return QPoint(1 + int((col + 0.5) * W / 4.0), 1 + int((row + 0.5) * H / 3.0));
    };
    QImage img = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixel(centre(0, 0)), kBlack);                  // 0: the bottom colour
    EXPECT_EQ(img.pixel(centre(0, 3)), kWhite);                  // 3: the top colour
    EXPECT_EQ(img.pixel(centre(2, 1)), qRgb(85, 85, 85));        // 1 of 0..3: level 85
    EXPECT_EQ(img.pixel(0, 0), kBlack);                          // the frame
    // Saturation equal to threshold: every cell level 0, 255 inverted.
    dlg.SetAutoscale(false);
    dlg.m_Saturation = dlg.m_Threshold = 1.0f;
    EXPECT_EQ(dlg.GetCellColour(3.0f), COLORREF(0));
    dlg.m_bInverted = 1;
    EXPECT_EQ(dlg.GetCellColour(3.0f), COLORREF(0xFFFFFF));
    dlg.m_bInverted = 0;
    dlg.SetAutoscale(true);
    EXPECT_EQ(dlg.m_Saturation, 3.0f);

    // Read-outs: the sweep's event id, the time (the last column is the sweep's duration), the value.
    dlg.MouseAt(centre(1, 3));
    EXPECT_EQ(dlg.SweepRead()->text(), "2");
    EXPECT_EQ(dlg.TimeRead()->text(), "0.300");
    EXPECT_EQ(dlg.ValueRead()->text(), "0.000");
    dlg.MouseAt(centre(1, 0));
    EXPECT_EQ(dlg.TimeRead()->text(), "0.000");
    dlg.MouseAt(QPoint(W + 5, 1));
    EXPECT_TRUE(dlg.SweepRead()->text().isEmpty());

    // A click on sweep 2 (event at 10 s), column 2: 10 s - 1 ms + 0.2 ms, centred in the 10 s display.
    dlg.ClickAt(centre(1, 2));
    EXPECT_NEAR(view->GetStartTime(), 10000.0 - 1.0 + 0.2 - 5000.0, 1e-6);
    // On sweep 1 (2 s): before the file's start, so 0.
    dlg.ClickAt(centre(0, 2));
    EXPECT_EQ(view->GetStartTime(), 0.0);

    EXPECT_EQ(dlg.SweepLabel()->text(), QString("3 sweeps shown in %1 rows.").arg(H));
    EXPECT_EQ(dlg.GetDataAsText(), "0.000000\t1.000000\t2.000000\t3.000000\t\n"
                                   "3.000000\t2.000000\t1.000000\t0.000000\t\n"
                                   "1.000000\t1.000000\t1.000000\t1.000000\t\n");
}

// The labels count the rows and columns the plot has when shown and after every resize, without a
// refresh of the data: shown at its smallest, 250 sweeps do not fit and are flagged as missing;
// made taller, they fit.
TEST(TwoDRaster, LabelsFollowThePlotsSizeFromTheFirstShow)
{
    CGraphsArrayDoc doc({SamplesOf(200000, [](int) { return 0.0f; })});
    doc.PutEvents(0, {{20000, 20000}});
    auto view = MakeView(doc);
    CRasterTestSweeps src(&doc, view.get());
    src.sweeps.assign(250, std::vector<float>{0, 1, 2, 3});
    C2DRaster dlg(&src);
    dlg.resize(dlg.minimumSizeHint());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CPaintArea* plot = dlg.PlotArea();
    const auto expected = [plot](int h) {
        QString s = QString("250 sweeps shown in %1 rows.").arg(h);
        if (h < 250) s += " MISSING SWEEPS.";
        return s;
    };
    ASSERT_LT(plot->height() - 2, 250);
    EXPECT_EQ(dlg.SweepLabel()->text(), expected(plot->height() - 2));
    EXPECT_TRUE(dlg.SweepLabel()->text().endsWith(" MISSING SWEEPS."));
    EXPECT_EQ(dlg.ValueLabel()->text(), QString("4 vals shown in %1 columns.").arg(plot->width() - 2));
    dlg.resize(dlg.width() + 40, dlg.height() + 200);
    QTest::qWait(50);
    ASSERT_GE(plot->height() - 2, 250);
    EXPECT_EQ(dlg.SweepLabel()->text(), expected(plot->height() - 2));
    EXPECT_EQ(dlg.ValueLabel()->text(), QString("4 vals shown in %1 columns.").arg(plot->width() - 2));
}
