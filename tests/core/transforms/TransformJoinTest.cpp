// Concatenate gaps and file append: samples, run lists, markers, annotations and events of the
// joined file, read back from disk.
#include <filesystem>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "doc/Annotation.h"
#include "doc/EventChan.h"
#include "doc/Marker.h"
#include "transforms/ConcatGapsSettings.h"
#include "transforms/EventOnlyActiveSettings.h"
#include "transforms/FileAppendSettings.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

class TransformJoinTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell{host};
    TempDir dir;

    // Writes doc as in.skmr-dat and runs the settings on it into in_tr.skmr-dat (batch: no
    // questions and no notices; otherwise the save dialog is answered with that name).
    std::unique_ptr<CFloatDoc> Run(CDataDoc& doc, CTransformSettings& s, int batch = 1)
    {
        const std::string in = dir.File("in.skmr-dat");
        WriteNativeCopy(doc, in);
        fs::remove(dir.File("in_tr.skmr-dat"));
        s.m_WriteNewFile = 1;
        s.m_Batch = batch;
        if (!batch) host.fileChoices.push_back({dir.File("in_tr.skmr-dat")});
        if (RunTransform(nullptr, s, {in}) != 1) return nullptr;
        return OpenNativeDataFile(dir.File("in_tr.skmr-dat"));
    }
    static void AddEvent(CDataDoc& doc, int chan, int start, int end)
    {
        doc.EventChans().AddEvent(chan, std::make_unique<CEventSK>(start, end, 0.0f, 0, 0));
    }
};

