// The event-triggered sweep window on a small recording: sweeps cut around events (padded before the
// recording's start), start and duration snapped to whole samples, axes copied from the main view,
// cursors, the lasso and its hit test, the nearest event, zooming and the text copy.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "ScopeTestSupport.h"
#include "kit/DoubleEdit.h"
#include "scopes/ScopeWnd.h"

struct ScopeWndTest : ::testing::Test {
    CScriptedHost host;
    CScopeRecording rec;
    CScopeWnd w;

    void SetUp() override
    {
        rec.AddEvent(0, 5, 5);       // event 0: at sample 5
        rec.AddEvent(0, 100, 120);   // event 1
        rec.AddEvent(0, 995, 995);   // event 2: near the end
        rec.SetAxis(0, 1000.0, -1000.0);
        rec.SetAxis(3, 1.0, -1.0);
        w.SetView(rec.view.get());
        w.resize(470, 361);   // draw area (70, 10) - (460, 311): 390 x 301
        w.show();
        QApplication::processEvents();
    }
    static std::array<bool, CScopeWnd::kMaxTraces> Shown(std::initializer_list<int> traces)
    {
        std::array<bool, CScopeWnd::kMaxTraces> shown{};
        for (int t : traces) shown[std::size_t(t)] = true;
        return shown;
    }
    void Load(std::initializer_list<int> traces, std::vector<int> events, float start = -1.0f, float duration = 3.0f)
    {
        w.SetSweepStart(start, false);
        w.SetSweepDuration(duration, false);
        w.LoadData(Shown(traces), 0, events);
    }
};

TEST_F(ScopeWndTest, SweepsBeforeTheRecordingArePaddedNotShifted)
{
    Load({0}, {0, 2});
    EXPECT_EQ(w.GetSweepLength(), 31);
    EXPECT_EQ(w.GetSweepStartSamples(), -10);
    EXPECT_EQ(w.GetNumEvents(), 2);
    // The event at sample 5 with offset -10: the sweep starts 5 samples before the recording, whose
    // first sample (value 1) comes sixth.
    for (int s = 0; s < 5; ++s) EXPECT_EQ(w.GetSweepValue(0, 0, s), 0.0) << s;
    EXPECT_EQ(w.GetSweepValue(0, 0, 5), 1.0);
    EXPECT_EQ(w.GetSweepValue(0, 0, 30), 26.0);
    // The event at 995 runs past the end (sample 1000 on): NaN there.
    EXPECT_EQ(w.GetSweepValue(0, 1, 14), 1000.0);
    EXPECT_TRUE(std::isnan(w.GetSweepValue(0, 1, 15)));
    EXPECT_EQ(w.GetSweepValue(1, 0, 10), 0.0);   // a trace not shown holds nothing
}

TEST_F(ScopeWndTest, StartAndDurationSnapToSamplesThroughTheEdits)
{
    w.SetSweepStart(-1.04f, false);
    EXPECT_FLOAT_EQ(w.GetSweepStart(), -1.0f);
    w.SetSweepDuration(2.96f, false);
    EXPECT_EQ(w.GetSweepLength(), 31);
    EXPECT_FLOAT_EQ(w.GetSweepDuration(), 3.0f);

    Load({0}, {0});
    QSignalSpy need(&w, &CScopeWnd::NeedData);
    w.StartEdit()->setText(QStringLiteral("-0.52"));
    emit w.StartEdit()->EditLostFocus(CScopeWnd::IDC_START_EDIT);
    ASSERT_EQ(need.count(), 1);
    EXPECT_FLOAT_EQ(w.GetSweepStart(), -0.5f);
    EXPECT_EQ(w.GetSweepStartSamples(), -5);
    w.DurationEdit()->setText(QStringLiteral("1.01"));
    emit w.DurationEdit()->EditLostFocus(CScopeWnd::IDC_DURATION_EDIT);
    ASSERT_EQ(need.count(), 2);
    EXPECT_EQ(w.GetSweepLength(), 11);
    // Nothing changed: no request.
    emit w.DurationEdit()->EditLostFocus(CScopeWnd::IDC_DURATION_EDIT);
    EXPECT_EQ(need.count(), 2);
}

