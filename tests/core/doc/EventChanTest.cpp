// The event channel's list operations, lock, merge, shuffle and queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <random>
#include <thread>

#include "DocTestUtil.h"
#include "doc/EventChan.h"
#include "numerics/Matrix.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"

namespace {

struct Ev {
    int start, end;
};

// Events go in unlabelled, with value 0 and colour 0. ASSERT_TRUE in a void helper leaves just the
// helper, so after a refused event the calling test still runs on, with a shorter list. The
// channel has to be unlocked here, and extra values have to be set after this call, since adding
// an event drops them.
void Fill(CEventChan& ch, const std::vector<Ev>& evs)
{
    for (const Ev& e : evs)
        ASSERT_TRUE(ch.AddEvent(std::make_unique<CEventSK>(e.start, e.end, 0.0f, 0, 0)));
}

}  // namespace

TEST(EventChan, InsertionKeepsArrivalOrderOfEqualStarts)
{
    CEventChan ch;
    const int starts[] = {10, 5, 5, 20, 5};
    for (int i = 0; i < 5; ++i) {
        // The value records the arrival number, which makes events with equal starts
        // distinguishable. The starts 10, 5, 5, 20, 5 carry values 0 to 4, so the sorted list must
        // read 1, 2, 4, 0, 3.
        auto e = std::make_unique<CEventSK>(starts[i], starts[i] + 1, float(i), 0, 0);
        ch.AddEvent(std::move(e));
    }
    // The three fives in the order they came (values 1, 2, 4).
    const int wantStart[] = {5, 5, 5, 10, 20};
    const float wantValue[] = {1, 2, 4, 0, 3};
    ASSERT_EQ(ch.GetNumEvents(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ch.GetEventStart(i), wantStart[i]) << i;
        EXPECT_EQ(ch.GetEvent(i)->GetValue(), wantValue[i]) << i;
    }
    // An unplaced event goes to the end whatever the other starts.
    ch.AddEvent(std::make_unique<CEventSK>());
    EXPECT_EQ(ch.GetEventStart(5), -1);
    // With six events the valid indices are 0 to 5. An index past the end or below zero gives a
    // null pointer.
    EXPECT_EQ(ch.GetEvent(6), nullptr);
    EXPECT_EQ(ch.GetEvent(-1), nullptr);
}

TEST(EventChan, BulkAddingGivesTheOrderOfOneByOneAdding)
{
    // The fixed seed repeats the same rounds on every run, so the round number printed by a
    // failure is enough to find the case again.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        CEventChan one, bulk;
        std::uniform_int_distribution<int> pos(-2, 30);
        // The existing list has 0 to 4 events and the batch 1 to 23, which covers adding to an
        // empty channel and batches both smaller and larger than the list.
        const int present = round % 5, added = 1 + round % 23;
        for (int i = 0; i < present; ++i) {   // both start with the same list
            const int s = (round % 3 == 0) ? pos(rng) : i * 3;   // sometimes out of order or unplaced
            // Events already present get values -1, -2 and so on, while added ones count up from
            // 0. No value repeats within a channel, so comparing values below also shows a wrong
            // order among equal starts.
            one.AddEvent(std::make_unique<CEventSK>(s, s + 1, float(-i - 1), 0, 0));
            bulk.AddEvent(std::make_unique<CEventSK>(s, s + 1, float(-i - 1), 0, 0));
        }
        std::vector<std::unique_ptr<CEventSK>> batch;
        for (int i = 0; i < added; ++i) {
            const int s = pos(rng);
            one.AddEvent(std::make_unique<CEventSK>(s, s + 2, float(i), 0, 0));
            batch.push_back(std::make_unique<CEventSK>(s, s + 2, float(i), 0, 0));
        }
        // The batch keeps the order of the single AddEvent calls. Among equal starts the result
        // depends on arrival order, so a batch in another order could not be compared with the
        // first channel.
        ASSERT_TRUE(bulk.AddEvents(std::move(batch)));
        ASSERT_EQ(one.GetNumEvents(), bulk.GetNumEvents());
        for (int i = 0; i < one.GetNumEvents(); ++i) {
            EXPECT_EQ(one.GetEventStart(i), bulk.GetEventStart(i)) << round << " " << i;
            EXPECT_EQ(one.GetEvent(i)->GetValue(), bulk.GetEvent(i)->GetValue()) << round << " " << i;
        }
    }
}

