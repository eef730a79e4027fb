// The trace clone and superimposed-trace windows over a main view: traces from the view's display
// envelope on the view's axis limits, event brackets, level lines and cursors dragged with the mouse,
// the traces beyond a band of values and the trace picked by a click.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ScopeTestSupport.h"
#include "scopes/TraceViewClone.h"
#include "scopes/TraceViewSuper.h"

namespace {

const QColor kRed(Qt::red), kBlue(Qt::blue), kGreen(Qt::green), kWhite(Qt::white);

}   // namespace

struct TraceViewsTest : ::testing::Test {
    CScriptedHost host;
    CScopeRecording rec;

    void SetUp() override
    {
        rec.view->SetTimeWindow({0.0, 100.0});
        rec.SetAxis(0, 10.0, 0.0);
        rec.SetAxis(2, 10.0, 0.0);
    }
};

TEST_F(TraceViewsTest, CloneDrawsTheTraceAndBracketsEvents)
{
    rec.AddEvent(0, 500, 500);   // length 0: one pixel wide
    CTraceViewClone w;
    w.resize(400, 200);
    w.show();
    EXPECT_EQ(w.RenderImage().pixelColor(200, 100), w.palette().button().color());   // no view yet
    w.SetView(rec.view.get(), 2, 0);
    QImage img = w.RenderImage();
    EXPECT_EQ(img.pixelColor(200, 100), QColor(Qt::black));   // 5.0 on an axis 0..10, 200 rows high
    EXPECT_EQ(img.pixelColor(200, 60), kWhite);
    EXPECT_EQ(CountInColumn(img, 200, 0, 9, kRed), 10);
    EXPECT_EQ(CountInColumn(img, 201, 0, 9, kRed), 10);
    EXPECT_EQ(CountInColumn(img, 202, 0, 9, kRed), 0);

    rec.doc.SetTraceColour(2, 0x00FF00);
    w.SetUseTraceColour(true);
    EXPECT_EQ(w.RenderImage().pixelColor(200, 100), kGreen);
}

TEST_F(TraceViewsTest, CloneLinesAreShownHitAndDragged)
{
    CTraceViewClone w;
    w.resize(400, 200);
    w.show();
    w.SetView(rec.view.get(), 2, -1);
    for (float level : {1.0f, 2.0f, 3.0f, 4.0f}) w.AddHorzLine(level, 0xFF0000, 0, 1, true, true);
    w.AddVertLine(50.0f, 0x00FF00, 0, 1, false, true);
    w.AddVertLine(150.0f, 0x00FF00, 0, 1, false, true);   // outside the window: not drawn
    EXPECT_EQ(w.TimeToX(50.0), 200);
    EXPECT_EQ(w.TimeToX(150.0), -1);
    const QImage img = w.RenderImage();
    EXPECT_EQ(w.GetLineRow(3), 120);
    EXPECT_EQ(img.pixelColor(50, 120), kBlue);
    EXPECT_EQ(img.pixelColor(200, 30), kGreen);

    EXPECT_EQ(w.HitTestLine(100, 121), 3);
    EXPECT_EQ(w.HitTestLine(200, 60), -1);   // vertical lines are not hit
    w.SetLineVisible(3, false);
    EXPECT_EQ(w.HitTestLine(100, 120), -1);
    w.SetLineVisible(3, true);
    w.SetLineEnabled(3, false);
    EXPECT_EQ(w.HitTestLine(100, 120), -1);
    w.SetLineEnabled(3, true);

    // Line 3 dragged to row 50 on an axis 0..10 in 200 rows: level 10 - 50 / 20 = 7.5.
    QSignalSpy changed(&w, &CTraceViewClone::ScopeCursorChanged);
    ScriptDragTo(&w, 100, 50);
    Press(&w, 100, 120);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 3);
    EXPECT_FLOAT_EQ(w.GetLineLevel(3), 7.5f);

    w.DeleteVertLines();
    EXPECT_EQ(w.GetNumLines(), 4);
}

TEST_F(TraceViewsTest, SuperimposedTracesHighlightAndThickness)
{
    CTraceViewSuper w;
    w.resize(400, 200);
    w.show();
    w.SetData({2, 4, 5}, 0, 0x0000FF, 0x202020, rec.view.get());
    w.m_bHighlightOwnColour = false;
    QImage img = w.grab().toImage();
    EXPECT_EQ(CountInColumn(img, 200, 95, 105, kRed), 2);           // trace 2 (5.0) highlighted, 2 pixels wide
    EXPECT_EQ(img.pixelColor(200, 90), QColor(0x20, 0x20, 0x20));   // trace 5 (5.5)
    w.SetThick(false);
    EXPECT_EQ(CountInColumn(w.grab().toImage(), 200, 95, 105, kRed), 1);

    const auto [time, value] = w.PixelToData(200, 100);
    EXPECT_DOUBLE_EQ(time, 50.0);
    EXPECT_DOUBLE_EQ(value, 5.0);

    // A click exactly between traces 2 and 5 (rows 100 and 90) picks the earlier in the list.
    QSignalSpy picked(&w, &CTraceViewSuper::TracePicked);
    w.SetTraces({5, 2}, 0);
    Press(&w, 200, 95);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toInt(), 0);
    Press(&w, 200, 99);
    EXPECT_EQ(picked[1][0].toInt(), 1);
    EXPECT_EQ(w.GetHighlight(), 1);

    QSignalSpy moved(&w, &CTraceViewSuper::MousePosition), left(&w, &CTraceViewSuper::MouseLeft);
    Move(&w, 10, 20);
    EXPECT_EQ(moved.count(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    EXPECT_EQ(left.count(), 1);

    w.Clear();
    EXPECT_TRUE(w.GetTraces().empty());
    Press(&w, 200, 95);   // without a view a click picks nothing
    EXPECT_EQ(picked.count(), 2);
}

TEST_F(TraceViewsTest, SuperimposedCursorsSelectTracesBeyondTheBand)
{
    CTraceViewSuper w;
    w.resize(400, 200);
    w.show();
    w.SetData({2, 4, 5}, 0, 0x0000FF, 0x202020, rec.view.get());
    w.ShowCursors(true);
    EXPECT_FLOAT_EQ(w.GetCursorLevel(0), 10.0f / 3.0f);
    EXPECT_FLOAT_EQ(w.GetCursorLevel(1), 20.0f / 3.0f);
    // Trace 4 alternates 4 and 7: it reaches 7 exactly; traces 2 (5.0) and 5 (5.5) stay inside.
    w.SetCursorLevel(0, 7.0f);
    w.SetCursorLevel(1, 3.0f);
    EXPECT_EQ(w.GetTracesCrossingCursors(), std::vector<int>{4});
    w.SetCursorLevel(0, 7.5f);
    EXPECT_TRUE(w.GetTracesCrossingCursors().empty());

    (void)w.grab();   // the cursors' rows as drawn
    EXPECT_EQ(w.GetCursorRow(1), 140);
    QSignalSpy picked(&w, &CTraceViewSuper::TracePicked);
    ScriptDragTo(&w, 100, 60);
    Press(&w, 100, 140);
    EXPECT_FLOAT_EQ(w.GetCursorLevel(1), 7.0f);
    EXPECT_EQ(picked.count(), 0);   // a cursor drag picks no trace
}
