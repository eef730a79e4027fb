// The analysis windows: the sweep chart's time base limit, start rounding, axis zoom rounding,
// trigger line, superimposed rows and cursors dragged within their limits; the colour matrix's
// cells and diagonals; the density plot of sweeps from a source; trace versus trace over the three
// kinds of analysis window; the moving line chart's table loading, spline lines, selected line, colour buttons and labels
// greyed with their boxes.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "../../core/graphs/AnalysisDocTest.h"
#include "GraphTestSupport.h"
#include "app/ProgramColourMap.h"
#include "formats/ReaderQuestions.h"
#include "graphs/AnalWnd.h"
#include "graphs/Base2EvChanAnalRgn.h"
#include "graphs/ChartWnd.h"
#include "graphs/ColourMatrix.h"
#include "graphs/HeatPlot.h"
#include "graphs/MovingLineChart.h"
#include "graphs/PaintArea.h"
#include "graphs/SweepSource.h"
#include "graphs/TraceVsTrace.h"
#include "graphs/TwoDRaster.h"
#include "graphs/XYGraphMultiLine.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DoubleEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/SpinButton.h"
#include "numerics/Rounding.h"
#include "platform/UiRequests.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedHost.h"
#include "view/VertAxis.h"

namespace {

QImage Grab(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Sweeps held in memory for the density plot.
class CTestSweeps : public ISweepSource {
public:
    std::vector<std::vector<float>> sweeps;
    double axisMax = 10.0, axisMin = 0.0;
    bool HasSweeps() const override { return !sweeps.empty(); }
    CSkelmora* SweepMainView() const override { return nullptr; }
    CDataDoc* SweepDocument() const override { return nullptr; }
    int NumSweeps() const override { return int(sweeps.size()); }
    int SamplesPerSweep() const override { return sweeps.empty() ? 0 : int(sweeps[0].size()); }
    bool HasSweepTrace(int trace) const override { return trace == 0; }
    const float* SweepSamples(int s, int trace) const override { return trace == 0 ? sweeps[std::size_t(s)].data() : nullptr; }
    float SweepDurationMs() const override { return 1.0f; }
    float SweepOffsetMs() const override { return 0.0f; }
    int SweepEventId(int s) const override { return s + 1; }
    int TriggerChan() const override { return 0; }
    std::pair<double, double> TraceAxisRange(int) const override { return {axisMax, axisMin}; }
};

} // namespace

TEST(SweepChart, TimeBaseAndAxisZoom)
{
    CChartWnd chart;
    chart.resize(400, 300);
    chart.SetSampleInterval(0.001f);
    chart.SetSweepDur(999.999f, false);
    EXPECT_EQ(chart.GetNumPoints(), 1000000);
    {
        CMessageCatcher catcher;
        chart.SetSweepDur(1000.0f, false);   // 1,000,001 points
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_TRUE(catcher.Last().contains(QStringLiteral("cannot display more than 1000000")));
    }
    EXPECT_EQ(chart.GetNumPoints(), 1000000);
    chart.SetSampleInterval(0.1f);
    chart.SetStartTime(1.2345f, false);
    EXPECT_FLOAT_EQ(chart.GetStartTime(), 1.2f);

    chart.SetNumSweeps(1);
    struct Case {
        double max, min;
        bool in;
        double newMax, newMin;
    };
    const Case cases[] = {{8, -4, true, 5, -1}, {0.8, -0.8, true, 0.4, -0.4}, {0.05, 0, true, 0.04, 0.01}, {10, -10, false, 20, -20}};
    for (const Case& c : cases) {
        chart.SetAxisRange(0, c.max, c.min);
        if (c.in) chart.ZoomAxesIn(true);
        else chart.ZoomAxesOut(true);
        EXPECT_NEAR(chart.GetAxisMax(0), c.newMax, 1e-12) << c.max;
        EXPECT_NEAR(chart.GetAxisMin(0), c.newMin, 1e-12) << c.min;
    }
}

TEST(SweepChart, TriggerLineRowsAndCursors)
{
    CChartWnd chart;
    chart.resize(470, 330);
    chart.SetSampleInterval(0.1f);
    chart.SetSweepDur(4.0f, false);
    chart.SetStartTime(-1.0f, false);
    const QRect plot = chart.PlotRect();
    EXPECT_EQ(chart.TriggerX(), plot.left() + qRound(plot.width() / 4.0));
    chart.SetStartTime(0.0f, false);
    EXPECT_EQ(chart.TriggerX(), plot.left());
    chart.SetStartTime(1.0f, false);
    EXPECT_EQ(chart.TriggerX(), -1);

    // Two superimposed rows, each drawn in the slot's colour at its level.
    chart.SetNumSweeps(1);
    chart.SetAxisRange(0, 10.0, 0.0);
    CSharedFloatMatrix rows(2, 41);
    for (std::uint32_t c = 0; c < 41; ++c) {
        rows[0][c] = 2.0f;
        rows[1][c] = 7.0f;
    }
    chart.SetSweepData(0, rows, kRed, -1);
    EXPECT_EQ(chart.GetNumPoints(), 41);
    const QImage img = Grab(chart);
    const int x = plot.left() + plot.width() / 3;
    // Each row lies on the pixel row the cursors' mapping gives its level, with white above and
    // below: the band runs 10 pixels inside its top and bottom edges (2 of 0..10 is 80 % down).
    const double inner = plot.height() - 20.0;
    for (double v : {2.0, 7.0}) {
        const int y = chart.YFromValue(0, v);
        EXPECT_EQ(y, plot.top() + 10 + int(std::lround((10.0 - v) * inner / 10.0))) << v;
        EXPECT_EQ(img.pixel(x, y), Rgb(kRed)) << v;
        EXPECT_NE(img.pixel(x, y - 1), Rgb(kRed)) << v;
        EXPECT_NE(img.pixel(x, y + 1), Rgb(kRed)) << v;
    }

    // A time cursor is grabbed 8 pixels away, not 9; dropped within its limits.
    chart.AddTimeCursor(0.5f, kBlue, 0, 1, true, true);
    chart.SetTimeCursorLimits(0.75f, 0.25f);
    QSignalSpy moved(&chart, &CChartWnd::VCursorChanged);
    const int cx = chart.TimeCursorX(0), y = plot.top() + 20;
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(cx + 9, y));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(cx + 9, y));
    EXPECT_EQ(moved.count(), 0);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(cx + 8, y));
    QTest::mouseMove(&chart, QPoint(plot.right() - 2, y));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(plot.right() - 2, y));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_NEAR(chart.GetTimeCursorPos(0), 0.75f, 0.01f);
    EXPECT_EQ(chart.GetTimeCursorPoint(0), 30);

    // A level cursor on axis 0 is dropped at the value under the mouse.
    chart.AddCursor(5.0f, kBlue, 0, 1, true, true, 0);
    chart.SetCursorLimits(10.0f, 0.0f);
    QSignalSpy level(&chart, &CChartWnd::VCursor2Changed);
    const int ly = chart.LevelCursorY(0);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(plot.left() + 30, ly + 3));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(plot.left() + 30, chart.YFromValue(0, 8.0)));
    ASSERT_EQ(level.count(), 1);
    EXPECT_NEAR(chart.GetLevelCursorPos(0), 8.0f, 0.1f);

    // Two axes: a level of axis 1 beyond its range is not drawn in axis 0's band, one within it is.
    chart.RemoveAllCursors();
    chart.SetNumSweeps(2);
    chart.SetAxisRange(0, 10.0, 0.0);
    chart.SetAxisRange(1, 10.0, 0.0);
    chart.SetSweepData(0, rows, kRed, 0);
    chart.SetSweepData(1, rows, kRed, 1);
    chart.SetCursorLimits(3.4028235e38f, -3.4028235e38f);
    chart.AddCursor(15.0f, kBlue, 0, 1, true, true, 1);
    EXPECT_FALSE(chart.LevelCursorInBand(0));
    const int above = chart.LevelCursorY(0);
    ASSERT_GE(above, plot.top());
    EXPECT_NE(Grab(chart).pixel(plot.left() + 30, above), Rgb(kBlue));
    chart.SetLevelCursorPos(0, 5.0f);
    EXPECT_TRUE(chart.LevelCursorInBand(0));
    EXPECT_EQ(Grab(chart).pixel(plot.left() + 30, chart.LevelCursorY(0)), Rgb(kBlue));
}