TEST(EventChan, DeleteEventsInRange)
{
    // An event goes if its start lies in [100, 200) or its end lies strictly between 100 and 200.
    // The empty event {100, 100} goes by its start alone, while {20, 100} stays because an end at
    // 100 does not reach into the range. An event spanning the range has neither boundary inside
    // and stays.
    struct Case {
        Ev ev;
        bool kept;
    } cases[] = {
        {{150, 300}, false},   // start inside [100, 200)
        {{50, 150}, false},    // end inside (100, 200)
        {{50, 300}, true},     // covers the whole range
        {{200, 250}, true},    // starts at the range's end
        {{100, 100}, false},   // starts at the range's start
        {{20, 100}, true},     // ends exactly at the range's start
        {{20, 200}, true},     // ends exactly at the range's end
    };
    for (const Case& c : cases) {
        CEventChan ch;
        Fill(ch, {c.ev});
        ASSERT_TRUE(ch.DeleteEventsInRange(100, 200));
        EXPECT_EQ(ch.GetNumEvents(), c.kept ? 1 : 0) << c.ev.start << "," << c.ev.end;
    }
}

TEST(EventChan, MergeOverlapping)
{
    // Two events join when the next start lies before the current end plus the gap: with gap 0 a
    // start of 10 after an end of 10 stays apart, with gap 2 it is below 12 and joins. The limits
    // 1 and INT_MAX together switch the duration filter off, so {0, 0} survives. With a maximum of
    // 100 it is deleted, as is {10, 300} with its length of 290. In the last row end plus gap
    // exceeds INT_MAX, so that sum must not be formed in int.
    struct Case {
        const char* name;
        std::vector<Ev> in;
        int gap, minDur, maxDur;
        Spans_t out;
    } cases[] = {
        {"touching, gap 0", {{0, 10}, {10, 20}}, 0, 1, INT_MAX, {{0, 10}, {10, 20}}},
        {"overlapping, gap 0", {{0, 10}, {9, 20}}, 0, 1, INT_MAX, {{0, 20}}},
        {"touching, gap 2", {{0, 10}, {10, 20}}, 2, 1, INT_MAX, {{0, 20}}},
        {"inside keeps the longer end", {{0, 100}, {10, 50}}, 0, 1, INT_MAX, {{0, 100}}},
        {"chain folds into one", {{0, 10}, {5, 15}, {14, 30}, {40, 50}}, 0, 1, INT_MAX, {{0, 30}, {40, 50}}},
        {"no duration filter at 1..max", {{0, 0}, {5, 6}}, 0, 1, INT_MAX, {{0, 0}, {5, 6}}},
        {"duration 0 deleted with max 100", {{0, 0}, {5, 6}, {10, 300}}, 0, 1, 100, {{5, 6}}},
        {"minimum 5", {{0, 3}, {10, 20}}, 0, 5, INT_MAX, {{10, 20}}},
        {"gap near the int limit", {{0, INT_MAX - 1}, {INT_MAX - 1, INT_MAX}}, 10, 1, INT_MAX, {{0, INT_MAX}}},
    };
    for (const Case& c : cases) {
        CEventChan ch;
        Fill(ch, c.in);
        ASSERT_TRUE(ch.MergeOverlapping(c.gap, c.minDur, c.maxDur));
        EXPECT_EQ(Spans(ch), c.out) << c.name;
    }
}

