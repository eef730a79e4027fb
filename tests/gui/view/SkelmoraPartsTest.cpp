// The trace view's mouse, cursors, jumps and broadcasts, driven through Qt's events offscreen: cursor
// lines added, dragged and coupled (with the coupled-cursor question answered), the expand drag on
// the time axis, trace, marker, channel-line and slider drags, the jumps to events and markers, the
// highlight, and the trace hit test that reads no samples.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "support/KitTestSupport.h"
#include "PartsTestDoc.h"
#include "app/Globals.h"
#include "kit/EditEnter.h"
#include "doc/ScaleBar.h"
#include "support/ScriptedHost.h"
#include "view/AnalysisWindowHub.h"
#include "view/CoupledCursorError.h"
#include "view/DatumLines.h"
#include "view/PlaceVertDatum.h"
#include "view/SkelmoraParts.h"
#include "view/VertAxis.h"
#include "view/ViewGestures.h"
#include "view/ViewJumps.h"

namespace {

class CLogWindow : public IAnalysisWindow {
public:
    std::vector<std::string> log;
    void ViewActivated(ITraceView*) override { log.push_back("act"); }
    void ViewChangedHorzDisp(ITraceView*) override { log.push_back("horz"); }
    void ViewChangedVertDisp(ITraceView*) override { log.push_back("vert"); }
    void EventsChanged(ITraceView*) override { log.push_back("events"); }
    void CursorsChanged(ITraceView*) override { log.push_back("cursors"); }
    void EventPicked(ITraceView*, int c, int i) override { log.push_back("pick " + std::to_string(c) + "," + std::to_string(i)); }
};

struct ViewFixture : ::testing::Test {
    CScriptedHost host;
    CPartsTestDoc doc;
    std::unique_ptr<CShownView> shown;
    CSkelmora* v = nullptr;
    int oldFocus = ExpandContractFocus, oldCoupled = CursorsCoupled, oldMargin = HitMargin, oldChans = EventChannelNumber;