TEST(SweepChart, ZoomDragEndsItsModeAndAxesTakeTypedLimits)
{
    CChartWnd chart;
    chart.resize(470, 330);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.SetSampleInterval(0.1f);
    chart.SetSweepDur(4.0f, false);
    chart.SetNumSweeps(1);
    chart.SetAxisRange(0, 10.0, 0.0);
    CSharedFloatMatrix row(1, 41);
    for (std::uint32_t c = 0; c < 41; ++c) row[0][c] = 5.0f;
    chart.SetSweepData(0, row, kRed, -1);
    const QRect plot = chart.PlotRect();
    const int y = plot.top() + 30;

    // A time zoom asks for data once and leaves the chart in its plain mode, where a cursor can be
    // dragged again.
    QSignalSpy need(&chart, &CChartWnd::NeedData);
    chart.SetMouseMode(CChartWnd::kModeZoomTime);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(plot.left() + 100, y));
    QTest::mouseMove(&chart, QPoint(plot.left() + 200, y));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(plot.left() + 200, y));
    EXPECT_EQ(need.count(), 1);
    EXPECT_EQ(chart.GetMouseMode(), int(CChartWnd::kModeNone));
    chart.AddTimeCursor(0.5f, kBlue, 0, 1, true, true);
    QSignalSpy moved(&chart, &CChartWnd::VCursorChanged);
    const int cx = chart.TimeCursorX(0);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(cx + 2, y));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(cx + 40, y));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(need.count(), 1);
    // The right button cancels an armed zoom.
    chart.SetMouseMode(CChartWnd::kModeZoomVertical);
    QTest::mousePress(&chart, Qt::RightButton, {}, QPoint(plot.left() + 100, y));
    EXPECT_EQ(chart.GetMouseMode(), int(CChartWnd::kModeNone));

    // Each axis is a window whose limits the user can type.
    CVertAxis* axis = chart.AxisWindow(0);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->MaxEdit()->text().toDouble(), 10.0);
    axis->MaxEdit()->setText(QStringLiteral("20"));
    axis->MinEdit()->setText(QStringLiteral("-4"));
    emit axis->MaxEdit()->EditLostFocus(CVertAxis::IDC_AXIS_MAX);
    QCoreApplication::processEvents();
    EXPECT_EQ(chart.GetAxisMax(0), 20.0);
    EXPECT_EQ(chart.GetAxisMin(0), -4.0);
    // The chart's own changes show in the axis window.
    chart.SetAxisRange(0, 8.0, 2.0);
    EXPECT_EQ(axis->MaxEdit()->text().toDouble(), 8.0);
    EXPECT_EQ(axis->MinEdit()->text().toDouble(), 2.0);
    // A click on the axis window selects it.
    chart.SetNumSweeps(2);
    chart.SelectAxis(0);
    QTest::mouseClick(chart.AxisWindow(1), Qt::LeftButton, {}, QPoint(5, chart.AxisWindow(1)->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart.IsAxisSelected(1));
    EXPECT_FALSE(chart.IsAxisSelected(0));
}