TEST(EventChan, LockRefusesEditsOfTheListOnly)
{
    // The host collects the message boxes the channel raises, so the refusals can be counted and
    // read instead of waiting for a user.
    CScriptedHost host;
    std::mt19937 rng(1);
    // Operations that change the list, its times or the channel's parameters must return false
    // under the lock. Tags, labels and colours of existing events may still change.
    struct Op {
        const char* name;
        std::function<bool(CEventChan&)> run;
        bool refused;
    } ops[] = {
        {"AddEvent", [](CEventChan& c) { return c.AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0)); }, true},
        {"DeleteEvent", [](CEventChan& c) { return c.DeleteEvent(0); }, true},
        {"DeleteAllEvents", [](CEventChan& c) { return c.DeleteAllEvents(); }, true},
        {"DeleteEventsInRange", [](CEventChan& c) { return c.DeleteEventsInRange(0, 100); }, true},
        {"DeleteTagged", [](CEventChan& c) { return c.DeleteTagged(); }, true},
        {"DeleteUntagged", [](CEventChan& c) { return c.DeleteUntagged(); }, true},
        {"ReplaceEvent",
         [](CEventChan& c) {
             // ReplaceEvent is handed the pointer itself, not a moved temporary, so the new event
             // needs a named variable.
             auto e = std::make_unique<CEventSK>(3, 4, 0.0f, 0, 0);
             return c.ReplaceEvent(0, e);
         },
         true},
        {"SetEventEnd", [](CEventChan& c) { return c.SetEventEnd(0, 99); }, true},
        {"SortEvents", [](CEventChan& c) { return c.SortEvents(); }, true},
        {"MergeOverlapping", [](CEventChan& c) { return c.MergeOverlapping(100, 1, INT_MAX); }, true},
        {"ShuffleIntervals", [&](CEventChan& c) { return c.ShuffleIntervals(1000, true, rng); }, true},
        {"ResampleIntervals", [&](CEventChan& c) { return c.ResampleIntervals(1000, rng); }, true},
        {"Reset", [](CEventChan& c) { return c.Reset(); }, true},
        {"CopyParamsFrom",
         [](CEventChan& c) {
             // The source is an empty, unnamed channel. If the lock were ignored, the copied name
             // would replace "kept" and the check after the loop's refused call would show it.
             CEventChan o;
             return c.CopyParamsFrom(o);
         },
         true},
        {"Copy",
         [](CEventChan& c) {
             CEventChan o;
             return c.Copy(o);
         },
         true},
        {"ClearAllTags",
         [](CEventChan& c) {
             // The call returns nothing, so the lambda supplies true itself. What this row really
             // tests is that no message appears.
             c.ClearAllTags();
             return true;
         },
         false},
        {"ClearAllLabels",
         [](CEventChan& c) {
             c.ClearAllLabels();
             return true;
         },
         false},
        {"SetEventLabelAndTag",
         [](CEventChan& c) {
             c.SetEventLabelAndTag(0, "x", 1);
             return true;
         },
         false},
        {"SetEventColour",
         [](CEventChan& c) {
             c.SetEventColour(0, 5);
             return true;
         },
         false},
    };
    for (const Op& op : ops) {
        CEventChan ch;
        Fill(ch, {{10, 20}, {30, 40}, {50, 60}, {70, 80}});
        // One tagged event among four gives both DeleteTagged and DeleteUntagged something to
        // remove, so neither can pass merely for lack of work. Tag and name are set before
        // locking, and the name lets the checks notice a Reset or CopyParamsFrom that got through.
        ch.GetEvent(1)->SetTag(1);
        ch.SetName("kept");
        ch.SetLocked(true);
        // The host is shared by all rows, so earlier messages must go before the count of exactly
        // one means anything.
        host.messages.clear();
        const bool ok = op.run(ch);
        if (op.refused) {
            EXPECT_FALSE(ok) << op.name;
            ASSERT_EQ(host.messages.size(), 1u) << op.name;
            EXPECT_EQ(host.messages[0].text, kLockedChannelText);
            // The type also holds the button bits, so the icon is compared under its mask.
            EXPECT_EQ(host.messages[0].type & MB_ICONEXCLAMATION, unsigned(MB_ICONEXCLAMATION));
            EXPECT_EQ(Spans(ch), (Spans_t{{10, 20}, {30, 40}, {50, 60}, {70, 80}})) << op.name;
            EXPECT_EQ(ch.GetName(), "kept") << op.name;
        } else {
            EXPECT_TRUE(ok) << op.name;
            EXPECT_TRUE(host.messages.empty()) << op.name;
        }
    }
}

