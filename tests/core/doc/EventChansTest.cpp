// The document's event channel set: bookkeeping, look-ups, pairing, partition by colour, layout and
// the archive section.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "app/Globals.h"
#include "doc/EventChans.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"

namespace {

// Appends one event to a channel and fails the test if AddEvent refuses it. ASSERT_TRUE returns
// from this helper alone, so the calling test carries on after a refusal with the event missing.
void Add(CEventChanSet& set, int chan, int start, int end, COLORREF colour = 0)
{
    ASSERT_TRUE(set.AddEvent(chan, std::make_unique<CEventSK>(start, end, 0.0f, 0, colour)));
}

// Lets a test compare a whole channel with a list of start and end pairs in one EXPECT_EQ; the
// one-argument Spans does the conversion.
Spans_t Spans(const CEventChanSet& set, int chan)
{
    return Spans(set.GetEventChan(chan));
}

}  // namespace

TEST(EventChanSet, UsedAndFreeChannels)
{
    CEventChanSet set;
    EXPECT_EQ(set.GetFirstUsedEventChan(), -1);
    EXPECT_EQ(set.GetFirstFreeEventChan(), 0);
    EXPECT_EQ(set.GetNextFreeEventChan(), 0);
    EXPECT_EQ(set.GetNumUsedEventChans(), 0);
    EXPECT_FALSE(set.HasEvents());

    // The two searches differ: one takes the lowest empty channel, the other the channel after the
    // last used one. With 998 in use nothing follows, hence -1, while channel 0 is still free.
    Add(set, 998, 1, 2);
    EXPECT_TRUE(set.HasEvents());   // also when only 26 channels are offered
    EXPECT_EQ(set.GetNextFreeEventChan(), -1);
    EXPECT_EQ(set.GetFirstUsedEventChan(), 998);
    EXPECT_EQ(set.GetFirstFreeEventChan(), 0);

    // Channels 0, 1 and 5 leave a gap: the lowest empty channel is 2, and the one after the last
    // used is 5 + 1 = 6.
    CEventChanSet b;
    Add(b, 0, 1, 2);
    Add(b, 1, 1, 2);
    Add(b, 5, 1, 2);
    EXPECT_EQ(b.GetFirstFreeEventChan(), 2);
    EXPECT_EQ(b.GetNextFreeEventChan(), 6);
    EXPECT_EQ(b.GetNumUsedEventChans(), 3);
    // The parent look-up does not depend on events: channel 7 is empty and is still found.
    b.GetEventChan(7).SetParentTrace(4);
    EXPECT_EQ(b.FindEventChanWithParent(4), 7);
    EXPECT_EQ(b.FindEventChanWithParent(5), -1);
}

TEST(EventChanSet, ScansOfTheChannelsInUseFollowTheOption)
{
    // EventChannelNumber is a global, so the old value is put back at the end or later tests would
    // run with this one's setting. The checks in between are EXPECTs, which do not leave the test
    // early.
    const int saved = EventChannelNumber;
    CEventChanSet set;
    Add(set, 30, 1, 2);
    set.GetEvent(30, 0)->SetTag(1);
    set.GetEvent(30, 0)->SetLabel("x");
    set.SetEventChanShown(30, 0);
    // With 26 channels offered the scans stop at channel 25. Channel 30 keeps its tag, label and
    // hidden state but is not reported, and deleting all labels passes it by.
    EventChannelNumber = 26;
    EXPECT_FALSE(set.IsAnyEventTagged());
    EXPECT_FALSE(set.IsAnyEventLabelled());
    EXPECT_FALSE(set.IsAnyEventChanHidden());
    set.DeleteAllEventLabels();
    EXPECT_TRUE(set.GetEvent(30, 0)->HasLabel());
    EventChannelNumber = 999;
    EXPECT_TRUE(set.IsAnyEventTagged());
    EXPECT_TRUE(set.IsAnyEventLabelled());
    EXPECT_TRUE(set.IsAnyEventChanHidden());
    set.DeleteAllEventLabels();
    EXPECT_FALSE(set.GetEvent(30, 0)->HasLabel());
    EventChannelNumber = saved;
}

