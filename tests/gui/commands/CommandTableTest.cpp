// The command table: registration, the enabling rules against a document, update handlers, the
// command boundary, and the modeless-window slots of the handler patterns.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/Globals.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "support/ScriptedHost.h"

namespace {

// A document reduced to the facts the enabling rules ask about: the trace count is fixed at
// construction, and events go straight into a channel without any recording behind them.
class CRulesDoc : public CDataDoc {
public:
    explicit CRulesDoc(int traces) { SetNumTraces(traces); }
    void AddEvents(int chan, int count)
    {
        // Event i runs from 10i to 10i + 5, so a count of 3 gives 0-5, 10-15 and 20-25, with no
        // overlap. A second call for the same channel would start again at 0.
        for (int i = 0; i < count; ++i) EventChans().AddEvent(chan, std::make_unique<CEventSK>(10 * i, 10 * i + 5, 0.0f, 0, 0));
    }
};

// A table whose host has doc as its active document (none while doc is null).
struct CTableFixture {
    CTableFixture()
    {
        // The lambda reads doc at each call, so a test may set or replace f.doc at any time and
        // the table sees the new one. It holds this, so the fixture must stay where it was built.
        table.Host().SetActiveDocumentSource([this]() -> CDocument* { return doc.get(); });
    }
    CCommandTable table;
    std::unique_ptr<CRulesDoc> doc;
    // Existing is enough: the fixture never hands this host to the table, yet the text of an
    // exception thrown by a handler arrives in its messages.
    CScriptedHost host;
};

} // namespace

TEST(CommandIds, NamesComeFromTheOneList)
{
    EXPECT_STREQ(CommandIdName(ID_FILE_OPEN), "ID_FILE_OPEN");
    // The bare number pins the value of the id as well as its name; renumbering the command breaks
    // this check.
    EXPECT_STREQ(CommandIdName(33421), "ID_EVENT_THRESHOLD");
    // The ids for significant figures must stay consecutive, since code can reach them by offset:
    // the first plus 2 is the third.
    EXPECT_STREQ(CommandIdName(ID_SIG_FIGS_1 + 2), "ID_SIG_FIGS_3");
    EXPECT_EQ(CommandIdName(0), nullptr);
    EXPECT_EQ(CommandIdName(33999), nullptr);
}

TEST(CommandTable, AnIdRegisteredTwiceIsRefusedWithItsName)
{
    CCommandTable table;
    table.Add({ID_EVENT_JPSTH, ECommandRule::UsedGe3});
    try {
        // This registration differs from the first in both rule and handler, so the two checks
        // after the catch can tell which of them the table kept.
        table.Add({ID_EVENT_JPSTH, ECommandRule::Events, [](SCommandContext&) {}});
        FAIL() << "the second registration went through";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("ID_EVENT_JPSTH"), std::string::npos);
    }
    EXPECT_EQ(table.GetRule(ID_EVENT_JPSTH), ECommandRule::UsedGe3);   // the first one stands
    EXPECT_FALSE(table.HasHandler(ID_EVENT_JPSTH));
}

TEST(CommandTable, RegisteredCommandsWithoutItemsAreListedUnlessRunFromCodeOnly)
{
    CCommandTable table;
    QWidget menu;
    table.AddAction(ID_EVENT_SOJOURN, QStringLiteral("Sojourn analysis"), &menu);
    // One command for each case: the first has an item, the second has none and must be listed,
    // the third has none but is excused by FromCodeOnly.
    table.Add({
        {ID_EVENT_SOJOURN, ECommandRule::Events},
        {ID_EVENT_LORENZ_PLOT, ECommandRule::UsedGt0},
        SCommand(ID_EVENT_OUTLIER_DETECT, ECommandRule::Document).FromCodeOnly(),
    });
    EXPECT_EQ(table.RegisteredWithoutItems(), std::vector<int>{ID_EVENT_LORENZ_PLOT});
}