TEST(EventChan, CopyingEventsIntoALockedChannelRefusesEachEvent)
{
    CScriptedHost host;
    CEventChan src, dst;
    Fill(src, {{1, 2}, {3, 4}, {5, 6}});
    dst.SetLocked(true);
    // The copy does not stop at the first refusal: the three source events each raise their own
    // message, and the result is still false.
    EXPECT_FALSE(dst.CopyEventsFrom(src));
    EXPECT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(dst.GetNumEvents(), 0);
}

TEST(EventChan, ExtraValuesFollowTheList)
{
    std::mt19937 rng(3);
    // Extra values are rows matched to events by index. Operations that add, remove or replace
    // events drop the whole table, while those that only shift or reorder events keep it. The
    // merge row has nothing to join, as its events lie 10 apart and the gap is 0, yet the table is
    // dropped all the same.
    struct Op {
        const char* name;
        std::function<void(CEventChan&)> run;
        bool kept;
    } ops[] = {
        {"add", [](CEventChan& c) { c.AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0)); }, false},
        {"delete", [](CEventChan& c) { c.DeleteEvent(0); }, false},
        {"merge", [](CEventChan& c) { c.MergeOverlapping(0, 1, INT_MAX); }, false},
        {"replace",
         [](CEventChan& c) {
             auto e = std::make_unique<CEventSK>(0, 1, 0.0f, 0, 0);
             c.ReplaceEvent(1, e);
         },
         false},
        {"move", [](CEventChan& c) { c.GetEvent(0)->MoveTo(100); }, true},
        {"sort", [](CEventChan& c) { c.SortEvents(); }, true},
        {"shuffle", [&](CEventChan& c) { c.ShuffleIntervals(1000, true, rng); }, true},
        {"resample", [&](CEventChan& c) { c.ResampleIntervals(1000, rng); }, true},
    };
    for (const Op& op : ops) {
        CEventChan ch;
        Fill(ch, {{10, 20}, {30, 40}, {50, 60}});
        ch.SetExtraValues(std::vector<CEventChan::ExtraRow>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        ASSERT_TRUE(ch.HasExtraValues());
        op.run(ch);
        EXPECT_EQ(ch.HasExtraValues(), op.kept) << op.name;
    }
}

TEST(EventChan, ExtraValuesFromAMatrixNeedARowPerEvent)
{
    CEventChan ch;
    Fill(ch, {{1, 2}, {3, 4}});
    // The row count must equal the number of events, two here. Four columns are accepted, although
    // the rows in the other tests hold three values.
    CMatrix<float> m(2, 4);
    m[1][2] = 7.5f;
    ch.SetExtraValues(m);
    ASSERT_TRUE(ch.HasExtraValues());
    EXPECT_EQ(ch.GetExtraValue(1, 2), 7.5f);
    CMatrix<float> shortM(1, 3);
    // One row for two events does not fit. The earlier table is cleared rather than left in place,
    // so a refused matrix never leaves old values behind.
    ch.SetExtraValues(shortM);
    EXPECT_FALSE(ch.HasExtraValues());
}

