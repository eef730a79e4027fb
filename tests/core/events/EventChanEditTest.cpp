// The single-event editor's timing modes and refusals, the channel map's moves, copies and colouring,
// re-ordering, colouring by time, editing by colour, the tag scan's writes, and the event waveform
// export against text written by an independent script (data/make_waveform_golden.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Globals.h"
#include "events/edit/EventChanMap.h"
#include "events/edit/EventColourEdit.h"
#include "events/edit/EventWaveformExport.h"
#include "events/edit/SingleEventEdit.h"
#include "EventTestDoc.h"
#include "support/TempDir.h"

namespace {

// Gives the texts of the host's messages in order, so a test can compare the whole list at once
// and also catch a message too many.
std::vector<std::string> Shown(const CScriptedHost& host)
{
    std::vector<std::string> out;
    for (const auto& m : host.messages) out.push_back(m.text);
    return out;
}

// 1,000 samples at 0.5 ms; in event [100, 110): 4 at 100 and 101 (the centre of gravity reaches half
// the absolute sum at 101), the maximum 5 at 106, the minimum -3 at 108.
std::unique_ptr<CArrayDoc> PeakDoc()
{
    // The absolute values sum to 4 + 4 + 5 + 3 = 16. The running sum reaches half of that, 8, at
    // sample 101.
    std::vector<float> t(1000, 0.0f);
    t[100] = 4.0f;
    t[101] = 4.0f;
    t[106] = 5.0f;
    t[108] = -3.0f;
    auto doc = std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{t}, 0.5);
    // The second event is the neighbour that an edited first event can be moved past.
    PutEvents(*doc, 0, {{100, 110}, {200, 210}});
    doc->GetEventChan(0)->SetParentTrace(0);
    PutEvents(*doc, 1, {{100, 110}});   // no parent trace
    return doc;
}

