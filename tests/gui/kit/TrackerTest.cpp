// Drag trackers: rubber bands, paths, cursor lines, rectangle moves and clicks, with their bounds.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "app/Globals.h"
#include "kit/DragLine.h"
#include "kit/DragLoop.h"
#include "kit/LineDragTracker.h"
#include "kit/PathDragTracker.h"
#include "kit/TrackCursor.h"
#include "kit/TrackDrag.h"
#include "support/KitTestSupport.h"

namespace {

// One scripted input: a mouse event at a point, or Escape.
struct Step {
    enum Kind { press, move, release, rightPress, escape } kind;
    int x = 0, y = 0;
};

// sendEvent handles the event before it returns and does not take it over, so the events can live
// on the stack and each step is finished before the next begins.
void Send(QWidget* w, const Step& s)
{
    if (s.kind == Step::escape) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &k);
        return;
    }
    const QPointF local(s.x, s.y);
    const QPointF global = w->mapToGlobal(local);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    // A move carries the left button as held, as during a drag. A release carries none, since Qt
    // leaves the button just let go out of the held ones.
    Qt::MouseButtons buttons = Qt::LeftButton;
    switch (s.kind) {
    case Step::press: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case Step::release: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; buttons = Qt::NoButton; break;
    case Step::rightPress: type = QEvent::MouseButtonPress; button = Qt::RightButton; buttons = Qt::RightButton; break;
    default: break;
    }
    QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Plays the steps once the tracker's loop runs.
void Script(QWidget* w, std::vector<Step> steps)
{
    // Call this before the tracker: the trackers run an event loop of their own, and the zero
    // timer fires inside it. The steps are copied because the function has returned by then, and
    // the timer is dropped if the widget goes first.
    QTimer::singleShot(0, w, [w, steps] {
        for (const Step& s : steps) Send(w, s);
    });
}

// The size matters to the tests: with empty bounds, points are held inside the window, so x ends
// at 199 at most.
struct CWindow {
    QWidget w;
    CWindow()
    {
        w.resize(200, 150);
        w.show();
    }
};

} // namespace

TEST(LineDragTracker, RubberBands)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        CRect bounds;
        int constraint;
        CRect result;
    };
    // Constraint 2 follows the mouse both ways. With 1 the band keeps a height of 10, so 10,10 to
    // 80,60 gives 10,10,80,20; with 0 it keeps a width of 10. Bounds exclude their right edge:
    // under a right of 100, x 150 becomes 99.
    const std::vector<Case> cases = {
        {"escape before pressing", {{Step::escape}}, {}, 2, CRect(0, 0, 0, 0)},
        {"dragged up and left", {{Step::press, 50, 40}, {Step::move, 30, 20}, {Step::move, 20, 10}, {Step::release, 20, 10}}, {}, 2,
         CRect(20, 10, 50, 40)},
        {"horizontal band", {{Step::press, 10, 10}, {Step::move, 80, 60}, {Step::release, 80, 60}}, {}, 1, CRect(10, 10, 80, 20)},
        {"vertical band", {{Step::press, 10, 10}, {Step::move, 80, 60}, {Step::release, 80, 60}}, {}, 0, CRect(10, 10, 20, 60)},
        {"release point does not count", {{Step::press, 10, 10}, {Step::move, 30, 30}, {Step::release, 90, 90}}, {}, 2,
         CRect(10, 10, 30, 30)},
        {"clamped to the bounds", {{Step::press, 20, 20}, {Step::move, 150, -30}, {Step::release, 150, -30}}, CRect(10, 10, 100, 100),
         2, CRect(20, 10, 99, 20)},
        {"right button cancels", {{Step::press, 20, 20}, {Step::move, 40, 40}, {Step::rightPress, 40, 40}}, {}, 2, CRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        CWindow win;
        Script(&win.w, c.steps);
        // The constructor runs the whole drag, so the result is final on the next line.
        CLineDragTracker t(&win.w, c.bounds, c.constraint);
        EXPECT_EQ(t.m_Rect, c.result) << c.name;
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.name;   // released at the end
    }
}