TEST(ColourMatrix, CellsDiagonalsAndValues)
{
    ProgramColourMap = MakeDefaultProgramColourMap();
    CSharedFloatMatrix m(10, 10);
    for (std::uint32_t r = 0; r < 10; ++r)
        for (std::uint32_t c = 0; c < 10; ++c) m[r][c] = float(r);
    CColourMatrix w;
    w.resize(200, 200);
    w.SetMatrix(&m);
    w.AddDiagonal(2, RGB(0, 0, 0));
    QImage img = Grab(w);
    EXPECT_EQ(img.pixel(150, 195), Rgb(ProgramColourMap[0]));     // row 0 at the bottom: the lowest value
    EXPECT_EQ(img.pixel(150, 5), Rgb(ProgramColourMap[255]));     // row 9 at the top
    EXPECT_EQ(img.pixel(0, 140), kBlack);                         // the +2 line meets the left edge 3 cells up
    w.m_bGreyScale = true;
    w.m_bReversed = true;
    img = Grab(w);
    EXPECT_EQ(img.pixel(150, 195), qRgb(255, 255, 255));
    EXPECT_EQ(w.GetValueAt(10, 0), 9.0f);
    EXPECT_EQ(w.GetValueAt(10, 199), 0.0f);
    CSharedFloatMatrix empty;
    w.SetMatrix(&empty);
    w.m_EmptyText = QStringLiteral("No data");
    EXPECT_EQ(w.GetValueAt(10, 10), 0.0f);
}