// Finds the file next to this source through __FILE__, so the working directory does not matter.
// It is read in binary to keep its line ends as written. A file that cannot be opened gives an
// empty string, which then fails the comparison with the exported text.
std::string ReadGolden(const char* name)
{
    const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / name;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(SingleEventEdit, TimingModesAndRefusals)
{
    CScriptedHost host;
    struct cCase {
        const char* name;
        int chan, mode, peak;
        // Go to startParam and endParam, and their meaning follows the mode: times in ms for
        // absolute, shifts in ms for adjust, fractions of the event's length for relative. The
        // relative point uses p1 alone, as a fraction.
        float p1, p2;
        std::vector<double> cursors;
        CTable out;             // channel after the apply
        const char* message;    // the warning, or null
    };
    // Channel 0 as PeakDoc() builds it, which is also what a refused edit must leave behind.
    const CTable orig{{100, 110}, {200, 210}};
    // At 0.5 ms per sample, 60 to 70 ms becomes samples 120 to 140, and cursors at 80 and 55 ms
    // give 110 to 160. Adjusting by -1 and 2 ms moves the ends by -2 and 4 samples, to 98 and 114;
    // -60 ms would put the start at -20. Relative -0.5 and 0.5 of the 10-sample length give 95 and
    // 115, while 0.6 and -0.5 give 106 and 105, an end before the start. Cursors at 50.0 and 50.1
    // ms both fall on sample 100. A point event is one sample long, and a quarter of the way is
    // 102.5, hence 103.
    const cCase cases[] = {
        {"absolute", 0, kTimingAbsolute, 0, 60.0f, 70.0f, {}, {{120, 140}, {200, 210}}, nullptr},
        {"absolute past a neighbour re-sorts", 0, kTimingAbsolute, 0, 150.0f, 160.0f, {}, {{200, 210}, {300, 320}}, nullptr},
        {"absolute reversed", 0, kTimingAbsolute, 0, 70.0f, 60.0f, {}, orig, kSingleEventTimesText},
        {"absolute negative", 0, kTimingAbsolute, 0, -1.0f, 60.0f, {}, orig, kSingleEventTimesText},
        {"cursors, later first", 0, kTimingCursors, 0, 0, 0, {80.0, 55.0}, {{110, 160}, {200, 210}}, nullptr},
        {"one cursor", 0, kTimingCursors, 0, 0, 0, {80.0}, orig, kSingleEventCursorsText},
        {"cursors on one sample", 0, kTimingCursors, 0, 0, 0, {50.0, 50.1}, orig, kSingleEventCursorsCloseText},
        {"adjust", 0, kTimingAdjust, 0, -1.0f, 2.0f, {}, {{98, 114}, {200, 210}}, nullptr},
        {"adjust before zero", 0, kTimingAdjust, 0, -60.0f, 0.0f, {}, orig, kSingleEventTimesText},
        {"relative -0.5, 0.5", 0, kTimingRelative, 0, -0.5f, 0.5f, {}, {{95, 115}, {200, 210}}, nullptr},
        {"relative crossing", 0, kTimingRelative, 0, 0.6f, -0.5f, {}, orig, kSingleEventTimesText},
        {"bracket without parent", 1, kTimingBracket, 0, 50.0f, 50.0f, {}, {{100, 110}}, kSingleEventParentText},
        {"bracket out of range", 0, kTimingBracket, 0, 150.0f, 50.0f, {}, orig, kSingleEventBracketRangeText},
        {"point at a quarter (2.5 rounds up)", 0, kTimingPoint, kPeakRelative, 0.25f, 0, {}, {{103, 104}, {200, 210}}, nullptr},
        {"point fraction above 1", 0, kTimingPoint, kPeakRelative, 1.5f, 0, {}, orig, kSingleEventPointFracText},
        {"point at centre of gravity", 0, kTimingPoint, kPeakCentreOfGravity, 0, 0, {}, {{101, 102}, {200, 210}}, nullptr},
        {"point at maximum", 0, kTimingPoint, kPeakMax, 0, 0, {}, {{106, 107}, {200, 210}}, nullptr},
        {"point at minimum", 0, kTimingPoint, kPeakMin, 0, 0, {}, {{108, 109}, {200, 210}}, nullptr},
        {"point at maximum without parent", 1, kTimingPoint, kPeakMax, 0, 0, {}, {{100, 110}}, kSingleEventParentText},
    };
    // Each case gets a new document and an empty message list, so neither an edit nor a warning
    // carries over to the next.
    for (const cCase& c : cases) {
        host.messages.clear();
        auto doc = PeakDoc();
        cSingleEventTiming t;
        t.mode = c.mode;
        t.peakChoice = c.peak;
        t.startParam = c.p1;
        t.endParam = c.p2;
        t.cursorTimes = c.cursors;
        // A null message stands for success, and the same condition drives the other checks: a
        // refusal returns false, shows exactly its one warning, leaves the events and the modified
        // flag alone and writes no history.
        EXPECT_EQ(ApplySingleEventTiming(*doc, c.chan, 0, t), c.message == nullptr) << c.name;
        EXPECT_EQ(TableOf(*doc, c.chan), c.out) << c.name;
        EXPECT_EQ(Shown(host), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(doc->IsModified(), c.message == nullptr) << c.name;
        EXPECT_EQ(doc->GetHistoryText().find("Edit single event") != std::string::npos, c.message == nullptr) << c.name;
    }
}

TEST(SingleEventEdit, HistoryTagAndColour)
{
    CScriptedHost host;
    auto doc = PeakDoc();
    cSingleEventTiming t;
    // The mode keeps its default, which the "Absolute time" history line below shows to be the
    // absolute one.
    t.startParam = 60.0f;
    t.endParam = 70.0f;
    ASSERT_TRUE(ApplySingleEventTiming(*doc, 0, 0, t));
    // The calls take zero-based indices but the history counts from one: event 0 of channel 0 is
    // written as event 1, channel a (1).
    EXPECT_NE(doc->GetHistoryText().find("Edit single event: apply timing to event 1, channel a (1)\r\n"
                                         "Absolute time: on = 60.000000, off = 70.000000\r\n\r\n"),
              std::string::npos);
    ASSERT_TRUE(ApplySingleEventTag(*doc, 0, 1, 1, "spike"));
    EXPECT_EQ(doc->GetEvent(0, 1)->GetTag(), 1);
    EXPECT_EQ(doc->GetEvent(0, 1)->GetLabel(), "spike");
    ASSERT_TRUE(ApplySingleEventColour(*doc, 0, 1, 0x00FF00));
    EXPECT_EQ(doc->GetEvent(0, 1)->GetColour(), COLORREF(0x00FF00));
    EXPECT_NE(doc->GetHistoryText().find("Edit single event: apply colour to event 2, channel a (1)\r\n\r\n"), std::string::npos);

    // "Add Single Event": 12.25 ms for 1 ms at 0.5 ms per sample.
    cNewSingleEvent n;
    n.chan = 0;
    // 12.25 ms is 24.5 samples, which rounds up to 25; the duration of 1 ms is 2 samples, so the
    // event runs from 25 to 27.
    n.onTime = 12.25f;
    n.duration = 1.0f;
    n.tag = 7;
    n.label = "typed";
    ASSERT_TRUE(AddSingleEvent(*doc, n));
    // The new event starts before the others and so takes index 0, moving the edited event (120 to
    // 140) to index 1. An event index held from before the call would now point at a different
    // event.
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{25, 27}, {120, 140}, {200, 210}}));
    EXPECT_EQ(doc->GetEvent(0, 0)->GetTag(), 7);
}