TEST(EventChan, SortingCarriesEachEventsExtraValues)
{
    CEventChan ch;
    Fill(ch, {{10, 11}, {20, 21}, {30, 31}});
    ch.SetExtraValues(std::vector<CEventChan::ExtraRow>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    // MoveTo changes the event's times but not its place in the list, so SortEvents has to follow.
    // The event {10, 11} becomes {40, 41} and moves from index 0 to 2 with its row of ones; the
    // row of twos comes first.
    ch.GetEvent(0)->MoveTo(40);
    ch.SortEvents();
    EXPECT_EQ(Spans(ch), (Spans_t{{20, 21}, {30, 31}, {40, 41}}));
    EXPECT_EQ(ch.GetExtraValue(0, 0), 2.0f);
    EXPECT_EQ(ch.GetExtraValue(2, 0), 1.0f);
}

TEST(EventChan, ShuffleAndResampleKeepDurationsAndBounds)
{
    std::mt19937 rng(11);
    {
        // Two events have a single interval, 30 here, so neither operation has anything to
        // rearrange and both leave the times as they were.
        CEventChan two;
        Fill(two, {{10, 15}, {40, 41}});
        two.ShuffleIntervals(100, true, rng);
        two.ResampleIntervals(100, rng);
        EXPECT_EQ(Spans(two), (Spans_t{{10, 15}, {40, 41}}));
    }
    // The starts 5, 20, 60, 70 and 130 give the intervals 15, 40, 10 and 60. The last event is 60
    // long and ends at 190, close to the limit of 200, so resampled intervals can easily push
    // events against the end.
    const std::vector<Ev> base = {{5, 8}, {20, 30}, {60, 61}, {70, 75}, {130, 190}};
    for (int round = 0; round < 200; ++round) {
        CEventChan a, b;
        Fill(a, base);
        Fill(b, base);
        // Even rounds also re-place the ends; odd rounds do not, and only those can be checked as
        // an exact permutation below.
        ASSERT_TRUE(a.ShuffleIntervals(200, round % 2 == 0, rng));
        ASSERT_TRUE(b.ResampleIntervals(200, rng));
        for (CEventChan* ch : {&a, &b}) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(ch->GetEventDuration(i), base[std::size_t(i)].end - base[std::size_t(i)].start);
            EXPECT_GE(ch->GetEventStart(0), 0);
        }
        // The shuffled channel is checked at its last event, the resampled one at each event,
        // because there several events can be held back at once.
        EXPECT_LE(a.GetEventEnd(4), 200);
        for (int i = 0; i < 5; ++i) EXPECT_LE(b.GetEventEnd(i), 200) << i;
        if (round % 2) {
            // Without re-placing the ends the intervals are a permutation of the original ones.
            std::vector<int> iv;
            for (int i = 1; i < 5; ++i)
                iv.push_back(a.GetEventStart(i) - a.GetEventStart(i - 1));
            std::sort(iv.begin(), iv.end());
            EXPECT_EQ(iv, (std::vector<int>{10, 15, 40, 60}));
            EXPECT_EQ(a.GetEventStart(0), 5);
        }
        // Every resampled interval is one of the channel's own, unless the events from there on were
        // held back to end within the recording (each at its latest start, or at the next one's).
        for (int i = 2; i < 5; ++i) {
            const int d = b.GetEventStart(i) - b.GetEventStart(i - 1);
            // For example, event 4 is 60 long and can start at 140 at the latest. If the drawn
            // intervals would put event 3 at 150, it is pulled back to 140 as well, and its
            // distance from event 2 need not be one of the four intervals.
            const bool heldBack = b.GetEventStart(i) == 200 - b.GetEventDuration(i) ||
                                  (i < 4 && b.GetEventStart(i) == b.GetEventStart(i + 1));
            EXPECT_TRUE(d == 15 || d == 40 || d == 10 || d == 60 || heldBack) << d;
        }
    }
}

