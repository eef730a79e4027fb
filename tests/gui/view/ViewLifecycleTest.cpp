// The trace view's set-up: the first window, the axes taken from the document, the time edits, the
// layout of data area and axes, document updates and the settings the document takes back.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/DoubleEdit.h"
#include "doc/TraceView.h"
#include "view/TraceLayout.h"
#include "ViewTestSupport.h"

namespace {

// The amplitude grows with the trace, 100, 200, 300, so a value taken from the wrong trace shows.
// One period is about 628 samples.
float Sine(int t, int i) { return float(100.0 * (t + 1) * std::sin(i * 0.01)); }

TEST(ViewLifecycleTest, FirstWindowIsAThousandSampleIntervals)
{
    CScriptedHost host;
    CViewTestDoc doc(3, 100000, 0.1, Sine);
    auto view = MakeView(doc);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 100.0);
    // 100 ms over eight divisions.
    EXPECT_DOUBLE_EQ(view->GetTimePerDiv(), 12.5);
    // 100 ms at 0.1 ms: 4,000 x 2^-2 samples cover it.
    EXPECT_EQ(view->GetZoomLevel(), -2);
    EXPECT_DOUBLE_EQ(view->GetDatStartTime(), 0.0);
    // The load covers more than the window: 4,000 samples at 0.1 ms are 400 ms, so small moves
    // need no reload.
    EXPECT_DOUBLE_EQ(view->GetDatEndTime(), 400.0);
    // The edits at 2 decimals (0.1 ms sampling).
    EXPECT_EQ(view->GetStartEdit()->text(), "0.00");
    EXPECT_EQ(view->GetEndEdit()->text(), "100.00");
    EXPECT_EQ(view->GetTimePerDivEdit()->text(), "12.50");
    // One axis per trace, labelled with its name; position 0 selected.
    for (int t = 0; t < 3; ++t) {
        // Must hold before the next lines use the pointer.
        ASSERT_NE(view->GetAxis(t), nullptr);
        EXPECT_EQ(view->GetAxis(t)->m_Label, QString::fromStdString("Trace " + std::to_string(t + 1)));
        EXPECT_EQ(view->GetAxis(t)->m_bSelected, t == 0 ? 1 : 0);
    }
    // An index past the last trace gives null rather than an axis.
    EXPECT_EQ(view->GetAxis(3), nullptr);
    EXPECT_TRUE(host.messages.empty());
    // The envelope holds the samples (one per point at k <= 0).
    EXPECT_FLOAT_EQ(view->GetEnvMax(1)[50], Sine(1, 50));
}

TEST(ViewLifecycleTest, StoredWindowAxesAndDisplay)
{
    CScriptedHost host;
    CViewTestDoc doc(2, 100000, 0.05, Sine);
    // The default window here would also be 50 ms wide (1,000 * 0.05), so it is the start at 20
    // that proves the stored one was used.
    doc.SetDisplayStartTime(20.0);
    doc.SetDisplayEndTime(70.0);
    doc.SetTraceMax(1, 5.0);
    doc.SetTraceMin(1, -2.0);
    doc.SetTraceFlag(0, 0);
    doc.SetTraceNumber(0, 99);   // no such axis: the trace keeps its own
    doc.ViewDisplay().m_bShowGrid = 0;
    doc.ViewDisplay().m_TimeUnits = 1;
    auto view = MakeView(doc);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 20.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 70.0);
    EXPECT_EQ(view->GetTraceAxis(0), 0);
    EXPECT_EQ(view->IsTraceShown(0), 0);
    EXPECT_EQ(view->GetNumVisibleAxes(), 1);
    EXPECT_DOUBLE_EQ(view->GetTraceAxisMax(1), 5.0);
    EXPECT_DOUBLE_EQ(view->GetTraceAxisMin(1), -2.0);
    EXPECT_EQ(view->GetViewDisplaySettings().m_bShowGrid, 0);
    // Seconds: 3 + 3 decimals for 0.05 ms sampling.
    EXPECT_EQ(view->GetStartEdit()->text(), "0.020000");
    // Grid hidden and per division: no time-per-division edit.
    EXPECT_FALSE(view->GetTimePerDivEdit()->isVisible());
    EXPECT_TRUE(view->GetStartEdit()->isVisible());

    // The document takes the view's settings back.
    doc.GetDisplaySettingsFromView(view.get());
    // These are the values the document began with, so they have come through the view and back
    // unchanged.
    EXPECT_EQ(doc.GetTraceFlag(0), 0);
    EXPECT_DOUBLE_EQ(doc.GetTraceMax(1), 5.0);
    EXPECT_DOUBLE_EQ(doc.GetViewDisplay().m_StartTime, 20.0);
    EXPECT_EQ(doc.GetViewDisplay().m_TimeUnits, 1);
}