// Channels 1, 26, 27 and 999 (indices 0, 25, 26 and 998) hold events; the results do not depend on
// how channels are shown.
TEST(EventChanMap, MovesCopiesAndColouringInBothChannelModes)
{
    // The channel mode is state outside this test, so it is kept here and put back after the loop.
    const int savedMode = EventChannelNumber;
    for (int mode : {26, 999}) {
        EventChannelNumber = mode;
        CScriptedHost host;
        // Each event starts at the index of its own channel, so after a move or copy the event
        // itself tells which channel it came from.
        auto make = [] {
            auto doc = CArrayDoc::Blank(1000);
            for (int c : {0, 25, 26, 998}) PutEvents(*doc, c, {{c, c + 1}});
            return doc;
        };
        // Without compacting, the gaps between the sources are kept: 2, 4 and 8 shift by 17 to 19,
        // 21 and 25. With compacting, the targets follow one another from 19 on. A negative target
        // gives an empty list.
        EXPECT_EQ(EventMapTargets({2, 4, 8}, 19, false), (std::vector<int>{19, 21, 25}));
        EXPECT_EQ(EventMapTargets({2, 4, 8}, 19, true), (std::vector<int>{19, 20, 21}));
        EXPECT_TRUE(EventMapTargets({2, 4, 8}, -1, true).empty());

        auto doc = make();
        // With both flags true the events are moved and compacted, so sources 0, 25 and 26 land on
        // 100, 101 and 102.
        ASSERT_TRUE(MoveCopyEventChans(*doc, {0, 25, 26}, 100, true, true)) << mode;
        EXPECT_EQ(TableOf(*doc, 100), (CTable{{0, 1}}));
        EXPECT_EQ(TableOf(*doc, 101), (CTable{{25, 26}}));
        EXPECT_EQ(TableOf(*doc, 102), (CTable{{26, 27}}));
        for (int c : {0, 25, 26}) EXPECT_EQ(doc->GetNumEvents(c), 0) << c;
        EXPECT_NE(doc->GetHistoryText().find("Move event channels using Map edit facility: compacting\r\n\r\n"), std::string::npos);

        doc = make();
        // With both flags false this is a copy that keeps the spacing: 0 goes to 970 and 25 to 970
        // + 25 = 995.
        ASSERT_TRUE(MoveCopyEventChans(*doc, {0, 25}, 970, false, false));
        EXPECT_EQ(TableOf(*doc, 970), (CTable{{0, 1}}));
        EXPECT_EQ(TableOf(*doc, 995), (CTable{{25, 26}}));
        EXPECT_EQ(doc->GetNumEvents(0), 1);   // a copy keeps its sources

        // Refusals: nothing selected, no target, past channel 999, onto a channel holding events.
        doc = make();
        host.messages.clear();
        EXPECT_FALSE(MoveCopyEventChans(*doc, {}, 10, false, true));
        EXPECT_FALSE(MoveCopyEventChans(*doc, {0}, -1, false, true));
        // Source 26 would land on index 980 + 26 = 1006, beyond the last index, 998. This is
        // reported with the same text as an occupied target.
        EXPECT_FALSE(MoveCopyEventChans(*doc, {0, 25, 26}, 980, false, false));
        EXPECT_FALSE(EventMapTargetsFree(*doc, EventMapTargets({0, 25, 26}, 980, false)));
        // Index 998 is a valid channel but already holds an event.
        EXPECT_FALSE(MoveCopyEventChans(*doc, {26}, 998, false, true));
        // Four messages for the four refused moves: EventMapTargetsFree() answers false without
        // showing one of its own.
        EXPECT_EQ(Shown(host), (std::vector<std::string>{kMapNoSourceText, kMapNoTargetText, kMapOverlapText, kMapOverlapText}));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->GetNumEvents(26), 1);

        ASSERT_TRUE(SetEventChansColour(*doc, {26, 998}, 0x123456));
        EXPECT_EQ(doc->GetEventChanColour(26), COLORREF(0x123456));
        EXPECT_EQ(doc->GetEventChanColour(998), COLORREF(0x123456));
        EXPECT_NE(doc->GetEventChanColour(25), COLORREF(0x123456));
        EXPECT_FALSE(SetEventChansColour(*doc, {}, 0));
        EXPECT_EQ(host.LastMessage(), kMapNoColourListText);

        // Back to letters only when nothing above the 26th channel holds events.
        EXPECT_FALSE(EventChansFitLetters(*doc));
        // Compacting matters here: 26 and 998 go to 1 and 2. With the spacing kept, 998 would go
        // to 973, still above the 26th channel. The event in channel index 25 may stay, as that is
        // the 26th channel itself.
        ASSERT_TRUE(MoveCopyEventChans(*doc, {26, 998}, 1, true, true));
        EXPECT_TRUE(EventChansFitLetters(*doc));
    }
    EventChannelNumber = savedMode;
}