    void SetUp() override
    {
        ExpandContractFocus = 1;
        CursorsCoupled = 0;
        HitMargin = 3;
        EventChannelNumber = 26;
        g_NavEventChan = -1;
        doc.AddEvent(0, 1000, 1100);              // 100-110 ms
        doc.AddEvent(0, 3000, 3200);              // 300-320 ms
        doc.AddEvent(0, 15000, 15100, 1);         // 1500 ms, tagged
        doc.AddEvent(1, 20000, 20100, 0, "stim"); // 2000 ms, labelled
        doc.AddMarker(new CMarker(100.0, "m1"));
        doc.AddMarker(new CMarker(300.0, "m2"));
        shown = std::make_unique<CShownView>(doc);
        v = shown->view.get();
        CSkelmora::SetContextMenuRunner([](QMenu&, const QPoint&) {});   // no menu loop in these tests
    }
    void TearDown() override
    {
        CSkelmora::SetContextMenuRunner({});
        shown.reset();
        ExpandContractFocus = oldFocus;
        CursorsCoupled = oldCoupled;
        HitMargin = oldMargin;
        EventChannelNumber = oldChans;
        g_NavEventChan = -1;
    }
    int X(double ms) const { return v->TimeToX(ms); }
};

using SkelmoraPartsTest = ViewFixture;

TEST_F(SkelmoraPartsTest, TheLayoutTheseTestsRelyOn)
{
    ASSERT_EQ(v->GetDrawArea(), CRect(70, 10, 790, 550));
    ASSERT_DOUBLE_EQ(v->GetStartTime(), 0.0);
    ASSERT_DOUBLE_EQ(v->GetEndTime(), 400.0);
    EXPECT_EQ(X(100.0), 250);
    EXPECT_EQ(v->GetEventChanY(0), 40);
}

TEST_F(SkelmoraPartsTest, TheViewsOwnCursors)
{
    for (int id : {IDC_PAN, IDC_MAGNIFY, IDC_MAGNIFY_IN, IDC_MAGNIFY_OUT, IDC_PICK, IDC_EDGE}) {
        const QCursor c = ViewCursor(id);
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << id;
        EXPECT_EQ(c.pixmap().size(), QSize(32, 32)) << id;
    }
    // Over the time axis the magnifying glass, over a trace the up arrow.
    QTest::mouseMove(v, QPoint(300, (v->GetTimeAxisArea().top + v->GetTimeAxisArea().bottom) / 2));
    EXPECT_EQ(v->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseMove(v, QPoint(X(50.0), 60));
    EXPECT_EQ(v->cursor().shape(), Qt::UpArrowCursor);
    QTest::mouseMove(v, QPoint(X(50.0), 100));
    EXPECT_EQ(v->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SkelmoraPartsTest, AddAndDragACursorLine)
{
    v->OnCommand(ID_CURSOR_ADD_VERT);
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(250, 300));
    ASSERT_EQ(v->GetNumVertCursors(), 1);
    EXPECT_DOUBLE_EQ(v->GetVertCursorTime(0), 100.0);
    // Grabbed 2 pixels beside it, dropped at x = 430.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(252, 300));
    QTest::mouseMove(v, QPoint(350, 300));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(430, 300));
    EXPECT_DOUBLE_EQ(v->GetVertCursorTime(0), 200.0);
    // The line stays on the screen when the window scrolls; its time follows the data.
    v->SetStartTime(100.0);
    EXPECT_DOUBLE_EQ(v->GetVertCursorTime(0), 300.0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SkelmoraPartsTest, KeysAndTheRightButtonEndModes)
{
    v->OnCommand(ID_CURSOR_MULTI_ADD_VERT);
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(v->GetDatumLines().GetState(), CDatumLines::kMultiAddVert);
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_EQ(v->GetDatumLines().GetState(), CDatumLines::kIdle);
    EXPECT_EQ(v->GetNumVertCursors(), 2);
    // v adds a line at the window's middle at once, h one at the data area's middle height.
    QTest::keyClick(v, Qt::Key_V);
    EXPECT_EQ(v->GetDatumLines().GetVertLineX(2), 430);
    QTest::keyClick(v, Qt::Key_H);
    EXPECT_EQ(v->GetDatumLines().GetHorzLineY(0), 280);

    // The first right press only clears the highlight; the next ends the pending cursor mode.
    v->SetHighlightedEvent(0, 1);
    v->OnCommand(ID_CURSOR_DEL_VERT);
    QTest::mousePress(v, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_EQ(v->GetHighlightChan(), -1);
    EXPECT_EQ(v->GetDatumLines().GetState(), CDatumLines::kDelVert);
    QTest::mousePress(v, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_EQ(v->GetDatumLines().GetState(), CDatumLines::kIdle);
    EXPECT_EQ(v->GetNumVertCursors(), 3);

    CCmdState s;
    ASSERT_TRUE(v->GetCommandState(ID_CURSOR_DEL_ALL_HORZ, s));
    EXPECT_TRUE(s.enabled);
    v->OnCommand(ID_CURSOR_DEL_ALL);
    ASSERT_TRUE(v->GetCommandState(ID_CURSOR_DEL_ALL_HORZ, s));
    EXPECT_FALSE(s.enabled);
}

TEST_F(SkelmoraPartsTest, CoupledCursorsInANarrowView)
{
    // A view whose data area runs from 70 to 400, with coupled lines at 100, 200 and 300.
    shown.reset();
    shown = std::make_unique<CShownView>(doc);
    v = shown->view.get();
    v->resize(410, 600);
    v->repaint();
    ASSERT_EQ(v->GetDrawArea().right, 400);
    CursorsCoupled = 1;
    struct Row {
        int to, choice;
        std::vector<int> expect;
    } rows[] = {
        {180, 0, {180, 280, 380}},
        {220, 1, {220, 320, 399}},
        {220, 2, {100, 200, 300}},
        {220, 3, {220, 320}},
    };
    for (const Row& r : rows) {
        v->OnCommand(ID_CURSOR_DEL_ALL);
        for (int x : {100, 200, 300}) v->GetDatumLines().AddVertLine(v->GetDatumHost(), x);
        v->repaint();
        bool asked = false;
        if (r.to == 220)
            WhenShown<CCoupledCursorError>([&asked, choice = r.choice](CCoupledCursorError* d) {
                asked = true;
                d->Choice(choice)->setChecked(true);
                d->accept();
            });
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 300));
        QTest::mouseMove(v, QPoint(r.to, 300));
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(r.to, 300));
        EXPECT_EQ(asked, r.to == 220) << r.to << "/" << r.choice;
        std::vector<int> got;
        for (int i = 0; i < v->GetNumVertCursors(); ++i) got.push_back(v->GetDatumLines().GetVertLineX(i));
        EXPECT_EQ(got, r.expect) << r.to << "/" << r.choice;
    }
}

TEST_F(SkelmoraPartsTest, ExpandAndCompressOnTheTimeAxis)
{
    const int y = (v->GetTimeAxisArea().top + v->GetTimeAxisArea().bottom) / 2;
    ASSERT_GT(v->GetTimeAxisArea().Height(), 0);
    // Left edge kept: dragging from 180 px to 360 px right of the edge halves the time per division.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(250, y));
    EXPECT_EQ(v->GetMouseMode(), 17);
    QTest::mouseMove(v, QPoint(430, y));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(430, y));
    EXPECT_EQ(v->GetMouseMode(), 0);
    EXPECT_DOUBLE_EQ(v->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(v->GetEndTime(), 200.0);
    // Back the other way compresses.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(430, y));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(250, y));
    EXPECT_DOUBLE_EQ(v->GetEndTime(), 400.0);
    // A release on the reference (the data area's left edge) changes nothing and stays finite.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(250, y));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(20, y));
    EXPECT_DOUBLE_EQ(v->GetEndTime(), 400.0);
}

TEST_F(SkelmoraPartsTest, JumpsToEventsTagsLabelsAndMarkers)
{
    struct Row {
        int command;
        int focus;
        double expectStart;
    } rows[] = {
        {ID_NAV_NEXT_EVENT, 1, 100.0},   {ID_NAV_NEXT_EVENT, 1, 300.0},   {ID_NAV_NEXT_EVENT, 1, 1500.0},
        {ID_NAV_PREV_EVENT, 1, 300.0},   {ID_NAV_NEXT_TAG, 1, 1500.0},    {ID_NAV_NEXT_LABEL, 1, 2000.0},
        {ID_NAV_PREV_MARKER, 1, 300.0},  {ID_NAV_PREV_MARKER, 1, 100.0},  {ID_NAV_NEXT_MARKER, 1, 300.0},
        // Focus in the middle: the found event comes to the window's centre.
        {ID_NAV_NEXT_EVENT, 0, 1300.0},  {ID_NAV_PREV_EVENT, 0, 100.0},   {ID_NAV_PREV_EVENT, 0, 0.0},
    };
    for (const Row& r : rows) {
        ExpandContractFocus = r.focus;
        CCmdState s;
        ASSERT_TRUE(v->GetCommandState(r.command, s));
        EXPECT_TRUE(s.enabled) << r.command << " to " << r.expectStart;
        v->OnCommand(r.command);
        EXPECT_DOUBLE_EQ(v->GetStartTime(), r.expectStart) << r.command;
        EXPECT_NEAR(v->GetEndTime() - v->GetStartTime(), 400.0, 1e-9);
    }
    // Nothing before the start: Prev is disabled.
    ExpandContractFocus = 1;
    v->SetStartTime(0.0);
    CCmdState s;
    v->GetCommandState(ID_NAV_PREV_EVENT, s);
    EXPECT_FALSE(s.enabled);
    v->GetCommandState(ID_NAV_PREV_MARKER, s);
    EXPECT_FALSE(s.enabled);
    // One channel only.
    g_NavEventChan = 1;
    v->OnCommand(ID_NAV_NEXT_EVENT);
    EXPECT_DOUBLE_EQ(v->GetStartTime(), 2000.0);
}

TEST_F(SkelmoraPartsTest, CentreOnAndHighlightAnEvent)
{
    v->SetStartTime(3000.0);
    v->CentreOnAndHighlightEvent(0, 0);   // 100 ms into the recording, with a 400 ms window
    EXPECT_DOUBLE_EQ(v->GetStartTime(), 0.0);
    EXPECT_EQ(v->GetHighlightChan(), 0);
    EXPECT_EQ(v->GetHighlightEvent(), 0);
    v->CentreOnEvent(0, 2);
    EXPECT_DOUBLE_EQ(v->GetStartTime(), 1300.0);
}

TEST_F(SkelmoraPartsTest, TraceHitTestUsesTheEnvelope)
{
    // Trace 0 is at 1.0 at 50 ms; its axis maps 2 .. -2 to rows 20 .. 180.
    EXPECT_EQ(v->TraceAtPoint(X(50.0), 60), 0);
    EXPECT_EQ(v->TraceAtPoint(X(50.0), 100), -1);
    // Trace 1 (axis rows 200 .. 360) at 1.0 + 1 at 50 ms.
    EXPECT_EQ(v->TraceAtPoint(X(50.0), 240), 1);
}

TEST(SkelmoraLongTest, TraceHitTestReadsNoSamplesWhileTheMouseMoves)
{
    CScriptedHost host;
    CPartsTestDoc doc(3, 4000000);   // 400 s at 10 kHz
    CShownView shown(doc);
    CSkelmora* v = shown.view.get();
    v->SetTimeWindow(CTimeWindow{0.0, 400000.0}, false);
    ASSERT_GE(v->GetZoomLevel(), 9);
    const int before = doc.refills;
    int hits = 0;
    for (int x = 70; x < 790; x += 3)
        for (int y : {60, 100, 240, 420}) {
            QTest::mouseMove(v, QPoint(x, y));
            hits += v->TraceAtPoint(x, y) >= 0;
        }
    EXPECT_EQ(doc.refills, before);   // not one block of samples read
    EXPECT_GT(hits, 0);               // and the strokes are still hit
}

TEST_F(SkelmoraPartsTest, DraggingATraceMovesItsAxis)
{
    const int x = X(50.0);
    PlayDuringDrag(v, {{QEvent::MouseMove, x, 70}, {QEvent::MouseMove, x, 80}, {QEvent::MouseButtonRelease, x, 80}});
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(x, 60));
    // 20 rows down at 4 / 160 per row: both limits up by 0.5.
    EXPECT_DOUBLE_EQ(v->GetAxis(0)->m_Max, 2.5);
    EXPECT_DOUBLE_EQ(v->GetAxis(0)->m_Min, -1.5);
    EXPECT_DOUBLE_EQ(v->GetAxis(1)->m_Max, 3.0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SkelmoraPartsTest, DraggingAMarkerKeepsTheListInTimeOrder)
{
    PlayDuringDrag(v, {{QEvent::MouseMove, 600, 15}, {QEvent::MouseMove, X(350.0), 15},
                       {QEvent::MouseButtonRelease, X(350.0), 15}});
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(100.0), 15));
    ASSERT_EQ(doc.GetNumMarkers(), 2);
    EXPECT_DOUBLE_EQ(doc.GetMarker(0)->m_Time, 300.0);
    EXPECT_DOUBLE_EQ(doc.GetMarker(1)->m_Time, 350.0);
    // Beyond the window the marker stops at its edge.
    PlayDuringDrag(v, {{QEvent::MouseMove, 900, 15}, {QEvent::MouseButtonRelease, 900, 15}});
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(300.0), 15));
    EXPECT_DOUBLE_EQ(doc.GetMarker(1)->m_Time, v->GetEndTime());
    // Escape puts it back.
    PlayDuringDrag(v, {{QEvent::MouseMove, 400, 15}, {QEvent::MouseButtonPress, 400, 15, Qt::RightButton}});
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(350.0), 15));
    EXPECT_DOUBLE_EQ(doc.GetMarker(0)->m_Time, 350.0);
}

