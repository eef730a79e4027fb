// The analysis-window hub: each broadcast reaches the open windows in its own order, skips closed
// ones, clears the event-change kind, and the event broadcast lets go of an emptied navigation
// channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "view/AnalysisWindowHub.h"
#include "view/ViewJumps.h"

namespace {

using W = EAnalysisWnd;

// All the log windows and the test callbacks append to this one list, so it shows the order across
// windows and not just which of them were called.
std::vector<std::string> g_Log;

class CLogWindow : public IAnalysisWindow {
public:
    CLogWindow(std::string name, ITraceView* bound = nullptr) : m_Name(std::move(name)), m_Bound(bound) {}
    void ViewActivated(ITraceView*) override { g_Log.push_back(m_Name + ".act"); }
    void ViewChangedHorzDisp(ITraceView*) override { g_Log.push_back(m_Name + ".horz"); }
    void ViewChangedVertDisp(ITraceView*) override { g_Log.push_back(m_Name + ".vert"); }
    // The change kind is read at the moment of the call, so "dwt.events2" shows that the kind is
    // still set while the windows are being told and is cleared only afterwards.
    void EventsChanged(ITraceView*) override
    {
        g_Log.push_back(m_Name + ".events" + std::to_string(g_EventChangeKind));
    }
    void CursorsChanged(ITraceView*) override { g_Log.push_back(m_Name + ".cursors"); }
    void EventPicked(ITraceView*, int c, int i) override
    {
        g_Log.push_back(m_Name + ".pick" + std::to_string(c) + ":" + std::to_string(i));
    }
    // Null unless a view was passed at construction; in the fixture only the time-constant window
    // has one.
    ITraceView* BoundView() const override { return m_Bound; }

private:
    std::string m_Name;
    ITraceView* m_Bound;
};

// Carries a document for the hub to reach through the view; the display answers are fixed fillers.
// It keeps a reference, so the document must outlive it.
class CDocOnlyView : public ITraceView {
public:
    explicit CDocOnlyView(CDataDoc& doc) : m_Doc(doc) {}
    void OnUpdate(IDocView*, long) override {}
    CDataDoc* GetTraceViewDocument() const override { return &m_Doc; }
    CViewDisplaySettings GetViewDisplaySettings() const override { return {}; }
    int IsTraceShown(int) const override { return 1; }
    double GetTraceAxisMax(int) const override { return 1; }
    double GetTraceAxisMin(int) const override { return 0; }
    int GetTraceNumber(int t) const override { return t; }

private:
    CDataDoc& m_Doc;
};

struct HubFixture : ::testing::Test {
    CAnalysisWindowHub hub;
    // Declaration order matters: the view refers to the document and the time-constant window
    // points to the view, so each is destroyed before what it refers to.
    CDataDoc doc;
    CDocOnlyView view{doc};
    CLogWindow curve{"curve"}, scope{"scope"}, single{"single"}, hist{"hist"}, dwt{"dwt"};
    CLogWindow timeConst{"tc", &view};
    // The windows are registered in an order that matches no expected broadcast order. The curve
    // window goes in first yet is told last on activation, so a hub that simply followed
    // registration order would fail.
    void SetUp() override
    {
        g_Log.clear();
        hub.Register(W::CurveFit, &curve);
        hub.Register(W::DrawStack, &scope);
        hub.Register(W::EventEditSingle, &single);
        hub.Register(W::EventHist, &hist);
        hub.Register(W::EventDWT, &dwt);
        hub.Register(W::TimeConstLog, &timeConst);
    }
    // Both globals outlive the fixture, so they are put back here or a value set by one test would
    // leak into the next.
    void TearDown() override
    {
        g_NavEventChan = -1;
        g_EventChangeKind = 0;
    }
};

using AnalysisWindowHubTest = HubFixture;

TEST_F(AnalysisWindowHubTest, EachBroadcastHasItsOrder)
{
    // The callbacks write to the same log, which pins their place too: "clear highlight" falls
    // between the scope and single windows, "finish" after the last window. The time-constant
    // window is bound to this view in every row, yet it still gets the vertical display and events
    // notices; the binding holds back activation only.
    struct Row {
        const char* name;
        std::function<void()> run;
        std::vector<std::string> expect;
    } rows[] = {
        {"activation",
         [&] { hub.BroadcastActivation(&view, [] { g_Log.push_back("clear highlight"); }); },
         // The time-constant window bound to this very view is not told.
         {"dwt.act", "hist.act", "scope.act", "clear highlight", "single.act", "curve.act"}},
        {"time window", [&] { hub.BroadcastTimeWindow(&view); }, {"hist.horz", "scope.horz", "curve.horz"}},
        {"vertical display", [&] { hub.BroadcastVertDisp(&view); }, {"scope.vert", "tc.vert", "dwt.vert", "curve.vert"}},
        {"events",
         [&] { hub.BroadcastEventsChanged(&view, [] { g_Log.push_back("finish"); }); },
         {"dwt.events2", "hist.events2", "scope.events2", "single.events2", "tc.events2", "finish"}},
    };
    for (const Row& r : rows) {
        g_Log.clear();
        // Set again for each row, because the activation row leaves it at 0 and the events row
        // expects the suffix 2.
        g_EventChangeKind = 2;
        r.run();
        EXPECT_EQ(g_Log, r.expect) << r.name;
    }
}

TEST_F(AnalysisWindowHubTest, ActivationAndEventsClearTheChangeKind)
{
    g_EventChangeKind = 5;
    hub.BroadcastTimeWindow(&view);
    EXPECT_EQ(g_EventChangeKind, 5);
    hub.BroadcastActivation(&view);
    EXPECT_EQ(g_EventChangeKind, 0);
    // Activation has just zeroed the kind, so without a new nonzero value the last check would
    // pass even if the events broadcast cleared nothing.
    g_EventChangeKind = 2;
    hub.BroadcastEventsChanged(&view);
    EXPECT_EQ(g_EventChangeKind, 0);
}

TEST_F(AnalysisWindowHubTest, ClosedWindowsAreSkippedAndAnotherViewReachesTheBoundWindow)
{
    hub.Unregister(&scope);
    // The second way to close a window: registering null empties the kind, where Unregister goes
    // by the window's pointer.
    hub.Register(W::CurveFit, nullptr);
    EXPECT_EQ(hub.Get(W::DrawStack), nullptr);
    CDataDoc other;
    CDocOnlyView otherView(other);
    hub.BroadcastActivation(&otherView);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"dwt.act", "hist.act", "single.act", "tc.act"}));
}