TEST(EventChanMap, ListText)
{
    // A run of neighbours is joined into a range, and the numbers are one-based. A space follows
    // each item except one that ends at channel 999, which is why this text ends in a space and
    // the next one does not.
    EXPECT_EQ(FormatEventMapList({0, 1, 2, 6}), "1-3 7 ");
    EXPECT_EQ(FormatEventMapList({998}), "999");
    EXPECT_EQ(FormatEventMapList({997, 998}), "998-999");
    EXPECT_EQ(FormatEventMapList({5, 998}), "6 999");
    EXPECT_EQ(FormatEventMapList({}), "");
    // Row 0 holds channels 1 to 99, one fewer than a full hundred because there is no channel 0.
    // Row 1 therefore begins at channel 100, index 99, and row 9 ends at channel 999, index 998.
    EXPECT_EQ(EventMapRowFirst(0), 0);
    EXPECT_EQ(EventMapRowLast(0), 98);
    EXPECT_EQ(EventMapRowFirst(1), 99);    // channel 100
    EXPECT_EQ(EventMapRowLast(9), 998);    // channel 999
    EXPECT_EQ(EventMapRowOf(98), 0);
    EXPECT_EQ(EventMapRowOf(99), 1);
}

TEST(EventChanMap, ReorderThreeOneGivesOne)
{
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(1000);
    PutEvents(*doc, 0, {{10, 11}});
    PutEvents(*doc, 1, {{20, 21}});
    PutEvents(*doc, 2, {{30, 31}});
    doc->SetEventChanName(2, "third");
    // The list 3, 1 into channel 1: channel 1 gets the old 3, channel 2 the old 1, channel 3 stays.
    ASSERT_TRUE(ReorderEventChans(*doc, {2, 0}, 0));
    // Channel index 0 is both a target and the second source. Its old events must be taken before
    // it is overwritten, or channel index 1 would receive 30 to 31 instead of 10 to 11.
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{30, 31}}));
    // The channel's name travels with its events.
    EXPECT_EQ(doc->GetEventChanName(0), "third");
    EXPECT_EQ(TableOf(*doc, 1), (CTable{{10, 11}}));
    EXPECT_EQ(TableOf(*doc, 2), (CTable{{30, 31}}));
    EXPECT_TRUE(doc->IsModified());

    // The successful re-order set the flag; it is cleared so that the check after the refusals
    // shows that they leave it alone.
    doc->SetModifiedFlag(false);
    EXPECT_FALSE(ReorderEventChans(*doc, {}, 0));
    EXPECT_FALSE(ReorderEventChans(*doc, {0, 1}, 998));   // would write past channel 999
    EXPECT_EQ(Shown(host), (std::vector<std::string>{kReorderEmptyText, kReorderPastEndText}));
    EXPECT_FALSE(doc->IsModified());
    // The first target, 998, would have been valid. That it is still empty shows the whole list is
    // checked before anything is written.
    EXPECT_EQ(doc->GetNumEvents(998), 0);
}