TEST(DensityPlot, SweepsThroughOneCellGiveTheDarkestColour)
{
    CTestSweeps src;
    for (int s = 0; s < 5; ++s) src.sweeps.push_back({5.0f, 5.0f, 5.0f, 5.0f, 5.0f});
    src.sweeps.push_back({50.0f, 50.0f, 50.0f, 50.0f, 50.0f});   // above the displayed range
    CHeatPlot plot(&src);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    const CSharedIntMatrix counts = plot.CountCells();
    const int h = plot.PlotArea()->height() - 2;
    ASSERT_EQ(counts.GetNumRows(), 5u);
    const int bin = numerics::RoundFloatToInt(5.0f * float(h) / 10.0f);
    EXPECT_EQ(counts.At(2, std::uint32_t(bin)), 5);
    EXPECT_EQ(counts.Max(), 5);
    const QImage img = Grab(*plot.PlotArea());
    // Inverted grey by default: the occupied row black, empty cells white.
    EXPECT_EQ(img.pixel(plot.PlotArea()->width() / 2, h - bin), kBlack);
    EXPECT_EQ(img.pixel(plot.PlotArea()->width() / 2, h - bin - 5), qRgb(255, 255, 255));
    EXPECT_EQ(plot.LargestCount(), 5);
}

TEST(AnalysisDialogs, SpinAndMapButtonsCarryTheirTooltips)
{
    // Every spin of the event-channel and trace dialogs says what it does, and the colour-map
    // buttons of the raster and density plots say what they open.
    const QString parameter = QStringLiteral("Increase or decrease the associated parameter.");
    CBase2EvChanAnalRgn chans({}, EAnalysisWnd::Count);
    chans.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chans));
    QStringList spinTips;
    for (const CSpinButton* spin : chans.findChildren<CSpinButton*>()) spinTips << spin->toolTip();
    spinTips.sort();
    EXPECT_EQ(spinTips, (QStringList{QStringLiteral("Adjust ID for base in analysis requiring 2 event channels."),
                                     QStringLiteral("Adjust ID of event channel with which to operate."), parameter}));

    CTestSweeps src;
    src.sweeps.push_back({1.0f, 2.0f, 3.0f});
    C2DRaster raster(&src);
    CHeatPlot heat(&src);
    for (QDialog* dlg : std::initializer_list<QDialog*>{&raster, &heat}) {
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        const QList<CSpinButton*> spins = dlg->findChildren<CSpinButton*>();
        ASSERT_EQ(spins.size(), 1) << dlg->windowTitle().toStdString();
        EXPECT_EQ(spins.front()->toolTip(), parameter) << dlg->windowTitle().toStdString();
        QPushButton* map = nullptr;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Map")) map = b;
        ASSERT_NE(map, nullptr) << dlg->windowTitle().toStdString();
        EXPECT_EQ(map->toolTip(), QStringLiteral("Set colour table mapping.")) << dlg->windowTitle().toStdString();
    }
}