TEST_F(ScopeWndTest, AxesAreCopiedOncePerViewAxisAndLaidOutInEqualBands)
{
    Load({0, 1}, {1});   // traces 0 and 1 share the view's axis 0
    EXPECT_EQ(w.GetAxisCount(), 1);
    ASSERT_NE(w.GetAxis(0), nullptr);
    EXPECT_EQ(w.GetAxis(1), nullptr);
    EXPECT_EQ(w.GetAxis(0)->objectName(), QStringLiteral("VAxis"));
    EXPECT_EQ(w.GetAxis(0)->GetDlgCtrlID(), 6001);
    EXPECT_EQ(w.GetAxis(0)->GetOwnerView(), nullptr);
    // Both traces' sweeps against it: trace 1 mirrors trace 0 about the axis's middle.
    const QPoint p0 = w.SamplePoint(0, 0, 30), p1 = w.SamplePoint(1, 0, 30);
    const QRect g = w.GetAxis(0)->geometry();
    const double middle = (g.top() + 10 + g.bottom() + 1 - 10) / 2.0;   // the row of value 0
    EXPECT_EQ(p0.x(), p1.x());
    EXPECT_NEAR(p0.y() + p1.y(), 2 * middle, 1.0);
    EXPECT_LT(p0.y(), middle);

    Load({2, 3, 4}, {1});   // three axes in a draw area 301 high: 100 each, the area shrinks to 300
    EXPECT_EQ(w.GetAxisCount(), 3);
    EXPECT_EQ(w.GetDrawArea().Height(), 300);
    EXPECT_EQ(w.GetAxis(3)->geometry(), QRect(0, 110, 60, 100));
}

TEST_F(ScopeWndTest, SweepsAreDrawnInTheTraceColourAndTheMessageReplacesThem)
{
    rec.doc.SetTraceColour(3, 0x0000FF);
    Load({3}, {1});
    const QPoint p = w.SamplePoint(3, 0, 28);
    const QImage img = w.grab().toImage();
    EXPECT_EQ(img.pixelColor(p), QColor(Qt::red));
    // The event-time line: a start of -1 ms in 3 ms lies a third into the plot (column 200).
    EXPECT_GT(CountInColumn(img, 200, 30, 140, QColor(0x80, 0x80, 0x80)), 10);
    EXPECT_EQ(CountInColumn(img, 201, 30, 140, QColor(0x80, 0x80, 0x80)), 0);

    w.SetMessage(QStringLiteral("No events"));
    EXPECT_EQ(w.GetSweepLength(), 0);
    EXPECT_EQ(w.GetSweepValue(3, 0, 20), 0.0);
    EXPECT_TRUE(w.StartEdit()->isReadOnly());
    EXPECT_EQ(w.GetAxisCount(), 1);   // the frame stays around the message
    EXPECT_NE(w.grab().toImage().pixelColor(p), QColor(Qt::red));
    EXPECT_TRUE(w.CopyAsText().isEmpty());
    Load({3}, {1});
    EXPECT_FALSE(w.StartEdit()->isReadOnly());
    EXPECT_TRUE(w.GetMessage().isEmpty());
}

TEST_F(ScopeWndTest, NearestEventByPixelDistance)
{
    EXPECT_EQ(w.FindNearestEvent(100, 100), std::make_pair(-1, 0));   // nothing held
    Load({3}, {1});                                                   // a flat sweep of trace 3: every point on one row
    const QPoint p = w.SamplePoint(3, 0, 15);
    // 22 pixels from the nearest point (d = 484) finds the event, 23 (d = 529) does not.
    EXPECT_EQ(w.FindNearestEvent(p.x(), p.y() - 22), std::make_pair(1, 3));
    EXPECT_EQ(w.FindNearestEvent(p.x(), p.y() - 23), std::make_pair(-1, 3));
}

TEST_F(ScopeWndTest, LassoListsTheEventOncePerPointInside)
{
    Load({3}, {1});
    const QPoint a = w.SamplePoint(3, 0, 14), b = w.SamplePoint(3, 0, 15);
    QSignalSpy done(&w, &CScopeWnd::DoneSelecting);
    w.StartLasso();
    Press(&w, 5, 5);   // outside the plot: the message, still armed
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Click and drag around traces within the display area to select them.");
    EXPECT_EQ(w.GetMouseMode(), 1);
    Press(&w, a.x() - 3, a.y() - 5);
    Move(&w, b.x() + 3, a.y() - 5);
    Move(&w, b.x() + 3, b.y() + 5);
    Release(&w, a.x() - 3, a.y() + 5);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(w.GetMouseMode(), 0);
    EXPECT_EQ(w.HitTest(3), (std::vector<int>{1, 1}));
    EXPECT_TRUE(w.HitTest(0).empty());   // not shown

    // A right press clears an armed lasso and says Esc.
    QSignalSpy esc(&w, &CScopeWnd::EscPressed);
    w.StartLasso();
    Press(&w, 200, 100, Qt::RightButton);
    EXPECT_EQ(esc.count(), 1);
    EXPECT_EQ(w.GetMouseMode(), 0);
    EXPECT_TRUE(w.GetLasso().isEmpty());
}