TEST(EventChanMap, ColoursFromTime)
{
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(1000);   // 1 ms per sample
    const CTable events{{90, 95}, {120, 130}, {180, 210}, {220, 230}};
    auto colours = [&doc] {
        std::vector<COLORREF> c;
        for (int i = 0; i < doc->GetNumEvents(0); ++i) c.push_back(doc->EventChans().GetEventColour(0, i));
        return c;
    };
    PutEvents(*doc, 0, events);
    cEventColourFromTime s;
    s.first = 100.0f;
    s.last = 200.0f;
    s.colour = 0xFF;
    // At 1 ms per sample the range is samples 100 to 200. The event at 90 starts too early and
    // only the one from 120 to 130 lies wholly inside, so the count is 1.
    EXPECT_EQ(SetEventColoursFromTime(*doc, s), 1);   // (180-210) ends after 200 and stops the run
    EXPECT_EQ(colours(), (std::vector<COLORREF>{0, 0xFF, 0, 0}));
    EXPECT_TRUE(doc->IsModified());

    // Each marker event is a range: (85-131) colours (90-95) and (120-130), (215-240) colours (220-230).
    PutEvents(*doc, 1, {{85, 131}, {215, 240}});
    // Mode 1 takes its ranges from the events of the channel in marker and no longer from first
    // and last.
    s.mode = 1;
    s.marker = 1;
    s.colour = 0xAA;
    // The count includes the event at 120, which already had a colour and is given the new one.
    // The event from 180 to 210 lies in neither range and stays uncoloured.
    EXPECT_EQ(SetEventColoursFromTime(*doc, s), 3);
    EXPECT_EQ(colours(), (std::vector<COLORREF>{0xAA, 0xAA, 0, 0xAA}));
    s.mode = 2;   // no view: -1 to -1 colours nothing
    EXPECT_EQ(SetEventColoursFromTime(*doc, s), 0);
}

TEST(EventColourEdit, DeleteCropCopyAndChange)
{
    CScriptedHost host;
    // A COLORREF keeps red in its lowest byte and blue in its highest, so as numbers red < green <
    // blue. The order expected from GetColours() rests on this.
    const COLORREF red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    auto make = [&] {
        auto doc = CArrayDoc::Blank(1000);
        PutEvents(*doc, 0, {{10, 20}}, blue);
        PutEvents(*doc, 0, {{30, 40}, {70, 80}}, red);
        PutEvents(*doc, 0, {{50, 60}}, green);
        return doc;
    };
    auto doc = make();
    EXPECT_EQ(doc->GetEventChan(0)->GetColours(), (std::vector<COLORREF>{red, green, blue}));   // ascending values

    ASSERT_TRUE(DeleteEventsWithColour(*doc, 0, red));
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{10, 20}, {50, 60}}));
    EXPECT_NE(doc->GetHistoryText().find("Delete events from channel a (1) using colours\r\n\r\n"), std::string::npos);

    doc = make();
    // The counterpart of the delete: the events of the given colour stay and the others go.
    ASSERT_TRUE(CropEventsToColour(*doc, 0, red));
    EXPECT_EQ(TableOf(*doc, 0), (CTable{{30, 40}, {70, 80}}));

    // Into an empty channel: the events with the source's parameters; into one holding an event that
    // overlaps one of them: one plain event over both.
    doc = make();
    doc->GetEventChan(0)->SetParentTrace(0);
    ASSERT_TRUE(CopyEventsWithColour(*doc, 0, red, 5));
    EXPECT_EQ(TableOf(*doc, 5), (CTable{{30, 40}, {70, 80}}));
    EXPECT_EQ(doc->GetEventChanParentTrace(5), 0);
    // The event from 35 to 50 overlaps the red one from 30 to 40, so the copy joins them into 30
    // to 50 with colour 0. The red event from 70 to 80 and the blue one from 100 to 110 meet
    // nothing and keep their colours.
    PutEvents(*doc, 6, {{35, 50}, {100, 110}}, blue);
    ASSERT_TRUE(CopyEventsWithColour(*doc, 0, red, 6));
    EXPECT_EQ(TableOf(*doc, 6), (CTable{{30, 50}, {70, 80}, {100, 110}}));
    EXPECT_EQ(doc->EventChans().GetEventColour(6, 0), COLORREF(0));
    EXPECT_EQ(doc->EventChans().GetEventColour(6, 1), red);
    EXPECT_EQ(doc->EventChans().GetEventColour(6, 2), blue);
    EXPECT_FALSE(CopyEventsWithColour(*doc, 0, red, 0));
    EXPECT_EQ(host.LastMessage(), kColourCopySameChanText);

    ASSERT_TRUE(ChangeEventColour(*doc, 0, red, green));
    // The two former red events and the one that was green from the start.
    EXPECT_EQ(doc->GetEventChan(0)->CountEventsWithColour(green), 3);
    EXPECT_EQ(doc->GetEventChan(0)->CountEventsWithColour(red), 0);
}