TEST(TraceVsTraceDialog, AnalysisWindowsChooseTheSamples)
{
    CGraphsArrayDoc doc({SamplesOf(1000, [](int i) { return i; }), SamplesOf(1000, [](int i) { return 2 * i; })});
    CTraceVsTrace dlg;
    dlg.SetDocument(&doc);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Visible screen without a view: nothing.
    EXPECT_EQ(dlg.NumPoints(), 0);
    dlg.AnalWnd()->ModeButton(0)->click();
    EXPECT_EQ(dlg.NumPoints(), 1000);
    EXPECT_FLOAT_EQ(dlg.YValues()[10], 20.0f);
    dlg.AnalWnd()->SetTimes(10.0f, 20.0f);
    dlg.AnalWnd()->ModeButton(2)->click();
    ASSERT_EQ(dlg.NumPoints(), 101);
    EXPECT_FLOAT_EQ(dlg.XValues()[0], 100.0f);
    EXPECT_EQ(dlg.Colours()[50], ProgramColourMap[126]);
    // A start not before the end is kept as typed and marked, without a message, and the window
    // keeps its times until the end is typed too.
    {
        CMessageCatcher catcher;
        dlg.AnalWnd()->StartEdit()->setText(QStringLiteral("20"));
        emit dlg.AnalWnd()->StartEdit()->editingFinished();
        EXPECT_FALSE(catcher.WaitFor(1, 100));
        EXPECT_EQ(dlg.AnalWnd()->StartEdit()->text(), QStringLiteral("20"));
        EXPECT_FLOAT_EQ(dlg.AnalWnd()->Range().m_fStart, 10.0f);
        EXPECT_EQ(dlg.NumPoints(), 101);
        // Used while crossed: the message names the box to change.
        CScriptedHost host;
        EXPECT_FALSE(dlg.AnalWnd()->CheckTimes());
        EXPECT_EQ(host.LastMessage(), "Start time must be before end time.\n\nChange \"End\", which reads 20, or "
                                      "\"Start\", which reads 20.");
        dlg.AnalWnd()->EndEdit()->setText(QStringLiteral("30"));
        emit dlg.AnalWnd()->EndEdit()->editingFinished();
        EXPECT_EQ(dlg.NumPoints(), 101);
        EXPECT_FLOAT_EQ(dlg.XValues()[0], 200.0f);
    }
    dlg.close();
}

TEST(MovingLineChartDialog, PasteSplineAndSelectedLine)
{
    // The column-format dialog is answered: one left column skipped.
    CUiRequestScope scope;
    scope.Handle<CReadDataFormatSettings>([](CReadDataFormatSettings& f) {
        f.m_LeftColumns = 1;
        return true;
    });
    CMovingLineChart dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QApplication::clipboard()->setText(QStringLiteral("1\t0\t0\t1\t1\t2\t4\t3\t9\r\n2\t0\t1\t1\t2\t2\t5\t3\t10\r\n"
                                                      "3\t0\t2\t1\t3\t2\t6\t3\t11\r\n"));
    dlg.OnBnClickedPaste();
    ASSERT_EQ(dlg.NumRows(), 3);
    EXPECT_EQ(dlg.SourceLabel()->text(), QStringLiteral("from clipboard"));
    // Three unselected lines, then the selected line and its points.
    EXPECT_EQ(dlg.Chart()->GetNumLines(), 5);
    EXPECT_EQ(dlg.GetDataAsText().substr(0, 33), "X 1\tY 1\tX 2\tY 2\tX 3\tY 3\tX 4\tY 4\r\n");
    dlg.SelLineSpin()->SetIntValue(3, true);
    EXPECT_EQ(dlg.m_nSelLine, 2);
    EXPECT_EQ(dlg.Chart()->GetNumLines(), 5);
    dlg.SetInterp(1);
    EXPECT_EQ(dlg.Lines()[0].size(), 52u);   // n + 2 points with straight ends
    EXPECT_FALSE(dlg.UnselSymbolsCheck()->isEnabled());
    // A table that does not parse keeps the data.
    {
        CMessageCatcher catcher;
        QApplication::clipboard()->setText(QStringLiteral("1\n2\n"));
        dlg.OnBnClickedPaste();
        ASSERT_TRUE(catcher.WaitFor(2));
        EXPECT_EQ(catcher.texts[0], QStringLiteral("Need at least two columns of data."));
        EXPECT_EQ(catcher.texts[1], QStringLiteral("No valid data in input text."));
    }
    EXPECT_EQ(dlg.NumRows(), 3);
    {
        CMessageCatcher catcher;
        EXPECT_FALSE(dlg.DropFile(QStringLiteral("/tmp/data.CSV")));
        ASSERT_TRUE(catcher.WaitFor(1));
    }
    dlg.close();
}