TEST(EventChan, Queries)
{
    CEventChan ch;
    Fill(ch, {{10, 20}, {30, 35}, {30, 50}, {60, 61}});
    // The second argument is the index to start searching from. Position 25 first meets the start
    // 30 at index 1, or at index 2 when the search begins there; past the last start the result is
    // -1.
    EXPECT_EQ(ch.FindEventAtOrAfter(25, 0), 1);
    EXPECT_EQ(ch.FindEventAtOrAfter(25, 2), 2);
    EXPECT_EQ(ch.FindEventAtOrAfter(61, 0), -1);
    // An end equal to the position counts, so 35 finds index 1.
    EXPECT_EQ(ch.FindLastEventEndingBy(35, 0), 1);
    EXPECT_EQ(ch.FindLastEventEndingBy(19, 0), -1);   // from - 1
    // With no match the result is the starting index minus one. The 1 returned here is therefore
    // not a hit: event 1 ends at 35, well after 19. Callers must compare the result with the index
    // they passed.
    EXPECT_EQ(ch.FindLastEventEndingBy(19, 2), 1);
    // Both events starting at 30 contain 32, and the lower index is returned.
    EXPECT_EQ(ch.FindEventContaining(32), 1);
    EXPECT_EQ(ch.FindEventContaining(20), -1);   // the end is outside the event
    const auto b1 = ch.FindNextBoundary(15);
    EXPECT_EQ(b1.index, 0);
    EXPECT_EQ(b1.position, 20);
    EXPECT_EQ(b1.isStart, 0);
    // A boundary must lie strictly after the position: from 20 the end at 20 is passed over and
    // the start at 30 is next. From 61, the last end, there is nothing left and the index is -1.
    const auto b2 = ch.FindNextBoundary(20);
    EXPECT_EQ(b2.position, 30);
    EXPECT_EQ(b2.isStart, 1);
    EXPECT_EQ(ch.FindNextBoundary(61).index, -1);
    // The pair holds the largest value first, then the smallest. The gaps are 30-20=10, 30-35=-5
    // and 60-50=10, so overlapping events give a negative gap. The durations are 10, 5, 20 and 1.
    // An empty channel gives 0 and INT_MAX, so a caller has to expect a minimum above the maximum.
    EXPECT_EQ(ch.GetGapRange(), std::make_pair(10, -5));
    EXPECT_EQ(ch.GetDurationRange(), std::make_pair(20, 1));
    CEventChan empty;
    EXPECT_EQ(empty.GetGapRange(), std::make_pair(0, INT_MAX));
    EXPECT_EQ(empty.GetDurationRange(), std::make_pair(0, INT_MAX));

    ch.GetEvent(0)->SetTag(3);
    ch.GetEvent(2)->SetLabel("x");
    // Mode 0 counts the whole list. Modes 1 and 2 each find a single event, after one was tagged
    // and another labelled above.
    EXPECT_EQ(ch.CountEvents(0), 4);
    EXPECT_EQ(ch.CountEvents(1), 1);
    EXPECT_EQ(ch.CountEvents(2), 1);
    // Three colours for four events: the last event keeps colour 0. GetColours gives the distinct
    // colours in ascending order, GetEventColours one entry per event in list order.
    ch.SetEventColours({7, 3, 7});
    EXPECT_EQ(ch.GetColours(), (std::vector<COLORREF>{0, 3, 7}));
    EXPECT_EQ(ch.GetNumColours(), 3);
    EXPECT_EQ(ch.CountEventsWithColour(7), 2);
    EXPECT_EQ(ch.GetEventColours(), (std::vector<COLORREF>{7, 3, 7, 0}));
}

TEST(EventChan, NamesAndTexts)
{
    // Indices count from 0 and shown numbers from 1. The first 26 channels also have a letter;
    // from index 26 on the number stands alone.
    EXPECT_EQ(EventChanName(0), "a (1)");
    EXPECT_EQ(EventChanName(25), "z (26)");
    EXPECT_EQ(EventChanName(26), "27");
    EXPECT_EQ(EventChanName(998), "999");
    // Types outside the known range, here 20 and -1, give an empty type name and the general value
    // name "Variable" instead of failing.
    struct {
        int type;
        const char* name;
        const char* value;
    } types[] = {{0, "default/manual", "Variable"}, {2, "adaptive template", "Template error"},
                 {5, "Poisson surprise", "Surprise"}, {6, "Rank surprise", "Surprise"},
                 {14, "rhythm in data", "Rhythm period"}, {15, "carrier frequency", "Carrier freq"},
                 {19, "detect phase", "Variable"}, {20, "", "Variable"}, {-1, "", "Variable"}};
    for (const auto& t : types) {
        CEventChan ch;
        ch.SetType(t.type);
        EXPECT_EQ(ch.GetTypeName(), t.name);
        EXPECT_EQ(ch.GetValueName(), t.value);
    }
    CEventSK e;
    // The formatted text is cut at 999 characters, so a longer label loses its tail without an
    // error.
    e.FormatLabel("%s", std::string(1500, 'x').c_str());
    EXPECT_EQ(e.GetLabel().size(), 999u);
    e.FormatLabel("n=%d", 4);
    e.AppendFormatLabel(", %s", "ok");
    EXPECT_EQ(e.GetLabel(), "n=4, ok");
}