TEST(EventColourEdit, TagScanWrites)
{
    struct cCase {
        const char* name;
        int tag;
        const char* label;
        int tagged;             // what the dialog shows and writes
        const char* newLabel;
        int outTag;
        const char* outLabel;
        bool changed;
    };
    // The stored tag is rewritten only when the tagged state changes. A tag of 5 counts as tagged,
    // so visiting it with tagged = 1 must leave the 5 and not turn it into 1. Removing a tag also
    // clears the label, but an event that was untagged before the visit keeps its label.
    const cCase cases[] = {
        {"tag with a label", 0, "", 1, "burst", 1, "burst", true},
        {"untag clears the label", 1, "burst", 0, "burst", 0, "", true},
        {"relabel a tagged event", 1, "a", 1, "b", 1, "b", true},
        {"visit an untagged labelled event", 0, "note", 0, "note", 0, "note", false},
        {"visit a tag of 5", 5, "x", 1, "x", 5, "x", false},
        {"untag a tag of 5", 5, "x", 0, "x", 0, "", true},
    };
    for (const cCase& c : cases) {
        auto doc = CArrayDoc::Blank(100);
        // Built directly instead of through PutEvents(), so that the event can start with the tag
        // of the case.
        doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, c.tag, 0));
        doc->GetEvent(0, 0)->SetLabel(c.label);
        WriteEventTag(*doc, 0, 0, c.tagged, c.newLabel);
        EXPECT_EQ(doc->GetEvent(0, 0)->GetTag(), c.outTag) << c.name;
        EXPECT_EQ(doc->GetEvent(0, 0)->GetLabel(), c.outLabel) << c.name;
        EXPECT_EQ(doc->IsModified(), c.changed) << c.name;
    }
    auto doc = CArrayDoc::Blank(100);
    PutEvents(*doc, 3, {{1, 2}, {5, 6}});
    TagAllEvents(*doc, 3);
    // Two events with tag 1 each add up to 2.
    EXPECT_EQ(doc->GetEventTag(3, 0) + doc->GetEventTag(3, 1), 2);
}

namespace {

// The 150-event document of data/make_waveform_golden.py.
std::unique_ptr<CArrayDoc> WaveformDoc()
{
    // The last event starts at 5 + 37 * 149 = 5518 and ends at 5524, just inside the data. Any
    // post-event time of more than one sample therefore reaches past the end of the traces.
    const int n = 5525;
    std::vector<float> a(n), b(n);
    for (int p = 0; p < n; ++p) {
        a[std::size_t(p)] = float(p % 7) * 0.25f;
        // Subtracting from 0.0f gives a plain zero where p % 11 is 0. Negating the product would
        // give -0.0f, which is printed with a minus sign and would no longer match the expected
        // text. The steps of 0.25 and 0.5 are exact in binary, so rounding cannot alter the
        // digits.
        b[std::size_t(p)] = 0.0f - float(p % 11) * 0.5f;
    }
    auto doc = std::make_unique<CArrayDoc>(std::vector<std::vector<float>>{a, b}, 0.1);
    doc->SetPathName("/data/wave150.skmr-dat");
    for (int i = 0; i < 150; ++i) {
        const int s = 5 + 37 * i;
        // Events 0, 4, 8 and so on get tag 1; events 3, 13, 23 and so on get tag 2; the rest get
        // 0. Tag 2 is there to separate "not tag 1" from "tag 0" in the selection.
        const int tag = i % 4 == 0 ? 1 : (i % 10 == 3 ? 2 : 0);
        doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(s, s + 4 + i % 3, 0.0f, tag, 0));
    }
    doc->GetEventChan(0)->SetParentTrace(0);
    return doc;
}

}  // namespace