TEST_F(SkelmoraPartsTest, AnEventGoesToTheSingleEventEditorElseItsLineIsDragged)
{
    CLogWindow editor;
    AnalysisWindows().Register(EAnalysisWnd::EventEditSingle, &editor);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(105.0), 35));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(X(105.0), 35));
    AnalysisWindows().Unregister(&editor);
    EXPECT_EQ(editor.log, std::vector<std::string>{"pick 0,0"});

    // The line follows the pointer 110 rows down.
    PlayDuringDrag(v, {{QEvent::MouseMove, X(105.0), 100}, {QEvent::MouseMove, X(105.0), 145},
                       {QEvent::MouseButtonRelease, X(105.0), 145}});
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(105.0), 35));
    EXPECT_DOUBLE_EQ(doc.GetEventChanDisplayPos(0), 140.0 / 540.0);
    EXPECT_EQ(v->GetEventChanY(0), 150);
}

TEST_F(SkelmoraPartsTest, ScaleBarsAreDraggedToNewFractions)
{
    auto bar = std::make_unique<cHorzScaleBar>();
    bar->m_Duration = 100.0f;
    bar->m_XFraction = 0.25f;
    bar->m_YFraction = 0.9f;
    doc.SetHorzScaleBar(std::move(bar));
    v->InvalidateView();
    v->repaint();   // the paint leaves the bar's hit rectangle (250, 494)-(430, 498)
    ASSERT_EQ(doc.GetHorzScaleBar()->m_HitRect, CRect(250, 494, 430, 498));
    PlayDuringDrag(v, {{QEvent::MouseMove, 300, 400}, {QEvent::MouseMove, 340, 280},
                       {QEvent::MouseButtonRelease, 340, 280}});
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(300, 496));
    // Moved by (40, -216): left 290 of 70..790, centre row 280 of 10..550.
    EXPECT_FLOAT_EQ(doc.GetHorzScaleBar()->m_XFraction, 220.0f / 720.0f);
    EXPECT_FLOAT_EQ(doc.GetHorzScaleBar()->m_YFraction, 270.0f / 540.0f);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SkelmoraPartsTest, SliderEdgeDragKeepsTwentyPixels)
{
    const CRect thumb = v->GetSliderThumb();
    ASSERT_GT(thumb.Width(), 10);
    const int y = (thumb.top + thumb.bottom) / 2;
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(thumb.left + 1, y));
    EXPECT_EQ(v->GetMouseMode(), 18);
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(thumb.left + 300, y));
    EXPECT_EQ(v->GetMouseMode(), 0);
    // Kept 20 pixels left of the thumb's right edge.
    const double expect = double(thumb.right - 21 - 70) / 720.0 * doc.GetDuration();
    EXPECT_NEAR(v->GetStartTime(), expect, 0.006);
    EXPECT_DOUBLE_EQ(v->GetEndTime(), 400.0);
}