TEST_F(ScopeWndTest, CursorsDragWithinThePlotAndGiveSamples)
{
    Load({3}, {1});
    w.AddCursor(0.5f, 0x0000FF, 0, 1, true, true);
    w.AddCursor(2.0f, 0x00FF00, 0, 1, false, true);   // held at 1.0, not movable
    EXPECT_FLOAT_EQ(w.GetCursorPos(1), 1.0f);
    EXPECT_EQ(w.GetCursorSample(0), 15);
    QSignalSpy dropped(&w, &CScopeWnd::VCursorChanged);
    QSignalSpy clicked(&w, &CScopeWnd::GraphLButtonDown);
    Press(&w, 268, 100);   // the cursor's line is at column 265
    Move(&w, 500, 100);    // held inside the plot
    Release(&w, 500, 100);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toInt(), 0);
    EXPECT_FLOAT_EQ(w.GetCursorPos(0), 1.0f);
    EXPECT_EQ(w.GetCursorSample(0), 30);
    EXPECT_EQ(clicked.count(), 0);
    Press(&w, 120, 100);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toPoint(), QPoint(120, 100));
    w.SetCursorSample(0, 3);
    EXPECT_FLOAT_EQ(w.GetCursorPos(0), 0.1f);
    w.RemoveCursor(1);
    EXPECT_EQ(w.GetNumCursors(), 1);
}

TEST_F(ScopeWndTest, ZoomToANarrowRectangleKeepsTwoSamples)
{
    Load({0}, {1});
    QSignalSpy need(&w, &CScopeWnd::NeedData);
    const CVertAxis* axis = w.GetAxis(0);
    const int top = axis->geometry().top() + 10, bottom = axis->geometry().bottom() + 1 - 10;
    const double scale = double(bottom - top) / 2000.0;
    w.ZoomToRect(0, QRect(200, top + 50, 5, 100));
    ASSERT_EQ(need.count(), 1);
    EXPECT_NEAR(w.GetAxis(0)->m_Max, 1000.0 - 50 / scale, 1e-6);
    EXPECT_NEAR(w.GetAxis(0)->m_Min, 1000.0 - 150 / scale, 1e-6);
    EXPECT_EQ(rec.view->GetAxis(0)->m_Max, w.GetAxis(0)->m_Max);   // the view's axis follows
    EXPECT_NEAR(w.GetSweepDuration(), 0.2, 1e-6);
    EXPECT_EQ(w.GetSweepLength(), 3);
    w.ZoomToRect(0, QRect());   // an empty rectangle: nothing
    EXPECT_EQ(need.count(), 1);
}

TEST_F(ScopeWndTest, AxisChangesGoBothWays)
{
    Load({0}, {1});
    rec.view->GetAxis(0)->m_Max = 500.0;
    w.ViewChangedVertDisp();
    EXPECT_EQ(w.GetAxis(0)->m_Max, 500.0);
    CVertAxis* mine = w.GetAxis(0);
    mine->m_Min = -20.0;
    double scale = 1.0;
    emit mine->VertAxisScaled(mine, &scale);
    QApplication::processEvents();
    EXPECT_EQ(rec.view->GetAxis(0)->m_Min, -20.0);
}

TEST_F(ScopeWndTest, CopyAsTextListsEachSweep)
{
    EXPECT_TRUE(w.CopyAsText().isEmpty());
    Load({0}, {0, 1}, 0.0f, 0.2f);   // 3 samples from each event's start
    EXPECT_EQ(w.CopyAsText(), QStringLiteral("Trace 0\n6.000000\t7.000000\t8.000000\t\n"
                                             "101.000000\t102.000000\t103.000000\t\n\n"));
}
