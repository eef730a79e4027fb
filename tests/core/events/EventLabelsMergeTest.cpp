// Label filter, events from label text, markers to events, merging by on-off times and merging
// overlapping events.
#include <gtest/gtest.h>

#include "doc/Marker.h"
#include "events/edit/ConvertMarkerToEventSettings.h"
#include "events/edit/EventFromLabelSettings.h"
#include "events/edit/EventLabelFilterSettings.h"
#include "events/edit/EventMergeOverlapSettings.h"
#include "events/edit/MergeEventChannelsSettings.h"
#include "numerics/ProcessErrors.h"
#include "EventTestDoc.h"

namespace {

// Each pair gives a start sample and a label, and the event ends five samples later, so {30,
// "off"} covers 30 to 35. The ends 35 and 75 in the pairing test come from this length, and the
// filter test looks for tag 4 and colour 0x123456 in the copies, so changing these constants
// breaks those checks.
void PutLabelled(CDataDoc& doc, int chan, const std::vector<std::pair<int, std::string>>& events)
{
    for (const auto& [start, label] : events) {
        auto e = std::make_unique<CEventSK>(start, start + 5, 1.5f, 4, 0x123456);
        e->SetLabel(label);
        doc.GetEventChan(chan)->AddEvent(std::move(e));
    }
}

// Labels come back in channel order, so one comparison covers count, order and text together.
std::vector<std::string> LabelsOf(const CDataDoc& doc, int chan)
{
    std::vector<std::string> v;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) v.push_back(doc.GetEvent(chan, i)->GetLabel());
    return v;
}

}  // namespace

TEST(EventLabelFilter, ContainsAndExactMatching)
{
    auto doc = CArrayDoc::Blank(1000);
    PutLabelled(*doc, 0, {{10, "Stim1"}, {20, "prestim"}, {30, "STIM"}, {40, "other"}, {50, "stim "}});
    CEventLabelFilterSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 2;
    s.m_SearchText = "stim";
    // Matching ignores case here but the removal does not: "Stim1" matches and keeps its whole
    // label, while "prestim" is cut to "pre" and "stim " to a single space.
    ASSERT_TRUE(FilterEventsByLabel(*doc, s));
    // Contains, case insensitive; the lower-case text is removed from the copies' labels.
    EXPECT_EQ(LabelsOf(*doc, 2), (std::vector<std::string>{"Stim1", "pre", "STIM", " "}));
    EXPECT_EQ(doc->GetEventChanName(2), "stim");
    EXPECT_EQ(doc->GetEvent(2, 0)->GetTag(), 4);
    EXPECT_EQ(doc->GetEvent(2, 0)->GetColour(), 0x123456u);

    s.m_MatchMode = 1;   // exact: "stim " does not match
    // The first run left the name "stim" on the destination. With this off, the empty name checked
    // at the end shows that a run clears the old name as well as the old events.
    s.m_SetAsLabel = 0;
    ASSERT_TRUE(FilterEventsByLabel(*doc, s));
    EXPECT_EQ(LabelsOf(*doc, 2), (std::vector<std::string>{"STIM"}));
    // No label is now exactly "stim", since "stim " has a trailing space and "STIM" differs in
    // case. Finding nothing still counts as success: the call returns true and leaves the
    // destination empty.
    s.m_CaseSensitive = 1;
    ASSERT_TRUE(FilterEventsByLabel(*doc, s));
    EXPECT_EQ(doc->GetNumEvents(2), 0);
    EXPECT_EQ(doc->GetEventChanName(2), "");   // emptied, and not labelled this time
}

TEST(EventLabelFilter, RefusesEmptyTextAndSameChannel)
{
    CScriptedHost host;
    CEventLabelFilterSettings s;
    // Two faults are present at once, no search text and equal channels. The message read after
    // the first call is the one about the text; the channel message follows once the text is
    // filled in.
    s.m_SourceChan = s.m_DestChan = 3;
    EXPECT_FALSE(s.ValidateLabelChans());
    EXPECT_EQ(host.LastMessage(), "You need text to search for in the source event labels. CANCEL to abandon");
    s.m_SearchText = "x";
    EXPECT_FALSE(s.ValidateLabelChans());
    EXPECT_EQ(host.LastMessage(), kSameSourceDestText);

    // A batch entry with the same channel would empty the source before reading it: refused.
    numerics::ProcessErrorText().clear();
    auto doc = CArrayDoc::Blank(100);
    // The label equals the search text, so the refusal below cannot come from a lack of matches.
    // The count of 1 afterwards shows that the source kept its event.
    PutLabelled(*doc, 3, {{10, "x"}});
    EXPECT_FALSE(FilterEventsByLabel(*doc, s));
    EXPECT_EQ(doc->GetNumEvents(3), 1);
    EXPECT_FALSE(numerics::ProcessErrorText().empty());
    // The error text is shared state that outlives the test, so it is cleared on both sides of the
    // check.
    numerics::ProcessErrorText().clear();
}