TEST_F(TransformJoinTest, ConcatenateGapsJoinsWhatEveryTraceHoldsAndRetimesTheMarks)
{
    // Trace 1 has a gap at 8-11, trace 2 at 6-7: the blocks are 0-5 and 12-19.
    CMemDoc doc(2, 20, 1.0, [](int t, int i) { return float(100 * t + i); }, {8, 4, 8});
    doc.SetTraceSegments(1, {6, 2, 12});
    doc.AddMarker(new CMarker(1.0, "kept"));
    doc.AddMarker(new CMarker(7.0, "in a gap"));
    doc.AddMarker(new CMarker(13.0, "later"));
    auto* note = new CAnnotation;
    note->m_Time = 15.0;
    doc.AddTraceAnnotation(1, note);
    AddEvent(doc, 0, 2, 3);
    AddEvent(doc, 0, 9, 10);    // starts in a gap: dropped
    AddEvent(doc, 0, 14, 25);   // keeps its duration past the end of its block
    AddEvent(doc, 998, 15, 16); // channel 999: kept in place, the shift stops at the last empty channel
    CConcatGapsSettings s;
    auto out = Run(doc, s, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{14}));
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[0], (std::vector<float>{0, 1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(v[1][6], 112.0f);
    EXPECT_TRUE(out->IsEpisodic());

    ASSERT_EQ(out->GetNumMarkers(), 2);
    EXPECT_DOUBLE_EQ(out->GetMarker(0)->m_Time, 1.0);
    EXPECT_DOUBLE_EQ(out->GetMarker(1)->m_Time, 7.0);
    ASSERT_EQ(out->GetNumTraceAnnotations(1), 1);
    EXPECT_DOUBLE_EQ(out->GetTraceAnnotation(1, 0)->m_Time, 9.0);

    // Channel 1: the block starts, labelled with their source times, locked.
    const CEventChan& starts = *out->GetEventChan(0);
    EXPECT_EQ(starts.GetName(), "Contiguous data block start times");
    ASSERT_EQ(starts.GetNumEvents(), 2);
    EXPECT_EQ(starts.GetEventStart(1), 6);
    EXPECT_EQ(starts.GetEventEnd(1), 7);
    EXPECT_EQ(starts.GetEvent(1)->GetLabel(), "12.0");
    EXPECT_EQ(starts.GetEvent(0)->GetLabel(), "0.0");
    EXPECT_TRUE(starts.GetLockedFlag());
    // The source's channel 1 is channel 2 now.
    ASSERT_EQ(out->GetNumEvents(1), 2);
    EXPECT_EQ(out->GetEventStart(1, 0), 2);
    EXPECT_EQ(out->GetEventStart(1, 1), 8);
    EXPECT_EQ(out->GetEventEnd(1, 1), 19);
    ASSERT_EQ(out->GetNumEvents(998), 1);
    EXPECT_EQ(out->GetEventStart(998, 0), 9);

    // The markers and events notices (one each); none in batch mode.
    EXPECT_EQ(host.notices.size(), 2u);
    host.notices.clear();
    ASSERT_TRUE(Run(doc, s, 1));
    EXPECT_TRUE(host.notices.empty());
}

// Ticking the box of the first notice silences the rest of that run; the next run shows its notices.
TEST_F(TransformJoinTest, ConcatenateGapsNoticeBoxSilencesOnlyItsOwnRun)
{
    CMemDoc doc(1, 20, 1.0, [](int, int i) { return float(i); }, {8, 4, 8});
    doc.AddMarker(new CMarker(9.0, "in the gap"));
    AddEvent(doc, 0, 10, 11);   // in the gap too
    host.tickNoticeBoxes = true;
    CConcatGapsSettings s;
    ASSERT_TRUE(Run(doc, s, 0));
    ASSERT_EQ(host.notices.size(), 1u);   // the markers notice; the events one silenced
    EXPECT_NE(host.notices[0].find("some markers occurred"), std::string::npos) << host.notices[0];
    ASSERT_TRUE(Run(doc, s, 0));
    ASSERT_EQ(host.notices.size(), 2u);
    EXPECT_NE(host.notices[1].find("some markers occurred"), std::string::npos) << host.notices[1];
}

TEST_F(TransformJoinTest, ConcatenateGapsWithoutGapsAndWithoutValidData)
{
    CMemDoc whole(1, 10, 0.5, [](int, int i) { return float(i); });
    CConcatGapsSettings s;
    auto out = Run(whole, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(ReadAllSamples(*out), ReadAllSamples(whole));
    ASSERT_EQ(out->GetNumEvents(0), 1);
    EXPECT_EQ(out->GetEvent(0, 0)->GetLabel(), "0.0");

    // Trace 1 valid only where trace 2 is not: nothing to join, nothing written.
    CMemDoc none(2, 10, 0.5, [](int, int i) { return float(i); }, {5, 5});
    none.SetTraceSegments(1, {0, 5, 5});
    EXPECT_FALSE(Run(none, s));
    EXPECT_FALSE(fs::exists(dir.File("in_tr.skmr-dat")));
}

TEST_F(TransformJoinTest, AppendJoinsRunsShiftsMarksAndMarksFileStarts)
{
    CMemDoc a(2, 20, 0.5, [](int t, int i) { return float(100 * t + i); });
    a.SetTraceSegments(0, {15, 5});
    a.SetHasGaps(1);
    CMemDoc b(2, 10, 0.5, [](int t, int i) { return float(1000 + 100 * t + i); });
    b.SetTraceSegments(0, {0, 3, 7});
    b.SetHasGaps(1);
    CMemDoc c(2, 5, 0.5, [](int t, int i) { return float(2000 + 100 * t + i); });
    AddEvent(a, 0, 4, 6);
    AddEvent(b, 29, 3, 4);   // channel 30: carried although 26 channels are in use
    b.AddMarker(new CMarker(1.0, "b"));

    CFileAppendSettings s;
    s.m_Selected = {&b, &c};
    s.m_SelectedText = "b\r\nc\r\n";
    s.m_SetEventMarkers = 1;
    auto out = Run(a, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumSamples(0), 35);
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{15, 8, 12}));   // the two gaps merged
    EXPECT_EQ(out->GetTraceSegments(1), (CSegmentList{35}));
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[1][19], 119.0f);
    EXPECT_EQ(v[1][20], 1100.0f);
    EXPECT_EQ(v[1][34], 2104.0f);
    EXPECT_EQ(v[0][23], 1003.0f);   // b's first valid sample after the merged gap

    ASSERT_EQ(out->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(out->GetMarker(0)->m_Time, 11.0);
    const CEventChan& starts = *out->GetEventChan(0);
    EXPECT_EQ(starts.GetName(), "File start times");
    ASSERT_EQ(starts.GetNumEvents(), 3);
    EXPECT_EQ(starts.GetEventStart(1), 20);
    EXPECT_EQ(starts.GetEventStart(2), 30);
    EXPECT_EQ(starts.GetEvent(2)->GetLabel(), "15.0");
    EXPECT_EQ(out->GetEventStart(1, 0), 4);    // a's channel 1 is channel 2
    ASSERT_EQ(out->GetNumEvents(30), 1);        // b's channel 30 is channel 31
    EXPECT_EQ(out->GetEventStart(30, 0), 23);
    EXPECT_NE(out->GetHistoryText().find("Append file list:\r\nb\r\nc\r\nEvent in Channel 0 marks"), std::string::npos);

    // The same document twice, without markers: appended twice.
    s.m_Selected = {&c, &c};
    s.m_SetEventMarkers = 0;
    out = Run(a, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumSamples(0), 30);
    EXPECT_EQ(out->GetEventStart(0, 0), 4);
}

