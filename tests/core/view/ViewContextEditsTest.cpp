// The view's context menu as a function of what lies under the point, the event part under a point
// of the strips, and the view's event edits: cursor spans, the single-event edits with their
// history lines, the refusals of locked channels (nothing changed, no history), and distribution.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "support/ScriptedHost.h"
#include "view/ViewContextMenu.h"
#include "view/TraceFormatRules.h"
#include "view/ViewEventEdits.h"

namespace {

// Reduces a menu to its item ids in menu order, so one vector comparison checks presence, order
// and separators together. The texts are left out here and are checked separately on a few items.
std::vector<int> Ids(const std::vector<SContextItem>& items)
{
    std::vector<int> ids;
    for (const SContextItem& it : items)
        ids.push_back(it.id);
    return ids;
}

// Each row sets a few hit flags and expects the fixed head items followed by the groups those
// flags call for. The order of the groups counts, because the id lists are compared element by
// element.
TEST(ViewContextMenuTest, ItemsFollowWhatIsUnderThePoint)
{
    using P = EContextEventPart;
    const std::vector<int> head = {kCtxAddAnnotation, kCtxAddMarker, kCtxCopyTimeValue};
    // The leading 0 is the id of the separator that opens a group. The head group has none because
    // it starts the menu.
    const std::vector<int> chanItems = {0, kCtxEventChanProps, kCtxHideEventChan, kCtxDelEventChan,
                                        kCtxCopyEvChanBinary, kCtxCopyEvChanText};
    auto join = [](std::vector<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The event items are split in two because the tag item sits between them, and that item is
    // either add or delete depending on whether the event already has a tag.
    const std::vector<int> eventItems = {0, kCtxDelOneEvent, kCtxListEventWaveforms, kCtxMoveEvent};
    const std::vector<int> eventTail = {kCtxEditEventLabel, kCtxSetEventColour, kCtxEditSingleEvents};
    // The hit is filled by position: inside the data area, scale bar, event part, tagged, over a
    // trace, vertical cursor, horizontal cursor, hidden channels. Members left out at the end keep
    // their defaults, which add nothing to the menu, as the row with only the first flag shows.
    // The first row sets nearly every other flag to prove that a point outside the area overrides
    // them all.
    struct Row {
        const char* what;
        SContextHit hit;
        std::vector<int> expect;
    } rows[] = {
        {"outside the data area: no menu", {false, true, P::Event, false, true, true, true, true}, {}},
        {"empty space", {true}, head},
        {"scale bar", {true, true}, join({head, {0, kCtxDelHorzScaleBar}})},
        {"channel line", {true, false, P::ChannelLine}, join({head, chanItems})},
        {"untagged event", {true, false, P::Event, false},
         join({head, chanItems, eventItems, {kCtxAddEventTag}, eventTail})},
        {"tagged event", {true, false, P::Event, true},
         join({head, chanItems, eventItems, {kCtxDelEventTag}, eventTail})},
        {"gap between events", {true, false, P::Gap}, join({head, {0, kCtxMergeEvents}})},
        {"event over a trace: event group first", {true, false, P::Event, false, true},
         join({head, chanItems, eventItems, {kCtxAddEventTag}, eventTail, {0, kCtxDelTrace, kCtxFormatTrace}})},
        {"both cursors under one separator", {true, false, P::None, false, false, true, true},
         join({head, {0, kCtxDelVertCursor, kCtxDelHorzCursor}})},
        {"horizontal cursor only", {true, false, P::None, false, false, false, true},
         join({head, {0, kCtxDelHorzCursor}})},
        {"hidden channels", {true, false, P::None, false, false, false, false, true},
         join({head, {0, kCtxUnhideEvents}})},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Ids(BuildViewContextMenu(r.hit)), r.expect) << r.what;

    const std::vector<SContextItem> items = BuildViewContextMenu({true, false, P::Event, true});
    EXPECT_EQ(items[0].text, "Add trace annotation");
    EXPECT_EQ(items[2].text, "Copy time and voltage");
    // Index 13 follows from the groups before it: 3 head items, 6 channel items and 4 event items
    // fill 0 to 12, separators included, so the tag item comes next. Adding an item to an earlier
    // group shifts this index.
    EXPECT_EQ(items[13].text, "Del event tag");
    EXPECT_EQ(items.back().text, "Edit properties of single event(s)");
    EXPECT_EQ(ViewContextStatusText(kCtxHideEventChan),
              "Hide this event channel. Reveal by clicking \"+\" in top right of view.");
}

// Gives each test a fresh document with three events on channel 0 and one on channel 1. The tests
// rely on these exact spans and indices.
struct ViewEditDoc : ::testing::Test {
    CDataDoc doc;
    // Collects the messages raised during a test. It is never passed to the edits, yet their
    // messages arrive here, so it has to exist while they run.
    CScriptedHost host;
    // The area is 400 rows high from row 10, so a display position p puts a channel line at 10 +
    // 400p: 0.25 gives row 110 and 0.5 gives row 210.
    const CRect area{70, 10, 870, 410};
    void SetUp() override
    {
        doc.SetNumTraces(1);
        doc.SetNumSamples(10000);
        doc.SetSampleInterval(1.0);
        doc.SetEventChanDisplayPos(0, 0.25);   // line at row 110, strip 101..109
        doc.SetEventChanDisplayPos(1, 0.5);    // row 210
        Add(0, 100, 200);
        Add(0, 300, 400);
        Add(0, 500, 600);
        Add(1, 50, 60);
    }
    void Add(int c, int s, int e)
    {
        // The channel takes ownership of the event. A failed ASSERT leaves only this helper: a
        // failure during SetUp keeps the test body from running, but a test that calls Add itself
        // would carry on.
        ASSERT_TRUE(doc.EventChans().AddEvent(c, std::make_unique<CEventSK>(s, e, 0.0f, 0, 0)));
    }
    // Returns the spans by value, so a result taken before an edit can be compared with the
    // channel afterwards.
    std::vector<std::pair<int, int>> Events(int c) const
    {
        std::vector<std::pair<int, int>> r;
        for (int i = 0; i < doc.GetNumEvents(c); ++i)
            r.push_back({doc.GetEventStart(c, i), doc.GetEventEnd(c, i)});
        return r;
    }
};

// A hit needs both the row and the sample: the row picks the channel's strip or its line, and
// within the strip the sample picks an event or a gap. A gap reports the index of the later event,
// which is the index ContextMergeEvents expects.
TEST_F(ViewEditDoc, EventPartUnderThePoint)
{
    using P = EContextEventPart;
    struct Row {
        const char* what;
        int y, s;
        P part;
        int chan, index;
    } rows[] = {
        {"inside the first event", 105, 150, P::Event, 0, 0},
        {"an event's end sample still hits it", 105, 200, P::Event, 0, 0},
        {"between first and second", 105, 250, P::Gap, 0, 1},
        {"between second and third", 105, 450, P::Gap, 0, 2},
        {"before the first event", 105, 50, P::None, -1, -1},
        {"after the last event", 105, 700, P::None, -1, -1},
        {"on the line, below the strip", 111, 150, P::ChannelLine, 0, -1},
        {"line row itself is not in the strip", 110, 150, P::ChannelLine, 0, -1},
        {"second channel", 205, 55, P::Event, 1, 0},
        {"far from every line", 300, 150, P::None, -1, -1},
    };
    for (const Row& r : rows) {
        // Both outputs start at -1 for each row, so a hit from the previous row cannot leak into
        // one that expects no channel or no index.
        int chan = -1, index = -1;
        EXPECT_EQ(ContextEventPartAt(doc.EventChans(), 26, area, r.y, r.s, 3, chan, index), r.part) << r.what;
        EXPECT_EQ(chan, r.chan) << r.what;
        EXPECT_EQ(index, r.index) << r.what;
    }
}

TEST(ViewEventEditsTest, CursorSpansRoundUpToWholeSamples)
{
    // Each time is divided by the interval and rounded up: 10.2 and 11.1 give samples 11 and 12,
    // and with an interval of 0.1 the times 0.05 and 0.35 give 1 and 4. The times 10.2 and 10.9
    // both round to 11, so no sample is left between them. Equal times count as an empty span, not
    // as swapped cursors.
    struct Row {
        double t0, t1, dt;
        bool ok;
        int s0, s1;
        const char* message;
    } rows[] = {
        {10.2, 10.9, 1.0, false, 0, 0, kInsertNoSamples},
        {10.2, 11.1, 1.0, true, 11, 12, ""},
        {11.1, 10.2, 1.0, false, 0, 0, kInsertCursorsSwapped},
        {10.0, 10.0, 1.0, false, 0, 0, kInsertNoSamples},
        {0.05, 0.35, 0.1, true, 1, 4, ""},
    };
    for (const Row& r : rows) {
        const SCursorEventSpan s = CursorEventSpan(r.t0, r.t1, r.dt);
        EXPECT_EQ(s.ok, r.ok) << r.t0 << " " << r.t1;
        EXPECT_EQ(s.message, r.message);
        // The samples are compared only for accepted spans; the zeros in the refused rows are
        // placeholders.
        if (r.ok) {
            EXPECT_EQ(s.s0, r.s0);
            EXPECT_EQ(s.s1, r.s1);
        }
    }
    // Index 2 is written as letter c and one-based number 3. The history keeps the cursor times as
    // given, not the rounded samples.
    EXPECT_EQ(InsertFromCursorsHistory(2, 10.2, 11.1),
              "Insert event into channel c (3) from cursors: on time = 10.200000, off time = 11.100000\r\n");
}

// The steps build on each other in one document, so their order matters: the merge shifts the
// later indices, and the move then relies on the shifted ones.
TEST_F(ViewEditDoc, SingleEventEditsAndTheirHistory)
{
    EXPECT_TRUE(InsertViewEvent(doc, 2, 0, 11, 12));
    EXPECT_EQ(Events(2), (std::vector<std::pair<int, int>>{{11, 12}}));
    EXPECT_EQ(doc.GetEventChan(2)->GetEdited(), 1);

    EXPECT_EQ(ContextAddTag(doc, 0, 1, "ok"), "Context menu add tag ok to event 2, channel a (1)\r\n");
    EXPECT_EQ(doc.GetEvent(0, 1)->GetLabel(), "ok");
    EXPECT_EQ(doc.GetEventTag(0, 1), 1);
    EXPECT_EQ(ContextDelTag(doc, 0, 1), "Context menu delete tag from event 2, channel a (1)\r\n");
    EXPECT_EQ(doc.GetEventTag(0, 1), 0);
    // Deleting a tag clears only the tag flag; the label set along with it stays.
    EXPECT_EQ(doc.GetEvent(0, 1)->GetLabel(), "ok");
    EXPECT_EQ(ContextEditLabel(doc, 0, 0, "first"), "Context menu add label first to event 1, channel a (1)\r\n");
    EXPECT_EQ(doc.GetEvent(0, 0)->GetLabel(), "first");
    EXPECT_EQ(ContextSetEventColour(doc, 0, 2, 0x0000FF), "Context menu set colour of event 3, channel a (1)\r\n");
    EXPECT_EQ(doc.GetEvent(0, 2)->GetColour(), 0x0000FFu);

    // The index names the later event of the pair. Event 1 (300..400) is joined to event 0
    // (100..200), giving 100..400 with the gap included, and the earlier event keeps its label.
    EXPECT_EQ(ContextMergeEvents(doc, 0, 1), "Context menu merge events 2, channel a (1)\r\n");
    EXPECT_EQ(Events(0), (std::vector<std::pair<int, int>>{{100, 400}, {500, 600}}));
    EXPECT_EQ(doc.GetEvent(0, 0)->GetLabel(), "first");

    // After the merge, index 1 is the event 500..600 that was index 2 when it was coloured. The
    // colour check below shows that its properties travel with it.
    EXPECT_EQ(ContextMoveEvent(doc, 0, 1, 3), "Context menu move event 2 channel a (1) to channel d (4)\r\n");
    EXPECT_EQ(Events(0), (std::vector<std::pair<int, int>>{{100, 400}}));
    EXPECT_EQ(Events(3), (std::vector<std::pair<int, int>>{{500, 600}}));
    EXPECT_EQ(doc.GetEvent(3, 0)->GetColour(), 0x0000FFu);

    EXPECT_EQ(ContextDeleteEvent(doc, 1, 0), "Context menu delete event 1, channel b (2)\r\n");
    EXPECT_EQ(doc.GetNumEvents(1), 0);
    // An index that no longer exists changes nothing.
    EXPECT_EQ(ContextDeleteEvent(doc, 1, 0), "");
    // The first event has no predecessor to merge with, so the command returns an empty history.
    EXPECT_EQ(ContextMergeEvents(doc, 0, 0), "");
    // Indices that do not fit are refused silently, unlike locked channels, which raise a message.
    EXPECT_TRUE(host.messages.empty());

    EXPECT_EQ(DeleteEventChannel(doc, 3), "Delete event channel: d (4)\r\n");
    EXPECT_EQ(doc.GetNumEvents(3), 0);
    // The second argument decides how the same channel is named: 26 gives the letter c, 999 the
    // one-based number 3.
    EXPECT_EQ(DeleteEventChanQuestion(2, 26), "Are you sure you want to delete event channel c?");
    EXPECT_EQ(DeleteEventChanQuestion(2, 999), "Are you sure you want to delete event channel 3?");
}

TEST_F(ViewEditDoc, LockedChannelsRefuseWholeAndWriteNoHistory)
{
    const auto before0 = Events(0), before1 = Events(1);
    doc.GetEventChan(0)->SetLocked(true);
    // The commands run while this table is being initialised, from top to bottom, so all five have
    // been carried out before the loop starts. The loop only reads the stored histories. With the
    // insert after it, that makes six refused commands.
    struct Row {
        const char* what;
        std::string history;
    } rows[] = {
        {"delete one", ContextDeleteEvent(doc, 0, 1)},
        {"merge must not extend the earlier event", ContextMergeEvents(doc, 0, 1)},
        {"move from a locked source", ContextMoveEvent(doc, 0, 1, 1)},
        {"move into a locked destination keeps the source", ContextMoveEvent(doc, 1, 0, 0)},
        {"reset", DeleteEventChannel(doc, 0)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.history, "") << r.what;
    EXPECT_FALSE(InsertViewEvent(doc, 0, 0, 11, 12));
    EXPECT_EQ(Events(0), before0);
    // Channel 1 is not locked, but it is the destination of one refused move and the source of the
    // other. It must neither gain a copy nor lose its event.
    EXPECT_EQ(Events(1), before1);
    // One lock message per refused command.
    ASSERT_EQ(host.messages.size(), 6u);
    EXPECT_EQ(host.messages[0].text, kLockedChannelText);
    // Writes into the event records do not ask the lock.
    EXPECT_NE(ContextAddTag(doc, 0, 0, "x"), "");
}

TEST_F(ViewEditDoc, DistributeShownChannels)
{
    // The channels divide the given fraction into n + 1 equal steps, leaving one step free at each
    // end: 0.5 over 3 channels gives steps of 0.125.
    EXPECT_EQ(DistributedEventChanPositions(3, 0.5f), (std::vector<double>{0.125, 0.25, 0.375}));
    EXPECT_EQ(DistributedEventChanPositions(3, 1.0f), (std::vector<double>{double(0.25f), 0.5, double(0.75f)}));
    EXPECT_TRUE(DistributedEventChanPositions(0, 1.0f).empty());
    Add(4, 10, 20);
    // Channels 0, 1 and 4 hold events. Hiding channel 1 leaves two to place, and the hidden one
    // keeps its old position of 0.5.
    doc.SetEventChanShown(1, 0);
    EXPECT_EQ(DistributeEventChans(doc, 26, 0.5f), 2);   // channels a and e
    // Two channels give a step of 0.5 / 3. The expected values are computed in float and then
    // widened, because a quotient computed in double would differ by more than EXPECT_DOUBLE_EQ
    // allows.
    EXPECT_DOUBLE_EQ(doc.GetEventChanDisplayPos(0), double(0.5f / 3.0f));
    EXPECT_DOUBLE_EQ(doc.GetEventChanDisplayPos(4), double(2.0f * (0.5f / 3.0f)));
    EXPECT_DOUBLE_EQ(doc.GetEventChanDisplayPos(1), 0.5);
}

}   // namespace

// ---- Trace format and gain rules -----------------------------------------------------------------

namespace {

TEST(TraceFormatRulesTest, PagesDistributionAndChecks)
{
    CScriptedHost host;
    // 16 traces: one page; 17: two, and page 2 holds trace 17 only.
    EXPECT_EQ(TracePageCount(16), 1);
    EXPECT_EQ(TracePageCount(17), 2);
    // Page and row count from zero: 1 x 16 + 0 = 16 is the index of trace 17, while row 1 would be
    // index 17, past the last trace.
    EXPECT_TRUE(TraceRowUsed(1, 0, 17));
    EXPECT_FALSE(TraceRowUsed(1, 1, 17));

    // Seven listed traces of ten over three axes: 2, 2 and 3 (the last takes the remainder); the
    // unlisted traces go to the hidden axis 4.
    STraceAxisLayout layout;
    EXPECT_EQ(DistributeTracesOverAxes(layout, 10, {0, 2, 3, 5, 6, 8, 9}, 3), 3);
    // Indexed by trace, with axis numbers starting at 1. Traces 0 and 2 go to axis 1, 3 and 5 to
    // axis 2, and 6, 8 and 9 to axis 3.
    EXPECT_EQ(layout.axisNumber, (std::vector<int>{1, 4, 1, 2, 4, 2, 3, 4, 3, 3}));
    // Indexed by axis position, not by trace: the first three axes are shown, although the vector
    // is as long as the trace count.
    EXPECT_EQ(layout.shown, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(host.messages.empty());
    // More axes than listed traces: the message, and the count lowered.
    EXPECT_EQ(DistributeTracesOverAxes(layout, 10, {4, 1}, 5), 2);
    EXPECT_EQ(host.LastMessage(), kDistributeTooManyAxes);
    // Axes are handed out in list order, not by trace number, so trace 4, listed first, gets axis
    // 1 and trace 1 gets axis 2.
    EXPECT_EQ(layout.axisNumber[4], 1);
    EXPECT_EQ(layout.axisNumber[1], 2);
    // An empty list is refused and changes nothing.
    const STraceAxisLayout before = layout;
    EXPECT_EQ(DistributeTracesOverAxes(layout, 10, {}, 3), 0);
    EXPECT_EQ(host.LastMessage(), kDistributeEmptyList);
    EXPECT_EQ(layout.axisNumber, before.axisNumber);
    EXPECT_EQ(layout.shown, before.shown);

    EXPECT_TRUE(HasVisibleAxis({0, 1, 0}, 3));
    EXPECT_FALSE(HasVisibleAxis({0, 0, 1}, 2));   // only positions below the trace count count
    EXPECT_EQ(host.LastMessage(), "You must have at least one visible axis.");
    EXPECT_EQ(HighContrastColour(0), 0x000000u);
    EXPECT_EQ(HighContrastColour(16), 0x800040u);
    EXPECT_EQ(HighContrastColour(127), 0x606060u);

    // A gain of 0 is refused with a message; the traces past the count are not looked at.
    EXPECT_TRUE(CheckPreAmpGains({1.0f, 1e-6f, 0.0f}, 2));
    EXPECT_FALSE(CheckPreAmpGains({1.0f, 0.0f}, 2));
    // The search from position 0 checks only the start of the message. The trace is named by its
    // one-based number, so index 1 reads as trace 2.
    EXPECT_EQ(host.LastMessage().rfind("The gain of trace 2 must be", 0), 0u);
}

}   // namespace