TEST(CommandRules, EachRuleFollowsTheDocument)
{
    using R = ECommandRule;
    // The number of channels in use is a global that the rules depend on, so it is saved here and
    // put back at the end for the tests that follow.
    const int savedChannels = EventChannelNumber;
    EventChannelNumber = 26;

    CRulesDoc empty(1);
    // 128 traces is the first count that TracesLt128 must refuse.
    CRulesDoc full(128);
    full.AddEvents(0, 2);      // channel a
    // Index 30 lies outside 0 to 25 but still counts for the Used rules: UsedGe3 holds for this
    // document because channels 0, 2 and 30 have events. EventsInUse is the rule that leaves such
    // a channel out.
    full.AddEvents(30, 1);     // beyond the 26 channels in use
    full.AddEvents(2, 1);
    full.AddMarker(new CMarker(5.0, "m"));
    full.SetHasGaps(1);
    CRulesDoc beyond(2);
    beyond.AddEvents(30, 3);   // events only in a channel not in use
    beyond.SetHasGaps(1);
    // Having gaps but no data separates Gaps, which still holds, from GapsData, which does not.
    beyond.SetNoData(true);
    CRulesDoc episodic(3);
    episodic.AddEvents(0, 1);
    episodic.SetEpisodic(1);
    CRulesDoc pcs(2);
    pcs.AddEvents(1, 2);
    // One row of extra values for each of the two events; this is what makes PCValues hold here
    // and in no other document.
    pcs.EventChans().GetEventChan(1).SetExtraValues(std::vector<CEventChan::ExtraRow>{{1, 2, 3}, {4, 5, 6}});

    struct SCase {
        R rule;
        bool empty, full, beyond, episodic, pcs;
    };
    // Each row gives a rule and its expected answer for the five documents, in the order of the
    // SCase fields. NotEpisodic is not the opposite of Episodic: empty, beyond and pcs fail both.
    const SCase cases[] = {
        {R::Document, true, true, true, true, true},
        {R::Events, false, true, true, true, true},
        {R::EventsInUse, false, true, false, true, true},
        {R::UsedGt0, false, true, true, true, true},
        {R::UsedGt1, false, true, false, false, false},
        {R::UsedGe3, false, true, false, false, false},
        {R::FirstUsed, false, true, true, true, true},
        {R::TracesGt0, true, true, true, true, true},
        {R::TracesGt1, false, true, true, true, true},
        {R::TracesLt128, true, false, true, true, true},
        {R::FreeChannel, true, true, true, true, true},
        {R::Markers, false, true, false, false, false},
        {R::PCValues, false, false, false, false, true},
        {R::Gaps, false, true, true, false, false},
        {R::GapsData, false, true, false, false, false},
        {R::Episodic, false, false, false, true, false},
        {R::NotEpisodic, false, true, false, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(int(c.rule));
        EXPECT_EQ(CommandRuleHolds(c.rule, empty), c.empty);
        EXPECT_EQ(CommandRuleHolds(c.rule, full), c.full);
        EXPECT_EQ(CommandRuleHolds(c.rule, beyond), c.beyond);
        EXPECT_EQ(CommandRuleHolds(c.rule, episodic), c.episodic);
        EXPECT_EQ(CommandRuleHolds(c.rule, pcs), c.pcs);
    }

    // The 999-channel option brings channel 31 into use; every channel full leaves none free.
    EventChannelNumber = 999;
    // The document is unchanged since the same rule failed for it above; raising the global from
    // 26 to 999 is what turns the answer.
    EXPECT_TRUE(CommandRuleHolds(R::EventsInUse, beyond));
    CRulesDoc packed(1);
    for (int c = 0; c < kMaxEventChans; ++c) packed.AddEvents(c, 1);
    // A single event is enough to make a channel count as taken.
    EXPECT_FALSE(CommandRuleHolds(R::FreeChannel, packed));
    // EXPECT checks carry on after a failure, so a failed one above still reaches this line. An
    // ASSERT in this test would return early and leave 999 in force.
    EventChannelNumber = savedChannels;
}

TEST(CommandRules, PasteTextFollowsTheClipboardAndTheTraceCount)
{
    CRulesDoc doc(3);
    CRulesDoc full(128);
    QApplication::clipboard()->setText(QStringLiteral("1\t2\r\n"));
    EXPECT_TRUE(CommandRuleHolds(ECommandRule::PasteText, doc));
    // The clipboard still holds the text, so it is the 128 traces that refuse the paste.
    EXPECT_FALSE(CommandRuleHolds(ECommandRule::PasteText, full));
    QApplication::clipboard()->clear();
    EXPECT_FALSE(CommandRuleHolds(ECommandRule::PasteText, doc));
}

TEST(CommandTable, ItemsFollowHandlerRuleDocumentAndUpdate)
{
    CTableFixture f;
    CCommandTable& t = f.table;
    QWidget menu;
    int runs = 0;
    bool locked = false;
    // Items are made before their commands are registered; the two are matched by id.
    for (int id : {ID_TRANSFORM_DELETE_TRACE, ID_EVENT_JPSTH, ID_GENERAL_OPTIONS, ID_MARKERS_LOCK}) t.AddAction(id, {}, &menu);
    t.Add({
        {ID_TRANSFORM_DELETE_TRACE, ECommandRule::TracesGt1,
         [&runs](SCommandContext& c) { runs += c.Doc().GetNumTraces(); }},
        {ID_EVENT_JPSTH, ECommandRule::UsedGe3},   // no handler yet
        {ID_GENERAL_OPTIONS, ECommandRule::Always,
         [&runs](SCommandContext& c) {
             // A command under Always can run with no document, so its handler must not count on
             // one. The trace handler can call Doc() because its rule fails without a document.
             EXPECT_EQ(c.doc, nullptr);
             runs += 100;
         }},
        {ID_MARKERS_LOCK, ECommandRule::Document, [&locked](SCommandContext&) { locked = !locked; },
         [&locked](SCommandContext& c, QAction& a) {
             EXPECT_NE(c.doc, nullptr);   // updates run only while the rule holds
             // An action that is not checkable does not report itself as checked, so this must
             // accompany setChecked.
             a.setCheckable(true);
             a.setChecked(locked);
         }},
    });

    // Without a document only the frame's command works.
    t.UpdateAll();
    EXPECT_FALSE(t.Action(ID_TRANSFORM_DELETE_TRACE)->isEnabled());
    EXPECT_TRUE(t.Action(ID_GENERAL_OPTIONS)->isEnabled());
    EXPECT_FALSE(t.Action(ID_MARKERS_LOCK)->isEnabled());
    // Execute applies the rule itself, so a disabled command does nothing even when called from
    // code. The total of 100 below comes from the options handler alone.
    t.Execute(ID_TRANSFORM_DELETE_TRACE);
    t.Execute(ID_GENERAL_OPTIONS);
    EXPECT_EQ(runs, 100);

    // One trace: Delete trace stays disabled and does not run; two traces: it runs on the document.
    f.doc = std::make_unique<CRulesDoc>(1);
    t.UpdateAll();
    EXPECT_FALSE(t.Action(ID_TRANSFORM_DELETE_TRACE)->isEnabled());
    t.Execute(ID_TRANSFORM_DELETE_TRACE);
    EXPECT_EQ(runs, 100);
    f.doc = std::make_unique<CRulesDoc>(2);
    t.UpdateAll();
    EXPECT_TRUE(t.Action(ID_TRANSFORM_DELETE_TRACE)->isEnabled());
    t.Action(ID_TRANSFORM_DELETE_TRACE)->trigger();
    // The item leads to the same handler as Execute: 100 from before plus the 2 traces of the new
    // document.
    EXPECT_EQ(runs, 102);

    // A command without a handler stays disabled even when its rule holds.
    for (int c = 0; c < 3; ++c) f.doc->AddEvents(c, 1);
    t.UpdateAll();
    // Three channels now have events, so UsedGe3 holds and the missing handler is the one thing
    // keeping the item disabled.
    EXPECT_FALSE(t.Action(ID_EVENT_JPSTH)->isEnabled());
    EXPECT_FALSE(t.IsEnabled(ID_EVENT_JPSTH));

    // The update handler checks the item; the state follows each run.
    EXPECT_TRUE(t.Action(ID_MARKERS_LOCK)->isEnabled());
    EXPECT_FALSE(t.Action(ID_MARKERS_LOCK)->isChecked());
    t.Execute(ID_MARKERS_LOCK);
    t.UpdateAll();
    EXPECT_TRUE(t.Action(ID_MARKERS_LOCK)->isChecked());
}

TEST(CommandTable, UpdateHandlersDecideCommandsThatNoItemCarries)
{
    CTableFixture f;
    f.doc = std::make_unique<CRulesDoc>(2);
    bool allowed = false;
    int runs = 0;
    // No item is added for this id, yet the update handler still receives a QAction; what it sets
    // there decides whether Execute runs the command.
    f.table.Add(SCommand(ID_MARK_GAPS, ECommandRule::Document, [&runs](SCommandContext&) { ++runs; },
                         [&allowed](SCommandContext&, QAction& a) { a.setEnabled(allowed); })
                    .FromCodeOnly());
    f.table.Execute(ID_MARK_GAPS);
    EXPECT_EQ(runs, 0);
    allowed = true;
    // There is no UpdateAll after allowed changes: Execute asks the update handler afresh at each
    // call.
    f.table.Execute(ID_MARK_GAPS);
    EXPECT_EQ(runs, 1);
}

TEST(CommandTable, AnExceptionOutOfAHandlerIsShownAndLeavesTheTableWorking)
{
    CTableFixture f;
    f.doc = std::make_unique<CRulesDoc>(1);
    int runs = 0;
    // Throwing on the first run alone lets the second show that the command still works after a
    // failure.
    f.table.Add({ID_FILE_COMMENT, ECommandRule::Document, [&runs](SCommandContext&) {
                     if (++runs == 1) throw std::runtime_error("You cannot have more than 128 data channels");
                 }});
    f.table.Execute(ID_FILE_COMMENT);
    // An ASSERT, because the next lines index messages[0].
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, "You cannot have more than 128 data channels");
    EXPECT_EQ(f.host.messages[0].type, unsigned(MB_ICONEXCLAMATION));
    f.table.Execute(ID_FILE_COMMENT);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(f.host.messages.size(), 1u);
}