// An event keeps its label as a handle into a shared table: each copy must own its own text.
TEST(EventChan, EventLabelsBelongToTheirEvent)
{
    CEventSK a(10, 20, 1.5f, 2, 0x123456);
    a.SetLabel("first");
    CEventSK b = a;
    EXPECT_EQ(b, a);
    b.SetLabel("second");
    EXPECT_EQ(a.Label(), "first");
    EXPECT_NE(b, a);
    CEventSK c(10, 20, 1.5f, 2, 0x123456);
    // Apart from the label, c has the same fields as a, so the two comparisons around SetLabel
    // depend on the label alone.
    EXPECT_NE(c, a);   // no label against a label
    c.SetLabel("first");
    EXPECT_EQ(c, a);   // equal texts under different handles
    CEventSK moved = std::move(b);
    EXPECT_EQ(moved.Label(), "second");
    a = moved;
    EXPECT_EQ(a.Label(), "second");
    // An empty text removes the label. The event that was the source of the assignment keeps
    // "second", which shows that the assignment did not leave the two sharing one entry.
    a.SetLabel("");
    EXPECT_FALSE(a.HasLabel());
    EXPECT_EQ(moved.Label(), "second");
    {
        // The labelled event dies at the end of this block, which gives its handle back before the
        // next event asks for one.
        CEventSK gone;
        gone.SetLabel("dropped");
    }
    CEventSK reuse;
    reuse.SetLabel("x");   // a freed handle comes back empty but for the new text
    EXPECT_EQ(reuse.Label(), "x");

    // Events made and dropped on several threads at once (the detectors' workers).
    std::vector<std::thread> workers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t, &wrong] {
            // Thread number and counter make each label unique, so text that reached the wrong
            // event through the shared table shows up as a mismatch. The copy is checked rather
            // than the original, so copying is exercised under load too.
            for (int i = 0; i < 2000; ++i) {
                CEventSK ev(i, i + 1, 0.0f, 0, 0);
                ev.FormatLabel("%d-%d", t, i);
                CEventSK copy = ev;
                if (copy.Label() != std::to_string(t) + "-" + std::to_string(i)) ++wrong;
            }
        });
    // Joining comes first, since the workers write to a local counter by reference and its total
    // is final only once they have ended.
    for (auto& w : workers) w.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(EventChan, DisplayPositionIsClamped)
{
    CEventChan ch;
    // Values of 1 and above become 0.95, values of 0 and below become 0.05, and anything between
    // is kept. That is why 0.96 stays although it is larger than 0.95.
    const double in[] = {1.0, 7.0, 0.0, -3.0, 0.5, 0.96};
    const double out[] = {0.95, 0.95, 0.05, 0.05, 0.5, 0.96};
    for (int i = 0; i < 6; ++i) {
        ch.SetDisplayPos(in[i]);
        EXPECT_DOUBLE_EQ(ch.GetDisplayPos(), out[i]);
    }
}