TEST(MovingLineChartDialog, ColourButtonsAndLabelsGreyedWithTheirBoxes)
{
    CUiRequestScope scope;
    scope.Handle<CReadDataFormatSettings>([](CReadDataFormatSettings&) { return true; });
    CMovingLineChart dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The labels of the spline's point count and of every n-th line follow their boxes.
    ASSERT_NE(dlg.InterpPointsLabel(), nullptr);
    ASSERT_NE(dlg.EveryNLabel(), nullptr);
    EXPECT_FALSE(dlg.InterpPointsLabel()->isEnabled());
    dlg.SetInterp(1);
    EXPECT_TRUE(dlg.InterpPointsLabel()->isEnabled());
    dlg.SetInterp(0);
    EXPECT_FALSE(dlg.InterpPointsLabel()->isEnabled());
    EXPECT_TRUE(dlg.EveryNLabel()->isEnabled());
    dlg.ShowUnselectedCheck()->click();
    EXPECT_FALSE(dlg.EveryNLabel()->isEnabled());
    dlg.ShowUnselectedCheck()->click();
    EXPECT_TRUE(dlg.EveryNLabel()->isEnabled());

    QApplication::clipboard()->setText(QStringLiteral("0\t0\t1\t1\t2\t4\r\n0\t1\t1\t2\t2\t5\r\n"));
    dlg.OnBnClickedPaste();
    ASSERT_EQ(dlg.NumRows(), 2);
    // Each colour button shows its colour and, when a new one is chosen, redraws with it.
    const COLORREF blue = CChooseColour::Palette()[10], green = CChooseColour::Palette()[9];
    const COLORREF red = CChooseColour::Palette()[8];
    ASSERT_NE(dlg.UnselColourButton(), nullptr);
    EXPECT_EQ(dlg.UnselColourButton()->GetColour(), COLORREF(0xC8C8C8));
    EXPECT_EQ(dlg.SelColourButton()->GetColour(), COLORREF(0xD3704B));
    EXPECT_EQ(dlg.FirstColourButton()->GetColour(), COLORREF(255));
    WhenShown<CChooseColour>([](CChooseColour* c) { c->GetSwatch(10)->click(); });
    dlg.UnselColourButton()->click();
    EXPECT_EQ(dlg.m_UnselColour, blue);
    EXPECT_EQ(dlg.UnselColourButton()->GetColour(), blue);
    EXPECT_EQ(dlg.Chart()->GetLine(0).m_Colour, blue);
    WhenShown<CChooseColour>([](CChooseColour* c) { c->GetSwatch(9)->click(); });
    dlg.SelColourButton()->click();
    WhenShown<CChooseColour>([](CChooseColour* c) { c->GetSwatch(8)->click(); });
    dlg.FirstColourButton()->click();
    const int n = dlg.Chart()->GetNumLines();
    // The selected line, then its points as read with the first point's own colour.
    EXPECT_EQ(dlg.Chart()->GetLine(n - 2).m_Colour, green);
    EXPECT_EQ(dlg.Chart()->GetLine(n - 1).m_Colour, green);
    EXPECT_EQ(dlg.Chart()->GetLine(n - 1).m_FirstColour, red);
    EXPECT_EQ(dlg.Chart()->GetLine(0).m_Colour, blue);
    dlg.close();
}