TEST(EventFromLabel, PairsAndPointProcesses)
{
    auto doc = CArrayDoc::Blank(1000);
    PutLabelled(*doc, 0, {{10, "on"}, {20, "on"}, {30, "off"}, {40, "off"}, {50, "on A"}, {60, "noise"}, {70, "off"},
                          {80, "on"}});
    CEventFromLabelSettings s;
    s.m_SourceChan = 0;
    s.m_DestChan = 1;
    s.m_StartText = "on";
    s.m_EndText = "off";
    s.m_MatchMode = 1;   // exact: "on A" is not a start
    // With "on A" ignored, the "off" at 70 finds no open start and makes nothing, which leaves a
    // single pair.
    ASSERT_TRUE(MakeEventsFromLabels(*doc, s));
    // From the first on to the first off (its end); the second on and off are passed over; the last
    // on has no off and is dropped.
    EXPECT_EQ(TableOf(*doc, 1), (CTable{{10, 35}}));
    EXPECT_EQ(doc->GetEventChanName(1), "on");

    s.m_MatchMode = 0;   // contains: "on A" opens, "off" at 70 closes
    ASSERT_TRUE(MakeEventsFromLabels(*doc, s));
    EXPECT_EQ(TableOf(*doc, 1), (CTable{{10, 35}, {50, 75}}));
    // The pair takes its label from the start event less the start text: "on" becomes empty and
    // "on A" becomes " A".
    EXPECT_EQ(LabelsOf(*doc, 1), (std::vector<std::string>{"", " A"}));

    // End labels play no part in this mode. Each exact "on" gives one sample from its own start,
    // so 10, 20 and 80 all count, including the two that pairing passed over or dropped.
    s.m_PointProcess = 1;
    s.m_MatchMode = 1;
    s.m_SetAsLabel = 0;
    ASSERT_TRUE(MakeEventsFromLabels(*doc, s));
    EXPECT_EQ(TableOf(*doc, 1), (CTable{{10, 11}, {20, 21}, {80, 81}}));
    const CEventSK& e = *doc->GetEvent(1, 0);
    // The source events carry value 1.5, tag 4 and a colour. Zeros here show that a new record is
    // made and that only the label is carried over.
    EXPECT_EQ(e.GetValue(), 0.0f);
    EXPECT_EQ(e.GetTag(), 0);
    EXPECT_EQ(e.GetColour(), 0u);
    EXPECT_EQ(e.GetLabel(), "on");
}

TEST(ConvertMarkersToEvents, OneSampleEventsAtTheNearestSample)
{
    // The second argument is the sample interval, so 10.04 / 0.1 = 100.4 goes to sample 100 and
    // 10.06 / 0.1 = 100.6 goes to 101. Truncation would put both at 100.
    auto doc = CArrayDoc::Blank(1000, 0.1);
    doc->AddMarker(new CMarker(10.04, "first"));
    doc->AddMarker(new CMarker(10.06, "second"));
    PutEvents(*doc, 4, {{1, 2}});
    CConvertMarkerToEventSettings s;
    s.m_DestChan = 4;
    ASSERT_TRUE(ConvertMarkersToEvents(*doc, s));
    EXPECT_EQ(TableOf(*doc, 4), (CTable{{100, 101}, {101, 102}}));
    EXPECT_EQ(LabelsOf(*doc, 4), (std::vector<std::string>{"first", "second"}));
    // No markers: the destination is emptied.
    auto empty = CArrayDoc::Blank(100);
    PutEvents(*empty, 4, {{1, 2}});
    EXPECT_TRUE(ConvertMarkersToEvents(*empty, s));
    EXPECT_EQ(empty->GetNumEvents(4), 0);
}