TEST(CommandHost, AWindowOfItsKindOpensOnceAndComesForwardAfterwards)
{
    CTableFixture f;
    CCommandHost& host = f.table.Host();
    f.doc = std::make_unique<CRulesDoc>(2);
    int made = 0;
    const auto make = [&made]() -> QWidget* {
        ++made;
        return new QWidget;
    };
    QWidget menu;
    f.table.AddAction(ID_EVENT_HILL_VALLEY, {}, &menu);
    // The handler keeps its own copy of make, but that copy refers to the same made, so every
    // window built through it is counted.
    f.table.Add({ID_EVENT_HILL_VALLEY, ECommandRule::Document,
                 [make](SCommandContext& c) { c.host.RunModelessWindow(kEventHillAnalysis, make); }});

    f.table.Execute(ID_EVENT_HILL_VALLEY);
    QWidget* first = host.OwnedWindow(kEventHillAnalysis);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    // Minimised on purpose, so that the next run has to restore the window and not merely find it.
    first->showMinimized();
    f.table.Execute(ID_EVENT_HILL_VALLEY);   // the same window, restored
    EXPECT_EQ(made, 1);
    EXPECT_EQ(host.OwnedWindow(kEventHillAnalysis), first);
    EXPECT_FALSE(first->isMinimized());

    // Closing deletes the window and empties its slot; the next run opens a new one.
    first->close();
    // Closing only posts the deletion, and no event loop runs here to carry it out, so it is
    // delivered by hand. From here on first dangles.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.OwnedWindow(kEventHillAnalysis), nullptr);
    f.table.Execute(ID_EVENT_HILL_VALLEY);
    EXPECT_EQ(made, 2);
    // Compared with null and not with first, whose freed address the new window might reuse.
    EXPECT_NE(host.OwnedWindow(kEventHillAnalysis), nullptr);

    // A factory that makes nothing opens nothing; the frame closing deletes what is open.
    EXPECT_EQ(host.RunModelessWindow(kEventSpectrum, [] { return nullptr; }), nullptr);
    EXPECT_EQ(host.OwnedWindow(kEventSpectrum), nullptr);
    // Unlike close, this empties the slot at once, with no posted deletion to deliver.
    host.DeleteOwnedWindows();
    EXPECT_EQ(host.OwnedWindow(kEventHillAnalysis), nullptr);
}