TEST(LineDragTracker, FocusRectTakesTheReleasePointAndAnotherCaptureRefuses)
{
    CWindow win;
    Script(&win.w, {{Step::press, 10, 10}, {Step::move, 30, 30}, {Step::release, 90, 50}});
    // Unlike CLineDragTracker, which stays at the last move, this one ends at the release: 90,50
    // and not 30,30.
    EXPECT_EQ(TrackFocusRect(&win.w, CRect(), IDC_CROSS, 2), CRect(10, 10, 90, 50));
    Script(&win.w, {{Step::press, 10, 10}, {Step::escape}});
    EXPECT_EQ(TrackFocusRect(&win.w, CRect(), 0, 2), CRect());

    QWidget other;
    other.show();
    // With the mouse held by another widget the tracker gives up before its loop, so no steps are
    // scripted. The grab is released afterwards so that it does not reach into later tests.
    other.grabMouse();
    CLineDragTracker refused(&win.w, CRect(), 2);   // returns at once
    EXPECT_EQ(refused.m_Rect, CRect());
    other.releaseMouse();
}

TEST(PathDragTracker, RecordsEveryPointOrNothing)
{
    CWindow win;
    Script(&win.w, {{Step::move, 1, 1}, {Step::press, 5, 6}, {Step::move, 7, 8}, {Step::move, 300, 9}, {Step::release, 9, 9}});
    CPathDragTracker t(&win.w, CRect());
    // The move before the press and the release point are not recorded, and 300 is held at the
    // window's last column, 199.
    EXPECT_EQ(t.m_Path, (std::vector<CPoint>{{5, 6}, {7, 8}, {199, 9}}));
    EXPECT_EQ(t.m_Start, CPoint(5, 6));

    Script(&win.w, {{Step::press, 5, 6}, {Step::move, 7, 8}, {Step::escape}});
    CPathDragTracker cancelled(&win.w, CRect());
    EXPECT_TRUE(cancelled.m_Path.empty());
}

TEST(DragLine, HitTestWithTheHitMargin)
{
    // The margin is a global shared with other tests, so it is put back at the end. The checks
    // between are EXPECTs, which do not leave the test before that.
    const int saved = HitMargin;
    HitMargin = 3;
    CDragLine line(0.5f, true, 0x0000FF, 0, 0, true, true);
    line.m_nPixelPos = 100;
    struct Case { int x; bool hit; };
    // A distance of 3 still hits on either side of 100, and 4 does not.
    for (const Case c : {Case{97, true}, Case{103, true}, Case{100, true}, Case{104, false}, Case{96, false}})
        EXPECT_EQ(line.HitTest(c.x, 0), c.hit) << c.x;
    CDragLine horizontal;
    horizontal.m_nPixelPos = 50;
    // A horizontal line looks at y alone: 52 is 2 away from 50, however far off x is.
    EXPECT_TRUE(horizontal.HitTest(500, 52));
    EXPECT_FALSE(horizontal.HitTest(50, 60));
    line.m_bVisible = false;
    EXPECT_FALSE(line.HitTest(100, 0));
    line.m_bVisible = true;
    line.m_bEnabled = false;
    EXPECT_FALSE(line.HitTest(100, 0));
    line.m_bEnabled = true;
    QWidget w;
    EXPECT_TRUE(line.SetHitCursor(&w, 101, 0));
    EXPECT_EQ(w.cursor().shape(), Qt::SizeHorCursor);
    EXPECT_FALSE(line.SetHitCursor(&w, 120, 0));
    HitMargin = saved;
}

TEST(DragLine, TrackFollowsTheMouseWithinTheBounds)
{
    CWindow win;
    CDragLine line(0.5f, true, 0x0000FF, 0, 0, true, true);
    line.m_nPixelPos = 60;
    // No press is scripted: Track begins with the button already down. The release point counts,
    // since it brings the line from 70 back to 60, and the result tells whether the position
    // changed.
    Script(&win.w, {{Step::move, 70, 5}, {Step::release, 60, 5}});
    EXPECT_FALSE(line.Track(&win.w, CRect()));   // released where it started
    EXPECT_EQ(line.m_nPixelPos, 60);

    Script(&win.w, {{Step::move, 90, 5}, {Step::move, 500, 5}, {Step::release, 500, 5}});
    EXPECT_TRUE(line.Track(&win.w, CRect(20, 0, 150, 150)));
    EXPECT_EQ(line.m_nPixelPos, 149);

    // True because the line moved from 149 to 40, even though the drag was cancelled.
    Script(&win.w, {{Step::move, 40, 5}, {Step::escape}});   // a cancel keeps the position reached
    EXPECT_TRUE(line.Track(&win.w, CRect()));
    EXPECT_EQ(line.m_nPixelPos, 40);
}