TEST(MergeEventChans, StartsFromOneChannelEndsFromAnother)
{
    struct cCase {
        const char* name;
        CTable starts, ends, out;
    };
    // A result runs from the latest start before an end event to the end of that event: starts at
    // 10, 20 and 30 with the end event {35, 40} give {30, 40}. Ends with no start before them and
    // starts after the last end give nothing.
    const cCase cases[] = {
        {"last of several starts", {{10, 11}, {20, 21}, {30, 31}}, {{35, 40}}, {{30, 40}}},
        {"two pairs", {{10, 11}, {50, 51}}, {{35, 40}, {65, 70}}, {{10, 40}, {50, 70}}},
        {"end before next start", {{10, 11}, {15, 16}}, {{12, 13}, {30, 40}}, {{10, 13}, {15, 40}}},
        {"all ends before", {{50, 51}}, {{10, 20}, {30, 40}}, {}},
        {"starts after the last end", {{10, 11}, {60, 61}}, {{30, 40}}, {{10, 40}}},
    };
    for (const cCase& c : cases) {
        auto doc = CArrayDoc::Blank(1000);
        PutEvents(*doc, 0, c.starts);
        PutEvents(*doc, 1, c.ends);
        // This old event must be gone after every row, which matters most where the expected table
        // is empty.
        PutEvents(*doc, 2, {{1, 2}});
        CMergeEventChannelsSettings s;
        s.m_SourceChan = 0;
        s.m_SecondChan = 1;
        s.m_DestChan = 2;
        EXPECT_TRUE(MergeEventChans(*doc, s)) << c.name;
        EXPECT_EQ(TableOf(*doc, 2), c.out) << c.name;
    }
}

TEST(MergeOverlappingEvents, RunsOfEachListedChannel)
{
    auto doc = CArrayDoc::Blank(1000);
    PutEvents(*doc, 0, {{10, 20}, {20, 30}, {40, 50}});
    PutEvents(*doc, 1, {{10, 50}, {20, 30}});
    doc->GetEventChan(5)->SetColour(0x00FF00);
    CEventMergeOverlapSettings s;
    // Results go to consecutive channels from m_DestChan on, in list order: source 0 to channel 4,
    // source 1 to channel 5.
    s.m_SourceList = {0, 1};
    s.m_DestChan = 4;
    s.m_Label = "merged";
    ASSERT_TRUE(MergeOverlappingEvents(*doc, s));
    EXPECT_EQ(TableOf(*doc, 4), (CTable{{10, 30}, {40, 50}}));   // touching events join
    EXPECT_EQ(TableOf(*doc, 5), (CTable{{10, 50}}));             // the inner event does not shorten it
    EXPECT_EQ(doc->GetEventChanName(5), "merged");
    EXPECT_EQ(doc->GetEventChanColour(5), 0x00FF00u);             // the destination keeps its colour
    EXPECT_NE(doc->GetHistoryText().find("Event Merge Overlaps"), std::string::npos);
}

TEST(MergeOverlappingEvents, EmptySourcesAndChannelsPastTheLast)
{
    numerics::ProcessErrorText().clear();
    auto doc = CArrayDoc::Blank(1000);
    PutEvents(*doc, 0, {{10, 20}});
    PutEvents(*doc, 997, {{1, 2}});
    CEventMergeOverlapSettings s;
    // The three entries aim at indices 997, 998 and 999. The first source is empty, the second is
    // merged into the last channel, and the third has nowhere to go. The call still returns true,
    // so the skipped entries show only in the error text.
    s.m_SourceList = {1, 0, 0};
    s.m_DestChan = 997;
    ASSERT_TRUE(MergeOverlappingEvents(*doc, s));
    EXPECT_EQ(TableOf(*doc, 997), (CTable{{1, 2}}));   // its source was empty: left as it was
    EXPECT_EQ(TableOf(*doc, 998), (CTable{{10, 20}}));
    // Messages count channels from 1 and add a letter, so index 1 reads "b (2)".
    EXPECT_NE(numerics::ProcessErrorText().find("No events in source channel b (2)."), std::string::npos);
    EXPECT_NE(numerics::ProcessErrorText().find("No destination channel after channel 999"), std::string::npos);
    numerics::ProcessErrorText().clear();
}