TEST_F(SkelmoraPartsTest, OpenWindowsHearOfChanges)
{
    CLogWindow curve, hist;
    AnalysisWindows().Register(EAnalysisWnd::CurveFit, &curve);
    AnalysisWindows().Register(EAnalysisWnd::EventHist, &hist);
    v->SetStartTime(100.0);
    v->ChangedVertDisp();
    doc.SetModifiedFlag(false);
    v->UpdateEventWindows();
    EXPECT_TRUE(doc.IsModified());
    v->AddVertCursorAtTime(150.0);
    QTest::qWait(10);   // the posted notice of the added line
    v->AddVertCursorAtTime(250.0);
    QTest::qWait(10);
    AnalysisWindows().Unregister(&curve);
    AnalysisWindows().Unregister(&hist);
    EXPECT_EQ(hist.log, (std::vector<std::string>{"horz", "events"}));
    // The curve fit reloads when the view has exactly two vertical lines.
    EXPECT_EQ(curve.log, (std::vector<std::string>{"horz", "vert", "cursors"}));
}

TEST_F(SkelmoraPartsTest, PlacingCursorsAtTimesAndValues)
{
    WhenShown<CPlaceVertDatum>([](CPlaceVertDatum* d) {
        d->TimeEdit()->setText(QStringLiteral("100"));
        d->accept();
    });
    v->OnCommand(ID_CURSOR_PLACE_AT_TIME);
    ASSERT_EQ(v->GetNumVertCursors(), 1);
    EXPECT_EQ(v->GetDatumLines().GetVertLineX(0), 250);
    WhenShown<CPlaceVertDatum>([](CPlaceVertDatum* d) {
        d->TimeEdit()->setText(QStringLiteral("5000"));
        d->accept();
    });
    v->OnCommand(ID_CURSOR_PLACE_AT_TIME);
    EXPECT_EQ(v->GetNumVertCursors(), 1);
    EXPECT_EQ(host.LastMessage(), "Specified time off screen: abandoned");

    EXPECT_TRUE(v->AddHorzCursorAtValue(1.0f, 0));
    EXPECT_EQ(v->GetDatumLines().GetHorzLineY(0), 60);
    EXPECT_NEAR(v->GetHorzCursorValue(0, 0), 1.0, 1e-9);
    EXPECT_FALSE(v->AddHorzCursorAtValue(10.0f, 0));
    EXPECT_EQ(host.LastMessage(), "The specified voltage is offscreen. Abandoned.");
    EXPECT_EQ(v->GetNumHorzCursors(), 1);
}