TEST(EventWaveformExport, BothLayoutsAgainstIndependentText)
{
    CScriptedHost host;
    auto doc = WaveformDoc();
    cEventWaveformSettings s;
    // At 0.1 ms per sample these are 8 samples before and 3 after each event. The first event
    // starts at sample 5, so its pre-event time would begin at -3.
    s.preTime = 0.8f;
    s.postTime = 0.3f;
    s.toFile = 1;
    s.selection = 2;   // not tagged: tag 1 is skipped, tags 0 and 2 written
    EXPECT_EQ(MakeEventWaveformText(*doc, s), ReadGolden("waveform150_block_not_tagged_file.txt"));
    EXPECT_TRUE(host.messages.empty());   // the first event (tagged) is not written, so no warning

    host.messages.clear();
    s.spreadsheet = 1;
    s.selection = 0;
    s.toFile = 0;
    EXPECT_EQ(MakeEventWaveformText(*doc, s), ReadGolden("waveform150_spreadsheet_all.txt"));
    // The first event starts 5 samples in: one warning, its row starts at sample 0.
    EXPECT_EQ(Shown(host), (std::vector<std::string>{kWaveformPreTimeText}));

    // The file is written whole, in the file form.
    const TempDir temp;
    const auto path = temp.Path() / "waveform150_test.txt";
    // toFile is still 0 from the spreadsheet run, yet the result must equal the text made with
    // toFile = 1: WriteEventWaveformFile() uses the file form whatever that field says.
    s.spreadsheet = 0;
    s.selection = 2;
    ASSERT_TRUE(WriteEventWaveformFile(*doc, s, path.string()));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), ReadGolden("waveform150_block_not_tagged_file.txt"));
}

TEST(EventWaveformExport, ClipboardLineEndsAndRefusals)
{
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(100, 0.1);
    doc->SetPathName("/x/small.dat");
    doc->GetEventChan(26)->AddEvent(std::make_unique<CEventSK>(10, 12, 0.0f, 0, 0));
    cEventWaveformSettings s;
    s.chan = 26;
    // The event covers samples 10 and 11, its end at 12 not counting, so two rows appear at 1.0
    // and 1.1 ms. Lines end in a bare line feed and only the closing empty line has a carriage
    // return as well.
    EXPECT_EQ(MakeEventWaveformText(*doc, s),
              "Event channel 27, small.dat\nIncluding 0.000000 ms pre-event time and 0.000000 ms post-event time\n"
              "\ttime\tchan 1\t\nEvent number 1\n\t1.000000\t0.000000\t\n\t1.100000\t0.000000\t\n\r\n");
    s.selection = 1;   // tagged only, none tagged: the header alone
    EXPECT_EQ(MakeEventWaveformText(*doc, s).find("Event number"), std::string::npos);

    // The same channel was accepted in the block layout above; the spreadsheet layout is the one
    // that needs a parent trace.
    s.spreadsheet = 1;   // channel 27 has no parent trace
    EXPECT_FALSE(CheckEventWaveformExport(*doc, s));
    // An empty channel is refused in the block layout too, whereas a selection that matches no
    // event still gives the header.
    s.chan = 3;
    s.spreadsheet = 0;
    EXPECT_FALSE(CheckEventWaveformExport(*doc, s));
    EXPECT_EQ(Shown(host), (std::vector<std::string>{kWaveformNoParentText, kWaveformNoEventsText}));
}