TEST(TrackRectDrag, MovesWithinTheBoundsAlongItsDirection)
{
    CWindow win;
    CPoint point(30, 30);
    CRect rect(20, 20, 60, 50);
    // The rectangle is 40 wide, so at the right bound of 200 its left edge stops at 160. The point
    // still follows the mouse down to y 90, though the rectangle keeps its top.
    Script(&win.w, {{Step::move, 40, 90}, {Step::move, 400, 90}, {Step::release, 400, 90}});
    TrackRectDrag(&win.w, point, rect, CRect(0, 0, 200, 150), 0, 1);
    EXPECT_EQ(rect, CRect(160, 20, 200, 50));   // sideways only, stopped at the right edge
    EXPECT_EQ(point.y, 90);

    point = CPoint(30, 30);
    rect = CRect(20, 20, 60, 50);
    // The rectangle was grabbed 10 below its top, so the mouse at y 0 would put the top at -10; it
    // stops at 0.
    Script(&win.w, {{Step::move, 10, 0}, {Step::release, 10, 0}});
    TrackRectDrag(&win.w, point, rect, CRect(0, 0, 200, 150), 0, 2);
    EXPECT_EQ(rect, CRect(0, 0, 40, 30));   // the grab offset keeps it inside

    point = CPoint(30, 30);
    rect = CRect(20, 20, 60, 50);
    // The move has already shifted things when the right button cancels, so both the rectangle and
    // the point have to be restored.
    Script(&win.w, {{Step::move, 50, 70}, {Step::rightPress, 50, 70}});
    TrackRectDrag(&win.w, point, rect, CRect(), 0, 2);
    EXPECT_EQ(rect, CRect(20, 20, 60, 50));   // put back
    EXPECT_EQ(point, CPoint(30, 30));
}

TEST(TrackClickPoint, OneClickOrNone)
{
    CWindow win;
    CPoint p;
    // The press alone decides, and no release is needed. A cancel leaves the point from the
    // earlier click untouched.
    Script(&win.w, {{Step::move, 5, 5}, {Step::press, 300, 40}});
    EXPECT_TRUE(TrackClickPoint(&win.w, p, CRect(), IDC_CROSS));
    EXPECT_EQ(p, CPoint(199, 40));
    Script(&win.w, {{Step::rightPress, 5, 5}});
    EXPECT_FALSE(TrackClickPoint(&win.w, p, CRect(), 0));
    EXPECT_EQ(p, CPoint(199, 40));
}

TEST(TrackCursor, SystemIds)
{
    for (int id : {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642, 32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651})
        EXPECT_TRUE(IsSystemCursorId(id)) << id;
    // These lie just outside the accepted runs, or in the gap between them, as 32647 does.
    for (int id : {0, 32511, 32517, 32647, 32652, 129}) EXPECT_FALSE(IsSystemCursorId(id)) << id;
    EXPECT_EQ(CursorFromId(IDC_SIZEWE).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(LoadProgramCursor(4711).shape(), Qt::ArrowCursor);
}

// An Escape that reaches a drag after it was told to end but before its loop returned is still the
// drag's: the dialog holding the dragged widget stays open.
TEST(Tracker, AnEscapeWhileADragEndsDoesNotCloseItsDialog)
{
    QDialog dialog;
    auto* area = new QWidget(&dialog);
    area->resize(200, 100);
    dialog.resize(220, 120);
    dialog.show();
    CDragLoop loop(area, CRect(), 0);
    ASSERT_TRUE(loop.Begin());
    // Two presses of Escape handled in one turn of the loop: the first ends the drag.
    QTimer::singleShot(0, area, [area] {
        // Both keys are sent from one callback, so the second arrives before Run can return. If
        // the drag let it through, it would pass from the widget up to the dialog, which closes on
        // Escape.
        for (int i = 0; i < 2; ++i) {
            QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(area, &k);
        }
    });
    EXPECT_FALSE(loop.Run());
    EXPECT_TRUE(dialog.isVisible());
}