TEST(ViewLifecycleTest, NoAxisShownShowsAxisZero)
{
    CScriptedHost host;
    CViewTestDoc doc(2, 1000, 1.0, Sine);
    doc.SetTraceFlag(0, 0);
    doc.SetTraceFlag(1, 0);
    auto view = MakeView(doc);
    // Must hold before the message is read. One message covers both hidden traces.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "This file cannot display as requested, since no axes are displayed.");
    EXPECT_EQ(view->IsTraceShown(0), 1);
    // The document's flag is changed along with the view, so the two agree on what is shown.
    EXPECT_EQ(doc.GetTraceFlag(0), 1);
    EXPECT_EQ(view->GetNumVisibleAxes(), 1);
}

TEST(ViewLifecycleTest, SecondWindowCopiesTheActiveOne)
{
    CScriptedHost host;
    CViewTestDoc doc(2, 100000, 0.1, Sine);
    auto first = MakeView(doc);
    first->SetTimeWindow({30.0, 50.0});
    // Changed on the axis only, not in the document, so a 7.0 in the second window can have come
    // only from the first.
    first->GetAxis(1)->m_Max = 7.0;
    CViewDisplaySettings s = first->GetViewDisplaySettings();
    s.m_bShowMarkers = 0;
    first->SetViewDisplaySettings(s);
    // The second view copies from the active one, so this has to come before it is made.
    first->OnActivateView(true);
    EXPECT_EQ(GetActiveTraceView(), first.get());
    auto second = MakeView(doc);
    EXPECT_DOUBLE_EQ(second->GetStartTime(), 30.0);
    EXPECT_DOUBLE_EQ(second->GetEndTime(), 50.0);
    EXPECT_DOUBLE_EQ(second->GetAxis(1)->m_Max, 7.0);
    EXPECT_EQ(second->GetViewDisplaySettings().m_bShowMarkers, 0);
    // Deactivating clears the global pointer, which would otherwise still name a view that is
    // about to be destroyed.
    first->OnActivateView(false);
    EXPECT_EQ(GetActiveTraceView(), nullptr);
}

TEST(ViewLifecycleTest, LayoutOfAxesAndEdits)
{
    CScriptedHost host;
    CViewTestDoc doc(3, 100000, 0.1, Sine);
    auto view = MakeView(doc, 800, 460);
    view->SetDataAreaFraction(0.5f);
    // The three axes share 200 pixels below y = 210 in whole pixels: 200 / 3 gives 66 each, so the
    // bottom lies at 210 + 3 * 66 = 408 and two pixels are left over.
    EXPECT_EQ(view->GetDrawArea(), CRect(70, 10, 790, 408));
    EXPECT_EQ(view->GetTraceArea(), CRect(70, 210, 790, 408));
    EXPECT_EQ(view->GetAxisRect(0), CRect(0, 210, 60, 276));
    EXPECT_EQ(view->GetAxisRect(1), CRect(0, 276, 60, 342));
    EXPECT_EQ(view->GetAxisRect(2), CRect(0, 342, 60, 408));
    EXPECT_EQ(view->GetStartEdit()->geometry(), QRect(60, 435, 70, 17));
    // Its right edge, 720 + 70 = 790, is that of the data area.
    EXPECT_EQ(view->GetEndEdit()->geometry(), QRect(720, 435, 70, 17));
    EXPECT_EQ(view->GetTimePerDivEdit()->geometry(), QRect(370, 435, 70, 17));

    // Hiding an axis stacks the others; hiding all of them leaves an empty trace area.
    view->SetAxisVisible(1, false);
    view->UpdateAxisLayout();
    // Two axes divide the 200 pixels evenly, 100 each, so the bottom moves from 408 to 410.
    EXPECT_EQ(view->GetAxisRect(2), CRect(0, 310, 60, 410));
    EXPECT_FALSE(view->GetAxis(1)->isVisible());
    for (int p = 0; p < 3; ++p) view->SetAxisVisible(p, false);
    view->UpdateAxisLayout();
    EXPECT_EQ(view->GetNumVisibleAxes(), 0);
    EXPECT_EQ(view->GetTraceArea().Height(), 0);
    // With no axis left to divide the height among, drawing must still give a picture.
    EXPECT_FALSE(view->RenderPicture().isNull());
}