// A mode of a command, as the event and add-in commands arm them: it counts what reaches it.
class CCountingMode : public CViewGesture {
public:
    using CViewGesture::CViewGesture;
    int Mode() const override { return 4; }
    EGesture Press(const CPoint& p) override
    {
        presses.push_back(p);
        return presses.size() < 2 ? EGesture::Held : EGesture::Done;
    }
    void Drag(const CPoint&) override { ++drags; }
    EGesture Release(const CPoint&) override { return EGesture::Missed; }
    void Cancel() override { ++cancels; }
    std::vector<CPoint> presses;
    int drags = 0, cancels = 0;
};

TEST_F(SkelmoraPartsTest, AnArmedModeTakesThePressesUntilItEnds)
{
    auto mode = std::make_shared<CCountingMode>(*v);
    v->BeginMouseMode(mode, QStringLiteral("Click event insert point. ESC = cancel."));
    EXPECT_EQ(v->GetMouseMode(), 4);
    // The moves before the press, then the press on a marker: the mode takes it, no marker drag.
    QTest::mouseMove(v, QPoint(X(100.0), 15));
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(X(100.0), 15));
    EXPECT_GE(mode->drags, 1);
    ASSERT_EQ(mode->presses.size(), 1u);
    EXPECT_DOUBLE_EQ(doc.GetMarker(0)->m_Time, 100.0);
    EXPECT_EQ(v->GetMouseMode(), 4);
    // The right button ends modes 3 to 6 through their Cancel.
    QTest::mousePress(v, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_EQ(mode->cancels, 1);
    EXPECT_EQ(v->GetMouseMode(), 0);
    // Armed again, a press that answers Done ends it; Esc with nothing armed changes nothing.
    v->BeginMouseMode(mode, QString());
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(v->GetMouseMode(), 0);
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_EQ(mode->cancels, 1);
}

TEST_F(SkelmoraPartsTest, MarkerDeleteModeEndsAtItsPress)
{
    v->BeginMouseMode(std::make_shared<CMarkerPickMode>(*v, false), QStringLiteral("Delete marker"));
    EXPECT_EQ(v->GetMouseMode(), 8);
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(X(100.0), 15));
    EXPECT_EQ(v->GetMouseMode(), 0);
    ASSERT_EQ(doc.GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(doc.GetMarker(0)->m_Time, 300.0);
    EXPECT_TRUE(doc.IsModified());
    // A miss ends it too, and deletes nothing.
    v->BeginMouseMode(std::make_shared<CMarkerPickMode>(*v, false), QStringLiteral("Delete marker"));
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(X(200.0), 15));
    EXPECT_EQ(v->GetMouseMode(), 0);
    EXPECT_EQ(doc.GetNumMarkers(), 1);
}

}   // namespace