TEST(EventChanSet, LookUps)
{
    CEventChanSet set;
    // The cases below refer to these events by index, 0 to 3.
    for (auto [s, e] : Spans_t{{10, 20}, {30, 40}, {50, 60}, {70, 71}})
        Add(set, 0, s, e);
    // The results are computed while the array is built, before the loop checks them. At 40 the
    // starts 30 and 50 are both 10 away, and the later event wins. At or after 31 goes by the
    // start, so 30-40 is passed over although it covers 31. The middle of 70-71 is 70.5, cut to
    // 70.
    struct Case {
        const char* name;
        int got, want;
    } cases[] = {
        {"last starting by 55", set.FindLastEventStartingBy(0, 55), 2},
        {"last starting by 9", set.FindLastEventStartingBy(0, 9), -1},
        {"nearest start to 33", set.FindNearestEventStart(0, 33), 1},
        {"nearest start to 40: later of two equal", set.FindNearestEventStart(0, 40), 2},
        {"nearest start past the end", set.FindNearestEventStart(0, 500), 3},
        {"nearest end to 44", set.FindNearestEventEnd(0, 44), 1},
        {"nearest from 2", set.FindNearestEventFrom(0, 0, 2), 2},
        {"nearest from past the end", set.FindNearestEventFrom(0, 0, 4), -1},
        {"nearest in an empty channel", set.FindNearestEventStart(1, 5), -1},
        {"ending before 40 ignores an end at 40", set.FindLastEventEndingBefore(0, 40, 0), 0},
        {"ending before 41", set.FindLastEventEndingBefore(0, 41, 0), 1},
        {"ending by 40", set.FindLastEventEndingBy(0, 40, 0), 1},
        {"at or after 31", set.FindEventAtOrAfter(0, 31, 0), 2},
        {"time point start", set.GetEventTimePoint(0, 1, 1), 30},
        {"time point middle", set.GetEventTimePoint(0, 3, 0), 70},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    CEventChanSet one;
    // Distance sets no limit: the single event is returned for position 1000 although it starts at
    // 5.
    Add(one, 0, 5, 6);
    EXPECT_EQ(one.FindNearestEventFrom(0, 1000, 0), 0);

    // After the channel come a start, a length, the first index to consider and a flag for events
    // wholly inside. Length 25 makes the range 30 to 55, so the event 50-60 starts in it but does
    // not fit. No match gives -1 for both indexes.
    std::pair<int, int> r;
    set.FindEventsInRange(r, 0, 30, 30, 0, 0);
    EXPECT_EQ(r, std::make_pair(1, 2));   // starts in [30, 60]
    set.FindEventsInRange(r, 0, 30, 25, 0, 1);
    EXPECT_EQ(r, std::make_pair(1, 1));   // wholly inside [30, 55]
    set.FindEventsInRange(r, 0, 30, 30, 2, 0);
    EXPECT_EQ(r, std::make_pair(2, 2));
    set.FindEventsInRange(r, 0, 80, 10, 0, 0);
    EXPECT_EQ(r, std::make_pair(-1, -1));
}

TEST(EventChanSet, EventsFromPairs)
{
    // A pairs value of 0 merges both channels; 1 takes starts from the first channel and ends from
    // the second. In the plain pairs row, start 0 is closed by the end at 51, and the search
    // resumes with the start at 100, closed at 151.
    struct Case {
        const char* name;
        Spans_t one, two;
        int pairs;
        Spans_t out;
    } cases[] = {
        {"merge touching", {{0, 10}}, {{10, 20}}, 0, {{0, 20}}},
        {"merge apart", {{0, 10}}, {{11, 20}}, 0, {{0, 10}, {11, 20}}},
        {"merge interleaved", {{0, 5}, {30, 40}}, {{10, 12}, {35, 50}, {60, 61}}, 0,
         {{0, 5}, {10, 12}, {30, 50}, {60, 61}}},
        {"merge both empty", {}, {}, 0, {}},
        {"merge one empty", {{3, 4}}, {}, 0, {{3, 4}}},
        {"pairs", {{0, 1}, {100, 101}}, {{50, 51}, {150, 151}}, 1, {{0, 51}, {100, 151}}},
        {"pairs take the last start before the end", {{0, 1}, {20, 21}, {100, 101}}, {{50, 51}}, 1, {{20, 51}}},
        {"pairs skip ends before the start", {{100, 101}}, {{10, 20}, {30, 40}, {150, 160}}, 1, {{100, 160}}},
        // The second channel runs out while looking for an end: stop there.
        {"pairs stop when channel 2 runs out", {{0, 1}, {200, 201}}, {{50, 51}}, 1, {{0, 51}}},
        {"pairs with an empty channel", {{0, 1}}, {}, 1, {}},
    };
    for (const Case& c : cases) {
        // A fresh set for each row keeps the destination, channel 2, free of earlier results.
        CEventChanSet set;
        for (auto [s, e] : c.one)
            Add(set, 0, s, e);
        for (auto [s, e] : c.two)
            Add(set, 1, s, e);
        EXPECT_TRUE(set.MakeEventsFromPairs(0, 1, 2, c.pairs)) << c.name;
        EXPECT_EQ(Spans(set, 2), c.out) << c.name;
        // The destination counts as edited even when no event was made, as in the rows with an
        // empty result.
        EXPECT_EQ(set.GetEventChan(2).GetEdited(), 1) << c.name;
    }
    // A locked destination refuses and says so.
    CScriptedHost host;
    CEventChanSet set;
    Add(set, 0, 0, 10);
    set.GetEventChan(2).SetLocked(true);
    EXPECT_FALSE(set.MakeEventsFromPairs(0, 1, 2, 0));
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST(EventChanSet, PartitionByColour)
{
    CScriptedHost host;
    // A COLORREF holds red in its low byte and blue in its third, so 0x0000FF is red.
    const COLORREF red = 0x0000FF, blue = 0xFF0000, other = 0x123456;
    CEventChanSet set;
    // The colours are added in a different order from the palette's, so the destinations below
    // show that channels follow the palette and not first appearance.
    set.GetEventChan(3).SetParentTrace(2);
    Add(set, 3, 0, 1, other);
    Add(set, 3, 5, 6, blue);
    Add(set, 3, 10, 11, red);
    Add(set, 3, 15, 16, blue);
    Add(set, 4, 0, 1);   // the run starts after the last used channel
    CEventChanSet::cPartitionPlan seen;
    // The callback is shown the plan and its return value decides whether the partition goes
    // ahead. The plan is copied out so that it can be checked afterwards.
    const std::string history = set.PartitionEvents(3, [&](const CEventChanSet::cPartitionPlan& p) {
        seen = p;
        return true;
    });
    // Four events in three distinct colours need three channels, and the last used channel is 4,
    // so they go to 5, 6 and 7.
    EXPECT_EQ(seen.numChans, 3);
    EXPECT_EQ(seen.numEvents, 4);
    EXPECT_EQ(seen.firstDest, 5);
    EXPECT_EQ(Spans(set, 5), (Spans_t{{10, 11}}));            // red: first in the palette
    EXPECT_EQ(Spans(set, 6), (Spans_t{{5, 6}, {15, 16}}));    // blue: third in the palette
    EXPECT_EQ(Spans(set, 7), (Spans_t{{0, 1}}));              // not in the palette: last
    EXPECT_EQ(set.GetEventChan(6).GetColour(), COLORREF(0));   // a plain channel; its events keep blue
    EXPECT_EQ(set.GetEventChan(6).GetEventColour(0), blue);
    EXPECT_EQ(set.GetEventChanParentTrace(7), 2);
    EXPECT_EQ(set.GetEventChan(7).GetEdited(), 1);
    // Text for the user counts channels from one: index 3 is shown as d (4) and index 5 as f (6).
    EXPECT_EQ(history, "Partition events from channel d (4) into 3 channels starting at f (6), using colours\r\n\r\n");
    EXPECT_TRUE(host.messages.empty());

    // A cancelled dialog changes nothing.
    CEventChanSet c;
    // Returning false from the callback gives an empty history string, the same result as a
    // refusal.
    Add(c, 0, 0, 1, red);
    EXPECT_EQ(c.PartitionEvents(0, [](const auto&) { return false; }), "");
    EXPECT_EQ(c.GetNumUsedEventChans(), 1);

    // Too few channels left, and no channel after the last used one.
    CEventChanSet full;
    // Two colours need two channels, but after 997 only index 998 is left, shown as 999. The empty
    // channels between 0 and 997 are not considered.
    Add(full, 0, 0, 1, red);
    Add(full, 0, 2, 3, blue);
    Add(full, 997, 0, 1);
    EXPECT_EQ(full.PartitionEvents(0, [](const auto&) { return true; }), "");
    EXPECT_EQ(host.LastMessage(), "The first free run of event channels starts at 999 of 999, but you have selected 2 "
                                  "partition channels. You should free more channels or reduce the partition count.");
    // The mask 0xF0 keeps just the icon bits of the message box type, so the buttons do not affect
    // the check.
    EXPECT_EQ(host.messages.back().type & 0xF0, unsigned(MB_ICONSTOP));
    Add(full, 998, 0, 1);
    EXPECT_EQ(full.PartitionEvents(0, [](const auto&) { return true; }), "");
    EXPECT_EQ(full.GetNumEvents(998), 1);
}

TEST(EventChanSet, DefaultDisplayPositions)
{
    // Steps are 1/18 up to channel 9, 1/30 up to 17 and 0.02 up to 25; from 26 on the position is
    // 0.5.
    const struct {
        int chan;
        double pos;
    } cases[] = {{0, 1.0 / 18}, {9, 10.0 / 18}, {10, 10.0 / 18 + 1.0 / 30}, {17, 10.0 / 18 + 8.0 / 30},
                 {25, 10.0 / 18 + 8.0 / 30 + 8 * 0.02}, {26, 0.5}, {998, 0.5}};
    CEventChanSet set;
    for (const auto& c : cases) {
        EXPECT_NEAR(set.GetEventChanDisplayPos(c.chan), c.pos, 1e-12) << c.chan;
        EXPECT_NEAR(CEventChanSet::DefaultEventChanPos(c.chan), c.pos, 1e-12);
    }
    EXPECT_NEAR(set.GetEventChanDisplayPos(25), 0.9822, 1e-4);
    // A position that is set is limited to 0.95, although the default for channel 25 lies above
    // that.
    set.SetEventChanDisplayPos(3, 1.0);
    EXPECT_EQ(set.GetEventChanDisplayPos(3), 0.95);
    set.SetDefaultEventChanPos(3);
    EXPECT_NEAR(set.GetEventChanDisplayPos(3), 4.0 / 18, 1e-12);
}

TEST(EventChanSet, ParentAndTimes)
{
    // The reader is declared before the set, so it outlives the set that holds its address. At
    // 0.25 per sample, 8 and 12 become 2.0 and 3.0.
    CArrayReader doc(0.25);
    CEventChanSet set;
    set.SetDocument(&doc);
    Add(set, 1, 8, 12);
    // Extra values are put in first so that the change of parent can be seen to drop them.
    set.GetEventChan(1).SetExtraValues(std::vector<CEventChan::ExtraRow>{{1, 2, 3}});
    set.SetEventChanParent(1, 5);
    EXPECT_EQ(set.GetEventChanParentTrace(1), 5);
    EXPECT_FALSE(set.GetEventChan(1).HasExtraValues());
    EXPECT_EQ(set.GetEventChan(1).GetEdited(), 1);
    EXPECT_EQ(set.GetEventStartTime(1, 0), 2.0);
    EXPECT_EQ(set.GetEventEndTime(1, 0), 3.0);
    EXPECT_EQ(set.GetEventChan(1).GetDocument(), &doc);
}

TEST(EventChanSet, ArchiveSectionHolds999ChannelsAnd26Before28)
{
    CEventChanSet set;
    Add(set, 0, 1, 2);
    Add(set, 998, 3, 4);
    set.SetEventChanName(500, "mid");
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        set.SerializeEventChannels(ar);
        ar.Close();
    }
    const auto bytes = file.Detach();
    CEventChanSet back;
    {
        CMemFile in(bytes);
        CArchive ar(in, CArchive::load);
        ar.SetLoadVersion(48);
        back.SerializeEventChannels(ar);
        // No bytes left means the loader read exactly as much as the store wrote.
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(Spans(back, 998), (Spans_t{{3, 4}}));
    EXPECT_EQ(back.GetEventChan(500).GetName(), "mid");

    // Version 27: 26 records of that version's layout, then nothing more of this section.
    CBytes old;
    // Only the last record has a name. If the loader read a record too long or too short, the name
    // would not arrive in channel 25, and the marker after the loop would not be read back intact.
    for (int c = 0; c < 26; ++c) {
        old.i32(-1).str(c == 25 ? "z" : "").str("").i32(1).u32(0xFF).u32(0xFF0000).i32(0).i32(0).f64(0.5);
        old.i32(0).i32(0).i32(0);
    }
    old.u32(0xDEADBEEF);   // what follows the section
    CMemFile in(old.b);
    CArchive ar(in, CArchive::load);
    ar.SetLoadVersion(27);
    CEventChanSet v27;
    v27.SerializeEventChannels(ar);
    EXPECT_EQ(v27.GetEventChan(25).GetName(), "z");
    EXPECT_EQ(ar.Get<std::uint32_t>(), 0xDEADBEEFu);
}