TEST(CommandHost, ANewWindowCommandIsDisabledWhileItsWindowIsOpen)
{
    CTableFixture f;
    CCommandHost& host = f.table.Host();
    f.doc = std::make_unique<CRulesDoc>(2);
    QWidget menu;
    f.table.AddAction(ID_EVENT_TIME_FILTER, {}, &menu);
    // OpenModelessWindow makes a window at every call, where RunModelessWindow brings the open one
    // forward. The window rule is therefore what keeps the user to one.
    f.table.Add(SCommand(ID_EVENT_TIME_FILTER, ECommandRule::Document, [](SCommandContext& c) {
                    c.host.OpenModelessWindow(kEventTimeFilter, [] { return new QWidget; });
                }).Window(kEventTimeFilter, EWindowRule::DisabledWhileOpen));
    QAction* item = f.table.Action(ID_EVENT_TIME_FILTER);
    f.table.UpdateAll();
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QWidget* first = host.OwnedWindow(kEventTimeFilter);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(item->isEnabled());   // opening updated the items
    // Had this run, a new window would have taken the slot, as the call from code below does.
    f.table.Execute(ID_EVENT_TIME_FILTER);
    EXPECT_EQ(host.OwnedWindow(kEventTimeFilter), first);

    // Run from code while one is open (the configuration loader), a second window of the kind opens
    // and takes the slot; the first closing leaves the second in it.
    QWidget* second = host.OpenModelessWindow(kEventTimeFilter, [] { return new QWidget; });
    ASSERT_NE(second, first);
    EXPECT_EQ(host.OwnedWindow(kEventTimeFilter), second);
    // The slot must be emptied only if it still holds the window being destroyed; clearing it
    // regardless would lose track of second and enable the command too early.
    delete first;
    EXPECT_EQ(host.OwnedWindow(kEventTimeFilter), second);
    EXPECT_FALSE(item->isEnabled());
    delete second;
    EXPECT_EQ(host.OwnedWindow(kEventTimeFilter), nullptr);
    EXPECT_TRUE(item->isEnabled());   // the window's going re-enabled the command
}