TEST(ViewLifecycleTest, HidingTheAxesGivesTheDataAreaTheClientArea)
{
    CScriptedHost host;
    CViewTestDoc doc(2, 100000, 0.1, Sine);
    auto view = MakeView(doc, 600, 400);
    // The command is a toggle: this call hides axes and edits, the second one below brings them
    // back.
    view->OnShowAxes();
    EXPECT_EQ(view->GetDrawArea(), CRect(0, 0, 600, 400));
    EXPECT_FALSE(view->GetStartEdit()->isVisible());
    EXPECT_FALSE(view->GetEndEdit()->isVisible());
    EXPECT_FALSE(view->GetTimePerDivEdit()->isVisible());
    EXPECT_FALSE(view->GetAxis(0)->isVisible());
    view->OnShowAxes();
    EXPECT_EQ(view->GetDrawArea().left, 70);
    EXPECT_TRUE(view->GetStartEdit()->isVisible());
    EXPECT_TRUE(view->GetAxis(1)->isVisible());
}

TEST(ViewLifecycleTest, DocumentWithoutTraces)
{
    CScriptedHost host;
    CViewTestDoc doc(0, 0, 1.0, Sine);
    auto view = MakeView(doc);
    EXPECT_EQ(view->GetNumVisibleAxes(), 0);
    // Having no traces is not the same as having them all hidden: no message appears and no axis
    // is forced on.
    EXPECT_TRUE(host.messages.empty());
    const QImage img = view->RenderPicture(true);
    EXPECT_EQ(img.size(), QSize(800, 460));
    // Paging and autoscaling must cope with nothing to read or scale. The window still moves,
    // although the recording has no length.
    view->OnRightPage();
    view->OnTraceAutoscale();
    EXPECT_GT(view->GetStartTime(), 0.0);
}

TEST(ViewLifecycleTest, HintOneReloadsAndTakesNewTraces)
{
    CScriptedHost host;
    int offset = 0;
    // The generator refers to offset, so changing it later alters what the document delivers. The
    // 1000 per trace tells the traces apart.
    CViewTestDoc doc(1, 100000, 0.1, [&offset](int t, int i) { return float(i + offset + 1000 * t); });
    auto view = MakeView(doc);
    EXPECT_FLOAT_EQ(view->GetEnvMax(0)[10], 10.0f);
    offset = 5;
    // Without this the document could go on serving samples it had cached with the old offset.
    doc.InvalidateCache();
    doc.SetNumTraces(2);
    doc.SetTraceFlag(1, 1);
    // Sent last, once samples, trace count and flag are all in place, since the view reads them
    // during this call.
    doc.UpdateAllViews(1);
    EXPECT_FLOAT_EQ(view->GetEnvMax(0)[10], 15.0f);
    ASSERT_NE(view->GetAxis(1), nullptr);
    // 10 + 5 + 1000 * 1 = 1015: the new trace is loaded with the new offset.
    EXPECT_FLOAT_EQ(view->GetEnvMax(1)[10], 1015.0f);
    EXPECT_EQ(view->GetNumVisibleAxes(), 2);
}

TEST(ViewLifecycleTest, HistoryEntry)
{
    CScriptedHost host;
    CViewTestDoc doc(1, 1000, 1.0, Sine);
    auto view = MakeView(doc);
    view->AddHistory("Filtered");
    const std::string h = doc.GetHistoryText();
    ASSERT_EQ(h.rfind("START\r\n", 0), 0u);
    // Matches only the start of the year, so the test does not depend on the day it runs.
    EXPECT_NE(h.find(", 20"), std::string::npos);   // "Monday, March 02, 2026, 14:05:09"
    // The text and its line end are 8 + 2 = 10 characters, so nothing may follow the entry.
    EXPECT_EQ(h.substr(h.size() - 10), "Filtered\r\n");
}

} // namespace
