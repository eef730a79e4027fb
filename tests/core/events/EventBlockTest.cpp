// Event blocks of an analysis region: the four ways of building one, the per-block ranges with their
// running totals, the region-wide index, the nearest and last-before searches in channel 2; and the
// region settings' file block and history lines.
#include <gtest/gtest.h>

#include <cstdint>

#include "EventTestDoc.h"
#include "doc/EventBlock.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "platform/Archive.h"
#include "platform/File.h"

namespace {

// 1,000 samples at 0.5 ms; channel 0 the analysed events, 1 the second channel, 2 the gates.
std::unique_ptr<CArrayDoc> RegionDoc()
{
    auto doc = CArrayDoc::Blank(1000, 0.5);
    PutEvents(*doc, 0, {{10, 12}, {20, 22}, {30, 32}, {40, 42}, {50, 52}, {300, 302}, {310, 312}, {320, 322}});
    PutEvents(*doc, 1, {{5, 6}, {18, 19}, {22, 23}, {100, 101}});
    PutEvents(*doc, 2, {{0, 60}, {100, 200}, {300, 330}});
    return doc;
}

}   // namespace

TEST(EventBlock, GateBlocksCountTheirEventsAndRunningTotals)
{
    auto doc = RegionDoc();
    CEventBlock b;
    b.SetGateChan(*doc, 0, 1, -1, 2);
    ASSERT_EQ(b.GetNumBlocks(), 3);
    EXPECT_EQ(b.GetNumSamples(), 60 + 100 + 30);
    EXPECT_EQ(b.GetNumEvs1(), 8);
    EXPECT_EQ(b.GetNumEvs2(), 4);
    // Gate events 1, 2 and 3 hold 5, 0 and 3 channel-1 events.
    const int counts[3] = {5, 0, 3}, firsts[3] = {0, -1, 5}, cums[3] = {5, 5, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.GetNumEvsInBlock1(i), counts[i]) << i;
        EXPECT_EQ(b.GetFirstEvInBlock1(i), firsts[i]) << i;
        EXPECT_EQ(b.m_Blocks[std::size_t(i)].cum1, cums[i]) << i;
    }
    EXPECT_EQ(b.GetNumEvsInBlock2(1), 1);   // the event at 100: the block's first sample
    EXPECT_EQ(b.GetBlock(1), (CEventBlock::cBlock{100, 100}));
    EXPECT_EQ(b.GetBlockRange(2), (std::pair<int, int>{300, 330}));
    EXPECT_DOUBLE_EQ(b.GetBlockStartTime(1), 50.0);
    EXPECT_DOUBLE_EQ(b.GetBlockDuration(1), 50.0);
    EXPECT_EQ(b.GetLastEvInBlock1(2), 7);
    EXPECT_EQ(b.GetEvIdxInBlock1(2, 1), 6);
    EXPECT_EQ(b.GetEvStart1(2, 1), 310);
    EXPECT_EQ(b.GetEvEnd2(0, 2), 23);

    // n = 6 is the second channel-1 event of gate event 3; the total is past the end.
    EXPECT_EQ(b.GetEvIdx1(0), 0);
    EXPECT_EQ(b.GetEvIdx1(4), 4);
    EXPECT_EQ(b.GetEvIdx1(6), 6);
    EXPECT_EQ(b.GetEvIdx1(5), 5);
    EXPECT_EQ(b.GetEvIdx1(8), -1);
    EXPECT_EQ(b.GetEvList1(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(b.GetChan1Name(), "a (1)");
}

TEST(EventBlock, RegionFormsAndTheirEdges)
{
    auto doc = RegionDoc();
    CEventBlock b;
    b.SetWholeFile(*doc, 0, 1, 0);
    EXPECT_EQ(b.GetNumBlocks(), 1);
    EXPECT_EQ(b.GetNumSamples(), 1000);
    EXPECT_EQ(b.GetNumEvs1(), 8);

    // 10 ms to 20 ms: samples 20 to 40, both ends counting.
    b.SetTimeRange(*doc, 0, 1, 0, 10.0, 20.0);
    EXPECT_EQ(b.GetBlock(0), (CEventBlock::cBlock{20, 20}));
    EXPECT_EQ(b.GetNumEvs1(), 3);
    // An end before the start: a negative length, no events.
    b.SetTimeRange(*doc, 0, 1, 0, 20.0, 10.0);
    EXPECT_EQ(b.GetBlockLength(0), -20);
    EXPECT_EQ(b.GetNumEvs1(), 0);
    EXPECT_EQ(b.GetFirstEvInBlock1(0), -1);

    // Touching blocks both list the event on their boundary; the caller's list gives no total.
    b.SetBlocks(*doc, 0, 1, -1, {{0, 30}, {30, 20}, {40, 0}, {300, 0}});
    EXPECT_EQ(b.GetNumSamples(), -1);
    EXPECT_EQ(b.GetNumEvsInBlock1(0), 3);
    EXPECT_EQ(b.GetNumEvsInBlock1(1), 3);   // 30, 40 and 50
    EXPECT_EQ(b.GetFirstEvInBlock1(1), 2);
    // The search resumes at the last event found: an overlap's earlier event is not listed again.
    EXPECT_EQ(b.GetNumEvsInBlock1(2), 0);
    // A zero-length block holds only the events starting at its first sample.
    EXPECT_EQ(b.GetNumEvsInBlock1(3), 1);
    EXPECT_EQ(b.GetFirstEvInBlock1(3), 5);

    // A gate channel without events: no blocks, nothing counted.
    b.SetGateChan(*doc, 0, 1, -1, 5);
    EXPECT_EQ(b.GetNumBlocks(), 0);
    EXPECT_EQ(b.GetNumSamples(), 0);
    EXPECT_EQ(b.GetNumEvs1(), 0);
    EXPECT_EQ(b.GetNumEvs2(), 0);
    EXPECT_EQ(b.GetEvIdx1(0), -1);
}

TEST(EventBlock, NearestAndLastBeforeSearchChannelTwoForward)
{
    auto doc = RegionDoc();
    CEventBlock b;
    b.SetWholeFile(*doc, 0, 1, -1);
    // Channel 2 starts 5, 18, 22, 100. Event 1 of channel 1 starts at 20: 18 and 22 tie, the later wins.
    EXPECT_EQ(b.FindNearestEv2(0, 0, 0), 0);   // 10: nearest 5
    EXPECT_EQ(b.FindNearestEv2(0, 1, 0), 2);
    EXPECT_EQ(b.FindNearestEv2(0, 5, 2), 3);   // 300: 100
    EXPECT_EQ(b.FindLastEv2Before(0, 20, 0), 1);
    EXPECT_EQ(b.FindLastEv2Before(0, 4, 0), -1);
    EXPECT_EQ(b.FindLastEv2Before(0, 18, 2), 1);   // event 2 already lies after 18
    EXPECT_EQ(b.FindLastEv2Before(0, 500, 1), 3);

    b.SetGateChan(*doc, 0, 1, -1, 2);
    EXPECT_EQ(b.FindNearestEv2(2, 0, 0), -1);   // no channel-2 event in the third gate
}

TEST(EventAnalRgnSettings, SettingsBlockAndHistoryLines)
{
    CScriptedHost host;
    CEventAnalRgnSettings s;
    s.m_SourceChan = 3;
    s.m_SecondChan = 26;
    s.m_DestChan = 7;
    s.m_ParentTrace = 1;
    s.m_Label = "L";
    s.m_Description = "D";
    s.m_SourceList = {3, 26};
    s.m_Region = CEventAnalRgnSettings::kUserTime;
    s.m_UserStart = 12.5;
    s.m_UserEnd = 250.25;
    s.m_GateChan = 4;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    // After the head (class name, 1, batch flag): schema 1, 3, 26, 7, 1, "L", "D", reserved 0,
    // count 2, 3, 26, region 2, 12.5, 250.25, gate 4.
    file.SeekToBegin();
    {
        CArchive ar(file, CArchive::load);
        EXPECT_EQ(ar.ReadString(), "CEventAnalRgnBase");
        const std::int32_t head[] = {1, 0, 1, 3, 26, 7, 1};
        for (std::int32_t v : head) EXPECT_EQ(ar.Get<std::int32_t>(), v);
        EXPECT_EQ(ar.ReadString(), "L");
        EXPECT_EQ(ar.ReadString(), "D");
        EXPECT_EQ(ar.Get<std::int32_t>(), 0);
        EXPECT_EQ(ar.Get<std::uint32_t>(), 2u);
        EXPECT_EQ(ar.Get<std::int32_t>(), 3);
        EXPECT_EQ(ar.Get<std::int32_t>(), 26);
        EXPECT_EQ(ar.Get<std::int32_t>(), 2);
        EXPECT_EQ(ar.Get<double>(), 12.5);
        EXPECT_EQ(ar.Get<double>(), 250.25);
        EXPECT_EQ(ar.Get<std::int32_t>(), 4);
    }
    file.SeekToBegin();
    CEventAnalRgnSettings t;
    {
        CArchive ar(file, CArchive::load);
        t.Serialize(ar);
    }
    EXPECT_EQ(t.m_SourceChan, 3);
    EXPECT_EQ(t.m_SecondChan, 26);
    EXPECT_EQ(t.m_SourceList, s.m_SourceList);
    EXPECT_EQ(t.m_Region, CEventAnalRgnSettings::kUserTime);
    EXPECT_EQ(t.m_UserEnd, 250.25);
    EXPECT_EQ(t.m_GateChan, 4);
    EXPECT_TRUE(host.messages.empty());

    // Channel 0 is "a", channel 26 "27"; the parent trace one-based.
    s.m_HasParentTrace = s.m_HasSecondSource = true;
    s.m_SourceChan = 0;
    EXPECT_EQ(s.GetLogHeaderLines(), "Event channel 1: a\r\nParent trace: 2\r\nEvent channel 2: 27\r\n"
                                     "Destination channel: h\r\nAnalysis region:\tuser set:\r\n\tStart = 12.50, "
                                     "End = 250.25\r\n");
    s.m_Region = CEventAnalRgnSettings::kGateChan;
    EXPECT_EQ(s.GetRegionText(), "Analysis region:\tgate channel:\te\r\n");
    s.m_Region = CEventAnalRgnSettings::kWholeFile;
    EXPECT_EQ(s.GetRegionText(), "Analysis region:\twhole file\r\n");
}

TEST(EventAnalRgnSettings, ReadsTheEarlierLayout)
{
    // Schema 3: the event-operation block (append flag, list), then i32 1, region, f32 times, gate.
    CScriptedHost host;
    CEventAnalRgnSettings s;
    s.m_SourceChan = 5;
    s.m_SourceList = {5, 6};
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        s.CEventBaseSettings::Serialize(ar);
        ar << std::int32_t(1) << std::int32_t(CEventAnalRgnSettings::kGateChan) << 2.5f << 75.5f << std::int32_t(9);
        ar.Close();
    }
    file.SeekToBegin();
    CEventAnalRgnSettings t;
    {
        CArchive ar(file, CArchive::load);
        t.Serialize(ar);
    }
    EXPECT_EQ(t.m_SourceChan, 5);
    EXPECT_EQ(t.m_SourceList, (std::vector<int>{5, 6}));
    EXPECT_EQ(t.m_Region, CEventAnalRgnSettings::kGateChan);
    EXPECT_EQ(t.m_UserStart, 2.5);
    EXPECT_EQ(t.m_UserEnd, 75.5);
    EXPECT_EQ(t.m_GateChan, 9);
    EXPECT_TRUE(host.messages.empty());
}

TEST(EventAnalRgnSettings, VisibleScreenAndMinimumEnd)
{
    auto doc = RegionDoc();
    CEventAnalRgnSettings s;
    s.m_SourceChan = 0;
    s.m_SecondChan = 1;
    s.m_Region = CEventAnalRgnSettings::kVisibleScreen;
    s.FillEventBlock(*doc, 0.0, 20.0);   // samples 0 to 40
    EXPECT_EQ(s.m_Block.GetNumEvs1(), 4);
    EXPECT_EQ(s.GetRegionText(), "Analysis region:\tvisible screen:\r\n\tStart = 0.00, End = 20.00\r\n");
    s.m_UserEnd = 20.0;
    s.SetMinEndTimeFrom(*doc);   // 100 sample intervals of 0.5 ms
    EXPECT_EQ(s.m_MinEndTime, 50.0);
    EXPECT_EQ(s.m_UserEnd, 50.0);
}
