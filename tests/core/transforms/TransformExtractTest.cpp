// Extract sub-files: one window, one file per event or per stretch between event starts (named
// after the output with the event's number and label), and one gap-free file of the data within
// the events; each read back from disk.
#include <filesystem>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "doc/EventChan.h"
#include "doc/Marker.h"
#include "transforms/ShortenSettings.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

class TransformExtractTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell{host};
    TempDir dir;
    // 2 traces of 100 samples at 1 ms: trace t sample i = 1000 t + i.
    CMemDoc doc{2, 100, 1.0, [](int t, int i) { return float(1000 * t + i); }};

    int Run(CShortenSettings& s)
    {
        const std::string in = dir.File("in.skmr-dat");
        WriteNativeCopy(doc, in);
        s.m_WriteNewFile = 1;
        s.m_Batch = 1;
        return RunTransform(nullptr, s, {in});
    }
    void AddEvent(int chan, int start, int end, const std::string& label = {})
    {
        auto ev = std::make_unique<CEventSK>(start, end, 0.0f, 0, 0);
        ev->SetLabel(label);
        doc.EventChans().AddEvent(chan, std::move(ev));
    }
    std::vector<std::string> Outputs() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().filename() != "in.skmr-dat") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TransformExtractTest, OneWindowPastTheEndEndsInAGapAndKeepsItsMarks)
{
    doc.AddMarker(new CMarker(95.0, "end"));
    doc.AddMarker(new CMarker(10.0, "before"));
    AddEvent(0, 85, 92);    // begins before the window: starts at 0
    AddEvent(0, 95, 130);   // runs past the window: ends at n
    CShortenSettings s;
    s.m_StartTime = 90.0f;
    s.m_Length = 20.0f;
    ASSERT_EQ(Run(s), 1);
    auto out = OpenNativeDataFile(dir.File("in_tr.skmr-dat"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetNumSamples(0), 20);
    EXPECT_EQ(out->GetTraceSegments(1), (CSegmentList{10, 10}));
    EXPECT_EQ(ReadAllSamples(*out)[1][3], 1093.0f);
    ASSERT_EQ(out->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(out->GetMarker(0)->m_Time, 5.0);
    ASSERT_EQ(out->GetNumEvents(0), 2);
    EXPECT_EQ(out->GetEventStart(0, 0), 0);
    EXPECT_EQ(out->GetEventEnd(0, 0), 2);
    EXPECT_EQ(out->GetEventEnd(0, 1), 20);
    EXPECT_DOUBLE_EQ(out->GetViewDisplay().m_EndTime, 20.0);
}

TEST_F(TransformExtractTest, SeparateFilesAreNamedByNumberAndLabel)
{
    AddEvent(3, 10, 20);
    AddEvent(3, 40, 45, "stim A");
    AddEvent(3, 60, 70, "x/y");
    AddEvent(4, 12, 13);
    CShortenSettings s;
    s.m_TimingSource = CShortenSettings::kSeparateFiles;
    s.m_Channel = 3;
    s.m_AppendLabel = 1;
    ASSERT_EQ(Run(s), 1);
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"in_tr 1.skmr-dat", "in_tr 2 stim A.skmr-dat", "in_tr 3 x_y.skmr-dat"}));
    auto second = OpenNativeDataFile(dir.File("in_tr 2 stim A.skmr-dat"));
    ASSERT_TRUE(second);
    EXPECT_EQ(ReadAllSamples(*second)[0], (std::vector<float>{40, 41, 42, 43, 44}));
    EXPECT_EQ(second->GetNumEvents(3), 0);   // the defining channel is empty
    auto first = OpenNativeDataFile(dir.File("in_tr 1.skmr-dat"));
    ASSERT_EQ(first->GetNumEvents(4), 1);
    EXPECT_EQ(first->GetEventStart(4, 0), 2);

    // Contiguous: the pieces between event starts tile the whole recording.
    for (const auto& name : Outputs()) fs::remove(dir.File(name));
    s.m_Contiguous = 1;
    ASSERT_EQ(Run(s), 1);
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"in_tr 1 start record.skmr-dat", "in_tr 2.skmr-dat",
                                                   "in_tr 3 stim A.skmr-dat", "in_tr 4 x_y.skmr-dat"}));
    std::vector<float> all;
    for (const auto& name : Outputs()) {
        auto piece = OpenNativeDataFile(dir.File(name));
        ASSERT_TRUE(piece);
        const auto v = ReadAllSamples(*piece)[0];
        all.insert(all.end(), v.begin(), v.end());
    }
    ASSERT_EQ(all.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(all[std::size_t(i)], float(i));

    // An empty channel writes nothing.
    for (const auto& name : Outputs()) fs::remove(dir.File(name));
    s.m_Channel = 7;
    EXPECT_EQ(Run(s), 0);
    EXPECT_TRUE(Outputs().empty());
}

TEST_F(TransformExtractTest, SingleFileJoinsTheDataWithinTheEvents)
{
    AddEvent(1, 10, 20);
    AddEvent(1, 50, 55);
    CShortenSettings s;
    s.m_TimingSource = CShortenSettings::kSingleFile;
    s.m_Channel = 1;
    ASSERT_EQ(Run(s), 1);
    EXPECT_EQ(Outputs(), std::vector<std::string>{"in_tr.skmr-dat"});   // the intermediate file is gone
    auto out = OpenNativeDataFile(dir.File("in_tr.skmr-dat"));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->GetNumSamples(0), 15);
    const auto v = ReadAllSamples(*out);
    EXPECT_EQ(v[0][9], 19.0f);
    EXPECT_EQ(v[1][10], 1050.0f);
    ASSERT_EQ(out->GetNumEvents(0), 2);   // the block starts
    EXPECT_EQ(out->GetEventStart(0, 1), 10);
    EXPECT_EQ(out->GetNumEvents(2), 0);   // the defining channel (now channel 3) is empty
}