TEST_F(TransformJoinTest, AppendOffsetStaysExactAfterHours)
{
    // A 10-hour file at 50 kHz (1.8e9 samples is too many for a test, so the interval is large
    // instead): 36,000,001 samples of 1 ms: the marker of the appended file lands at exactly
    // 36,000,001 ms + 0.25 ms (a single-precision offset would be 4 ms off).
    CMemDoc a(1, 1, 36000001.0, [](int, int) { return 0.0f; });
    CMemDoc b(1, 1, 36000001.0, [](int, int) { return 1.0f; });
    b.AddMarker(new CMarker(0.25, "b"));
    CFileAppendSettings s;
    s.m_Selected = {&b};
    auto out = Run(a, s);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(out->GetMarker(0)->m_Time, 36000001.25);
}

TEST_F(TransformJoinTest, MakeDataInEventsActiveOrInactiveChangesOnlyTheRunLists)
{
    // Trace 1 gap-free, trace 2 with a gap at 1,500-2,499; one event 1,000-2,000 and one past the end.
    CMemDoc doc(2, 10000, 0.1, [](int t, int i) { return float(t * 100000 + i); });
    doc.SetTraceSegments(1, {1500, 1000, 7500});
    doc.SetHasGaps(1);
    AddEvent(doc, 2, 1000, 2000);
    AddEvent(doc, 2, 9500, 12000);
    CEventOnlyActiveSettings s;
    s.m_Channel = 2;
    auto out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{0, 1000, 1000, 7500, 500}));
    EXPECT_EQ(out->GetTraceSegments(1), (CSegmentList{0, 1000, 500, 8000, 500}));
    auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[0][1000], 1000.0f);
    EXPECT_EQ(v[0][9999], 9999.0f);
    EXPECT_EQ(v[1][1499], 101499.0f);
    EXPECT_EQ(out->GetNumEvents(2), 2);   // the defining channel is written as it was

    // Inactive, trace 1 only: the events become gaps there; trace 2 is copied.
    s.m_MakeActive = 0;
    s.m_AllTraces = 0;
    s.m_TraceList = {0};
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{1000, 1000, 7500, 500}));
    EXPECT_EQ(out->GetTraceSegments(1), (CSegmentList{1500, 1000, 7500}));
    v = ReadAllSamples(*out);
    EXPECT_EQ(v[0][2000], 2000.0f);
    EXPECT_EQ(v[1][3000], 103000.0f);

    // An empty channel made active leaves the chosen traces without valid data.
    s.m_Channel = 5;
    s.m_MakeActive = 1;
    out = Run(doc, s);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetTraceSegments(0), (CSegmentList{0, 10000}));
}