TEST_F(AnalysisWindowHubTest, AnOlderWindowOfAKindClosingLeavesTheNewerOne)
{
    // A command that makes a new window at each use: the newer one takes the kind, and the older
    // one's closing does not let go of it.
    CLogWindow newer{"newer"};
    hub.Register(W::DrawStack, &newer);
    hub.Unregister(&scope);
    EXPECT_EQ(hub.Get(W::DrawStack), &newer);
    hub.BroadcastVertDisp(&view);
    EXPECT_NE(std::find(g_Log.begin(), g_Log.end(), "newer.vert"), g_Log.end());
    // Closing the newer window leaves the kind empty; the older one does not come back.
    hub.Unregister(&newer);
    EXPECT_EQ(hub.Get(W::DrawStack), nullptr);
}

TEST_F(AnalysisWindowHubTest, CursorNoticesAndPickedEvents)
{
    CLogWindow rhythm{"rhythm"};
    hub.Register(W::EventRhythmHelper, &rhythm);
    // The number passed is the count of lines now present. The curve window is told at exactly two
    // lines, or on a deletion, which passes no count; the rhythm window hears only of dropped
    // cursors.
    struct Row {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> expect;
    } rows[] = {
        {"dropped, one line", [&] { hub.CursorsDropped(&view, 1); }, {"rhythm.cursors"}},
        {"dropped, two lines", [&] { hub.CursorsDropped(&view, 2); }, {"rhythm.cursors", "curve.cursors"}},
        {"added, now two", [&] { hub.VertCursorAdded(&view, 2); }, {"curve.cursors"}},
        {"added, now three", [&] { hub.VertCursorAdded(&view, 3); }, {}},
        {"deleted", [&] { hub.VertCursorDeleted(&view); }, {"curve.cursors"}},
        {"resized, one line", [&] { hub.ViewResized(&view, 1); }, {}},
        {"resized, two lines", [&] { hub.ViewResized(&view, 2); }, {"curve.cursors"}},
        {"event picked", [&] { EXPECT_TRUE(hub.PickEvent(&view, 3, 7)); }, {"single.pick3:7"}},
    };
    for (const Row& r : rows) {
        g_Log.clear();
        r.run();
        EXPECT_EQ(g_Log, r.expect) << r.what;
    }
    // With no window of that kind left to take the event, PickEvent reports false.
    hub.Register(W::EventEditSingle, nullptr);
    EXPECT_FALSE(hub.PickEvent(&view, 3, 7));
}

TEST_F(AnalysisWindowHubTest, AnEmptiedNavigationChannelIsLetGo)
{
    doc.SetNumTraces(1);
    doc.SetNumSamples(1000);
    ASSERT_TRUE(doc.EventChans().AddEvent(3, std::make_unique<CEventSK>(10, 20, 0.0f, 0, 0)));
    g_NavEventChan = 3;
    // Channel 3 still holds its one event, so the broadcast must keep it; this shows that the
    // later -1 comes from the channel being empty and not from the broadcast alone.
    hub.BroadcastEventsChanged(&view);
    EXPECT_EQ(g_NavEventChan, 3);
    ASSERT_TRUE(doc.EventChans().DeleteEvent(3, 0));
    hub.BroadcastEventsChanged(&view);
    EXPECT_EQ(g_NavEventChan, -1);
}

}   // namespace