TEST(EventChan, ResetCopyParamsAndCopy)
{
    CEventChan src;
    Fill(src, {{1, 2}, {3, 4}});
    src.SetName("n");
    src.SetDescription("d");
    src.SetType(2);
    src.SetParentTrace(4);
    src.SetNumericDisplay(12);
    src.SetColour(0x123456);
    src.SetSecondColour(0x654321);
    src.SetShown(0);
    src.SetLineWidth(3);
    // The fields get values that differ from the defaults, so the checks after the copy can tell a
    // copied field from one left alone.
    CEventChan::cDetection d;
    d.m_FreqMult = 3;
    d.m_MinPeakToPeak = 2.5f;
    d.m_Thresh7 = 9;
    d.m_Thresh1 = 1.5f;
    d.m_SurpriseThreshold = 4.0;
    src.Detection() = d;
    src.SetTemplateParams({1.0f, 2.0f}, d);
    src.SetExtraValues(std::vector<CEventChan::ExtraRow>{{1, 2, 3}, {4, 5, 6}});

    CEventChan dst;
    ASSERT_TRUE(dst.Copy(src));
    EXPECT_EQ(Spans(dst), Spans(src));
    EXPECT_EQ(dst.GetName(), "n");
    EXPECT_EQ(dst.GetDescription(), "d");
    EXPECT_EQ(dst.GetType(), 2);
    EXPECT_EQ(dst.GetParentTrace(), 4);
    EXPECT_EQ(dst.GetNumericDisplay(), 12);
    EXPECT_EQ(dst.GetSecondColour(), 0x654321u);
    EXPECT_EQ(dst.GetTemplate(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(dst.GetDetection().m_FreqMult, 3);
    EXPECT_EQ(dst.GetDetection().m_Thresh1, 1.5f);
    EXPECT_EQ(dst.GetDetection().m_SurpriseThreshold, 4.0);
    // Not copied: minimum peak-to-peak, threshold setting 7, shown flag, line width.
    EXPECT_EQ(dst.GetDetection().m_MinPeakToPeak, 0.0f);
    EXPECT_EQ(dst.GetDetection().m_Thresh7, 0);
    EXPECT_EQ(dst.IsShown(), 1);
    EXPECT_EQ(dst.GetLineWidth(), 1);
    ASSERT_TRUE(dst.HasExtraValues());
    EXPECT_EQ(dst.GetExtraValue(1, 2), 6.0f);

    // Set to an unusual value first, so that the last check can show that Reset leaves the display
    // position alone.
    dst.SetDisplayPos(0.3);
    ASSERT_TRUE(dst.Reset());
    EXPECT_EQ(dst.GetNumEvents(), 0);
    EXPECT_EQ(dst.GetName(), "");
    EXPECT_EQ(dst.GetType(), 0);
    EXPECT_EQ(dst.GetParentTrace(), -1);
    EXPECT_EQ(dst.GetNumericDisplay(), 2);
    EXPECT_TRUE(dst.GetTemplate().empty());
    EXPECT_FALSE(dst.HasExtraValues());
    EXPECT_EQ(dst.GetColour(), 0x123456u);   // display settings stay
    EXPECT_DOUBLE_EQ(dst.GetDisplayPos(), 0.3);
}

TEST(EventChan, BinaryRecord)
{
    CEventChan ch;
    ch.SetName("ab");
    auto e = std::make_unique<CEventSK>(5, 9, 1.5f, 1, 0x00FF00);
    e->SetLabel("L");
    ch.AddEvent(std::move(e));
    // The fixed part takes 20 bytes, the two name characters 4, the event 24 and its one label
    // character 2. Text costs two bytes per character, so the size has to be asked again after a
    // name or label changes.
    EXPECT_EQ(ch.GetBinarySize(), 50u);   // 20 + 4 + 24 + 2
    std::vector<std::uint8_t> buf(ch.GetBinarySize());
    EXPECT_EQ(ch.WriteBinary(buf.data()), 50u);
    // Name length, then "ab" in UTF-16.
    EXPECT_EQ(buf[0], 2);
    // The length takes the first four bytes and each character two, low byte first, so the letters
    // lie at offsets 4 and 6.
    EXPECT_EQ(buf[4], 'a');
    EXPECT_EQ(buf[6], 'b');

    CEventChan back;
    back.SetName("old ");
    // The return value is the number of bytes used, which lets a caller step on to a following
    // record.
    EXPECT_EQ(back.ReadBinary(buf.data(), buf.size()), 50u);
    EXPECT_EQ(back.GetName(), "old ab");   // appended
    ASSERT_EQ(back.GetNumEvents(), 1);
    EXPECT_EQ(*back.GetEvent(0), *ch.GetEvent(0));
    EXPECT_EQ(back.GetColour(), 0x0000FFu);
    EXPECT_EQ(back.GetSecondColour(), 0xFF0000u);

    // Every shorter buffer is refused whole.
    for (std::size_t n = 0; n < buf.size(); ++n) {
        // A new channel for each length starts without name or events, so anything stored before
        // the exception would be seen. At 49 bytes only the last byte of the label is missing, and
        // still neither the name nor the event may be kept.
        CEventChan part;
        EXPECT_THROW(part.ReadBinary(buf.data(), n), CArchiveException) << n;
        EXPECT_EQ(part.GetNumEvents(), 0);
        EXPECT_EQ(part.GetName(), "");
    }
}