TEST(SweepChart, APickedSweepIsDraggedWithItsAxisAndAZoomSetsOnlyTheSelectedAxes)
{
    CChartWnd chart;
    chart.resize(470, 330);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.SetSampleInterval(0.1f);
    chart.SetSweepDur(4.0f, false);
    chart.SetNumSweeps(2);
    CSharedFloatMatrix flat(1, 41);
    for (std::uint32_t c = 0; c < 41; ++c) flat[0][c] = 5.0f;
    for (int a = 0; a < 2; ++a) {
        chart.SetAxisRange(a, 10.0, 0.0);
        chart.SetSweepData(a, flat, a ? kBlue : kRed, -1);
    }
    const QRect plot = chart.PlotRect();
    const int x = plot.left() + 100;

    // A press within 3 pixels of a sweep picks it; the release moves its axis by the values between
    // the two points, so that the sweep lies where the mouse let go. The other axis stays.
    const int y0 = chart.YFromValue(0, 5.0) + 2, y1 = y0 + 21;
    const double shift = chart.ValueFromY(0, y0) - chart.ValueFromY(0, y1);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x, y0));
    QTest::mouseMove(&chart, QPoint(x, y1));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x, y1));
    EXPECT_NEAR(chart.GetAxisMax(0), 10.0 + shift, 1e-5);
    EXPECT_NEAR(chart.GetAxisMin(0), shift, 1e-5);
    EXPECT_NEAR(chart.YFromValue(0, 5.0), y1 - 2, 1);
    EXPECT_NEAR(chart.AxisWindow(0)->MaxEdit()->text().toDouble(), chart.GetAxisMax(0), 1e-3);
    EXPECT_EQ(chart.GetAxisMax(1), 10.0);
    EXPECT_EQ(chart.GetMouseMode(), int(CChartWnd::kModeNone));
    // A press 4 pixels from every sweep moves nothing.
    const double max0 = chart.GetAxisMax(0);
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x, chart.YFromValue(1, 5.0) - 4));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x, chart.YFromValue(1, 5.0) + 30));
    EXPECT_EQ(chart.GetAxisMax(0), max0);
    EXPECT_EQ(chart.GetAxisMax(1), 10.0);

    // An amplitude zoom with no axis selected changes no range.
    const int top = chart.YFromValue(0, 6.0), bottom = chart.YFromValue(1, 4.0);
    const auto zoom = [&] {
        chart.SetMouseMode(CChartWnd::kModeZoomVertical);
        QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x + 40, top));
        QTest::mouseMove(&chart, QPoint(x + 50, bottom));
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x + 50, bottom));
    };
    zoom();
    EXPECT_EQ(chart.GetAxisMax(0), max0);
    EXPECT_EQ(chart.GetAxisMax(1), 10.0);
    EXPECT_EQ(chart.GetAxisMin(1), 0.0);
    // With axis 1 selected only that axis takes the values of the rectangle's top and bottom on it.
    chart.SelectAxis(1);
    const double hi = chart.ValueFromY(1, top), lo = chart.ValueFromY(1, bottom);
    zoom();
    EXPECT_NEAR(chart.GetAxisMax(1), hi, 1e-5);
    EXPECT_NEAR(chart.GetAxisMin(1), lo, 1e-5);
    EXPECT_EQ(chart.GetAxisMax(0), max0);
}

TEST(SweepChart, AxisWindowsHoldTheirWholeLimits)
{
    // Limits of many digits (an auto-scale to the data) widen the axis column: each edit lies inside
    // its axis window, left of the plot, so that what the user types there can be seen.
    CChartWnd chart;
    chart.resize(900, 260);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    chart.SetSampleInterval(0.1f);
    chart.SetSweepDur(4.0f, false);
    chart.SetNumSweeps(2);
    for (int a = 0; a < 2; ++a) chart.SetAxisRange(a, 1.8310545678, -0.61035156);
    QCoreApplication::processEvents();
    for (int a = 0; a < 2; ++a) {
        CVertAxis* axis = chart.AxisWindow(a);
        ASSERT_NE(axis, nullptr);
        for (QLineEdit* e : {static_cast<QLineEdit*>(axis->MaxEdit()), static_cast<QLineEdit*>(axis->MinEdit())}) {
            EXPECT_LE(e->geometry().right(), axis->width() - 1) << a;
            EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text())) << a;
        }
        EXPECT_LE(axis->geometry().right(), chart.PlotRect().left()) << a;
    }
    // Short limits again: the column goes back to its usual width.
    for (int a = 0; a < 2; ++a) chart.SetAxisRange(a, 5.0, -3.0);
    EXPECT_EQ(chart.PlotRect().left(), 70);
}

TEST(SweepChart, FrameTimeBracketAndEditsBelowThePlot)
{
    // The plot sits 10 pixels below the top and 50 above the bottom, framed in light red one pixel
    // outside it; under it a black bracket spans the time axis, and the start and duration edits sit
    // 25 pixels below the plot at its left and its centre, each label ending 10 pixels before its edit
    // (the start edit further right when its label would not fit left of the plot: the label whole).
    CChartWnd chart;
    chart.resize(470, 330);
    chart.SetSampleInterval(0.1f);
    chart.SetSweepDur(4.0f, false);
    chart.SetNumSweeps(1);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const QRect plot = chart.PlotRect();
    EXPECT_EQ(plot.top(), 10);
    EXPECT_EQ(plot.bottom(), 330 - 50 - 1);
    EXPECT_EQ(plot.right(), 470 - 10 - 1);
    const QImage img = Grab(chart);
    const QRgb frame = qRgb(255, 192, 192);
    const int cy = plot.top() + plot.height() / 3, cx = plot.left() + plot.width() / 3;
    EXPECT_EQ(img.pixel(plot.left() - 1, cy), frame);
    EXPECT_EQ(img.pixel(plot.right() + 1, cy), frame);
    EXPECT_EQ(img.pixel(cx, plot.top() - 1), frame);
    EXPECT_EQ(img.pixel(cx, plot.bottom() + 1), frame);
    EXPECT_EQ(img.pixel(cx, plot.top()), qRgb(255, 255, 255));
    // The bracket: its two end ticks run from 10 to 20 pixels below the plot, joined at 10.
    const int b = plot.bottom() + 1;
    for (int y : {b + 10, b + 15, b + 20}) {
        EXPECT_EQ(img.pixel(plot.left(), y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(img.pixel(plot.right(), y), qRgb(0, 0, 0)) << y;
    }
    EXPECT_EQ(img.pixel(cx, b + 10), qRgb(0, 0, 0));
    EXPECT_NE(img.pixel(cx, b + 15), qRgb(0, 0, 0));
    const int centre = plot.left() + plot.width() / 2;
    auto* startLabel = chart.findChild<QLabel*>(QStringLiteral("startLabel"));
    auto* durLabel = chart.findChild<QLabel*>(QStringLiteral("durLabel"));
    ASSERT_NE(startLabel, nullptr);
    ASSERT_NE(durLabel, nullptr);
    const int startX = std::max(plot.left(), startLabel->width() + 5);
    EXPECT_EQ(chart.StartEdit()->geometry().topLeft(), QPoint(startX + 5, b + 25));
    EXPECT_EQ(chart.DurationEdit()->geometry().topLeft(), QPoint(centre + 5, b + 25));
    EXPECT_EQ(startLabel->text(), QStringLiteral("Start (re trig)"));
    EXPECT_EQ(durLabel->text(), QStringLiteral("Sweep dur"));
    EXPECT_EQ(startLabel->geometry().right() + 1, startX - 5);
    EXPECT_GE(startLabel->x(), 0);
    EXPECT_EQ(durLabel->geometry().right() + 1, centre - 5);
    EXPECT_GE(startLabel->width(), startLabel->fontMetrics().horizontalAdvance(startLabel->text()));
}

TEST(SweepChart, TabInADialogGoesThroughEachAxisMaximumThenMinimum)
{
    // The chart in a dialog, as its owners hold it: Tab runs start, duration, then each axis's
    // maximum and minimum in turn.
    QDialog dlg;
    auto* chart = new CChartWnd(&dlg);
    chart->resize(700, 300);
    dlg.resize(720, 320);
    chart->SetSampleInterval(0.1f);
    chart->SetSweepDur(4.0f, false);
    chart->SetNumSweeps(2);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const std::vector<QWidget*> order = {chart->StartEdit(),
                                         chart->DurationEdit(),
                                         chart->AxisWindow(0)->MaxEdit(),
                                         chart->AxisWindow(0)->MinEdit(),
                                         chart->AxisWindow(1)->MaxEdit(),
                                         chart->AxisWindow(1)->MinEdit()};
    order[0]->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), order.back());
}
